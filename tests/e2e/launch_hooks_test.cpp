// The address overrides of the launch hooks (backend and image host): only an http(s) address of this machine is
// taken, so a stray environment variable can never send the stored session token, or the client's picture
// requests, elsewhere.
#include "app/launch_hooks.h"

#include <gtest/gtest.h>

TEST(LaunchHooks, AddressOverridesAcceptOnlyLoopbackWebAddresses)
{
    struct Case {
        const char *value;
        std::optional<QString> accepted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:18081", QStringLiteral("http://127.0.0.1:18081")},
        {" http://127.0.0.1:18081// ", QStringLiteral("http://127.0.0.1:18081")},
        {"https://localhost:8443/shop", QStringLiteral("https://localhost:8443/shop")},
        {"http://[::1]:9000", QStringLiteral("http://[::1]:9000")},
        {"http://127.8.9.10", QStringLiteral("http://127.8.9.10")},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"https://api.example.com", std::nullopt},
        {"http://192.168.1.20:18080", std::nullopt},
        {"http://127.0.0.1.example.com", std::nullopt},
        {"http://localhost.example.com:18080", std::nullopt},
        {"http://user:secret@127.0.0.1:18080", std::nullopt},
        {"http://127.0.0.1:18080?next=https://example.com", std::nullopt},
        {"ftp://127.0.0.1", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"127.0.0.1:18080", std::nullopt},
        {"http://127.0.0.1:18080/images/", QStringLiteral("http://127.0.0.1:18080/images")},
        {"https://img.quindaroz.com/", std::nullopt},
        {"http://127.0.0.1:18080/images#top", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(launch_hooks::acceptedBackendOverride(QString::fromUtf8(c.value)), c.accepted);
        EXPECT_EQ(launch_hooks::acceptedImageHostOverride(QString::fromUtf8(c.value)), c.accepted);
    }
}
