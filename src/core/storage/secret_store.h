// Where the session token lives: the OS keychain in the application, an in-memory map in tests.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

enum class SecretStatus {
    found,        // the secret was read
    notFound,     // the store answered: there is no such entry
    unavailable,  // no store answered (no keychain service, a time-out, access refused)
};

struct SecretReadResult {
    SecretStatus status = SecretStatus::unavailable;
    QString value;
};

class SecretStore
{
public:
    virtual ~SecretStore() = default;

    virtual QCoro::Task<SecretReadResult> read(const QString &key) = 0;
    // Both answer true when the store accepted the change, false when no store answered.
    virtual QCoro::Task<bool> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<bool> remove(const QString &key) = 0;
};
