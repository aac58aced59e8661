// A secret store kept in memory. Tests share one Backing between two stores to play a restart, and switch
// `available` off to play a box without a keychain.
#pragma once

#include "core/storage/secret_store.h"

#include <QHash>
#include <memory>

class MemorySecretStore : public SecretStore
{
public:
    struct Backing {
        QHash<QString, QString> secrets;
        bool available = true;
        int reads = 0;
        int writes = 0;
    };

    explicit MemorySecretStore(std::shared_ptr<Backing> backing = std::make_shared<Backing>());

    std::shared_ptr<Backing> backing() const { return m_backing; }

    QCoro::Task<SecretReadResult> read(const QString &key) override;
    QCoro::Task<bool> write(const QString &key, const QString &value) override;
    QCoro::Task<bool> remove(const QString &key) override;

private:
    std::shared_ptr<Backing> m_backing;
};
