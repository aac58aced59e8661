#include "core/storage/keychain_secret_store.h"
#include "support/async_test.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

// Without a session bus (a headless box, CI) the keychain answers at once that it is unavailable, and the
// answer never takes longer than the bound.
TEST(KeychainSecretStore, NoKeychainServiceAnswersUnavailableWithinTheBound)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");  // never the developer's own keychain
    KeychainSecretStore store(QStringLiteral("Quindaroz/quindaroz-tests"), std::chrono::milliseconds(1500));
    QElapsedTimer clock;
    clock.start();
    const SecretReadResult read = runTask(store.read(QStringLiteral("session_token")));
    const bool written = runTask(store.write(QStringLiteral("session_token"), QStringLiteral("x")));
    EXPECT_LT(clock.elapsed(), 2 * 1500 + 500);
    EXPECT_EQ(read.status, SecretStatus::unavailable);
    EXPECT_FALSE(written);
    if (!bus.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}
