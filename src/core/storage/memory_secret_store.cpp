/*
 * Keeps secrets in a hash inside a shared Backing, so stores built on the same one see each
 * other's changes. No method suspends; each finishes within the call.
 */
#include "core/storage/memory_secret_store.h"

MemorySecretStore::MemorySecretStore(std::shared_ptr<Backing> backing)
    : m_backing(std::move(backing))
{
}

QCoro::Task<SecretReadResult> MemorySecretStore::read(const QString &key)
{
    // Counted before the availability check, so refused attempts show up too.
    ++m_backing->reads;
    if (!m_backing->available)
        co_return SecretReadResult{SecretStatus::unavailable, {}};
    const auto it = m_backing->secrets.constFind(key);
    if (it == m_backing->secrets.constEnd())
        co_return SecretReadResult{SecretStatus::notFound, {}};
    co_return SecretReadResult{SecretStatus::found, *it};
}

QCoro::Task<bool> MemorySecretStore::write(const QString &key, const QString &value)
{
    ++m_backing->writes;
    if (!m_backing->available)
        co_return false;
    m_backing->secrets.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemorySecretStore::remove(const QString &key)
{
    ++m_backing->writes;
    if (!m_backing->available)
        co_return false;
    // Removing an absent key still succeeds, as in the keychain store.
    m_backing->secrets.remove(key);
    co_return true;
}
