// The sample shop that `make run` serves, as the real sample backend binary answers it: the two login
// endpoints accept only their own sample account with its password, and the session endpoints answer only a
// token one of those logins handed out - the staff member's token with the staff member's own record. The
// stock is paged and filtered as the client asks, a sale, a stock-in or a delete shows on the next read, writes
// need a signed-in account with the right to them, and the product pictures and uploads are served.
#include "core/images/app_image_url.h"
#include "core/network/image_upload_client.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_number_field.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/inventory/desktop_product_edit_save.h"
#include "desktop/inventory/inventory_rows.h"
#include "e2e/sample_backend_process.h"
#include "features/smart_entry/presentation/smart_entry_controller.h"
#include "features/store/data/store_profile_service.h"
#include "support/async_test.h"
#include "support/qstring_print.h"

#include <QDate>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString bossToken = QStringLiteral("sample-shop-session-10001");
const QString staffToken = QStringLiteral("sample-shop-session-staff-20001");

struct Answer {
    int status = 0;
    json::value body;
    QByteArray bytes;
    QString contentType;
};

// The reply's "data" (null when absent).
const json::value &dataOf(const Answer &answer)
{
    static const json::value none;
    const json::value *data = member(answer.body, "data");
    return data ? *data : none;
}

// A list member of a record; empty when absent or no list.
const json::array &listOf(const json::value &record, std::string_view key)
{
    static const json::array none;
    const json::array *list = memberArray(record, key);
    return list ? *list : none;
}

json::array rowsOf(const Answer &answer)
{
    const json::array *rows = memberArray(dataOf(answer), "products");
    return rows ? *rows : json::array();
}

QStringList idsOf(const json::array &rows)
{
    QStringList ids;
    for (const json::value &row : rows)
        ids << firstNonEmptyText(row, {"product_id"});
    return ids;
}

bool succeeded(const Answer &answer)
{
    return valueText(member(answer.body, "success")) == QLatin1String("true");
}

QByteArray jsonBody(const json::object &body)
{
    return toJsonBytes(json::value(body));
}

// The stock in (a list request names no status, or "available").
const QString stockPath = QStringLiteral("/api/get-inventory.php?store_id=store_user_10001");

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
        return finish(reply.get(), path);
    }

    // A multipart upload of `bytes` as the part "image".
    Answer upload(const QByteArray &bytes, const QString &token)
    {
        const QString path = QStringLiteral("/api/upload-wechat-permanent.php");
        QNetworkRequest request(QUrl(backend.baseUrl() + path));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        auto *parts = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart image;
        image.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="image"; filename="a.png")");
        image.setBody(bytes);
        parts->append(image);
        std::unique_ptr<QNetworkReply> reply(manager.post(request, parts));
        parts->setParent(reply.get());
        return finish(reply.get(), path);
    }

    // The whole stock in one page, in the order the list gives it.
    json::array wholeStock(const QString &filter = {})
    {
        return rowsOf(send(stockPath + QStringLiteral("&page=1&limit=100") + filter));
    }

    Answer finish(QNetworkReply *reply, const QString &path)
    {
        EXPECT_TRUE(waitUntil([&] { return reply->isFinished(); }, 20000)) << path.toStdString();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        answer.bytes = reply->readAll();
        answer.body = parseJson(answer.bytes).value_or(nullptr);
        return answer;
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

TEST_F(SampleShop, NoTokenWithoutThePassword)
{
    // Neither another method on the sign-in addresses nor the fixture files behind them hand out a session.
    for (const char *path : {"/api/auth/login.php", "/api/staff-login-v2.php", "/api/auth/login", "/api/staff-login-v2",
                             "/sessions/staff/api/get-user-info", "/shop/products"}) {
        SCOPED_TRACE(path);
        const Answer answer = send(QString::fromUtf8(path));
        EXPECT_EQ(answer.status, 404);
        EXPECT_FALSE(answer.bytes.contains("sample-shop-session"));
        EXPECT_FALSE(answer.bytes.contains("13900000000"));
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
        EXPECT_EQ(send(status, {}, token).status, 401);
    }
    EXPECT_EQ(send(userInfo, {}, QStringLiteral("sample-shop-session-99999")).status, 401);
    EXPECT_EQ(send(QStringLiteral("/api/get-user-info.php"), {}, {}).status, 401);

    // Without a token, a user id gets that account's public card: name and avatar, nothing private.
    const Answer card = send(userInfo);
    EXPECT_EQ(card.status, 200);
    EXPECT_EQ(firstNonEmptyText(dataOf(card), {"nickname"}), QStringLiteral("演示店主"));
    for (const char *key : {"phone", "store_id", "permissions", "token"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(member(dataOf(card), key));
    }
    EXPECT_EQ(firstNonEmptyText(dataOf(send(QStringLiteral("/api/get-user-info.php?user_id=20001"))), {"name"}),
              QStringLiteral("演示店员"));
    EXPECT_FALSE(succeeded(send(QStringLiteral("/api/get-user-info.php?user_id=424242"))));
}

TEST_F(SampleShop, TheStockIsPagedTwentyAtATime)
{
    const json::array all = wholeStock();
    const QStringList allIds = idsOf(all);
    ASSERT_GE(allIds.size(), 60);
    EXPECT_EQ(QSet<QString>(allIds.cbegin(), allIds.cend()).size(), allIds.size());

    const Answer second = send(stockPath + QStringLiteral("&page=2&limit=20"));
    EXPECT_EQ(idsOf(rowsOf(second)), allIds.mid(20, 20));
    EXPECT_EQ(valueText(member(dataOf(second), "has_more")), QStringLiteral("true"));
    EXPECT_EQ(valueText(member(dataOf(second), "total")), QString::number(allIds.size()));

    const int lastPage = int((allIds.size() + 19) / 20);
    const Answer last = send(stockPath + QStringLiteral("&page=%1&limit=20").arg(lastPage));
    EXPECT_EQ(idsOf(rowsOf(last)), allIds.mid((lastPage - 1) * 20));
    EXPECT_EQ(valueText(member(dataOf(last), "has_more")), QStringLiteral("false"));
    for (const QString &outside : {QString::number(lastPage + 1), QStringLiteral("9223372036854775807")}) {
        const Answer beyond = send(stockPath + QStringLiteral("&page=%1&limit=20").arg(outside));
        EXPECT_TRUE(rowsOf(beyond).empty());
        EXPECT_EQ(valueText(member(dataOf(beyond), "has_more")), QStringLiteral("false"));
    }
    // Odd paging values fall back to the first page of twenty.
    EXPECT_EQ(idsOf(rowsOf(send(stockPath + QStringLiteral("&page=zero&limit=abc")))), allIds.mid(0, 20));

    // Only the first page carries the figures of the table header.
    const Answer first = send(stockPath + QStringLiteral("&page=1&limit=20"));
    const json::object *summary = memberObject(dataOf(first), "summary");
    ASSERT_TRUE(summary);
    EXPECT_GT(firstNonEmptyText(*summary, {"total_count"}).toInt(), allIds.size());
    EXPECT_FALSE(firstNonEmptyText(*summary, {"total_cost"}).isEmpty());
    EXPECT_EQ(member(dataOf(second), "summary"), nullptr);
    // The store's stock figures agree with the list's.
    const Answer figures = send(QStringLiteral("/api/get-inventory-status.php?store_id=store_user_10001"));
    EXPECT_EQ(firstNonEmptyText(dataOf(figures), {"total_count"}), firstNonEmptyText(*summary, {"total_count"}));
    EXPECT_EQ(firstNonEmptyText(dataOf(figures), {"sold_count"}), QStringLiteral("8"));
}

TEST_F(SampleShop, FiltersNarrowTheStockAndTheSales)
{
    const int everything = int(wholeStock().size());
    struct Case {
        QString filter;
        std::function<bool(const json::value &)> holds; // for every row
        int count = -1;                                 // -1: fewer than the whole stock, but some
    };
    const auto is = [](std::string_view key, const char *value) {
        return [key, value](const json::value &row) { return firstNonEmptyText(row, {key}) == QString::fromUtf8(value); };
    };
    const Case cases[] = {
        {QStringLiteral("&product_type=accessory"), is("product_type", "accessory")},
        {QStringLiteral("&product_type=used"), is("product_type", "used")},
        {QStringLiteral("&category_id=202"), is("parent_category_name", "华为二手")},
        {QStringLiteral("&category_ids=2011,2012"),
         [](const json::value &row) {
             const QString model = firstNonEmptyText(row, {"model"});
             return model == QLatin1String("iPhone 13 Pro") || model == QLatin1String("iPhone 14 Pro");
         }},
        {QStringLiteral("&search=远峰蓝"), is("color", "远峰蓝")},
        {QStringLiteral("&search=IPHONE%2013"),
         [](const json::value &row) { return firstNonEmptyText(row, {"product_name"}).contains(QLatin1String("iPhone 13")); }},
        {QStringLiteral("&search=iphone13pro"), is("model", "iPhone 13 Pro")},
        {QStringLiteral("&product_type=new&brand=华为&model=Mate%2060"), is("model", "Mate 60"), 9},
        // A sold row carries its sale's time where the sold list reads it.
        {QStringLiteral("&status=sold"),
         [](const json::value &row) {
             return firstNonEmptyText(row, {"status"}) == QLatin1String("sold")
                    && !firstNonEmptyText(row, {"sale_date"}).isEmpty()
                    && firstNonEmptyText(row, {"sold_at"}) == firstNonEmptyText(row, {"sale_date"});
         },
         8},
        {QStringLiteral("&status=sold&credit_status=unsettled"), is("payment_method", "credit"), 1},
        {QStringLiteral("&start_date=2026-01-20&end_date=2026-01-20"),
         [](const json::value &row) { return firstNonEmptyText(row, {"created_at"}).startsWith(QLatin1String("2026-01-20")); }},
        {QStringLiteral("&search=no-such-phone"), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter.toStdString());
        const json::array rows = wholeStock(c.filter);
        if (c.count >= 0) {
            EXPECT_EQ(int(rows.size()), c.count);
        } else {
            EXPECT_GT(rows.size(), 0u);
            EXPECT_LT(int(rows.size()), everything);
        }
        for (const json::value &row : rows)
            EXPECT_TRUE(c.holds(row)) << json::serialize(row);
    }
    // Another store's stock is not this shop's.
    EXPECT_TRUE(rowsOf(send(QStringLiteral("/api/get-inventory.php?store_id=store_user_99999&page=1&limit=20"))).empty());
}

TEST_F(SampleShop, ASaleAStockInAndADeleteShowOnTheNextRead)
{
    const json::array before = wholeStock();
    const QString phone = idsOf(before).first();
    json::object phoneRow;
    json::object accessoryRow;
    for (const json::value &row : before) {
        const bool accessory = firstNonEmptyText(row, {"product_type"}) == QLatin1String("accessory");
        if (accessory && accessoryRow.empty() && firstNonEmptyText(row, {"quantity"}).toInt() >= 3)
            accessoryRow = row.as_object();
        if (!accessory && phoneRow.empty())
            phoneRow = row.as_object();
    }
    ASSERT_FALSE(phoneRow.empty());
    ASSERT_FALSE(accessoryRow.empty());
    const QString phoneId = firstNonEmptyText(phoneRow, {"product_id"});
    const QString accessoryId = firstNonEmptyText(accessoryRow, {"product_id"});
    const int accessoryUnits = firstNonEmptyText(accessoryRow, {"quantity"}).toInt();

    // A credit sale of the phone: gone from the stock, first in the sold list, owing the rest.
    const Answer sale = send(QStringLiteral("/api/add-sale.php"),
                             jsonBody({{"user_id", "10001"}, {"store_id", "store_user_10001"},
                                       {"product_id", toJsonString(phoneId)}, {"customer_name", "钱女士"},
                                       {"sale_price", 3000}, {"total_amount", 3000}, {"quantity", 1},
                                       {"payment_method", "credit"}, {"credit_amount", 1200}, {"sale_date", "2026-03-20"}}),
                             bossToken);
    ASSERT_TRUE(succeeded(sale)) << json::serialize(sale.body);
    const QString saleId = firstNonEmptyText(dataOf(sale), {"sale_record_id"});
    EXPECT_FALSE(idsOf(wholeStock()).contains(phoneId));
    const json::array sold = wholeStock(QStringLiteral("&status=sold"));
    ASSERT_FALSE(sold.empty());
    EXPECT_EQ(firstNonEmptyText(sold.front(), {"sale_record_id"}), saleId);
    EXPECT_EQ(firstNonEmptyText(sold.front(), {"product_id"}), phoneId);
    EXPECT_EQ(firstNonEmptyText(sold.front(), {"credit_amount"}), QStringLiteral("1200.00"));
    EXPECT_EQ(firstNonEmptyText(wholeStock(QStringLiteral("&status=sold&credit_status=unsettled")).front(), {"customer_name"}),
              QStringLiteral("钱女士"));
    const Answer detail = send(QStringLiteral("/api/get-inventory-detail.php?product_id=") + phoneId);
    EXPECT_EQ(firstNonEmptyText(dataOf(detail), {"status"}), QStringLiteral("sold"));
    EXPECT_EQ(firstNonEmptyText(dataOf(detail), {"sale_record_id"}), saleId);
    const Answer record = send(QStringLiteral("/api/get-sale-record.php?sale_record_id=") + saleId);
    EXPECT_EQ(firstNonEmptyText(dataOf(record), {"product_name"}), firstNonEmptyText(phoneRow, {"product_name"}));
    // Asked by the product alone, the same record comes nested one level deeper.
    const Answer byProduct = send(QStringLiteral("/api/get-sale-record.php?product_id=") + phoneId);
    const json::value *nested = member(dataOf(byProduct), "sale_record");
    ASSERT_TRUE(nested);
    EXPECT_EQ(firstNonEmptyText(*nested, {"sale_record_id"}), saleId);
    // Sold once, never twice.
    EXPECT_FALSE(succeeded(send(QStringLiteral("/api/add-sale.php"),
                                jsonBody({{"product_id", toJsonString(phoneId)}, {"sale_price", 3000}}), bossToken)));

    // Two units of an accessory: its count goes down and it stays listed; more than it holds is refused.
    ASSERT_TRUE(succeeded(send(QStringLiteral("/api/add-sale.php"),
                               jsonBody({{"product_id", toJsonString(accessoryId)}, {"sale_price", 60}, {"quantity", 2},
                                         {"payment_method", "cash"}}),
                               staffToken)));
    const Answer accessory = send(QStringLiteral("/api/get-product-detail.php?product_id=") + accessoryId);
    EXPECT_EQ(firstNonEmptyText(dataOf(accessory), {"quantity"}), QString::number(accessoryUnits - 2));
    EXPECT_TRUE(idsOf(wholeStock()).contains(accessoryId));
    EXPECT_FALSE(succeeded(send(QStringLiteral("/api/add-sale.php"),
                                jsonBody({{"product_id", toJsonString(accessoryId)}, {"sale_price", 60},
                                          {"quantity", accessoryUnits}}),
                                bossToken)));

    // A stock-in comes first in the list, with its category's names; the same IMEI twice is refused.
    const json::object stockIn{{"store_id", "store_user_10001"}, {"category_id", "2011"}, {"name", "iPhone 13 Pro 苍岭绿"},
                               {"brand", "Apple"}, {"model", "iPhone 13 Pro"}, {"color", "苍岭绿"}, {"storage", "256G"},
                               {"condition", "95新"}, {"product_type", "used"}, {"imei", "356789012345675"},
                               {"battery_health", 90}, {"cost_price", 3800}, {"retail_price", 4399}, {"quantity", 1},
                               {"images", json::array{"products/p01.png"}}, {"版本", "国行"}};
    const Answer added = send(QStringLiteral("/api/add-inventory.php"), jsonBody(stockIn), staffToken);
    ASSERT_TRUE(succeeded(added)) << json::serialize(added.body);
    const QString addedId = firstNonEmptyText(dataOf(added), {"product_id"});
    const json::array after = wholeStock();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(firstNonEmptyText(after.front(), {"product_id"}), addedId);
    EXPECT_EQ(firstNonEmptyText(after.front(), {"parent_category_name"}), QStringLiteral("苹果二手"));
    EXPECT_EQ(firstNonEmptyText(after.front(), {"battery_health"}), QStringLiteral("90%"));
    EXPECT_EQ(firstNonEmptyText(after.front(), {"版本"}), QStringLiteral("国行"));
    EXPECT_EQ(firstNonEmptyText(after.front(), {"operator_name"}), QStringLiteral("演示店员"));
    EXPECT_FALSE(succeeded(send(QStringLiteral("/api/add-inventory.php"), jsonBody(stockIn), bossToken)));

    // A delete: gone from the list and from the detail.
    const QString doomed = idsOf(wholeStock()).last();
    ASSERT_TRUE(succeeded(send(QStringLiteral("/api/delete-product.php"),
                               jsonBody({{"product_id", toJsonString(doomed)}}), bossToken)));
    EXPECT_FALSE(idsOf(wholeStock()).contains(doomed));
    EXPECT_FALSE(succeeded(send(QStringLiteral("/api/get-product-detail.php?product_id=") + doomed)));
    EXPECT_FALSE(succeeded(send(QStringLiteral("/api/delete-product.php"),
                                jsonBody({{"product_id", toJsonString(doomed)}}), bossToken)));
}

TEST_F(SampleShop, WritesNeedASignedInAccountWithTheRight)
{
    const QString phone = idsOf(wholeStock()).first();
    const QByteArray sale = jsonBody({{"product_id", toJsonString(phone)}, {"sale_price", 100}});
    const QByteArray removal = jsonBody({{"product_id", toJsonString(phone)}});
    const QByteArray stockIn = jsonBody({{"category_id", "3012"}, {"name", "数据线"}, {"quantity", 3}});
    struct Case {
        QString path;
        QByteArray body;
    };
    const Case writes[] = {
        {QStringLiteral("/api/add-sale.php"), sale},
        {QStringLiteral("/api/delete-product.php"), removal},
        {QStringLiteral("/api/add-inventory.php"), stockIn},
        {QStringLiteral("/api/image/upload-token.php"), jsonBody({{"business_type", "product"}})},
    };
    for (const Case &c : writes) {
        for (const QString &token : {QString(), QStringLiteral("sample-shop-session-99999")}) {
            SCOPED_TRACE(c.path.toStdString() + " token " + token.toStdString());
            const Answer refused = send(c.path, c.body, token);
            EXPECT_EQ(refused.status, 401);
            EXPECT_EQ(firstNonEmptyText(refused.body, {"message"}), QStringLiteral("登录已失效，请重新登录"));
        }
    }
    EXPECT_EQ(upload("\x89PNG\r\n\x1a\n", QString()).status, 401);
    EXPECT_TRUE(idsOf(wholeStock()).contains(phone));

    // The staff member may not delete and never sees costs.
    const Answer staffDelete = send(QStringLiteral("/api/delete-product.php"), removal, staffToken);
    EXPECT_EQ(staffDelete.status, 403);
    EXPECT_FALSE(succeeded(staffDelete));
    EXPECT_TRUE(idsOf(wholeStock()).contains(phone));
    const Answer staffStock = send(stockPath + QStringLiteral("&page=1&limit=20"), {}, staffToken);
    ASSERT_FALSE(rowsOf(staffStock).empty());
    for (const json::value &row : rowsOf(staffStock))
        EXPECT_EQ(member(row, "cost_price"), nullptr);
    const json::value *staffSummary = member(dataOf(staffStock), "summary");
    ASSERT_TRUE(staffSummary);
    EXPECT_EQ(member(*staffSummary, "total_cost"), nullptr);
    EXPECT_NE(member(rowsOf(send(stockPath + QStringLiteral("&page=1&limit=20"), {}, bossToken)).front(), "cost_price"),
              nullptr);
}

TEST_F(SampleShop, CatalogueAndPartnersAnswerFromTheShop)
{
    // The stock facets of a kind add up to its stock, model category by model category.
    const Answer facets =
        send(QStringLiteral("/api/get-inventory-category-facets.php?store_id=store_user_10001&status=available&product_type=used"));
    int counted = 0;
    for (const json::value &facet : listOf(dataOf(facets), "categories")) {
        EXPECT_FALSE(firstNonEmptyText(facet, {"parent_name"}).isEmpty());
        counted += firstNonEmptyText(facet, {"count"}).toInt();
    }
    EXPECT_EQ(counted, int(wholeStock(QStringLiteral("&product_type=used")).size()));

    const Answer tree = send(QStringLiteral("/api/get-categories.php?store_id=store_user_10001"));
    const json::array &mains = listOf(dataOf(tree), "categories");
    ASSERT_FALSE(mains.empty());
    EXPECT_FALSE(listOf(mains.front(), "children").empty());

    const Answer specs = send(QStringLiteral("/api/get-specs.php?category_id=1021&store_id=store_user_10001&include_parent=1"));
    EXPECT_EQ(firstNonEmptyText(specs.body, {"parent_category_id"}), QStringLiteral("102"));
    EXPECT_FALSE(listOf(specs.body, "data").empty());
    EXPECT_FALSE(listOf(specs.body, "parent_data").empty());
    // Without a category the store-wide attribute list of the tools hub answers, and takes additions.
    const auto storeSpecs = [&] { return listOf(send(QStringLiteral("/api/get-specs.php?store_id=store_user_10001")).body, "data"); };
    const std::size_t before = storeSpecs().size();
    EXPECT_GT(before, 0u);
    EXPECT_TRUE(succeeded(send(QStringLiteral("/api/add-spec.php"),
                               jsonBody({{"store_id", "store_user_10001"}, {"brand", "OPPO"}, {"model", "Find X7"},
                                         {"spec_name", "颜色"}, {"spec_value", "大漠银月"}}),
                               bossToken)));
    const json::array after = storeSpecs();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(firstNonEmptyText(after.back(), {"spec_value"}), QStringLiteral("大漠银月"));

    const Answer suppliers = send(QStringLiteral("/api/get-suppliers.php?store_id=store_user_10001&user_id=10001"));
    EXPECT_FALSE(listOf(dataOf(suppliers), "suppliers").empty());
    const Answer supplier = send(QStringLiteral("/api/get-supplier-detail.php?id=501&supplier_id=501&store_id=store_user_10001"));
    const json::value *supplierRecord = member(dataOf(supplier), "supplier");
    ASSERT_TRUE(supplierRecord);
    EXPECT_EQ(firstNonEmptyText(*supplierRecord, {"name"}), QStringLiteral("华强北数码"));

    const Answer staff = send(QStringLiteral("/api/get-staff-list-v3-with-boss.php?user_id=10001"));
    const json::array &members = listOf(dataOf(staff), "staffs");
    ASSERT_GE(members.size(), 2u);
    EXPECT_EQ(firstNonEmptyText(members.front(), {"user_type"}), QStringLiteral("boss"));
    const Answer staffOnly = send(QStringLiteral("/api/get-staff-list.php?user_id=10001"));
    EXPECT_EQ(listOf(dataOf(staffOnly), "staffs").size(), members.size() - 1);

    EXPECT_EQ(firstNonEmptyText(dataOf(send(QStringLiteral("/api/get-store-simple.php?user_id=10001"))), {"name"}),
              QStringLiteral("Quindaroz 演示店"));
    EXPECT_EQ(send(QStringLiteral("/api/no-such-endpoint.php")).status, 404);
}

// The ledger export answers in the preview's keys, and the finance figures of a month asked by year and month
// (as the statistics' income and expense tab asks) are that month's, not the whole book's.
TEST_F(SampleShop, TheLedgerExportAndAMonthsFiguresComeInTheFormsTheClientReads)
{
    const Answer exported = send(QStringLiteral("/api/export-finance.php"),
                                 jsonBody({{"type", "all"}, {"format", "xlsx"}, {"as_json", 1}, {"limit", 3000},
                                           {"preview_limit", 50}}),
                                 bossToken);
    ASSERT_TRUE(succeeded(exported)) << exported.bytes.toStdString();
    const json::value &file = dataOf(exported);
    EXPECT_TRUE(firstNonEmptyText(file, {"filename"}).contains(QStringLiteral("记账")));
    EXPECT_EQ(listOf(file, "headers").size(), 5u);
    const std::size_t shown = listOf(file, "rows").size();
    EXPECT_EQ(shown, 50u);
    EXPECT_EQ(firstNonEmptyText(file, {"preview_count"}), QString::number(shown));
    EXPECT_GT(firstNonEmptyText(file, {"count"}).toInt(), 50);
    EXPECT_EQ(firstNonEmptyText(file, {"preview_truncated"}), QStringLiteral("true"));
    EXPECT_FALSE(listOf(file, "meta_lines").empty());
    for (const char *unread : {"file_name", "table_head", "table_rows"})
        EXPECT_EQ(member(file, unread), nullptr) << unread;

    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    const auto income = [&](const QString &query) {
        return firstNonEmptyText(dataOf(send(QStringLiteral("/api/get-finance-stats.php?user_id=10001&") + query)),
                                 {"total_income"});
    };
    const QString month = income(QStringLiteral("year=%1&month=%2&period=month").arg(today.year()).arg(today.month()));
    EXPECT_EQ(month, income(QStringLiteral("start_date=%1&end_date=%2")
                                .arg(first.toString(Qt::ISODate), first.addMonths(1).addDays(-1).toString(Qt::ISODate))));
    EXPECT_LT(month.toDouble(), income(QStringLiteral("period=all")).toDouble());
    EXPECT_EQ(income(QStringLiteral("year=%1&month=%2&period=month").arg(today.year() + 1).arg(today.month())),
              QStringLiteral("0.00"));
}

// A store renamed by its owner: the store record, both accounts' user records and a fresh sign-in carry the new
// name (the top bar, the profile card and the receipts read it from the user record).
TEST_F(SampleShop, ARenamedStoreShowsInTheAccountsRecordsAndTheNextSignIn)
{
    const QString renamed = QStringLiteral("城南数码");
    ASSERT_TRUE(succeeded(send(QStringLiteral("/api/save-store-simple.php"),
                               jsonBody({{"user_id", "10001"}, {"name", toJsonString(renamed)}, {"address", "西安"}}),
                               bossToken)));
    EXPECT_EQ(firstNonEmptyText(dataOf(send(QStringLiteral("/api/get-store-simple.php?user_id=10001"))), {"name"}), renamed);
    for (const QString &token : {bossToken, staffToken}) {
        SCOPED_TRACE(token.toStdString());
        const Answer record = send(QStringLiteral("/api/get-user-info.php"), {}, token);
        const json::value &user = dataOf(record);
        EXPECT_EQ(firstNonEmptyText(user, {"store_name"}), renamed);
        EXPECT_EQ(firstNonEmptyText(user, {"shop_name"}), renamed);
    }
    const Answer signIn = send(QStringLiteral("/api/auth/login.php"),
                               jsonBody({{"phone", "13800000000"}, {"password", "demo123456"}}));
    const json::value *user = member(dataOf(signIn), "user");
    ASSERT_TRUE(user) << signIn.bytes.toStdString();
    EXPECT_EQ(firstNonEmptyText(*user, {"store_name"}), renamed);
    EXPECT_EQ(firstNonEmptyText(dataOf(signIn), {"token"}), bossToken);
}

// One count everywhere: the home page's repair counts are the open orders of the repair list, and after the last
// units of an accessory are sold, the export's totals, the list's summary, the stock figures and the home and
// statistics figures agree.
TEST_F(SampleShop, TheRepairCountsAndTheStockFiguresAgreeWithTheLists)
{
    int inRepair = 0;
    int ready = 0;
    const Answer repairs = send(QStringLiteral("/api/get-repairs.php?store_id=store_user_10001"));
    for (const json::value &repair : listOf(dataOf(repairs), "repairs")) {
        const QString status = firstNonEmptyText(repair, {"status"});
        inRepair += status == QLatin1String("pending") || status == QLatin1String("repairing") ? 1 : 0;
        ready += status == QLatin1String("waiting") ? 1 : 0;
    }
    ASSERT_GT(inRepair, 0);
    ASSERT_GT(ready, 0);
    const Answer repairStats = send(QStringLiteral("/api/get-repair-stats.php?store_id=store_user_10001"), {}, staffToken);
    const json::value &counts = dataOf(repairStats);
    EXPECT_EQ(firstNonEmptyText(counts, {"pendingCount"}), QString::number(inRepair + ready));
    EXPECT_EQ(firstNonEmptyText(counts, {"inProgressCount"}), QString::number(inRepair));
    EXPECT_EQ(firstNonEmptyText(counts, {"waitingCount"}), QString::number(ready));
    EXPECT_EQ(firstNonEmptyText(dataOf(send(QStringLiteral("/api/get-repair-stats.php?store_id=store_user_99999"))),
                                {"pendingCount"}),
              QStringLiteral("0"));

    // The last units of an accessory leave: it counts nothing any more, wherever the stock is counted.
    QString accessoryId;
    int units = 0;
    for (const json::value &row : wholeStock(QStringLiteral("&product_type=accessory"))) {
        units = firstNonEmptyText(row, {"quantity"}).toInt();
        if (units >= 1) {
            accessoryId = firstNonEmptyText(row, {"product_id"});
            break;
        }
    }
    ASSERT_FALSE(accessoryId.isEmpty());
    ASSERT_TRUE(succeeded(send(QStringLiteral("/api/add-sale.php"),
                               jsonBody({{"product_id", toJsonString(accessoryId)}, {"sale_price", 10},
                                         {"quantity", units}, {"payment_method", "cash"}}),
                               bossToken)));
    const Answer exported = send(QStringLiteral("/api/export-inventory.php"),
                                 jsonBody({{"status", "in_stock"}, {"summary_only", 1}}), bossToken);
    const json::value *exportSummary = member(dataOf(exported), "summary");
    ASSERT_TRUE(exportSummary);
    const Answer list = send(stockPath + QStringLiteral("&page=1&limit=20"), {}, bossToken);
    const json::value *listSummary = member(dataOf(list), "summary");
    ASSERT_TRUE(listSummary);
    const Answer stockStatus = send(QStringLiteral("/api/get-inventory-status.php?store_id=store_user_10001"), {}, bossToken);
    const json::value &figures = dataOf(stockStatus);
    const Answer homeFigures = send(QStringLiteral("/api/get-dashboard-stats.php?period=all"), {}, bossToken);
    const json::value &home = dataOf(homeFigures);
    const Answer statistics = send(QStringLiteral("/api/get-statistics.php"), {}, bossToken);
    const json::value *report = member(dataOf(statistics), "inventory");
    ASSERT_TRUE(report);
    const QString count = firstNonEmptyText(*exportSummary, {"total_quantity"});
    EXPECT_EQ(firstNonEmptyText(*listSummary, {"total_count"}), count);
    EXPECT_EQ(firstNonEmptyText(figures, {"total_count"}), count);
    EXPECT_EQ(firstNonEmptyText(home, {"inventoryCount"}), count);
    EXPECT_EQ(firstNonEmptyText(*report, {"totalCount"}), count);
    const QString cost = firstNonEmptyText(*exportSummary, {"total_cost"});
    EXPECT_EQ(firstNonEmptyText(*listSummary, {"total_cost"}), cost);
    EXPECT_EQ(firstNonEmptyText(home, {"totalCost"}), cost);
    EXPECT_EQ(firstNonEmptyText(*report, {"totalCost"}), cost);
    EXPECT_EQ(firstNonEmptyText(*report, {"totalRetail"}), firstNonEmptyText(*exportSummary, {"total_retail"}));
}

TEST_F(SampleShop, ServesTheProductPicturesAndKeepsUploads)
{
    // Every picture the stock names is there.
    QSet<QString> pictures;
    for (const json::value &row : wholeStock()) {
        for (const json::value &picture : listOf(row, "images"))
            pictures.insert(valueText(picture));
    }
    ASSERT_GE(pictures.size(), 10);
    for (const QString &picture : pictures) {
        SCOPED_TRACE(picture.toStdString());
        const Answer served = send(QStringLiteral("/images/") + picture);
        EXPECT_EQ(served.status, 200);
        EXPECT_EQ(served.contentType, QStringLiteral("image/png"));
        EXPECT_TRUE(served.bytes.startsWith("\x89PNG"));
    }
    for (const char *outside : {"/images/../api/auth/login.json", "/images/products/../../api/auth/login.json",
                                "/images/products/none.png", "/images/", "/images/products"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(send(QString::fromUtf8(outside)).status, 404);
    }

    // The direct road is not enabled, in words that send the client the multipart way.
    const Answer token = send(QStringLiteral("/api/image/upload-token.php"), jsonBody({{"business_type", "product"}}), bossToken);
    EXPECT_FALSE(succeeded(token));
    EXPECT_TRUE(AppImageUploadClient::shouldFallbackToLegacyAfterQiniuTokenFailure(
        firstNonEmptyText(token.body, {"message"}), token.status));

    QFile file(QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/images/products/p02.png"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray png = file.readAll();
    const Answer uploaded = upload(png, staffToken);
    ASSERT_TRUE(succeeded(uploaded)) << uploaded.bytes.toStdString();
    EXPECT_FALSE(succeeded(upload("not a picture", staffToken)));

    // The uploaded picture goes into a stock-in as smart entry keeps it, and the stock list's item shows it: the
    // address resolves under the image base this backend serves over plain HTTP.
    const QString url = SmartEntryController::normalizeUrl(firstNonEmptyText(dataOf(uploaded), {"url"}));
    ASSERT_FALSE(url.isEmpty());
    const json::object stockIn{{"store_id", "store_user_10001"}, {"category_id", "2011"}, {"name", "iPhone 13 苍岭绿"},
                               {"brand", "Apple"}, {"model", "iPhone 13"}, {"product_type", "used"},
                               {"imei", "356789012345680"}, {"cost_price", 2800}, {"retail_price", 3199}, {"quantity", 1},
                               {"images", json::array{toJsonString(url)}}};
    const Answer added = send(QStringLiteral("/api/add-inventory.php"), jsonBody(stockIn), staffToken);
    ASSERT_TRUE(succeeded(added)) << json::serialize(added.body);
    const json::array stock = wholeStock();
    ASSERT_FALSE(stock.empty());
    ASSERT_EQ(firstNonEmptyText(stock.front(), {"product_id"}), firstNonEmptyText(dataOf(added), {"product_id"}));
    AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    const QString shown = AppImageUrl::displayUrl(InventoryRows::imageOf(stock.front().as_object()));
    AppImageUrl::setImageHostForTesting(QString());
    ASSERT_TRUE(shown.startsWith(backend.baseUrl() + QStringLiteral("/"))) << shown.toStdString();
    const Answer back = send(shown.mid(backend.baseUrl().size()));
    EXPECT_EQ(back.status, 200);
    EXPECT_EQ(back.bytes, png);
}

TEST_F(SampleShop, NewRepairNumbersArePaddedAndUniqueInTheirDay)
{
    const QString day = QStringLiteral("WX") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        const Answer added = send(QStringLiteral("/api/add-repair.php"),
                                  jsonBody({{"store_id", "store_user_10001"}, {"customer_name", "张先生"},
                                            {"customer_phone", "13912345678"}, {"device_model", "iPhone 13"},
                                            {"fault_desc", "屏幕碎裂"}}),
                                  bossToken);
        ASSERT_TRUE(succeeded(added)) << json::serialize(added.body);
        const json::value *repair = member(dataOf(added), "repair");
        ASSERT_TRUE(repair);
        numbers << firstNonEmptyText(*repair, {"repair_no"});
    }
    EXPECT_EQ(numbers, (QStringList{day + QStringLiteral("001"), day + QStringLiteral("002"), day + QStringLiteral("003")}));
}

} // namespace

namespace {

// The list of a reply: its data when that is a list, else the first list among the data's members.
json::array listIn(const Answer &answer)
{
    const json::value &data = dataOf(answer);
    if (data.is_array())
        return data.as_array();
    if (data.is_object())
        for (const auto &member : data.as_object())
            if (member.value().is_array())
                return member.value().as_array();
    return {};
}

bool isDateTime(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()
           || QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

// Every record the sample shop answers passes the client's own rules for the form that would save it unchanged:
// the store settings, the partner forms, the product edit, and the phones, amounts and dates of sales, repairs
// and trade-ins.
TEST_F(SampleShop, EveryRecordPassesTheRulesOfTheFormThatSavesIt)
{
    const Answer store = send(QStringLiteral("/api/get-store-simple.php?user_id=10001"), {}, bossToken);
    ASSERT_TRUE(store.body.is_object());
    StoreProfileForm form;
    StoreProfile::applyStoreMap(form, StoreProfile::extractStoreMap(store.body.as_object()), false);
    EXPECT_EQ(StoreProfileService::saveProblem(form), QString()) << form.phone.toStdString();

    const auto mobile = [](const QString &phone) { return finance::isValidMobile(phone); };
    const auto emptyOrMobile = [](const QString &phone) { return phone.isEmpty() || finance::isValidMobile(phone); };
    const auto amount = [](const QString &text) { return AppNumberField::moneyValue(text).has_value(); };
    const auto emptyOrAmount = [](const QString &text) { return text.isEmpty() || AppNumberField::moneyValue(text); };
    struct Rule {
        const char *key;
        std::function<bool(const QString &)> passes;
    };
    struct ListCase {
        QString path;
        std::vector<Rule> rules;
    };
    const ListCase lists[] = {
        {QStringLiteral("/api/get-suppliers.php?store_id=store_user_10001"), {{"phone", mobile}}},
        {QStringLiteral("/api/get-customers.php?page=1&limit=100"), {{"phone", mobile}}},
        {QStringLiteral("/api/get-staff-list-v3-with-boss.php"), {{"phone", mobile}}},
        {QStringLiteral("/api/get-repairs.php?store_id=store_user_10001"),
         {{"customer_phone", emptyOrMobile}, {"estimated_cost", emptyOrAmount}, {"created_at", isDateTime}}},
        {QStringLiteral("/api/get-recycles.php?store_id=store_user_10001"),
         {{"phone", mobile}, {"price", amount}, {"created_at", isDateTime}}},
        {stockPath + QStringLiteral("&page=1&limit=100&status=sold"),
         {{"customer_phone", emptyOrMobile}, {"sale_price", amount}, {"sale_date", isDateTime}}},
    };
    for (const ListCase &list : lists) {
        SCOPED_TRACE(list.path.toStdString());
        const json::array rows = listIn(send(list.path, {}, bossToken));
        EXPECT_FALSE(rows.empty());
        for (const json::value &row : rows)
            for (const Rule &rule : list.rules) {
                const QString value = firstNonEmptyText(row, {rule.key});
                EXPECT_TRUE(rule.passes(value)) << rule.key << " " << value.toStdString() << " in " << json::serialize(row);
            }
    }

    // The stock, each product as the edit form takes it in and would save it unchanged.
    const json::array stock = wholeStock();
    ASSERT_FALSE(stock.empty());
    for (const json::value &row : stock) {
        const json::object &product = row.as_object();
        SCOPED_TRACE(firstNonEmptyText(product, {"product_id"}).toStdString());
        const QString type = firstNonEmptyText(product, {"product_type"});
        ProductEditDraft draft;
        draft.texts = DesktopProductEdit::initialTexts(product);
        draft.productId = firstNonEmptyText(product, {"product_id"});
        draft.productType = type;
        draft.isNewPhone = type == QLatin1String("new");
        draft.isAccessory = type == QLatin1String("accessory");
        draft.canViewCost = true;
        draft.specsLoaded = true;
        EXPECT_EQ(DesktopProductEdit::formProblem(draft), QString());
        EXPECT_TRUE(isDateTime(firstNonEmptyText(product, {"created_at"})));
    }
}

namespace {

// The repair entries of a device's trace.
QStringList repairsInTrace(const json::value &data)
{
    QStringList ids;
    const json::value *timeline = member(data, "timeline");
    if (!timeline || !timeline->is_array())
        return ids;
    for (const json::value &entry : timeline->as_array())
        if (firstNonEmptyText(entry, {"type"}) == QLatin1String("repair"))
            if (const json::value *ref = member(entry, "ref"))
                ids << firstNonEmptyText(*ref, {"id"});
    return ids;
}

} // namespace

// A device's trace holds its own records: the repair orders of other customers' phones of the same model are no
// part of it; an order taken for its IMEI is.
TEST_F(SampleShop, ADevicesTraceHoldsTheRepairsOfItsOwnImeiOnly)
{
    const char *imei = "351539123271084"; // an iPhone 14 Pro of the stock; the book repairs others of the model
    const auto trace = [&] {
        return send(QStringLiteral("/api/imei-trace.php"), jsonBody({{"imei", imei}, {"keyword", imei}, {"product_id", ""}}),
                    bossToken);
    };
    const Answer before = trace();
    ASSERT_TRUE(succeeded(before)) << json::serialize(before.body);
    EXPECT_TRUE(repairsInTrace(dataOf(before)).isEmpty()) << repairsInTrace(dataOf(before)).join(',').toStdString();

    const Answer added = send(QStringLiteral("/api/add-repair.php"),
                              jsonBody({{"store_id", "store_user_10001"}, {"customer_name", "张先生"},
                                        {"customer_phone", "13912345678"}, {"device_model", "iPhone 14 Pro"},
                                        {"fault_desc", "屏幕碎裂"}, {"imei", imei}}),
                              bossToken);
    ASSERT_TRUE(succeeded(added)) << json::serialize(added.body);
    const json::value *repair = member(dataOf(added), "repair");
    ASSERT_TRUE(repair);
    EXPECT_EQ(repairsInTrace(dataOf(trace())), QStringList{firstNonEmptyText(*repair, {"id"})});
}
