// The sample shop that `make run` serves, as the real sample backend binary answers it: the two login
// endpoints accept only their own sample account with its password, and the session endpoints answer only a
// token one of those logins handed out - the staff member's token with the staff member's own record.
#include "core/utils/json_value.h"
#include "e2e/sample_backend_process.h"
#include "support/async_test.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QString bossToken = QStringLiteral("sample-shop-session-10001");
const QString staffToken = QStringLiteral("sample-shop-session-staff-20001");

struct Answer {
    int status = 0;
    json::value body;
};

class SampleShop : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(backend.baseUrl().isEmpty()) << backend.output().toStdString(); }

    Answer send(const QString &path, const QByteArray &postBody = {}, const QString &token = {})
    {
        QNetworkRequest request(QUrl(backend.baseUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> reply(postBody.isNull() ? manager.get(request) : manager.post(request, postBody));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 5000)) << path.toStdString();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                parseJson(reply->readAll()).value_or(nullptr)};
    }

    SampleBackendProcess backend;
    QNetworkAccessManager manager;
};

TEST_F(SampleShop, EachLoginEndpointAcceptsOnlyItsOwnAccountAndPassword)
{
    const QString boss = QStringLiteral("/api/auth/login.php");
    const QString staff = QStringLiteral("/api/staff-login-v2.php");
    struct Case {
        QString path;
        QByteArray body;
        QString token; // empty: refused
    };
    const Case cases[] = {
        {boss, R"({"phone":"13800000000","password":"demo123456","platform":"desktop"})", bossToken},
        {staff, R"({"phone":"13900000000","password":"staff123456","platform":"desktop"})", staffToken},
        {boss, R"({"phone":"13800000000","password":"demo12345","platform":"desktop"})", {}},
        {boss, R"({"phone":"13800000000","password":"demo123456 ","platform":"desktop"})", {}},
        {boss, R"({"phone":"13900000000","password":"staff123456","platform":"desktop"})", {}},
        {staff, R"({"phone":"13800000000","password":"demo123456","platform":"desktop"})", {}},
        {staff, R"({"phone":"13900000000","password":"demo123456","platform":"desktop"})", {}},
        {boss, R"({"phone":"13800000000","platform":"desktop"})", {}},
        {boss, R"({"phone":"13800000000","password":123456})", {}},
        {boss, "not json", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " " + c.body.toStdString());
        const Answer answer = send(c.path, c.body);
        EXPECT_EQ(answer.status, 200);
        if (c.token.isEmpty()) {
            EXPECT_EQ(valueText(member(answer.body, "success")), QStringLiteral("false"));
            EXPECT_EQ(firstNonEmptyText(answer.body, {"message"}), QStringLiteral("账号或密码错误"));
            EXPECT_EQ(member(answer.body, "data"), nullptr);
        } else {
            EXPECT_EQ(valueText(member(answer.body, "success")), QStringLiteral("true"));
            const json::value *data = member(answer.body, "data");
            ASSERT_TRUE(data);
            EXPECT_EQ(firstNonEmptyText(*data, {"token"}), c.token);
        }
    }
}

TEST_F(SampleShop, TheStaffLoginCarriesTheBossTheShopAndTheGrantedRights)
{
    const Answer answer = send(QStringLiteral("/api/staff-login-v2.php"),
                               R"({"phone":"13900000000","password":"staff123456","platform":"desktop"})");
    const json::value *user = member(answer.body, "data") ? member(*member(answer.body, "data"), "user") : nullptr;
    ASSERT_TRUE(user);
    EXPECT_EQ(firstNonEmptyText(*user, {"user_type"}), QStringLiteral("staff"));
    EXPECT_EQ(firstNonEmptyText(*user, {"staff_id"}), QStringLiteral("20001"));
    EXPECT_EQ(firstNonEmptyText(*user, {"boss_user_id"}), QStringLiteral("10001"));
    EXPECT_EQ(firstNonEmptyText(*user, {"store_id"}), QStringLiteral("store_user_10001"));
    EXPECT_EQ(firstNonEmptyText(*user, {"name"}), QStringLiteral("演示店员"));
    const json::value *rights = member(*user, "permissions");
    ASSERT_TRUE(rights && rights->is_object());
    EXPECT_EQ(valueText(member(*rights, "sell")), QStringLiteral("true"));
    EXPECT_EQ(valueText(member(*rights, "add_inventory")), QStringLiteral("true"));
    EXPECT_EQ(valueText(member(*rights, "delete")), QStringLiteral("false"));
    EXPECT_EQ(valueText(member(*rights, "view_cost")), QStringLiteral("false"));
}

TEST_F(SampleShop, SessionEndpointsAnswerOnlyAKnownTokenWithThatAccountsRecord)
{
    const QString userInfo = QStringLiteral("/api/get-user-info.php?user_id=10001");
    const QString status = QStringLiteral("/api/check-user-status.php");

    const Answer boss = send(userInfo, {}, bossToken);
    EXPECT_EQ(boss.status, 200);
    ASSERT_TRUE(member(boss.body, "data"));
    const json::value &bossRecord = *member(boss.body, "data");
    EXPECT_EQ(firstNonEmptyText(bossRecord, {"user_type"}), QStringLiteral("boss"));
    EXPECT_EQ(firstNonEmptyText(bossRecord, {"nickname"}), QStringLiteral("演示店主"));
    EXPECT_EQ(firstNonEmptyText(bossRecord, {"store_name"}), QStringLiteral("Quindaroz 演示店"));

    const Answer staff = send(userInfo, {}, staffToken);
    ASSERT_TRUE(member(staff.body, "data"));
    const json::value &staffRecord = *member(staff.body, "data");
    EXPECT_EQ(firstNonEmptyText(staffRecord, {"user_type"}), QStringLiteral("staff"));
    EXPECT_EQ(firstNonEmptyText(staffRecord, {"boss_user_id"}), QStringLiteral("10001"));
    EXPECT_EQ(firstNonEmptyText(staffRecord, {"name"}), QStringLiteral("演示店员"));
    EXPECT_EQ(valueText(member(*member(staffRecord, "permissions"), "delete")), QStringLiteral("false"));

    EXPECT_EQ(send(status, {}, bossToken).status, 200);
    EXPECT_EQ(valueText(member(send(status, {}, staffToken).body, "success")), QStringLiteral("true"));
    for (const QString &token : {QString(), QStringLiteral("sample-shop-session-99999")}) {
        SCOPED_TRACE(token.toStdString());
        EXPECT_EQ(send(userInfo, {}, token).status, 401);
        EXPECT_EQ(send(status, {}, token).status, 401);
    }
}

TEST_F(SampleShop, StillServesTheShopFixtures)
{
    const Answer stock = send(QStringLiteral("/api/get-inventory.php?user_id=10001&store_id=store_user_10001"));
    EXPECT_EQ(stock.status, 200);
    EXPECT_EQ(valueText(member(stock.body, "success")), QStringLiteral("true"));
    EXPECT_EQ(send(QStringLiteral("/api/no-such-endpoint.php")).status, 404);
}

} // namespace
