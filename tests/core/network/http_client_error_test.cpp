/*
 * Turns failed network replies into HttpClientError and checks the kind, the status and the text a
 * user would see. The replies are real: a local TestBackend answers with error statuses, and a
 * port without a listener gives a failure below HTTP. Both tests go through one helper that sends
 * a GET, waits for its end and hands reply and body to fromReply.
 */
#include "core/network/http_client_error.h"

#include "core/utils/user_facing_error.h"
#include "support/async_test.h"
#include "support/test_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Sends one GET and reads the failure the way a plain HTTP caller would.
HttpClientError failureOf(const QUrl &url)
{
    QNetworkAccessManager manager;
    // Declared after the manager, so the reply is destroyed first, while its manager still exists.
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20000));
    // readAll empties the reply's buffer, so the body has to be passed to fromReply separately.
    const QByteArray body = reply->readAll();
    EXPECT_NE(reply->error(), QNetworkReply::NoError);
    return HttpClientError::fromReply(*reply, body);
}

} // namespace

TEST(HttpClientError, ReadsStatusBodyAndKindOfRealReplies)
{
    TestBackend backend;
    backend.on("GET", "/gateway", TestBackend::Response{502, "<html><body>502 Bad Gateway</body></html>", "text/html"});
    backend.on("GET", "/refused", TestBackend::json(R"({"success":false,"message":"图片过大"})", 400));
    backend.start();

    const HttpClientError gateway = failureOf(QUrl(backend.baseUrl() + QStringLiteral("/gateway")));
    EXPECT_EQ(gateway.kind(), HttpClientError::Kind::badResponse);
    EXPECT_EQ(gateway.statusCode(), 502);
    EXPECT_TRUE(gateway.message().isEmpty()); // Qt's own text stays in detail()
    EXPECT_EQ(userFacingErrorMessage(gateway), QStringLiteral("服务器暂时繁忙，请稍后重试"));

    const HttpClientError refused = failureOf(QUrl(backend.baseUrl() + QStringLiteral("/refused")));
    EXPECT_EQ(refused.statusCode(), 400);
    EXPECT_EQ(userFacingErrorMessage(refused), QStringLiteral("图片过大"));
    backend.stop();
}

TEST(HttpClientError, NoListenerIsAConnectionError)
{
    // Listening briefly makes the system pick a free port; once closed, nothing answers there and
    // the connection is refused.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    const HttpClientError error = failureOf(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port)));
    EXPECT_EQ(error.kind(), HttpClientError::Kind::connectionError);
    EXPECT_FALSE(error.statusCode());
    EXPECT_EQ(userFacingActionErrorMessage(error, QStringLiteral("上传")),
              QStringLiteral("上传失败：网络连接失败，请检查网络后重试"));
}
