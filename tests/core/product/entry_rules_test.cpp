#include "core/product/entry_category_type.h"
#include "core/product/entry_spec_recommendations.h"
#include "core/routing/entry_success_navigation.h"
#include "core/product/used_entry_specs.h"

#include <gtest/gtest.h>

namespace {
namespace entry_rules_test {

json::value parsed(const char *text)
{
    return *parseJson(std::string_view(text));
}

QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace entry_rules_test
} // namespace

TEST(UsedEntrySpecs, RepairStatusDefinitionIsAddedOnce)
{
    const json::array withText = ensureUsedEntryRepairStatusSpecs(entry_rules_test::parsed(R"(["x", {"fieldKey":"repair_status"}])").as_array());
    EXPECT_EQ(toJsonText(withText), QStringLiteral(R"([{"fieldKey":"repair_status"}])"));

    const json::array added = ensureUsedEntryRepairStatusSpecs({});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(toJsonText(added),
              entry_rules_test::q(R"([{"id":"local_repair_status","name":"维修状态","fieldKey":"repair_status","required":false,)"
                R"("placeholder":"如无拆无修","isConfiguredSpec":true,"systemSpec":false}])"));
    // A label synonym counts as well.
    EXPECT_EQ(ensureUsedEntryRepairStatusSpecs(entry_rules_test::parsed(R"([{"name":"保修情况"}])").as_array()).size(), 1u);
}

TEST(UsedEntrySpecs, SuggestionDefaults)
{
    const QStringList generic{entry_rules_test::q("黑色"), entry_rules_test::q("白色")};
    // A known phone gets only its own colours.
    EXPECT_EQ(usedEntryFieldSuggestionDefaults(entry_rules_test::q("华为"), QStringLiteral("color"), generic, QStringLiteral("Mate 60 Pro"), true),
              (QStringList{entry_rules_test::q("雅丹黑"), entry_rules_test::q("白沙银"), entry_rules_test::q("南糯紫"), entry_rules_test::q("雅川青")}));
    // An unknown phone: generic colours only in a single used-phone entry.
    EXPECT_TRUE(usedEntryFieldSuggestionDefaults(entry_rules_test::q("诺基亚"), QStringLiteral("color"), generic, QStringLiteral("X1"), false).isEmpty());
    EXPECT_EQ(usedEntryFieldSuggestionDefaults(entry_rules_test::q("诺基亚"), QStringLiteral("color"), generic, QStringLiteral("X1"), true), generic);
    // Nothing identified: generic either way; other fields always fall back.
    EXPECT_EQ(usedEntryFieldSuggestionDefaults(QStringLiteral(" "), QStringLiteral("color"), generic, QString(), false), generic);
    EXPECT_EQ(usedEntryFieldSuggestionDefaults(entry_rules_test::q("诺基亚"), QStringLiteral("version"), generic, QStringLiteral("X1"), false), generic);
    EXPECT_FALSE(usedEntryShouldFallbackToGenericSpecs(QStringLiteral("color"), {QStringLiteral("x")}));
    EXPECT_FALSE(usedEntryShouldFallbackToGenericSpecs(QStringLiteral("battery"), {}));
}

TEST(UsedEntrySpecs, CatalogIdentity)
{
    const struct {
        const char *category, *group, *model, *brand, *resolvedModel;
    } cases[] = {
        {"iPhone 15", "手机", "", "iPhone 15", ""},
        {"iPhone 15", "苹果", " 15 Pro ", "苹果", "15 Pro"},
        {"iPhone 15", "苹果", "", "苹果", "iPhone 15"},
        {"华为", " 二手手机 ", "Mate 60", "华为", "Mate 60"},
    };
    for (const auto &c : cases) {
        const UsedEntryCatalogIdentity identity = usedEntryCatalogIdentity(entry_rules_test::q(c.category), entry_rules_test::q(c.group), entry_rules_test::q(c.model));
        EXPECT_EQ(identity.brand, entry_rules_test::q(c.brand)) << c.group;
        EXPECT_EQ(identity.model, entry_rules_test::q(c.resolvedModel)) << c.group;
    }
}

TEST(UsedEntrySpecs, LabelsAndVisibility)
{
    EXPECT_EQ(usedEntrySpecDisplayName(entry_rules_test::parsed(R"({"name":"电池健康"})"), QStringLiteral("X")), entry_rules_test::q("电池"));
    EXPECT_EQ(usedEntrySpecDisplayName(entry_rules_test::parsed(R"({"fieldKey":"repair_status","name":"保修"})"), QStringLiteral("X")), entry_rules_test::q("维修状态"));
    EXPECT_EQ(usedEntrySpecDisplayName(entry_rules_test::parsed(R"({"spec_name":"屏幕"})"), QStringLiteral("X")), entry_rules_test::q("屏幕"));
    EXPECT_EQ(usedEntrySpecDisplayName(json::value("abc"), QStringLiteral("X")), QStringLiteral("X"));
    EXPECT_EQ(usedEntryRequiredModelValue(QStringLiteral(" typed "), QStringLiteral("  ")), QStringLiteral("typed"));
    EXPECT_EQ(usedEntryRequiredModelValue(QStringLiteral("typed"), QStringLiteral(" spec ")), QStringLiteral("spec"));
    EXPECT_FALSE(shouldShowUsedEntrySpec(entry_rules_test::parsed(R"({"name":"品牌"})"), false));
    EXPECT_TRUE(shouldShowUsedEntrySpec(entry_rules_test::parsed(R"({"name":"品牌"})"), true));
    EXPECT_TRUE(shouldShowUsedEntrySpec(entry_rules_test::parsed(R"({"name":"型号"})"), false));
    EXPECT_TRUE(shouldShowUsedEntryCustomChipRow(false, false, QStringLiteral("color"), true, true));
    EXPECT_FALSE(shouldShowUsedEntryCustomChipRow(true, false, QStringLiteral("color"), true, true));
    EXPECT_FALSE(shouldShowUsedEntryCustomChipRow(false, false, QStringLiteral("model"), true, true));
    EXPECT_FALSE(shouldShowUsedEntryCustomChipRow(false, false, QStringLiteral("color"), true, false));
}

TEST(EntrySpecRecommendations, BatteryOptions)
{
    const QStringList &battery = EntrySpecRecommendations::battery();
    ASSERT_EQ(battery.size(), 22);
    EXPECT_EQ(battery.first(), QStringLiteral("100%"));
    EXPECT_EQ(battery.at(20), QStringLiteral("80%"));
    EXPECT_EQ(battery.last(), entry_rules_test::q("80%以下"));
    EXPECT_EQ(EntrySpecRecommendations::completeBattery(QStringLiteral(" 85 ")), QStringLiteral("85%"));
    EXPECT_EQ(EntrySpecRecommendations::completeBattery(QStringLiteral("90%")), QStringLiteral("90%"));
    EXPECT_EQ(EntrySpecRecommendations::completeBattery(entry_rules_test::q("80%以下")), entry_rules_test::q("80%以下"));
    EXPECT_EQ(EntrySpecRecommendations::completeBattery(QStringLiteral("1000")), QStringLiteral("1000"));
}

TEST(EntrySpecRecommendations, ServerOptions)
{
    const json::object described = entry_rules_test::parsed(R"({"description":"选项：国行、港版，美版|如有其他请备注"})").as_object();
    EXPECT_EQ(EntrySpecRecommendations::serverOptions(described, QStringLiteral("version")),
              (QStringList{entry_rules_test::q("国行"), entry_rules_test::q("港版"), entry_rules_test::q("美版")}));
    EXPECT_TRUE(EntrySpecRecommendations::serverOptions(described, QStringLiteral("color")).isEmpty());
    const json::object placeholder = entry_rules_test::parsed(R"({"description":"  ","placeholder":" 推荐: 无拆无修, 换过屏 ,如无请留空"})").as_object();
    EXPECT_EQ(EntrySpecRecommendations::serverOptions(placeholder, QStringLiteral("repair_status")),
              (QStringList{entry_rules_test::q("无拆无修"), entry_rules_test::q("换过屏")}));
    EXPECT_TRUE(EntrySpecRecommendations::serverOptions(json::object(), QStringLiteral("version")).isEmpty());
}

TEST(EntryCategoryType, TypesOfCategories)
{
    const struct {
        const char *category;
        const char *parent; // nullptr: none
        const char *type;
    } cases[] = {
        {R"({"for_new_phone":0})", R"({"for_new_phone":1})", "used"},
        {R"({"for_new_phone":""})", R"({"for_new_phone":1})", "new"},
        {R"({"for_new_phone":"2"})", nullptr, "used"},
        {R"({"for_new_phone":" 1 "})", nullptr, "new"},
        {R"({"for_new_phone":"0x1"})", nullptr, "new"},
        {R"({"for_new_phone":true})", nullptr, "new"},
        {R"({"for_new_phone":"yes"})", R"({"for_new_phone":"1"})", "new"},
        {R"({"name":"手机配件"})", nullptr, "accessory"},
        {R"({"name":"贴膜","parent_name":"维修工具"})", nullptr, "accessory"},
        {R"({"is_accessory":true})", nullptr, "accessory"},
        {R"({"is_accessory":"1"})", nullptr, "accessory"},
        {R"({"entry_type":"accessory"})", nullptr, "accessory"},
        {R"({"category_type":"Accessory"})", nullptr, "used"},
        {R"({"for_new_phone":1})", R"({"name":"配件"})", "accessory"},
        {R"({})", nullptr, "used"},
    };
    for (const auto &c : cases) {
        const json::object category = entry_rules_test::parsed(c.category).as_object();
        const json::object parent = c.parent ? entry_rules_test::parsed(c.parent).as_object() : json::object();
        EXPECT_EQ(EntryCategoryType::of(category, c.parent ? &parent : nullptr), QString::fromLatin1(c.type))
            << c.category << " / " << (c.parent ? c.parent : "-");
    }
    EXPECT_TRUE(EntryCategoryType::matches(entry_rules_test::parsed(R"({"for_new_phone":1})").as_object(), QStringLiteral("new")));
}

TEST(EntrySuccessNavigation, EmbeddedClosesWithTrueAndAsksNoModule)
{
    QStringList modules;
    QList<QVariant> closes;
    setEntrySuccessNavigator({
        .openModule = [&](const QString &id) { modules << id; },
        .canClosePage = [](QWidget *) { return true; },
        .closePage = [&](QWidget *, const QVariant &result) { closes << result; },
    });
    openInventoryAfterEntry(nullptr, true);
    EXPECT_TRUE(modules.isEmpty());
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes.first(), QVariant(true));

    closes.clear();
    openInventoryAfterEntry(nullptr);
    EXPECT_EQ(modules, QStringList{QStringLiteral("inventory")});
    EXPECT_EQ(closes.size(), 1);

    // A page that cannot be closed stays.
    closes.clear();
    setEntrySuccessNavigator({
        .openModule = [&](const QString &id) { modules << id; },
        .canClosePage = [](QWidget *) { return false; },
        .closePage = [&](QWidget *, const QVariant &result) { closes << result; },
    });
    openInventoryAfterEntry(nullptr);
    EXPECT_TRUE(closes.isEmpty());
    setEntrySuccessNavigator({});
}
