/*
 * Checks the text helpers behind a printed barcode label: cutting spec text into labelled
 * segments, tidying titles and prices, reading specs from JSON records of several shapes, and
 * building product codes. Most cases feed literal text and compare the exact result. The last two
 * tests compare extractSpecPairsFromText with specPairsByCharacters, a second reading built on one
 * regular expression, first over random text and then over a very long run of separators.
 */
#include "features/printing/presentation/barcode_print_texts.h"

#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"
#include "support/test_time_bound.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

namespace {
namespace barcode_print_texts_test {

// Drops the first text and returns the Chinese one, so expected strings do not depend on the
// language in use.
QString zh(const QString &, const QString &chinese)
{
    return chinese;
}

// Returns the object by value, so a test can keep it after the parsed document is gone. The text
// must hold a JSON object at its top level.
json::object record(std::string_view text)
{
    return parseJson(text)->as_object();
}

} // namespace barcode_print_texts_test
} // namespace

TEST(BarcodePrintTexts, CutsSpecTextIntoThreeLabelledSegments)
{
    using BarcodePrintTexts::buildSpecSegments;
    // Five pairs go in and three come out: memory, battery and condition take the places, while
    // colour and version are left out.
    EXPECT_EQ(buildSpecSegments(QStringLiteral("颜色：黑色 内存：256GB 电池：95% 成色：99新 版本：国行")),
              (QStringList{QStringLiteral("内存：256GB"), QStringLiteral("电池：95%"), QStringLiteral("成色：99新")}));
    // Without labels the form of a word decides: 256GB becomes memory and 95% battery. No
    // condition is given, so the colour fills the third place unlabelled.
    EXPECT_EQ(buildSpecSegments(QStringLiteral("黑色 256GB 95%")),
              (QStringList{QStringLiteral("内存：256GB"), QStringLiteral("电池：95%"), QStringLiteral("黑色")}));
    // 256GB and 256G are the same memory once the unit is normalised, so the duplicate adds no
    // segment.
    EXPECT_EQ(buildSpecSegments(QStringLiteral("256GB 256G")), QStringList{QStringLiteral("内存：256GB")});
    // A label with no value gives no segment, and it must not take the next label as its value.
    EXPECT_EQ(buildSpecSegments(QStringLiteral("颜色： 内存：128GB")), QStringList{QStringLiteral("内存：128GB")});
}

TEST(BarcodePrintTexts, WritesTitleAndPrice)
{
    using namespace BarcodePrintTexts;
    EXPECT_EQ(formatPrintPriceText(QStringLiteral("1,299.00")), QStringLiteral("1299"));
    EXPECT_EQ(formatPrintPriceText(QStringLiteral("12.50")), QStringLiteral("12.5"));
    // Only the trailing zero goes; the sign and the significant decimals stay.
    EXPECT_EQ(formatPrintPriceText(QStringLiteral("-12.340")), QStringLiteral("-12.34"));
    // An empty price prints as 0, while a price that is not a number, as in the next case, is
    // printed as it stands.
    EXPECT_EQ(buildTitlePriceText(QStringLiteral("iPhone 15"), QString(), true), QStringLiteral("iPhone 15  ¥0"));
    EXPECT_EQ(buildTitlePriceText(QString(), QStringLiteral("abc"), true), QStringLiteral("  ¥abc"));
    EXPECT_EQ(normalizePrintTitleForLabel(QStringLiteral("二手手机 > 苹果 iPhone 15 Pro")), QStringLiteral("iPhone 15 Pro"));
    EXPECT_EQ(normalizePrintTitleForLabel(QStringLiteral("苹果 > iPad Air")), QStringLiteral("iPad Air"));
    // A title that is nothing but a category word is kept, since dropping it would leave the title
    // empty.
    EXPECT_EQ(normalizePrintTitleForLabel(QStringLiteral("手机")), QStringLiteral("手机"));
    EXPECT_EQ(normalizePrintProductTitle(QStringLiteral("华为 Mate 60 华为 Mate 60")), QStringLiteral("华为 Mate 60"));
    EXPECT_EQ(pickMoreCompleteProductName(QStringLiteral("iPhone 15 Pro"), QStringLiteral("iPhone 15 Pro 256G")),
              QStringLiteral("iPhone 15 Pro 256G"));
    // Here the two decimals are added, the reverse of formatPrintPriceText, which strips them for
    // the label.
    EXPECT_EQ(normalizePrice(QStringLiteral("1299")), QStringLiteral("1299.00"));
    EXPECT_EQ(normalizePrice(QString()), QStringLiteral("0.00"));
    EXPECT_EQ(normalizeStoreId(QStringLiteral("42")), QStringLiteral("store_user_42"));
    // The prefix is recognised in either case and the id keeps its spelling, so no second prefix
    // is put in front.
    EXPECT_EQ(normalizeStoreId(QStringLiteral("STORE_USER_42")), QStringLiteral("STORE_USER_42"));
    EXPECT_EQ(normalizeStoreId(QStringLiteral("null")), QString());
}

TEST(BarcodePrintTexts, ReadsSpecLinesFromEveryShape)
{
    using namespace BarcodePrintTexts;
    using barcode_print_texts_test::record;
    const Translate zh = barcode_print_texts_test::zh;
    // A colon of either width and an equals sign all separate key from value. The unit follows
    // from the key: 256 becomes 256GB and 88 becomes 88%.
    EXPECT_EQ(formatSpec(record(R"({"spec":"内存:256 电池=88 颜色：黑色"})"), zh),
              QStringLiteral("内存：256GB 电池：88% 颜色：黑色"));
    EXPECT_EQ(formatSpec(record(R"({"custom_specs":[{"name":"电池健康","value":88}]})"), zh), QStringLiteral("电池：88%"));
    // A condition field wins over the spec text, so neither the colour nor the memory appears.
    EXPECT_EQ(formatSpec(record(R"({"condition":"95新","spec":"黑色 256GB"})"), zh), QStringLiteral("规格：95新"));
    EXPECT_EQ(formatSpec(record(R"({"spec":"黑色 256GB 型号：A2890"})"), zh), QStringLiteral("黑色 256GB"));
    // The remark ends where the next label starts; otherwise the colour would be printed with it.
    EXPECT_EQ(resolveProductRemark(record(R"({"specs":"内存：256GB 备注：屏幕有划痕 颜色：黑色"})")),
              QStringLiteral("屏幕有划痕"));
    // Only the lowercase word counts as empty, so the uppercase one is returned as real text.
    EXPECT_EQ(BarcodePrintTexts::firstNonEmpty({QStringLiteral("null"), QStringLiteral("NULL")}), QStringLiteral("NULL"));
    const json::object decoded = decodeMap(QStringLiteral("%7B%22id%22%3A12%7D"));
    EXPECT_EQ(valueText(decoded.at("id")), QStringLiteral("12"));
    // A JSON array is valid JSON but not a map, so the result is an empty object.
    EXPECT_TRUE(decodeMap(QStringLiteral("[1,2]")).empty());
}

TEST(BarcodePrintTexts, MakesProductCodesOnlyFromPrintableAscii)
{
    using namespace BarcodePrintTexts;
    using barcode_print_texts_test::record;
    // The record's own date wins over the one passed in: 20240105 followed by id 7 gives
    // 202401057.
    EXPECT_EQ(generateProductCode(record(R"({"id":7,"created_at":"2024-01-05"})"), QDate(2030, 1, 1)),
              QStringLiteral("202401057"));
    EXPECT_EQ(generateProductCode(record(R"({"id":7,"created_at":"2025-03-14 10:20:30"})")), QStringLiteral("202503147"));
    // The barcode field holds Chinese characters, so it is passed over and the next usable field,
    // the IMEI, becomes the code.
    EXPECT_EQ(generateProductCode(record(R"({"id":7,"barcode":"条码","imei":"356789012345678"})")),
              QStringLiteral("356789012345678"));
    // With no creation date the passed date is used: 20260318 followed by 9.
    EXPECT_EQ(generateProductCode(record(R"({"id":9})"), QDate(2026, 3, 18)), QStringLiteral("202603189"));

    const json::object sample = sampleProduct(QStringLiteral("demo"));
    EXPECT_EQ(productCode(sample), QStringLiteral("DEMO001"));
    EXPECT_EQ(productName(sample), QString());
    // The example spec is the client's, shown by the page; the record holds none.
    EXPECT_EQ(productSpec(sample), QString());
    EXPECT_TRUE(isSampleProduct(sample));
    EXPECT_EQ(productPrice(sample), QStringLiteral("99.00"));

    const json::object product = normalizeProduct(
        record(R"({"id":3,"category_name":"手机","parent_category_name":"苹果","model":"iPhone 15","retail_price":"5999"})"),
        barcode_print_texts_test::zh);
    EXPECT_EQ(productName(product), QStringLiteral("iPhone 15"));
    EXPECT_FALSE(isSampleProduct(product));
    // With neither a model nor a category the name stays empty; no placeholder is put in its
    // place.
    EXPECT_EQ(productName(normalizeProduct(record(R"({"id":4,"retail_price":"1"})"), barcode_print_texts_test::zh)), QString());
    EXPECT_EQ(productPrice(product), QStringLiteral("5999.00"));
}

namespace {
namespace barcode_print_texts_test {

// The labelled pairs of a spec text without brackets as the value pattern read them one character at a time:
// the reference for the reading that takes runs of separators whole.
json::object specPairsByCharacters(const QString &text)
{
    // The order of the keys does not decide a match. A separator must follow the key, so
    // "condition" fails on "condition_level:" and the longer key is tried.
    static const QStringList keys{
        "battery_health", "condition_level", "conditionLevel", "condition_name", "conditionName", "storage_spec",
        "colour", "storage", "memory", "battery", "condition", "network", "version", QStringLiteral("电池健康"),
        QStringLiteral("颜色分类"), QStringLiteral("颜色"), QStringLiteral("内存"), QStringLiteral("存储"),
        QStringLiteral("容量"), QStringLiteral("成色"), QStringLiteral("成色等级"), "quality", "quality_level",
        "qualityLevel", "grade", "grade_name", "gradeName", QStringLiteral("电池"), QStringLiteral("版本"),
        QStringLiteral("网络")};
    QStringList escaped;
    for (const QString &key : keys)
        escaped << QRegularExpression::escape(key);
    const QString k = escaped.join(QLatin1Char('|'));
    // A key must start the text or follow a separator. The value is taken lazily up to separators
    // that lead to another key, or to the end. The lookahead consumes nothing, which leaves a
    // separator to open the next match: "memory: 8G, 颜色：黑色" gives 8G and then 黑色.
    static const QRegularExpression labelled = ecmaRegex(
        QStringLiteral("(?:^|[\\s,，;；])(") + k + QStringLiteral(")\\s*[:：=]\\s*(.+?)(?=(?:[\\s,，;；]+(?:") + k
            + QStringLiteral(")\\s*[:：=])|$)"),
        {.caseInsensitive = true});
    static const QRegularExpression breaks = ecmaRegex(QStringLiteral("[\\n\\r|]+"));
    static const QRegularExpression spaces = ecmaRegex(QStringLiteral("\\s+"));
    QString flat = text;
    // Bars turn into spaces along with line breaks, so a bar can separate two pairs although the
    // pattern does not list it.
    flat.replace(breaks, QStringLiteral(" "));
    flat = flat.replace(spaces, QStringLiteral(" ")).trimmed();
    json::object map;
    for (auto it = labelled.globalMatch(flat); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).trimmed();
        const QString value = m.captured(2).trimmed();
        if (key.isEmpty() || value.isEmpty())
            continue;
        const QString normalizedKey = BarcodePrintTexts::normalizeSpecKey(key);
        const QString normalizedValue = BarcodePrintTexts::normalizePrintSpecValue(normalizedKey, value);
        // The first value of a key wins. The test uses the normalised key, so two spellings of one
        // key also count as duplicates.
        if (normalizedKey.isEmpty() || normalizedValue.isEmpty() || map.contains(toJsonString(normalizedKey)))
            continue;
        map[toJsonString(normalizedKey)] = toJsonString(normalizedValue);
    }
    return map;
}

} // namespace barcode_print_texts_test
} // namespace

TEST(BarcodePrintTexts, SpecPairsOfLooseTextReadAsOneCharacterAtATime)
{
    static const char16_t *const pieces[] = {u"memory", u"storage", u"颜色", u"内存", u"成色等级", u":", u"：", u"=",
                                             u",", u"，", u";", u"；", u" ", u"\n", u"|", u"\t", u"256G", u"黑色",
                                             u"a", u"9"};
    // The fixed seed, with a plain remainder instead of a distribution, gives the same texts on
    // every run, so a failure can be repeated.
    std::mt19937 random(64);
    for (int round = 0; round < 6000; ++round) {
        QString text;
        const int count = 1 + int(random() % 16);
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        ASSERT_EQ(BarcodePrintTexts::extractSpecPairsFromText(text), barcode_print_texts_test::specPairsByCharacters(text))
            << text.toStdString();
    }
}

// A value holding a long run of separators: the test for its end once read the run again from each of its
// characters.
TEST(BarcodePrintTexts, ALongRunOfSeparatorsInASpecValueIsReadOnce)
{
    boundThisTest(std::chrono::seconds(20));
    // Reading the run again from each of its characters would take about 200,000² / 2, or 20
    // billion, steps.
    const QString commas(200'000, QChar(u','));
    const json::object pairs =
        BarcodePrintTexts::extractSpecPairsFromText(QStringLiteral("memory: 8G") + commas + QStringLiteral("x 颜色：黑色"));
    // The commas lead to "x", which is no key, so they belong to the memory value and the colour
    // is still found as the second pair.
    EXPECT_EQ(pairs.size(), 2u);
    // Here the run does lead to a key. The value needs at least one character, so it is the first
    // comma however long the run is, and two commas are enough for the slow reference.
    EXPECT_EQ(BarcodePrintTexts::extractSpecPairsFromText(QStringLiteral("memory: ") + commas + QStringLiteral(", 颜色：黑色")),
              barcode_print_texts_test::specPairsByCharacters(QStringLiteral("memory: ,, 颜色：黑色")));
}
