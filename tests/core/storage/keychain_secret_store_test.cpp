#include "core/storage/keychain_secret_store.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

// Without a session bus (a headless box, CI) the keychain answers that it is unavailable: a read and a write
// both end, neither pretending a secret was found or kept.
TEST(KeychainSecretStore, NoKeychainServiceAnswersUnavailable)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // never the developer's own keychain
    KeychainSecretStore store(QStringLiteral("Quindaroz/quindaroz-tests"), std::chrono::milliseconds(1500));
    const SecretReadResult read = runTask(store.read(QStringLiteral("session_token")));
    const bool written = runTask(store.write(QStringLiteral("session_token"), QStringLiteral("x")));
    EXPECT_EQ(read.status, SecretStatus::unavailable);
    EXPECT_FALSE(written);
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}
