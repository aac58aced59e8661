/*
 * Checks how keys, whole Chinese texts and counted sentences turn into Chinese, English and
 * Uyghur. Each test switches the language through a LanguageController and then asks an AppI18n
 * that was built once, so the answers must follow the live language and not the one at
 * construction. Most tests use a small fixture catalog whose rows exercise the fallbacks; the last
 * two use the built-in dictionaries. Sentences with counts are composed before the switches and
 * translated again at each reading.
 */
#include "core/localization/app_i18n.h"
#include "core/localization/composed_sentence.h"
#include "core/localization/language_controller.h"
#include "fake_language_store.h"
#include "i18n_fixture.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Members are built in the order they are declared and each needs the one before it: the
// controller takes the store, and i18n keeps to the controller. Reordering them would hand over
// something not yet built.
struct I18nHarness {
    std::shared_ptr<FakeLanguageStore> store = std::make_shared<FakeLanguageStore>();
    LanguageController controller{store};
    AppI18n i18n{&controller, fixtureCatalog()};

    // Waits for the switch to finish, so the texts read afterwards are in the new language.
    void use(const char *code) { runTask(controller.setLanguage(QString::fromUtf8(code))); }
};

// One key with the text expected in each language. Where nothing is found the expected text is the
// key itself.
struct KeyCase {
    const char *key;
    const char *zh;
    const char *en;
    const char *ug;
};

} // namespace

// A language tries its own tables first, then falls back to Chinese and at last to the key. Uyghur
// does not fall back to English: "common.send" exists in English alone, so Chinese and Uyghur both
// show the key.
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
    // One harness serves all three languages, so a text kept from the previous language would show
    // up as a mismatch.
    I18nHarness h;
    for (const char *lang : {"zh", "en", "ug"}) {
        h.use(lang);
        for (const KeyCase &c : cases) {
            // The first letter picks the column: z for Chinese, e for English, and anything else
            // reads the Uyghur one. A further language in the loop needs its own branch here.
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
    // A placeholder without a matching parameter stays in the text with its braces; a parameter
    // without a placeholder is ignored.
    EXPECT_EQ(h.i18n.t("about.currentVersion"), "Current v{version}");
    EXPECT_EQ(h.i18n.t("about.currentVersion", {{"other", "x"}}), "Current v{version}");
    // A missing key is its own text, and its placeholders are filled like any other.
    EXPECT_EQ(h.i18n.t("{a}", {{"a", "{b}"}, {"b", "x"}}), "x");
    // Parameters are applied one after another to the whole text. With b first there is no {b} to
    // fill yet, and the {b} that a then brings in stays. In the reverse order above, a gives "{b}"
    // and b turns that into "x".
    EXPECT_EQ(h.i18n.t("{a}", {{"b", "x"}, {"a", "{b}"}}), "{b}");
    // One parameter fills each occurrence of its placeholder.
    EXPECT_EQ(h.i18n.t("{n}/{n}", {{"n", "2"}}), "2/2");
}

// Here the Chinese text itself is the key. A text without a row for the language comes back
// unchanged, spaces included, and a row may keep its {count} for the caller to fill, since
// literal() takes no parameters here.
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

// Uyghur is the one language here that reads right to left and names its own font. An empty family
// for Chinese and English means that no special font is asked for.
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
    // Without a catalog argument AppI18n takes the built-in dictionaries, so the expected texts
    // differ from the fixture's: "common.gotIt" has English and Uyghur here, while the fixture
    // falls back to Chinese.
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
    // The loop ends in Uyghur, so English has to be set again before its placeholder is checked.
    runTask(controller.setLanguage("en"));
    EXPECT_EQ(i18n.t("about.currentVersion", {{"version", "1.1.80"}}), "Current v1.1.80");
}

// A count reads with its noun in each language: one image, two images; a noun shown apart from its count takes the
// count's number too; a sentence composed with a count reads whole, its ".one" row in English for a count of one,
// and again in the language of the moment after a switch (each sentence is composed once, before the switches).
TEST(AppI18n, CountsJoinTheirNounsInEachLanguage)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store);
    AppI18n i18n(&controller);
    // The text is held as a function, not a string, because the table is built once while each
    // text has to be read again after a language switch.
    struct CountCase {
        std::function<QString()> shown;
        const char *zh, *en, *ug;
    };
    // Captures the bare noun pointer, which is fine for the string literals passed here; a pointer
    // to a temporary would dangle by the time the text is read. The leading space belongs to the
    // noun and separates it from the number in Chinese.
    const auto counted = [&i18n](qint64 count, const char *noun) {
        return [&i18n, count, noun] { return i18n.counted(count, QString::fromUtf8(noun)); };
    };
    // Gives the noun alone; the count just selects its form, as in "row" for 1 and "rows" for 3.
    const auto noun = [&i18n](qint64 count, const char *chinese) {
        return [&i18n, count, chinese] { return i18n.countNoun(count, QString::fromUtf8(chinese)); };
    };
    // Composing happens here, while the table is being built; the returned function merely passes
    // the finished text to literal(). The composed text must therefore still be recognisable as
    // key and parts in any later language. Moving countSentence into the lambda would compose anew
    // at each reading and no longer test that.
    const auto sentence = [&i18n](const char *key, const char *chinese, qint64 count) {
        const QString composed = countSentence(QString::fromUtf8(key), QString::fromUtf8(chinese), count);
        return [&i18n, composed] { return i18n.literal(composed); };
    };
    // Same split as above, for sentences whose parts are given by name as text. This allows
    // several parts, and counts that are not whole numbers.
    const auto composed = [&i18n](const char *key, const char *chinese, QList<ComposedSentence::Part> parts) {
        const QString sentence = composeSentence(QString::fromUtf8(key), QString::fromUtf8(chinese), std::move(parts));
        return [&i18n, sentence] { return i18n.literal(sentence); };
    };
    const auto part = [](const char *name, const char *text) {
        return ComposedSentence::Part{.name = QString::fromUtf8(name), .text = QString::fromUtf8(text)};
    };
    // One Chinese measure word can need different English, which is why a sentence carries a key:
    // 条 reads "row" when exporting and "record" in a record count, and 台 reads "phone", "unit" or
    // "pc". For counts given as text, "1" takes the singular row, while "2.5" and "1 / 5" take the
    // plural. Parts such as a customer's name are put in untranslated.
    const CountCase cases[] = {
        {counted(1, " 张"), "1 张", "1 image", "1 رەسىم"},
        {counted(2, " 张"), "2 张", "2 images", "2 رەسىم"},
        {counted(0, " 张"), "0 张", "0 images", "0 رەسىم"},
        {counted(1, " 条记录"), "1 条记录", "1 record", "1 خاتىرە"},
        {counted(11, " 人"), "11 人", "11 people", "11 كىشى"},
        {counted(1, " 人"), "1 人", "1 person", "1 كىشى"},
        {noun(1, "条"), "条", "row", "قۇر"},
        {noun(3, "条"), "条", "rows", "قۇر"},
        {sentence("sentence.exportRows", "导出 {count} 条", 1), "导出 1 条", "Export 1 row", "1 قۇرنى چىقىرىش"},
        {sentence("sentence.exportRows", "导出 {count} 条", 21), "导出 21 条", "Export 21 rows", "21 قۇرنى چىقىرىش"},
        {sentence("sentence.records", "{count} 条", 1), "1 条", "1 record", "1 خاتىرە"},
        {sentence("sentence.records", "{count} 条", 4), "4 条", "4 records", "4 خاتىرە"},
        {sentence("sentence.purchases", "购{count}", 1), "购1", "1 purchase", "1 قېتىم سېتىۋالغان"},
        {sentence("sentence.purchases", "购{count}", 12), "购12", "12 purchases", "12 قېتىم سېتىۋالغان"},
        {sentence("sentence.uploadingImages", "上传中 {count} 张", 2), "上传中 2 张", "Uploading 2 photos",
         "2 رەسىم يۈكلىنىۋاتىدۇ"},
        {sentence("sentence.imagesStillUploading", "还有 {count} 张图片正在上传，请稍等上传完成后再提交", 1),
         "还有 1 张图片正在上传，请稍等上传完成后再提交", "1 photo is still uploading; submit once it is done",
         "يەنە 1 رەسىم يۈكلىنىۋاتىدۇ، يۈكلەش تاماملانغاندىن كېيىن تاپشۇرۇڭ"},
        {sentence("sentence.importConfirm", "将新增 {count} 条在库商品（只新增，不覆盖已有 IMEI）。确定吗？", 1),
         "将新增 1 条在库商品（只新增，不覆盖已有 IMEI）。确定吗？",
         "1 item will be added to stock (adds only, never overwrites existing IMEIs). Continue?",
         "ئامبارغا 1 مەھسۇلات يېڭىدىن قوشۇلىدۇ (پەقەت يېڭى قوشىدۇ، بار IMEI نى قاپلىمايدۇ). جەزملەمسىز؟"},
        {counted(1, " 件"), "1 件", "1 pc", "1 دانە"},
        {counted(3, " 件"), "3 件", "3 pcs", "3 دانە"},
        {counted(1, " 台"), "1 台", "1 pc", "1 دانە"},
        {sentence("sentence.imagesUploaded", "已上传{count}张图片", 1), "已上传1张图片", "1 photo uploaded",
         "1 رەسىم يوللاندى"},
        {sentence("sentence.aboutRecords", "约 {count} 条", 1), "约 1 条", "About 1 record", "تەخمىنەن 1 خاتىرە"},
        {sentence("sentence.phones", "{count} 台", 1), "1 台", "1 phone", "1 دانە"},
        {sentence("sentence.units", "{count}台", 1), "1台", "1 unit", "1 دانە"},
        {composed("sentence.units", "{count}台", {part("count", "2.5")}), "2.5台", "2.5 units", "2.5 دانە"},
        {sentence("sentence.inStockUnits", "在库 {count} 台", 1), "在库 1 台", "1 in stock", "ئامباردا 1 دانە"},
        {sentence("sentence.customers", "共 {count} 位客户", 1), "共 1 位客户", "1 customer", "جەمئىي 1 خېرىدار"},
        {sentence("sentence.suppliers", "共 {count} 家供应商", 1), "共 1 家供应商", "1 supplier",
         "جەمئىي 1 تەمىنلىگۈچى"},
        {sentence("sentence.batchEntrySucceeded", "成功 {count} 台", 1), "成功 1 台", "1 phone stocked in", "1 دانە ئامبارغا كىرگۈزۈلدى"},
        {sentence("sentence.batchEntryFailed", "失败 {count} 台", 3), "失败 3 台", "3 phones failed", "3 دانە مەغلۇپ بولدى"},
        {sentence("sentence.batchEntryDone", "批量入库成功，共 {count} 台", 1), "批量入库成功，共 1 台", "1 phone stocked in",
         "تۈركۈملەپ ئامبارغا كىرگۈزۈش مۇۋەپپەقىيەتلىك، جەمئىي 1 دانە"},
        {composed("sentence.recordsLoaded", "已加载 {count} 笔", {part("count", "1")}), "已加载 1 笔", "1 record loaded",
         "1 خاتىرە يۈكلەندى"},
        {composed("sentence.recordsLoaded", "已加载 {count} 笔", {part("count", "1 / 5")}), "已加载 1 / 5 笔",
         "1 / 5 records loaded", "1 / 5 خاتىرە يۈكلەندى"},
        // The shop's category as it was written, in every language.
        {composed("sentence.phonesToSubmit", "{category} 共 {count} 台待提交", {part("category", "华为"), part("count", "1")}),
         "华为 共 1 台待提交", "华为: 1 phone to submit", "华为: جەمئىي 1 دانە تاپشۇرۇشنى كۈتۈۋاتىدۇ"},
        {composed("sentence.batchSaleDone", "已成功出库 {count} 件商品，总金额 ¥{amount}\n客户：{customer}\n付款方式：现金",
                  {part("count", "1"), part("amount", "99.00"), part("customer", "张三")}),
         "已成功出库 1 件商品，总金额 ¥99.00\n客户：张三\n付款方式：现金", "1 item sold, total ¥99.00\nCustomer: 张三\nPayment: cash",
         "1 دانە مەھسۇلات ئامباردىن چىقىرىلدى، جەمئىي سومما ¥99.00\nخېرىدار: 张三\nپۇل تۆلەش ئۇسۇلى: نەق پۇل"},
    };
    // English comes twice on purpose: the second pass follows Uyghur, so it shows that a composed
    // sentence can return to a language it has already been read in.
    for (const char *lang : {"zh", "en", "ug", "en"}) {
        runTask(controller.setLanguage(QString::fromUtf8(lang)));
        for (const CountCase &c : cases) {
            // Same choice of column by first letter as in the key tests.
            const char *expected = lang[0] == 'z' ? c.zh : lang[0] == 'e' ? c.en : c.ug;
            EXPECT_EQ(c.shown(), QString::fromUtf8(expected)) << lang << " " << c.zh;
        }
    }
}
