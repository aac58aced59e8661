// The readers that turn a deletion-log record into what the list and the detail page show.
#include "core/utils/json_value.h"
#include "features/account/data/deletion_log_service.h"

#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {
namespace deletion_log_records_test {

namespace R = DeletionLogRecords;

json::object record(std::string_view text)
{
    return parseJson(text)->as_object();
}

} // namespace deletion_log_records_test
} // namespace

using namespace deletion_log_records_test;

TEST(DeletionLogRecords, TitlesStatusesAndLabels)
{
    EXPECT_EQ(R::titleOf(record(R"({"entity_title":" ","name":"iPhone 13"})")), QStringLiteral("iPhone 13"));
    EXPECT_EQ(R::titleOf(record(R"({"entity_title":"null","title":"","entity_id":57})")), QStringLiteral("#57"));
    EXPECT_EQ(R::titleOf(record(R"({"entity_title":"NULL"})")), QStringLiteral("未命名记录"));

    const struct {
        const char *json;
        const char *status;
        const char *text;
    } statuses[] = {
        {R"({"status":"RESTORED"})", "restored", "已恢复"},
        {R"({"status":"hard_deleted"})", "purged", "已清理"},
        {R"({"status":"pending"})", "pending", "pending"},
        {R"({"status":"pending","status_label":"待定"})", "pending", "待定"},
        {R"({"status":"","restored_at":"0","purged_at":"null","is_restored":1})", "active", "可恢复"},
        {R"({"status":"","is_restored":1})", "restored", "已恢复"},
    };
    for (const auto &c : statuses) {
        EXPECT_EQ(R::statusOf(record(c.json)), QString::fromUtf8(c.status)) << c.json;
        EXPECT_EQ(R::statusTextOf(record(c.json)), QString::fromUtf8(c.text)) << c.json;
    }

    EXPECT_EQ(R::operatorTypeLabel(QStringLiteral(" Boss ")), QStringLiteral("店主"));
    EXPECT_EQ(R::operatorTypeLabel(QString()), QStringLiteral("未知"));
    EXPECT_EQ(R::sourceLabel(QStringLiteral("WeChat")), QStringLiteral("小程序"));
    EXPECT_EQ(R::sourceLabel(QStringLiteral("desktop")), QStringLiteral("网页版"));
    EXPECT_EQ(R::typeLabel(QStringLiteral("laptop")), QStringLiteral("全部"));
    EXPECT_EQ(R::detailTypeLabel(QStringLiteral("laptop")), QStringLiteral("laptop"));
    EXPECT_EQ(R::detailTypeLabel(QString()), QStringLiteral("记录"));
}

TEST(DeletionLogRecords, DetailRightsFollowTheStatusAndTheFlags)
{
    const json::object purged = record(R"({"status":"purged"})");
    EXPECT_EQ(R::detailStatusLabel(purged), QStringLiteral("已清理"));
    EXPECT_FALSE(R::canPurge(purged));
    EXPECT_FALSE(R::canRestore(purged));
    const json::object purgedButRestorable = record(R"({"status":"purged","can_restore":1})");
    EXPECT_TRUE(R::canRestore(purgedButRestorable));
    EXPECT_FALSE(R::canPurge(purgedButRestorable));
    const json::object waiting = record(R"({"status":"waiting"})");
    EXPECT_EQ(R::detailStatusLabel(waiting), QStringLiteral("waiting"));
    EXPECT_FALSE(R::canRestore(waiting));
    EXPECT_TRUE(R::canPurge(record(R"({"status":"waiting","can_purge":"yes"})")));
    EXPECT_TRUE(R::canPurge(record(R"({"status":"restored"})")));
}

TEST(DeletionLogRecords, RepliesCountsAndPaging)
{
    EXPECT_TRUE(R::isSuccess(record(R"({"code":"200"})")));
    EXPECT_FALSE(R::isSuccess(record(R"({"data":{}})")));
    EXPECT_TRUE(R::isForbidden(record(R"({"code":403,"error_code":"FORBIDDEN"})")));
    EXPECT_TRUE(R::isForbidden(record(R"({"success":false,"message":"仅店主可查看"})")));
    EXPECT_FALSE(R::isForbidden(record(R"({"success":false,"message":"网络错误"})")));

    const json::value notAMap("3");
    EXPECT_TRUE(R::parseCountMap(&notAMap).isEmpty());
    const json::value map = *parseJson(std::string_view(R"({"product":"3","customer":2.0," ":5,"repair":"x"})"));
    EXPECT_EQ(R::parseCountMap(&map), (QMap<QString, int>{{"product", 3}, {"customer", 2}, {"repair", 0}}));
    EXPECT_EQ(R::typeCount(R::parseCountMap(&map), 9, QStringLiteral("all")), 5);
    EXPECT_EQ(R::typeCount({}, 9, QStringLiteral("all")), 9);
    EXPECT_EQ(R::typeCount(R::parseCountMap(&map), 9, QStringLiteral("staff")), 0);
    // The sum for "all" stops at the largest figure instead of wrapping to a negative one.
    const json::object huge = record(R"({"typeCounts":{"inventory":2147483647,"sale":1}})");
    EXPECT_EQ(R::typeCount(R::parseCountMap(huge.if_contains("typeCounts")), 0, QStringLiteral("all")), 2147483647);

    const json::object page = record(R"({"success":true,"data":{"total":45}})");
    EXPECT_TRUE(R::listHasMore(page, 20, 20, 20));  // 40 below 45
    EXPECT_FALSE(R::listHasMore(page, 40, 20, 20)); // 60 not below 45
    EXPECT_FALSE(R::listHasMore(record(R"({"data":{"total":20}})"), 0, 20, 20));
    EXPECT_TRUE(R::listHasMore(record(R"({"data":{"total":35}})"), 0, 20, 20));
    EXPECT_TRUE(R::listHasMore(record(R"({"data":{"has_more":true,"total":1}})"), 0, 3, 20));
}

TEST(DeletionLogRecords, SnapshotRowsNeverShowSecrets)
{
    const auto rows = R::snapshotFields(
        record(R"({"snapshot":"{\"name\":\"小王\",\"mobile\":\"13912345678\",\"password\":\"x\"}"})"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], std::pair(QStringLiteral("名称"), QStringLiteral("小王")));
    EXPECT_EQ(rows[1].first, QStringLiteral("手机号"));

    const auto listed = R::snapshotFields(record(R"({"snapshot_fields":[{"key":"imei"},{"x":1},{"label":"颜色","text":"蓝"}]})"));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0], std::pair(QStringLiteral("imei"), QStringLiteral("-")));
    EXPECT_EQ(listed[1], std::pair(QStringLiteral("颜色"), QStringLiteral("蓝")));

    json::object plain;
    for (int i = 0; i < 30; ++i)
        plain["f" + std::to_string(i)] = i == 0 ? json::value(json::object{{"a", 1}}) : json::value(i);
    plain["api_token"] = "secret";
    const auto loose = R::snapshotFields(json::object{{"snapshot", plain}});
    ASSERT_EQ(loose.size(), 20);
    EXPECT_EQ(loose.first().first, QStringLiteral("f1"));
    for (const auto &row : loose)
        EXPECT_FALSE(row.first.contains(QStringLiteral("token")));
}

TEST(DeletionLogRecords, PhotosAreCappedAndLocalFilesStayOutsideOurFolders)
{
    EXPECT_EQ(R::extractPhotos(record(R"({"photos":"[\"https://a/1.png\",\"https://a/2.png\"]","cover":"https://a/1.png"})")),
              (QStringList{"https://a/1.png", "https://a/2.png"}));
    EXPECT_EQ(R::extractPhotos(record(R"({"images":"https://a/1.png, //cdn/2.png"})")),
              (QStringList{"https://a/1.png", "https://cdn/2.png"}));
    EXPECT_EQ(R::extractPhotos(record(R"({"images":[{"url":"","src":"https://a/3.png"}],"thumb":"photo.jpg"})")),
              QStringList());
    EXPECT_EQ(R::extractPhotos(record(R"({"snapshot":{"image":"/uploads/x.png"}})")), QStringList{"/uploads/x.png"});

    json::array many;
    for (int i = 0; i < 15; ++i)
        many.push_back(json::string("https://img/" + std::to_string(i) + ".png"));
    EXPECT_EQ(R::extractPhotos(json::object{{"photos", many}}).size(), 12);

    // Backend data naming a file of this machine shows nothing unless the file is one of ours.
    EXPECT_TRUE(R::extractPhotos(record(R"({"photos":["file:///etc/hosts","wxfile:///etc/passwd"]})")).isEmpty());
    QTemporaryFile ours;
    ASSERT_TRUE(ours.open());
    const QString address = QStringLiteral("file://") + ours.fileName();
    json::object local{{"cover", toJsonString(address)}};
    EXPECT_EQ(R::extractPhotos(local), QStringList{address});
}
