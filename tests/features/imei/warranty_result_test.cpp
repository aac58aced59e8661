// Reading warranty query replies, and the poster's rows built from them.
#include "features/imei/data/warranty_result_mapper.h"
#include "features/imei/presentation/warranty_query_page.h"

#include "core/utils/json_value.h"

using namespace Qt::StringLiterals;

namespace {
namespace warranty_result_test {

json::object warrantyReply(std::string_view text)
{
    return json::parse(text).as_object();
}

QString warrantyText(const json::object &record, std::string_view key)
{
    return warrantyFieldText(member(record, key));
}

} // namespace warranty_result_test
} // namespace

using warranty_result_test::warrantyReply;
using warranty_result_test::warrantyText;

TEST(WarrantyResultMapper, OuterLayersWinAndNestedFieldsFlatten)
{
    const json::object data = warrantyResolveResultData(warrantyReply(R"({
        "success": true, "message": "ok",
        "data": {"model": "iPhone 15 Pro", "imei": "356789012345678"},
        "raw": {"model": "iPhone 15", "Model": "raw model", "country": {"name": "美国"},
                "purchase": {"date": "2023-10-01", "place": "Apple Store"},
                "coverage": {"state": "在保", "endDate": "2024-10-01"},
                "data": {"data": {"iosVersion": "17.2", "model": "deepest"}}}})"));
    EXPECT_EQ(warrantyText(data, "model"), u"iPhone 15 Pro"_s) << "data wins over raw";
    EXPECT_EQ(warrantyText(data, "imei"), u"356789012345678"_s);
    EXPECT_EQ(warrantyText(data, "purchase_date"), u"2023-10-01"_s);
    EXPECT_EQ(warrantyText(data, "sold_by"), u"Apple Store"_s);
    EXPECT_EQ(warrantyText(data, "country"), u"美国"_s);
    EXPECT_EQ(warrantyText(data, "warranty_status"), u"在保"_s);
    EXPECT_EQ(warrantyText(data, "warranty_date"), u"2024-10-01"_s);
    EXPECT_EQ(warrantyText(data, "ios_version"), u"17.2"_s);
    EXPECT_FALSE(data.contains("success")) << "envelope keys stay out";
    EXPECT_FALSE(data.contains("message"));
}

TEST(WarrantyResultMapper, ActivationCareAndTypeRules)
{
    const json::object activated = warrantyResolveResultData(warrantyReply(R"({"activated": true, "activeDate": "2023-01-02"})"));
    EXPECT_EQ(warrantyText(activated, "status"), u"已激活"_s);
    EXPECT_EQ(warrantyText(activated, "activation_date"), u"2023-01-02"_s);

    const json::object dated = warrantyResolveResultData(warrantyReply(R"({"activated": "2024/03/04", "activeDate": "2023-01-02"})"));
    EXPECT_EQ(warrantyText(dated, "activation_date"), u"2024/03/04"_s);
    EXPECT_FALSE(dated.contains("status"));

    EXPECT_EQ(warrantyText(warrantyResolveResultData(warrantyReply(R"({"appleCare": false})")), "apple_care"), u"未购买"_s);
    const json::object emptyCare = warrantyResolveResultData(warrantyReply(R"({"data": {"appleCare": "", "ac": true}})"));
    EXPECT_FALSE(emptyCare.contains("apple_care")) << "an empty appleCare is present, so ac is not read";

    EXPECT_FALSE(warrantyResolveResultData(warrantyReply(R"({"type": "apple_iphone"})")).contains("device_type"));
    EXPECT_EQ(warrantyText(warrantyResolveResultData(warrantyReply(R"({"type": "iPhone 15"})")), "device_type"), u"iPhone 15"_s);
    EXPECT_EQ(warrantyText(warrantyResolveResultData(warrantyReply(R"({"type": {"name": "手机"}})")), "device_type"), u"手机"_s);
}

TEST(WarrantyResultMapper, LockStatesAndFieldTexts)
{
    const struct {
        const char *value;
        std::optional<QString> expected;
    } cases[] = {
        {"1", u"已开启"_s},           {"\"Locked\"", u"已开启"_s},     {"true", u"已开启"_s},
        {"\"Unlocked\"", u"未开启"_s}, {"\"OFF\"", u"未开启"_s},        {"\"无锁\"", u"未开启"_s},
        {"0", u"未开启"_s},           {"\"Lost Mode\"", u"Lost Mode"_s}, {"\"  \"", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto &c : cases) {
        const json::value value = json::parse(c.value);
        EXPECT_EQ(warrantyLockStatusText(&value), c.expected) << c.value;
    }
    EXPECT_EQ(warrantyReadActivationLock(warrantyReply(R"({"fmi_status": "", "locked": "ON"})")), u"已开启"_s)
        << "an empty value goes on to the next key";
    EXPECT_EQ(warrantyReadSimLock(warrantyReply(R"({"simlock": false})")), u"未开启"_s);
    EXPECT_EQ(warrantyReadMdmLock(warrantyReply(R"({})")), QString());

    const json::value nullText = "NULL", zero = 0, no = false;
    EXPECT_EQ(warrantyFieldText(&nullText), QString());
    EXPECT_EQ(warrantyFieldText(&zero), u"0"_s);
    EXPECT_EQ(warrantyFieldText(&no), u"false"_s);
    EXPECT_EQ(warrantyReadQueryTime(warrantyReply(R"({"time": " ", "checked_at": "2024-05-06 10:00"})")), u"2024-05-06 10:00"_s);
}

TEST(WarrantyResultMapper, LabelKeys)
{
    const std::pair<QString, QString> cases[] = {
        {u"IMEI 2"_s, u"imei"_s},          {u"IMEI2"_s, u"imei2"_s},         {u"SN"_s, u"serial"_s},
        {u"序列号"_s, u"serial"_s},         {u"查询时间"_s, u"queryTime"_s},  {u"time"_s, u"queryTime"_s},
        {u"保修 到期/日期"_s, u"保修到期日期"_s}, {u"查询方式"_s, u"queryType"_s}, {u"Locked"_s, u"activationLock"_s},
        {u"iCloud"_s, u"activationLock"_s}, {u"MDM"_s, u"mdmLock"_s},        {u"型号"_s, u"model"_s},
    };
    for (const auto &[label, key] : cases)
        EXPECT_EQ(warrantyNormalizeResultLabel(label), key) << label.toStdString();
    EXPECT_TRUE(warrantyIsRedundantResultLabel(u"输入内容"_s, false));
    EXPECT_FALSE(warrantyIsRedundantResultLabel(u"型号"_s, false));
    EXPECT_TRUE(warrantyIsRedundantResultLabel(u"型号"_s, true));
}

TEST(WarrantyPoster, MasksIdentifiers)
{
    const std::pair<QString, QString> cases[] = {
        {u"356789012345678"_s, u"35678*****45678"_s},
        {u"C02XK1ABJG"_s, u"C02X*****G"_s},
        {u"ABCDEFGH"_s, u"ABCDEFGH"_s},
        {u"35678*****45678"_s, u"35678*****45678"_s},
        {u"3567 8901 2345 678"_s, u"35678*****45678"_s},
        {u"356789012345678/356789012345679"_s, u"35678*****45678/35678*****45679"_s},
    };
    for (const auto &[input, masked] : cases)
        EXPECT_EQ(WarrantyPoster::maskIdentifier(input), masked) << input.toStdString();
}

TEST(WarrantyPoster, FormattedRowsAndFixedFields)
{
    const QString formatted = u"✅ 查询成功\n"
                              "==========\n"
                              "📱 设备信息\n"
                              "查询方式：IMEI\n"
                              "序列号：C02XK1ABJG5H\n"
                              "IMEI：356789012345678\n"
                              "型号：iPhone 15\n"
                              "📋 设备状态\n"
                              "设备状态\n"
                              "激活锁：ON\n"
                              "网络锁：无锁\n"
                              "❓ 请以官方为准\n"_s;
    const json::object data = warrantyReply(R"({"imei": "356789012345678", "imei2": "356789012345679", "fmi_status": true,
                                         "model": "iPhone 15", "carrier": "Unlocked"})");
    const QList<WarrantyPosterRow> rows = WarrantyPoster::posterRows(data, formatted);
    const QList<WarrantyPosterRow> expected = {
        {u"IMEI"_s, u"35678*****45678"_s},
        {u"型号"_s, u"iPhone 15"_s},
        {u"设备状态"_s, {}, true, false},
        {u"激活锁"_s, u"已开启"_s},
        {u"网络锁"_s, u"未开启"_s},
        {u"请以官方为准"_s, {}, false, true},
        {u"IMEI2"_s, u"35678*****45679"_s},
        {u"运营商"_s, u"Unlocked"_s},
    };
    EXPECT_EQ(rows, expected) << "one section for two equal lines, no 设备信息, no query type or serial, no repeats";

    const QList<WarrantyPosterRow> withModel = WarrantyPoster::shownRows(rows, true);
    EXPECT_FALSE(std::any_of(withModel.begin(), withModel.end(), [](const auto &row) { return row.label == u"型号"_s; }));
    EXPECT_EQ(WarrantyPoster::shownRows(rows, false).size(), rows.size());

    const QList<WarrantyPosterRow> fromMap = WarrantyPoster::posterRows(warrantyReply(R"({"fmi_status": true})"), {});
    ASSERT_EQ(fromMap.size(), 1);
    EXPECT_EQ(fromMap.front(), (WarrantyPosterRow{u"激活锁"_s, u"已开启"_s}));
}
