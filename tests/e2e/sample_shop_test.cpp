// The sample shop that `make run` serves: the sign-in endpoints answer with a boss account that the login
// rules can store (a token and a user id), and the user record names the sample boss and store.
#include "core/utils/json_value.h"
#include "support/async_test.h"
#include "support/test_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

#include <memory>

namespace {

json::value fetch(QNetworkAccessManager &manager, const QUrl &url, bool post)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(
        post ? manager.post(request, R"({"phone":"13800000000","password":"x","platform":"desktop"})")
             : manager.get(request));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << url.toString().toStdString();
    return parseJson(reply->readAll()).value_or(nullptr);
}

} // namespace

TEST(SampleShop, ServesABossSignInAndItsUserRecord)
{
    TestBackend backend;
    backend.serveFixtures(QNZ_FIXTURES_DIR "/sample_shop");
    backend.start();
    QNetworkAccessManager manager;

    const json::value login = fetch(manager, QUrl(backend.baseUrl() + QStringLiteral("/api/auth/login.php")), true);
    EXPECT_EQ(valueText(member(login, "success")), QStringLiteral("true"));
    const json::value *data = member(login, "data");
    ASSERT_TRUE(data);
    EXPECT_FALSE(firstNonEmptyText(*data, {"token"}).isEmpty());
    const json::value *user = member(*data, "user");
    ASSERT_TRUE(user);
    EXPECT_EQ(firstNonEmptyText(*user, {"id"}), QStringLiteral("10001"));
    EXPECT_EQ(firstNonEmptyText(*user, {"user_type"}), QStringLiteral("boss"));
    EXPECT_EQ(firstNonEmptyText(*user, {"nickname"}), QStringLiteral("演示店主"));
    EXPECT_EQ(firstNonEmptyText(*user, {"phone"}), QStringLiteral("13800000000"));

    const json::value info = fetch(manager, QUrl(backend.baseUrl() + QStringLiteral("/api/get-user-info.php?user_id=10001")), false);
    const json::value *record = member(info, "data");
    ASSERT_TRUE(record);
    EXPECT_EQ(firstNonEmptyText(*record, {"user_id"}), QStringLiteral("10001"));
    EXPECT_EQ(firstNonEmptyText(*record, {"store_id"}), QStringLiteral("store_user_10001"));
    EXPECT_EQ(firstNonEmptyText(*record, {"store_name"}), QStringLiteral("Quindaroz 演示店"));
    backend.stop();
}
