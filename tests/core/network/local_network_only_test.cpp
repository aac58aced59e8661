// The rule that keeps the tests on this machine (core/network/local_network_only, installed by the test main): a
// request to another host is refused at once and named for the test that asked; one to this machine goes out.
#include "support/async_test.h"
#include "support/local_network_only.h"
#include "support/qstring_print.h"
#include "support/test_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

TEST(LocalNetworkOnly, AHostOutsideThisMachineIsRefusedAtOnceAndNamed)
{
    TestBackend backend;
    backend.on("GET", "/here", TestBackend::json(R"({"success":true})"));
    backend.start();
    QNetworkAccessManager network;
    const auto fetch = [&network](const QString &address) {
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(address))));
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); })) << address.toStdString();
        return reply->error();
    };
    // A name that no resolver knows and an address of another network: neither is looked up or reached.
    const QString outside[] = {QStringLiteral("https://quindaroz.invalid/picture.png"),
                               QStringLiteral("http://192.0.2.7:18080/api/x.php")};
    for (const QString &address : outside) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_NE(fetch(address), QNetworkReply::NoError);
        EXPECT_EQ(takeOutsideHostsAsked(), QStringList{address}) << "the test that asked would fail, naming it";
    }
    EXPECT_EQ(fetch(backend.baseUrl() + QStringLiteral("/here")), QNetworkReply::NoError);
    EXPECT_EQ(backend.countTo("/here"), 1);
    EXPECT_TRUE(takeOutsideHostsAsked().isEmpty());
}
