// The OS keychain through QtKeychain. Every call is bounded: a keychain that does not answer within the
// limit counts as unavailable, so start-up never hangs on a locked or missing keychain service.
#pragma once

#include "core/storage/secret_store.h"

#include <chrono>

class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service,
                                 std::chrono::milliseconds timeLimit = std::chrono::milliseconds(2000));

    QCoro::Task<SecretReadResult> read(const QString &key) override;
    QCoro::Task<bool> write(const QString &key, const QString &value) override;
    QCoro::Task<bool> remove(const QString &key) override;

private:
    QString m_service;
    std::chrono::milliseconds m_timeLimit;
};
