#include "core/localization/app_i18n.h"
#include "core/localization/language_controller.h"
#include "fake_language_store.h"
#include "i18n_fixture.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

namespace {

struct I18nHarness {
    std::shared_ptr<FakeLanguageStore> store = std::make_shared<FakeLanguageStore>();
    LanguageController controller{store};
    AppI18n i18n{&controller, fixtureCatalog()};

    void use(const char *code) { runTask(controller.setLanguage(QString::fromUtf8(code))); }
};

struct KeyCase {
    const char *key;
    const char *zh;
    const char *en;
    const char *ug;
};

} // namespace

TEST(AppI18n, KeyPrecedenceInEachLanguage)
{
    const KeyCase cases[] = {
        {"common.cancel", "取消", "Cancel", "بىكار قىلىش"},          // overrides beat the full dictionary
        {"common.gotIt", "我知道了", "我知道了", "我知道了"},           // Chinese core beats Chinese full
        {"financeListPage.tabs.income", "入账", "入账", "入账"},
        {"common.send", "common.send", "Send", "common.send"},         // only the English full dictionary
        {"langName.en", "langName.en", "English", "langName.en"},
        {"stocktakePage.title", "库存盘点", "Stocktake", "库存盘点"},  // no Uyghur rows: Chinese full
        {"xianyuPage.title", "闲鱼", "闲鱼", "شيەنيۈ"},                // no English rows: Chinese full
        {"lang.en", "英文", "English", "ئىنگلىزچە"},                   // derived English forces "English"
        {"lang.zh", "中文", "Chinese", "خەنزۇچە"},                     // derived through the secondary table
        {"common.currencyYuan", "元", "¥", " يۈەن"},                   // spaces are part of the text
        {"financeListPage.date.monthSuffix", "月", "", "月"},          // an empty English text is a text
        {"no.such.key", "no.such.key", "no.such.key", "no.such.key"},
    };
    I18nHarness h;
    for (const char *lang : {"zh", "en", "ug"}) {
        h.use(lang);
        for (const KeyCase &c : cases) {
            const char *expected = lang[0] == 'z' ? c.zh : lang[0] == 'e' ? c.en : c.ug;
            EXPECT_EQ(h.i18n.t(QString::fromUtf8(c.key)), QString::fromUtf8(expected)) << lang << " " << c.key;
        }
    }
}

TEST(AppI18n, PlaceholdersAreReplacedInParameterOrder)
{
    I18nHarness h;
    h.use("en");
    EXPECT_EQ(h.i18n.t("about.currentVersion", {{"version", "1.1.80"}}), "Current v1.1.80");
    EXPECT_EQ(h.i18n.t("about.currentVersion"), "Current v{version}");
    EXPECT_EQ(h.i18n.t("about.currentVersion", {{"other", "x"}}), "Current v{version}");
    // A missing key is its own text, and its placeholders are filled like any other.
    EXPECT_EQ(h.i18n.t("{a}", {{"a", "{b}"}, {"b", "x"}}), "x");
    EXPECT_EQ(h.i18n.t("{a}", {{"b", "x"}, {"a", "{b}"}}), "{b}");
    EXPECT_EQ(h.i18n.t("{n}/{n}", {{"n", "2"}}), "2/2");
}

TEST(AppI18n, LiteralsMatchTheWholeTextExactly)
{
    struct {
        const char *lang;
        const char *text;
        const char *expected;
    } cases[] = {
        {"en", "", ""},
        {"ug", "", ""},
        {"en", "取消", "Cancel"},          // primary before secondary
        {"zh", "取消", "取消"},
        {"en", " 取消", " 取消"},          // no trimming
        {"en", "在库 3", "在库 3"},        // no search inside the text
        {"ug", "供", "T"},
        {"en", "供", "供"},
        {"ug", "关闭", "تاقاش"},
        {"ug", " 至 ", " - "},
        {"ug", "{count}张上传失败", "{count} دانە يۈكلەش مەغلۇپ بولدى"},
        {"en", "（选填）", "(选填)"},
    };
    I18nHarness h;
    for (const auto &c : cases) {
        h.use(c.lang);
        EXPECT_EQ(h.i18n.literal(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.lang << " " << c.text;
    }
}

TEST(AppI18n, DirectionAndFontFollowTheLiveLanguage)
{
    I18nHarness h;
    for (const char *lang : {"zh", "en"}) {
        h.use(lang);
        EXPECT_FALSE(h.i18n.isRtl());
        EXPECT_FALSE(h.i18n.isUyghur());
        EXPECT_TRUE(h.i18n.fontFamily().isEmpty());
    }
    h.use("ug");
    EXPECT_TRUE(h.i18n.isRtl());
    EXPECT_TRUE(h.i18n.isUyghur());
    EXPECT_EQ(h.i18n.fontFamily(), "UKIJ");
}

// The compiled-in dictionaries carry the telling rows.
TEST(AppI18n, BuiltInDictionariesGiveTheTellingRows)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store);
    AppI18n i18n(&controller);
    const KeyCase cases[] = {
        {"common.cancel", "取消", "Cancel", "بىكار قىلىش"},
        {"common.gotIt", "我知道了", "Got it", "چۈشەندىم"},
        {"lang.en", "英文", "English", "ئىنگلىزچە"},
        {"common.currencyYuan", "元", "¥", " يۈەن"},
        {"statisticsPage.finance.emptyPrefix", "暂无", "No ", "ھازىرچە "},
        {"financeListPage.date.daySuffix", "日", "", "-كۈن"},
        {"route.parity.toDashboard", "返回首页", "Back to Home", "باش بەتكە قايتىش"},
    };
    for (const char *lang : {"zh", "en", "ug"}) {
        runTask(controller.setLanguage(QString::fromUtf8(lang)));
        for (const KeyCase &c : cases) {
            const char *expected = lang[0] == 'z' ? c.zh : lang[0] == 'e' ? c.en : c.ug;
            EXPECT_EQ(i18n.t(QString::fromUtf8(c.key)), QString::fromUtf8(expected)) << lang << " " << c.key;
        }
    }
    runTask(controller.setLanguage("en"));
    EXPECT_EQ(i18n.t("about.currentVersion", {{"version", "1.1.80"}}), "Current v1.1.80");
}
