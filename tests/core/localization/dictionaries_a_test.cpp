// Data checks of the translation tables' part A (namespaces "about" to "inventoryPage" and the primary
// literal tables): the keys of each table and namespace, empty texts, placeholders and the fixed texts.
#include "core/localization/dictionaries.h"
#include "core/localization/translation_catalog.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {
namespace dictionaries_a_test {

// The order is shared by three lists: this one, the names below, and perTable in NamespaceCounts.
// Index t means the same table in each, so a table added or moved here has to be added or moved in
// all of them.
constexpr std::array keyedTables = {DictionaryId::zhCore, DictionaryId::ugCore, DictionaryId::zhFull,
                                    DictionaryId::enFull, DictionaryId::ugFull, DictionaryId::enOverrides};
// Used in failure messages, so a wrong order would not fail a test but would blame the wrong
// table.
constexpr std::array keyedTableNames = {"zhCore", "ugCore", "zhFull", "enFull", "ugFull", "enOverrides"};

struct NamespaceCounts {
    const char *ns;
    // Can exceed the count of any single table. For "financeListPage" zhCore holds 25 keys and
    // zhFull 34, five of them shared, which gives 25 + 34 - 5 = 54.
    int keys; // distinct keys over the six tables
    // In the rows below the inner braces are left out: the first number is keys and the next six
    // fill this array. "about" thus has 7 distinct keys, held by zhCore, ugCore and enOverrides,
    // and none in the three full tables.
    std::array<int, 6> perTable; // in the order of keyedTables
};

// How many keys each table holds of each namespace of part A.
const NamespaceCounts expectedCounts[] = {
    {"about", 7, 7, 7, 0, 0, 0, 7},
    {"accessoryEntryPage", 34, 0, 0, 30, 34, 30, 0},
    {"accountValidator", 6, 0, 0, 6, 6, 6, 0},
    {"addDebtPage", 16, 0, 0, 16, 16, 16, 0},
    {"addRecyclePage", 28, 0, 0, 28, 28, 28, 0},
    {"addRepairPage", 20, 0, 0, 20, 20, 20, 0},
    {"addSalePage", 27, 0, 0, 27, 27, 27, 0}, // the two payment ways have their Uyghur too
    {"addStaffPage", 25, 0, 0, 25, 25, 25, 0},
    {"aiAssistant", 34, 34, 34, 0, 0, 0, 34},
    {"app", 1, 1, 1, 0, 0, 0, 0},
    {"appIntroPage", 37, 0, 0, 0, 37, 0, 0},
    {"auth", 8, 8, 8, 0, 0, 0, 0},
    {"barcodePrintPage", 49, 3, 3, 46, 46, 46, 37},
    {"batchEntryPage", 41, 0, 0, 41, 41, 41, 0},
    {"common", 120, 11, 11, 115, 119, 115, 3},
    {"customerDetailPage", 22, 0, 0, 22, 22, 22, 0},
    {"customerForm", 10, 0, 0, 10, 10, 10, 0},
    {"customerListPage", 16, 0, 0, 16, 16, 16, 0},
    {"customerSelectPage", 7, 0, 0, 7, 7, 7, 0},
    {"debtDetailPage", 11, 0, 0, 11, 11, 11, 0},
    {"deviceManager", 5, 0, 0, 5, 5, 5, 0},
    {"entrySelectPage", 4, 0, 0, 4, 4, 4, 0},
    {"financeDetailPage", 8, 0, 0, 8, 8, 8, 0},
    {"financeListPage", 54, 25, 25, 34, 35, 34, 25},
    {"financeStatsPage", 1, 0, 0, 1, 1, 1, 0},
    {"forgotPasswordPage", 16, 0, 0, 16, 16, 16, 0},
    {"home", 6, 6, 6, 0, 0, 0, 0},
    {"homePage", 76, 13, 13, 63, 63, 63, 13},
    {"inventory", 9, 9, 9, 0, 0, 0, 0},
    {"inventoryEntryPage", 31, 0, 0, 28, 31, 28, 0},
    {"inventoryPage", 108, 2, 2, 104, 106, 104, 80},
};

// Joins the blocks of one table into a single list, in block order and with repeated keys kept.
// The tests for order and repetition depend on both. A table without rows in part A gives an empty
// list.
std::vector<TranslationRow> partARows(DictionaryId id)
{
    std::vector<TranslationRow> rows;
    for (const TranslationRows &block : translationRowsPartA(id))
        rows.insert(rows.end(), block.rows, block.rows + block.count);
    return rows;
}

// Cuts at the first dot, so "inventoryPage.list.debtInfoLeft" gives "inventoryPage". A key without
// a dot is returned whole, because substr takes the npos from find as "to the end".
std::string namespaceOf(const std::string &key)
{
    return key.substr(0, key.find('.'));
}

using Table = std::map<std::string, std::string>;

// emplace keeps the first row of a repeated key and drops later ones without notice, so repetition
// has to be checked on partARows, not on this map.
Table partATable(DictionaryId id)
{
    Table table;
    for (const TranslationRow &row : partARows(id))
        table.emplace(row.key, row.text);
    return table;
}

// Keeps "no row" apart from "a row with an empty text": the first is nullopt, the second an
// optional holding "". The English month suffix is such an empty text and must not count as
// missing.
std::optional<std::string> lookUp(const Table &table, const std::string &key)
{
    const auto found = table.find(key);
    return found == table.end() ? std::nullopt : std::optional(found->second);
}

// The text a language shows for a key, taking the tables in their order of precedence. English texts of
// Chinese core keys that no English table holds come from the secondary literal table (part B) and are
// left out here.
struct Resolver {
    // The six maps are filled when a Resolver is created, so each test builds one and uses it for
    // all its lookups.
    Table zhCore = partATable(DictionaryId::zhCore), ugCore = partATable(DictionaryId::ugCore),
          zhFull = partATable(DictionaryId::zhFull), enFull = partATable(DictionaryId::enFull),
          ugFull = partATable(DictionaryId::ugFull), enOverrides = partATable(DictionaryId::enOverrides);

    // Core comes before full. The test is on the presence of a row, so an empty core text would
    // still win over the full one.
    std::optional<std::string> chinese(const std::string &key) const
    {
        if (auto text = lookUp(zhCore, key))
            return text;
        return lookUp(zhFull, key);
    }
    // Does not fall back to Chinese. A caller gets nullopt for a key without English and can skip
    // it.
    std::optional<std::string> english(const std::string &key) const
    {
        if (auto text = lookUp(enOverrides, key))
            return text;
        return lookUp(enFull, key);
    }
    // Falls back to Chinese, so a key taken from either Chinese table always yields a text. The
    // placeholder check depends on that when it dereferences the result.
    std::optional<std::string> uyghur(const std::string &key) const
    {
        if (auto text = lookUp(ugCore, key))
            return text;
        if (auto text = lookUp(ugFull, key))
            return text;
        return chinese(key);
    }
};

// Returns a set, so translations may move or repeat their placeholders: "{a} of {b}" and "{b}:
// {a}" compare equal. Names are ASCII letters alone; something like "{v1}" is not matched.
std::set<std::string> placeholdersOf(const std::string &text)
{
    // Static, so the expression is compiled once and stays alive while the iterator below refers
    // to it.
    static const std::regex placeholder(R"(\{[A-Za-z]+\})");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

} // namespace dictionaries_a_test
} // namespace

// Compares counts in two ways because either can miss an error. If one "about" key were spelled
// differently in one table, each table would still hold 7 keys, but the distinct keys would rise
// to 8.
TEST(DictionariesPartA, EveryTableHoldsTheFixedNumberOfKeysOfEachNamespace)
{
    std::map<std::string, const dictionaries_a_test::NamespaceCounts *> expected;
    for (const dictionaries_a_test::NamespaceCounts &counts : dictionaries_a_test::expectedCounts)
        expected.emplace(counts.ns, &counts);

    // Collected across all six tables, whereas found starts anew for each one.
    std::map<std::string, std::set<std::string>> distinct;
    for (std::size_t t = 0; t < dictionaries_a_test::keyedTables.size(); ++t) {
        std::map<std::string, int> found;
        for (const TranslationRow &row : dictionaries_a_test::partARows(dictionaries_a_test::keyedTables[t])) {
            const std::string ns = dictionaries_a_test::namespaceOf(row.key);
            // Catches a namespace that is not in the expected list; the loop over expectedCounts
            // below would never look at it.
            EXPECT_TRUE(expected.count(ns)) << dictionaries_a_test::keyedTableNames[t] << " holds " << row.key << " outside part A";
            ++found[ns];
            distinct[ns].insert(row.key);
        }
        // Reading a namespace the table lacks creates a 0 in found, which is what the zeros in
        // expectedCounts are compared with.
        for (const dictionaries_a_test::NamespaceCounts &counts : dictionaries_a_test::expectedCounts)
            EXPECT_EQ(found[counts.ns], counts.perTable[t]) << dictionaries_a_test::keyedTableNames[t] << " / " << counts.ns;
    }
    for (const dictionaries_a_test::NamespaceCounts &counts : dictionaries_a_test::expectedCounts)
        EXPECT_EQ(int(distinct[counts.ns].size()), counts.keys) << counts.ns;
}

// Part of the check applies to all keyed tables and part to the three full ones: repeated keys are
// refused everywhere, while order is demanded just of zhFull, enFull and ugFull.
TEST(DictionariesPartA, NoTableRepeatsAKeyAndFullTablesAreOrderedByKey)
{
    for (std::size_t t = 0; t < dictionaries_a_test::keyedTables.size(); ++t) {
        std::set<std::string> seen;
        // Starts empty, which sorts before any key with text, so the first row passes.
        std::string previous;
        const bool byKey = dictionaries_a_test::keyedTables[t] == DictionaryId::zhFull || dictionaries_a_test::keyedTables[t] == DictionaryId::enFull
            || dictionaries_a_test::keyedTables[t] == DictionaryId::ugFull;
        for (const TranslationRow &row : dictionaries_a_test::partARows(dictionaries_a_test::keyedTables[t])) {
            // The set finds a repeat wherever it stands, also in the tables without an order,
            // where equal keys need not be neighbours.
            EXPECT_TRUE(seen.insert(row.key).second) << dictionaries_a_test::keyedTableNames[t] << " repeats " << row.key;
            if (byKey) {
                // std::string compares byte by byte, so capitals sort before small letters:
                // "addSalePage" comes before "addressX", as S precedes r. Rows must be inserted by
                // that order and not by a dictionary's.
                EXPECT_LT(previous, std::string(row.key)) << dictionaries_a_test::keyedTableNames[t] << " out of order at " << row.key;
            }
            previous = row.key;
        }
    }
}

TEST(DictionariesPartA, PrimaryLiteralTablesAreCompleteAndUnique)
{
    const struct {
        DictionaryId id;
        // Counts rows, not distinct sources; the uniqueness check below makes the two the same.
        // Adding a literal to a table means raising its number here.
        std::size_t rows;
    } cases[] = {{DictionaryId::primaryEnglishLiterals, 97}, {DictionaryId::primaryUyghurLiterals, 29}};
    for (const auto &c : cases) {
        const auto rows = dictionaries_a_test::partARows(c.id);
        EXPECT_EQ(rows.size(), c.rows);
        std::set<std::string> sources;
        for (const TranslationRow &row : rows) {
            // In the literal tables the key field holds the Chinese source text itself, so a
            // repeated key would mean two translations for one text.
            EXPECT_TRUE(sources.insert(row.key).second) << "repeated source " << row.key;
            EXPECT_STRNE(row.text, "") << row.key;
        }
    }
    const dictionaries_a_test::Table english = dictionaries_a_test::partATable(DictionaryId::primaryEnglishLiterals);
    // A source that is missing gives nullopt, which differs from any text, so these lines fail on
    // a lost row as well as on a changed one.
    EXPECT_EQ(dictionaries_a_test::lookUp(english, "取消"), "Cancel");
    EXPECT_EQ(dictionaries_a_test::lookUp(english, "库存"), "Stock");
    EXPECT_EQ(dictionaries_a_test::lookUp(english, "出库"), "Stock out");
    EXPECT_EQ(dictionaries_a_test::lookUp(dictionaries_a_test::partATable(DictionaryId::primaryUyghurLiterals), "小程序"), "ئەپچاق");
    // Part A contributes nothing to the secondary tables; a row added to them here fails the test.
    EXPECT_TRUE(dictionaries_a_test::partARows(DictionaryId::secondaryEnglishLiterals).empty());
    EXPECT_TRUE(dictionaries_a_test::partARows(DictionaryId::secondaryUyghurLiterals).empty());
}

// Runs in two passes. The first looks at each row on its own, the second compares the placeholders
// of each Chinese text with those of its English and Uyghur.
TEST(DictionariesPartA, TextsAreNonEmptyAndKeepTheirPlaceholders)
{
    // The English finance-list day and month suffixes are the only texts meant to be empty.
    const std::set<std::string> emptyEnglish = {"financeListPage.date.monthSuffix", "financeListPage.date.daySuffix"};
    for (std::size_t t = 0; t < dictionaries_a_test::keyedTables.size(); ++t) {
        for (const TranslationRow &row : dictionaries_a_test::partARows(dictionaries_a_test::keyedTables[t])) {
            const std::string text = row.text;
            const bool english = dictionaries_a_test::keyedTables[t] == DictionaryId::enFull || dictionaries_a_test::keyedTables[t] == DictionaryId::enOverrides;
            // The exception holds for the two English tables alone. An empty Chinese or Uyghur
            // text under the same keys still fails.
            if (!(english && emptyEnglish.count(row.key))) {
                EXPECT_FALSE(text.empty()) << dictionaries_a_test::keyedTableNames[t] << " / " << row.key;
            }
            // A tab inside a text would be kept and shown as it is, so none may appear in any
            // keyed table.
            EXPECT_EQ(text.find('\t'), std::string::npos) << row.key;
        }
    }

    const dictionaries_a_test::Resolver resolve;
    int checked = 0;
    // A key held by both Chinese tables is visited twice, so its core text and its full text must
    // each agree with the translations.
    for (const dictionaries_a_test::Table *chinese : {&resolve.zhCore, &resolve.zhFull}) {
        for (const auto &[key, zh] : *chinese) {
            const auto names = dictionaries_a_test::placeholdersOf(zh);
            // Keys without English in part A are passed over. An English row that exists must have
            // exactly the Chinese placeholders, neither fewer nor more.
            if (const auto en = resolve.english(key)) {
                EXPECT_EQ(dictionaries_a_test::placeholdersOf(*en), names) << "English of " << key << ": " << *en;
            }
            // The dereference cannot meet an empty optional: the key comes from a Chinese table,
            // and uyghur() ends its search there.
            EXPECT_EQ(dictionaries_a_test::placeholdersOf(*resolve.uyghur(key)), names) << "Uyghur of " << key;
            // Counts the texts that have placeholders. Without the final check, a pattern that
            // matches nothing would make all the sets empty and equal, and the comparisons would
            // pass without testing anything.
            checked += names.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(DictionariesPartA, FixedTextsResolveInEveryLanguage)
{
    const struct {
        // Each row gives the key and then the Chinese, English and Uyghur text as the user sees
        // it. Spaces count: " يۈەن" starts with one, "Incl. " ends with one.
        const char *key, *zh, *en, *ug;
    } rows[] = {
    {"app.name", "Quindaroz", "Quindaroz", "Quindaroz"},
    {"common.cancel", "取消", "Cancel", "بىكار قىلىش"},
    {"common.canceled", "已取消", "Canceled", "بىكار قىلىندى"},
    {"common.copied", "已复制", "Copied", "كۆچۈرۈلدى"},
    {"common.copy", "复制", "Copy", "كۆچۈرۈش"},
    {"common.currencyYuan", "元", "¥", " يۈەن"},
    {"common.date.wholeMonth", "整月", "Whole Month", "تولۇق ئاي"},
    {"common.date.wholeYear", "整年", "Whole Year", "تولۇق يىل"},
    {"common.delete", "删除", "Delete", "ئۆچۈرۈش"},
    {"common.edit", "编辑", "Edit", "تەھرىرلەش"},
    {"common.gotIt", "我知道了", "Got it", "چۈشەندىم"},
    {"common.inbound", "入库", "Stock In", "كىرگۈرۈش"},
    {"common.invalidParams", "参数错误", "Invalid parameters", "پارامېتىر خاتا"},
    {"common.loadFailed", "加载失败", "Load failed", "يۈكلەش مەغلۇپ بولدى"},
    {"common.loading", "加载中...", "Loading...", "يۈكلەۋاتىدۇ..."},
    {"common.needLoginTitle", "需要登录", "Login required", "كىرىش كېرەك"},
    {"common.noPermission", "无权限", "No permission", "ھوقۇق يوق"},
    {"common.operationSuccess", "操作成功", "Completed successfully", "مەشغۇلات مۇۋەپپەقىيەتلىك"},
    {"common.outbound", "出库", "Stock Out", "چىقىرىش"},
    {"common.pleaseLogin", "请先登录", "Please log in first", "ئاۋۋال كىرىڭ"},
    {"common.printDone", "打印完成", "Print completed", "بېسىپ چىقىرىش تامام"},
    {"common.printFailed", "打印失败", "Print failed", "بېسىپ چىقىرىش مەغلۇپ بولدى"},
    {"common.requiredInfoMissing", "请完善必填信息", "Please complete the required information", "زۆرۈر ئۇچۇرنى تولدۇرۇڭ"},
    {"common.saveFailed", "保存失败", "Save failed", "ساقلاش مەغلۇپ بولدى"},
    {"common.saveSuccess", "保存成功", "Saved successfully", "ساقلاش مۇۋەپپەقىيەتلىك"},
    {"common.tipTitle", "提示", "Notice", "ئەسكەرتىش"},
    {"common.unitPiece", "件", "pcs", "دانە"},
    {"common.unitTai", "台", "pcs", "دانە"},
    {"common.unknown", "未知", "Unknown", "نامەلۇم"},
    {"about.currentVersion", "当前 v{version}", "Current v{version}", "نۆۋەتتىكى v{version}"},
    {"financeListPage.date.yearSuffix", "年", "/", "-يىل"},
    {"financeListPage.date.monthSuffix", "月", "", "-ئاي"},
    {"financeListPage.date.daySuffix", "日", "", "-كۈن"},
    {"inventoryPage.list.debtInfoLeft", "（含", "Incl. ", "（ئىچىدە "},
    {"inventoryPage.list.debtInfoRight", "赊账）", " credit", " نېسى）"},
    };
    // Through the real translator, with every table of both parts in the build.
    const auto catalog = TranslationCatalog::builtIn();
    for (const auto &row : rows) {
        // The first element is spelled out as std::pair so that the list has a type; the braces
        // after it are converted to the same one.
        for (const auto &[language, expected] : {std::pair{"zh", row.zh}, {"en", row.en}, {"ug", row.ug}}) {
            const auto text = catalog->lookup(QString::fromLatin1(language), QString::fromUtf8(row.key));
            // A key that is not found turns into an empty string, which fails the rows that expect
            // a visible text.
            EXPECT_EQ(text.value_or(QString()), QString::fromUtf8(expected)) << language << " " << row.key;
        }
    }
}

// A key in both Chinese dictionaries has two texts of which one is hidden, so the overlap is
// pinned down to 17 keys, and the differing texts are checked to resolve to the core one.
TEST(DictionariesPartA, CoreAndFullDictionariesShareOnlyTheAgreedKeys)
{
    const dictionaries_a_test::Resolver resolve;
    std::set<std::string> shared;
    for (const auto &[key, text] : resolve.zhCore) {
        if (resolve.zhFull.count(key))
            shared.insert(key);
    }
    const std::set<std::string> agreed = {"common.back", "common.cancel", "common.confirm", "common.delete",
        "common.done", "common.edit", "common.gotIt", "common.loading", "common.retry", "common.save",
        "financeListPage.tabs.all", "financeListPage.tabs.debt", "financeListPage.tabs.expense",
        "financeListPage.tabs.income", "financeListPage.tabs.stats", "inventoryPage.list.debtInfoLeft",
        "inventoryPage.list.debtInfoRight"};
    // The sets must be equal, so the test fails both when a new key becomes shared and when an
    // agreed one is dropped from either dictionary.
    EXPECT_EQ(shared, agreed);
    // Two shared keys read differently in the full dictionary; the core text is the one shown.
    EXPECT_EQ(resolve.zhFull.at("common.gotIt"), "知道了");
    // The full dictionary says 收入 and the core 入账; chinese() on the next line must return 入账,
    // because it asks the core first.
    EXPECT_EQ(resolve.zhFull.at("financeListPage.tabs.income"), "收入");
    EXPECT_EQ(resolve.chinese("financeListPage.tabs.income"), "入账");

    // Keys only the English full dictionary holds.
    for (const char *key : {"common.send", "common.redirecting", "common.verificationCode", "common.verifyAndContinue",
                            "appIntroPage.title", "inventoryPage.product.creditDue"}) {
        // Three checks together say "English only": the key is in enFull, in neither Chinese
        // table, and in neither Uyghur table. Adding a Chinese text for one of these keys means
        // taking it off this list.
        EXPECT_TRUE(resolve.enFull.count(key)) << key;
        EXPECT_FALSE(resolve.chinese(key)) << key;
        EXPECT_FALSE(resolve.ugFull.count(key) || resolve.ugCore.count(key)) << key;
    }
    // The overrides are asked first and then the full dictionary, so this text comes through the
    // second step of english().
    EXPECT_EQ(resolve.english("common.send"), "Send");
    // The credit hint's English is held by the overrides alone, so no full-dictionary text can shadow it.
    EXPECT_FALSE(resolve.enFull.count("inventoryPage.list.debtInfoLeft"));
    EXPECT_FALSE(resolve.enFull.count("inventoryPage.list.debtInfoRight"));
}
