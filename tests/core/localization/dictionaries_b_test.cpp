// Data checks of the translation rows of namespaces "lang" to "xianyuPage" and of the secondary literal tables.
#include "core/localization/dictionaries.h"
#include "core/localization/translation_catalog.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {
namespace dictionaries_b_test {

// The position in this array is the contract: keyedTableNames and the perTable column of
// expectedCounts are read with the same index, so a table added or moved here has to be added or
// moved in both of them.
constexpr DictionaryId keyedTables[] = {DictionaryId::zhCore, DictionaryId::ugCore, DictionaryId::zhFull,
                                        DictionaryId::enFull, DictionaryId::ugFull, DictionaryId::enOverrides};
// Names for the failure messages, parallel to keyedTables; a different order would report a
// mismatch under the wrong table.
constexpr const char *keyedTableNames[] = {"zhCore", "ugCore", "zhFull", "enFull", "ugFull", "enOverrides"};

struct NamespaceCounts {
    const char *name;
    // Size of the union, neither the sum nor the largest column: profile has 56 distinct keys
    // although no single table holds more than 40 of them, and langName has 3 because langName.en
    // is found in the English table alone.
    int keys;
    int perTable[6]; // in the order of keyedTables
};

// Number of keys of each namespace in each keyed table; the column keys counts the distinct keys over all six.
const NamespaceCounts expectedCounts[] = {
    {"lang", 3, {3, 3, 0, 0, 0, 0}},
    {"langName", 3, {0, 0, 2, 3, 2, 0}},
    {"language", 5, {5, 5, 0, 0, 0, 0}},
    {"languagePage", 5, {0, 0, 5, 5, 5, 0}},
    {"loginPage", 36, {0, 6, 36, 33, 36, 0}},
    {"mandatoryAuthChecker", 5, {0, 0, 5, 5, 5, 0}},
    {"miniProgramIntroPage", 16, {16, 16, 0, 16, 0, 0}},
    {"mockInventoryPage", 19, {0, 0, 19, 19, 19, 0}},
    {"newPhoneDetailPage", 40, {0, 0, 40, 39, 40, 0}},
    {"newPhoneSpecsPage", 5, {0, 0, 5, 5, 5, 0}},
    {"noteListPage", 27, {0, 0, 26, 27, 26, 0}},
    {"posterTemplatePage", 16, {0, 0, 16, 16, 16, 0}},
    {"print", 2, {2, 2, 0, 0, 0, 2}},
    {"privacy", 7, {7, 7, 0, 0, 0, 0}},
    {"productDetailPage", 24, {0, 0, 24, 24, 24, 0}},
    {"productEditPage", 26, {0, 0, 26, 26, 26, 0}},
    {"productSharePage", 43, {0, 0, 43, 43, 43, 0}},
    {"profile", 56, {36, 32, 25, 40, 25, 18}},
    {"profileEditPage", 19, {0, 0, 19, 19, 19, 0}},
    {"quickActions", 10, {0, 0, 10, 10, 10, 0}},
    {"receiptPrintPage", 74, {0, 0, 74, 74, 74, 2}},
    {"recycleDetailPage", 20, {0, 0, 20, 20, 20, 0}},
    {"recyclePricePage", 3, {0, 0, 3, 3, 3, 0}},
    {"recycleRegisterPage", 6, {0, 0, 6, 6, 6, 0}},
    {"referralPage", 59, {0, 0, 59, 59, 59, 0}},
    {"referralRecords", 4, {4, 4, 0, 0, 0, 0}},
    {"referralRecordsPage", 4, {0, 0, 4, 4, 4, 0}},
    {"registerPage", 26, {0, 0, 26, 26, 26, 0}},
    {"repairDetailPage", 30, {0, 0, 29, 30, 29, 0}},
    {"repairListPage", 32, {0, 0, 32, 32, 32, 0}},
    {"repairPrintPage", 23, {2, 2, 21, 21, 21, 21}},
    {"reportsPage", 15, {0, 0, 15, 15, 15, 1}},
    {"route", 3, {3, 3, 0, 0, 0, 0}},
    {"saleDetailPage", 84, {0, 0, 84, 84, 81, 0}},
    {"saleSuccessPage", 15, {0, 0, 15, 15, 15, 0}},
    {"shopDisplayPage", 12, {0, 0, 12, 12, 12, 0}},
    {"staffDetailPage", 15, {0, 0, 15, 15, 15, 0}},
    {"staffManagementPage", 7, {0, 0, 7, 7, 7, 0}},
    {"statisticsPage", 54, {11, 11, 54, 54, 54, 11}},
    {"stocktakePage", 59, {0, 0, 59, 59, 2, 0}}, // Uyghur for the two texts the desktop shows
    {"storePage", 24, {0, 0, 24, 24, 24, 0}},
    {"supplierDetailPage", 13, {0, 0, 13, 13, 13, 0}},
    {"supplierListPage", 14, {0, 0, 14, 14, 14, 0}},
    {"supplierSelectPage", 1, {0, 0, 1, 1, 1, 0}},
    {"suppliersPage", 24, {0, 0, 24, 24, 24, 0}},
    {"tab", 5, {4, 4, 5, 5, 5, 0}},
    {"tonghangquanPage", 15, {0, 0, 15, 15, 15, 0}},
    {"webIntro", 22, {22, 22, 0, 0, 0, 0}},
    {"webIntroPage", 22, {0, 0, 22, 22, 22, 0}},
    {"withdrawalRecords", 10, {10, 10, 0, 0, 0, 0}},
    {"withdrawalRecordsPage", 4, {0, 0, 4, 4, 4, 0}},
    {"xianyuPage", 45, {0, 0, 45, 0, 45, 0}},
};

// Cuts at the first dot, so "privacy.consent.title" belongs to "privacy". Without a dot, find
// returns npos and the whole key comes back as its own namespace.
std::string namespaceOf(std::string_view key)
{
    return std::string(key.substr(0, key.find('.')));
}

// Compares whole names, not prefixes, which keeps "lang", "langName" and "language" apart. A
// namespace absent from expectedCounts is passed over by every check built on ownRows.
bool isOwnNamespace(const std::string &name)
{
    for (const auto &row : expectedCounts) {
        if (name == row.name)
            return true;
    }
    return false;
}

// Copies the matching rows in table order and keeps duplicates; the sort check depends on that
// order, so the result must not be collected in a set or map.
std::vector<TranslationRow> ownRows(DictionaryId id)
{
    std::vector<TranslationRow> rows;
    for (const TranslationRow &row : translationTable(id)) {
        if (isOwnNamespace(namespaceOf(row.key)))
            rows.push_back(row);
    }
    return rows;
}

using Dictionary = std::map<std::string, std::string>;

// Takes the whole table, without the namespace filter. On a repeated key the last row wins
// silently, so checks for duplicates have to walk the rows themselves and not this map.
Dictionary toMap(DictionaryId id)
{
    Dictionary map;
    for (const TranslationRow &row : translationTable(id))
        map[row.key] = row.text;
    return map;
}

// The text a key resolves to in a language, through the real translator's tables.
class Resolver {
public:
    std::string t(const std::string &language, const std::string &key) const
    {
        // A key without any text comes back as itself, which makes a gap visible as a value:
        // langName.en in Chinese yields "langName.en", and the fixed cases below expect just that.
        const auto text = m_catalog->lookup(QString::fromStdString(language), QString::fromStdString(key));
        return text ? text->toStdString() : key;
    }

private:
    std::shared_ptr<TranslationCatalog> m_catalog = TranslationCatalog::builtIn();
};

bool hasHan(std::string_view text)
{
    // CJK ideographs (U+4E00..U+9FFF) start with the UTF-8 lead bytes E4..E9; full-width punctuation with EF BC/BD.
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Plain char may be signed, and a byte such as 0xE4 would then be negative and miss the
        // range below; the cast keeps it at 228.
        const auto byte = static_cast<unsigned char>(text[i]);
        // Testing every byte without decoding works because UTF-8 continuation bytes lie in 80..BF
        // and can't be mistaken for these lead bytes. Uyghur letters of the Arabic block start
        // with D8..DB and don't match either.
        if (byte >= 0xE4 && byte <= 0xE9)
            return true;
    }
    return false;
}

// Collects the names with their braces, so "{count}张上传失败" gives the one element "{count}". As a
// set it ignores order and repetition, which a translation may change freely.
std::set<std::string> placeholdersOf(const std::string &text)
{
    // Matches ASCII letters only: digits, underscores or an empty pair of braces don't count as a
    // placeholder. Being static, the expression is compiled once and not for each text.
    static const std::regex placeholder(R"(\{[A-Za-z]+\})");
    std::set<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// The union of both Chinese tables, where a key held by both counts once. For "tab" the core has 4
// keys and the full table 5, and together they give 5. Keys that exist only in English, such as
// langName.en, are left out, since they have no Chinese text to compare with.
std::set<std::string> ownZhKeys()
{
    std::set<std::string> keys;
    for (const DictionaryId id : {DictionaryId::zhCore, DictionaryId::zhFull}) {
        for (const TranslationRow &row : ownRows(id))
            keys.insert(row.key);
    }
    return keys;
}

TEST(DictionariesPartB, KeysPerTableAndNamespaceMatchTheLayout)
{
    for (std::size_t t = 0; t < std::size(keyedTables); ++t) {
        // Starts empty for each table, so the counts of one table don't run into the next.
        std::map<std::string, int> counted;
        for (const TranslationRow &row : ownRows(keyedTables[t]))
            ++counted[namespaceOf(row.key)];
        for (const auto &expected : expectedCounts) {
            // Indexing the map with a missing namespace creates a zero, so a table that holds
            // nothing of a namespace matches the 0 in its column.
            EXPECT_EQ(counted[expected.name], expected.perTable[t]) << keyedTableNames[t] << " " << expected.name;
        }
    }
    // The second pass pools the keys of all six tables. It catches what the counts per table
    // can't: a key renamed in one language leaves that table's count unchanged but enlarges the
    // union.
    std::map<std::string, std::set<std::string>> distinct;
    for (const DictionaryId id : keyedTables) {
        for (const TranslationRow &row : ownRows(id))
            distinct[namespaceOf(row.key)].insert(row.key);
    }
    for (const auto &expected : expectedCounts)
        EXPECT_EQ(int(distinct[expected.name].size()), expected.keys) << expected.name;
}

TEST(DictionariesPartB, NoDuplicateKeysNoEmptyTextsAndFullTablesSorted)
{
    for (std::size_t t = 0; t < std::size(keyedTables); ++t) {
        std::set<std::string> seen;
        // The insert reports false when the key was already there. This check covers the complete
        // table, while the checks for empty texts and order below look at the namespaces of
        // expectedCounts only.
        for (const TranslationRow &row : translationTable(keyedTables[t]))
            EXPECT_TRUE(seen.insert(row.key).second) << keyedTableNames[t] << " repeats " << row.key;
        const std::vector<TranslationRow> rows = ownRows(keyedTables[t]);
        for (const TranslationRow &row : rows)
            EXPECT_STRNE(row.text, "") << keyedTableNames[t] << " " << row.key;
        // Only the three full tables have to be sorted; the core tables and the overrides may hold
        // their rows in any order.
        const bool sortedByKey = keyedTables[t] == DictionaryId::zhFull || keyedTables[t] == DictionaryId::enFull
            || keyedTables[t] == DictionaryId::ugFull;
        // Starting at 1 leaves tables with no row or one row without a comparison. The keys are
        // compared as strings byte by byte, so "profile." comes before "profileEditPage." because
        // the dot sorts below the letter E. The comparison is strict, so equal neighbours fail
        // too.
        for (std::size_t i = 1; sortedByKey && i < rows.size(); ++i)
            EXPECT_LT(std::string(rows[i - 1].key), std::string(rows[i].key)) << keyedTableNames[t];
    }
}

TEST(DictionariesPartB, EveryUyghurFullKeyIsAChineseFullKey)
{
    // The check runs in one direction. Chinese may hold more: saleDetailPage has 84 Chinese keys
    // and 81 Uyghur ones, and stocktakePage has 59 against 2.
    const Dictionary zhFull = toMap(DictionaryId::zhFull);
    for (const TranslationRow &row : ownRows(DictionaryId::ugFull))
        EXPECT_TRUE(zhFull.count(row.key)) << row.key;
}

TEST(DictionariesPartB, PlaceholdersOfTheChineseTextSurviveInEnglishAndUyghur)
{
    const Resolver resolver;
    for (const std::string &key : ownZhKeys()) {
        // The texts are resolved through the catalog and not read from one table, so what is
        // compared is the text a user would get, fallbacks included. A Chinese text without
        // placeholders demands nothing, and an additional placeholder in a translation isn't
        // reported.
        const std::set<std::string> wanted = placeholdersOf(resolver.t("zh", key));
        for (const char *language : {"en", "ug"}) {
            const std::set<std::string> got = placeholdersOf(resolver.t(language, key));
            for (const std::string &placeholder : wanted)
                EXPECT_TRUE(got.count(placeholder)) << key << " " << language << " lacks " << placeholder;
        }
    }
}

// English and Uyghur users see no Chinese where a translation exists; the keys listed here stay Chinese on purpose
// (no dictionary of that language holds them, or their English is the Chinese text).
TEST(DictionariesPartB, TranslatedLanguagesShowNoChineseOutsideTheKnownGaps)
{
    const Resolver resolver;
    const auto chineseOnPurpose = [](const std::string &language, const std::string &key) {
        const std::string name = namespaceOf(key);
        if (language == "en") {
            // Calling rfind with position 0 tests for a prefix without searching the rest of the
            // key. The whole of xianyuPage is excused because the English tables hold none of its
            // 45 keys.
            return name == "xianyuPage" || key.rfind("privacy.consent.", 0) == 0 || key.rfind("route.parity.", 0) == 0
                || key == "loginPage.wechat.credentialFailed" || key == "loginPage.wechat.loginCredentialFailed"
                || key == "loginPage.wechat.processFailed" || key == "newPhoneDetailPage.detailSection.panelTip";
        }
        // The sale detail badges stay Chinese keys in Uyghur; the text element turns them into letters.
        return name == "stocktakePage" || key == "saleDetailPage.icons.customer" || key == "saleDetailPage.icons.inbound"
            || key == "saleDetailPage.icons.supplier";
    };
    for (const std::string &key : ownZhKeys()) {
        for (const char *language : {"en", "ug"}) {
            if (!chineseOnPurpose(language, key)) {
                // The resolved text is repeated in the message since hasHan only tells that some
                // ideograph is present, not which.
                EXPECT_FALSE(hasHan(resolver.t(language, key))) << language << " " << key << ": " << resolver.t(language, key);
            }
        }
    }
}

TEST(DictionariesPartB, FixedKeysResolveInAllThreeLanguages)
{
    struct Case {
        const char *key, *zh, *en, *ug;
    };
    // Each row gives the key and then the Chinese, English and Uyghur result. The privacy.consent
    // rows expect Chinese in the English column, as no English keyed table has a privacy key.
    // Leading and trailing spaces are part of the expected text, as in "No " and " data".
    const Case cases[] = {
        {"tab.home", "首页", "Home", "باش بەت"},
        {"tab.inventory", "库存", "Inventory", "ئامبار"},
        {"tab.statistics", "统计", "Stats", "ستاتىستىكا"},
        {"tab.profile", "我的", "Profile", "مېنىڭ"},
        {"tab.publish", "发布", "Publish", "قوشۇش"},
        {"lang.zh", "中文", "Chinese", "خەنزۇچە"},
        {"lang.en", "英文", "English", "ئىنگلىزچە"},
        {"lang.ug", "维吾尔文", "Uyghur", "ئۇيغۇرچە"},
        {"langName.zh", "中文", "Chinese", "خەنزۇچە"},
        {"langName.ug", "维吾尔文", "Uyghur", "ئۇيغۇرچە"},
        {"langName.en", "langName.en", "English", "langName.en"},
        {"language.title", "语言", "Language", "تىل تاللاش"},
        {"language.choose", "选择语言", "Choose Language", "تىل تاللاڭ"},
        {"language.current", "当前", "Current", "نۆۋەتتىكى"},
        {"language.switched", "语言已切换", "Language switched", "تىل ئالماشتۇرۇلدى"},
        {"languagePage.title", "语言", "Language", "تىل تاللاش"},
        {"languagePage.choose", "选择语言", "Choose Language", "تىل تاللاڭ"},
        {"languagePage.current", "当前", "Current", "نۆۋەتتىكى"},
        {"languagePage.switched", "语言已切换", "Language switched", "تىل ئالماشتۇرۇلدى"},
        {"privacy.consent.title", "服务协议与隐私政策", "服务协议与隐私政策", "مۇلازىمەت كېلىشىمى ۋە مەخپىيەتلىك سىياسىتى"},
        {"privacy.consent.desc", "欢迎使用Quindaroz。在继续使用前，请您认真阅读并同意《用户协议》和《隐私政策》。",
         "欢迎使用Quindaroz。在继续使用前，请您认真阅读并同意《用户协议》和《隐私政策》。",
         "Quindaroz نى ئىشلىتىشنى داۋاملاشتۇرۇشتىن بۇرۇن، «ئىشلەتكۈچى كېلىشىمى» ۋە «مەخپىيەتلىك سىياسىتى» نى ئوقۇپ قوبۇل قىلىڭ."},
        {"privacy.consent.agree", "同意", "同意", "قوشۇلۇش"},
        {"privacy.consent.disagree", "不同意", "不同意", "قوشۇلماسلىق"},
        {"privacy.consent.footer", "点击“同意”即表示您已阅读、理解并接受上述协议与政策内容。",
         "点击“同意”即表示您已阅读、理解并接受上述协议与政策内容。",
         "«قوشۇلۇش» نى باسسىڭىز، يۇقىرىدىكى مەزمۇنلارنى ئوقۇپ قوبۇل قىلغان بولىسىز."},
        {"privacy.consent.privacyPolicy", "查看隐私政策", "查看隐私政策", "مەخپىيەتلىك سىياسىتىنى كۆرۈش"},
        {"privacy.consent.userAgreement", "查看用户协议", "查看用户协议", "ئىشلەتكۈچى كېلىشىمىنى كۆرۈش"},
        {"route.parity.title", "页面迁移占位", "Page Migration Placeholder", "بەت كۆچۈرۈش ئورنى"},
        {"route.parity.desc", "该页面已登记到迁移清单，等待 1:1 业务还原。",
         "This page is on the migration list, awaiting a 1:1 rebuild of its business logic.",
         "بۇ بەت كۆچۈرۈش تىزىملىكىگە كىرگۈزۈلدى، 1:1 ئەسلىگە كەلتۈرۈش كۈتۈۋاتىدۇ."},
        {"route.parity.toDashboard", "返回首页", "Back to Home", "باش بەتكە قايتىش"},
        {"statisticsPage.finance.emptyPrefix", "暂无", "No ", "ھازىرچە "},
        {"statisticsPage.finance.emptySuffix", "数据", " data", " سانلىق مەلۇماتى يوق"},
    };
    const Resolver resolver;
    for (const Case &c : cases) {
        EXPECT_EQ(resolver.t("zh", c.key), c.zh) << c.key;
        EXPECT_EQ(resolver.t("en", c.key), c.en) << c.key;
        EXPECT_EQ(resolver.t("ug", c.key), c.ug) << c.key;
    }
}

TEST(DictionariesPartB, SecondaryLiteralTablesHoldTheirFixedRowsOnce)
{
    struct Case {
        DictionaryId table;
        const char *source, *text;
    };
    // These rows are easily "corrected" by mistake: a text may map to itself, as 英文 does, be
    // translated in part, or have spaces in its source, as " 至 " does. They are compared exactly
    // as written.
    const Case cases[] = {
        {DictionaryId::secondaryEnglishLiterals, "供", "S"},
        {DictionaryId::secondaryEnglishLiterals, "英文", "英文"},
        {DictionaryId::secondaryEnglishLiterals, "中文", "Chinese"},
        {DictionaryId::secondaryEnglishLiterals, "维吾尔文", "Uyghur"},
        {DictionaryId::secondaryEnglishLiterals, "，点击下方按钮添加", ", 点击下方按钮Add"},
        {DictionaryId::secondaryEnglishLiterals, "（选填）", "(选填)"},
        {DictionaryId::secondaryUyghurLiterals, " 至 ", " - "},
        {DictionaryId::secondaryUyghurLiterals, "供", "T"},
        {DictionaryId::secondaryUyghurLiterals, "客", "H"},
        {DictionaryId::secondaryUyghurLiterals, "入", "K"},
        {DictionaryId::secondaryUyghurLiterals, "售", "C"},
        {DictionaryId::secondaryUyghurLiterals, "（选填）", "（تاللاشچان）"},
        {DictionaryId::secondaryUyghurLiterals, "{count}张上传失败", "{count} دانە يۈكلەش مەغلۇپ بولدى"},
    };
    // Works on the rows because toMap would already have merged a repeated source text. Here the
    // key of a row is the Chinese source text, not a dotted name.
    for (const DictionaryId table : {DictionaryId::secondaryEnglishLiterals, DictionaryId::secondaryUyghurLiterals}) {
        std::set<std::string> seen;
        for (const TranslationRow &row : translationTable(table)) {
            EXPECT_TRUE(seen.insert(row.key).second) << "repeated source text " << row.key;
            EXPECT_NE(std::string(row.key), "");
        }
    }
    for (const Case &c : cases) {
        const Dictionary table = toMap(c.table);
        const auto found = table.find(c.source);
        // Has to be an ASSERT: it leaves the test before the next line would dereference the end
        // iterator.
        ASSERT_NE(found, table.end()) << c.source;
        EXPECT_EQ(found->second, c.text) << c.source;
    }
}

// The built tables are the area files as they stand: an area that edits its file and forgets to run the
// generator is caught here. (English may hold more: rows the generator adds for core keys.)
TEST(DictionariesPartB, SecondaryLiteralTablesMatchTheAreaFiles)
{
    const QDir folder(QStringLiteral(QNZ_SOURCE_DIR "/src/core/localization/dictionaries_b/source/secondary"));
    // Sorting by name fixes the order in which files are merged; if two files hold the same source
    // text, the later name wins for each language it fills.
    const QStringList files = folder.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    // Without any file the English comparison below would loop over nothing and pass, so a wrong
    // folder has to stop the test here.
    ASSERT_FALSE(files.isEmpty());
    // Tells an empty text from an absent one: "<empty>" yields a row whose text is empty, whereas
    // "-" in a language column yields no row for that language.
    const auto cell = [](const QString &text) {
        return text == QLatin1String("<empty>") ? std::string() : text.toStdString();
    };
    Dictionary english, uyghur;
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Trimming serves only to recognise blank lines, among them the piece after the final
            // line break. The line itself stays untrimmed, because spaces at the edge of a cell
            // belong to the text.
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const QStringList cells = line.split(QLatin1Char('\t'));
            // The cells are source, English and Uyghur. A line of 供, S and T puts S under 供 in the
            // English map and T under 供 in the Uyghur one.
            ASSERT_EQ(cells.size(), 3) << name.toStdString() << ": " << line.toStdString();
            QStringList texts = cells;
            // A line break inside a text is written as a backslash and an n. It is turned into a
            // real one after the split, as doing so earlier would tear the row into two lines.
            for (QString &text : texts)
                text.replace(QLatin1String("\\n"), QLatin1String("\n"));
            if (cells[1] != QLatin1String("-"))
                english[cell(texts[0])] = cell(texts[1]);
            if (cells[2] != QLatin1String("-"))
                uyghur[cell(texts[0])] = cell(texts[2]);
        }
    }
    const Dictionary builtEnglish = toMap(DictionaryId::secondaryEnglishLiterals);
    // Checked from the files to the table only, so additional English rows pass; the Uyghur maps
    // below have to be equal in both directions.
    for (const auto &[source, text] : english) {
        const auto found = builtEnglish.find(source);
        ASSERT_NE(found, builtEnglish.end()) << source;
        EXPECT_EQ(found->second, text) << source;
    }
    EXPECT_EQ(toMap(DictionaryId::secondaryUyghurLiterals), uyghur);
}

} // namespace dictionaries_b_test
} // namespace
