// The readers of recognised phone text: each table pairs an input with what the reader must give.
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include "core/utils/ecma_regex.h"
#include "support/test_time_bound.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <random>

using namespace Qt::StringLiterals;
using namespace smart_entry;

namespace {
namespace smart_entry_readers_test {

// An expected value written as {} is a null QString, which compares equal to an empty one, so such
// a row demands "nothing read" without saying which of the two the reader returns.
struct Case {
    QString input;
    QString expected;
};

// The rows are checked with EXPECT, not ASSERT, so one failing row does not hide those after it.
// The input is printed because a failure would otherwise point at this loop and not at the row.
void expectAll(const std::function<QString(const QString &)> &reader, const QList<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(reader(c.input), c.expected) << c.input.toStdString();
}

} // namespace smart_entry_readers_test
} // namespace

using smart_entry_readers_test::Case;
using smart_entry_readers_test::expectAll;

TEST(SmartEntryReaders, MemoryTextsTakeTheirCanonicalForms)
{
    // A bare pair gains its units, and the fullwidth plus and the 丨 stroke separate as + and / do.
    // A lone 256 GB passes as storage, while 32GB gives nothing, and so does a pair whose first
    // half is 5.
    expectAll(normalizeMemorySpecValue, {{u"8+256"_s, u"8G+256G"_s},
                                         {u"12gb/1tb"_s, u"12G+1TB"_s},
                                         {u" 6 ＋ 128 "_s, u"6G+128G"_s},
                                         {u"16丨512G"_s, u"16G+512G"_s},
                                         {u"256 GB"_s, u"256G"_s},
                                         {u"5+128"_s, {}},
                                         {u"32GB"_s, {}},
                                         {{}, {}}});
    // The unit may be left out (128 becomes 128G), but 32G, 3TB and a RAM and storage pair are
    // refused rather than cut down to something that fits.
    expectAll(normalizeStorageText, {{u"256gb"_s, u"256G"_s}, {u"1 tb"_s, u"1TB"_s}, {u"128"_s, u"128G"_s},
                                     {u"32G"_s, {}}, {u"3TB"_s, {}}, {u"8G+256G"_s, {}}});
    // A measured size such as 7.6GB becomes the nominal 8G. The value may stand on the line after
    // its label, and 1GB is refused even with the label present.
    expectAll(extractRam, {{u"RAM: 7.6GB"_s, u"8G"_s}, {u"运行内存\n8 GB"_s, u"8G"_s}, {u"运行内存 1GB"_s, {}}});
    // Two equal halves (8GB+8GB) are no RAM and storage pair, and an IMEI cue voids an otherwise
    // good 8+256.
    expectAll(extractMemorySpec, {{u"8GB RAM 256GB ROM"_s, u"8G+256G"_s}, {u"12G 512G"_s, u"12G+512G"_s},
                                  {u"运行内存 8GB+8GB"_s, {}}, {u"IMEI 8+256"_s, {}}, {u"128GB"_s, {}}});
    // Of several sizes the wanted one is the total: 256 and not the used 45.6, or the second half
    // of a RAM and storage pair.
    expectAll(extractStorageValue, {{u"已用 45.6 GB / 256 GB"_s, u"256G"_s}, {u"8GB+128GB"_s, u"128G"_s}});
    // The line "+12GB" is passed over, and the plain 12 GB after it is taken.
    EXPECT_EQ(extractRamNearLabel({u"运行内存"_s, u"+12GB"_s, u"12 GB"_s}), u"12G"_s);
    EXPECT_EQ(extractStandaloneAboutRam({u"12 GB"_s}, u"1TB"_s), u"12G"_s);
    EXPECT_EQ(extractStandaloneAboutRam({u"IMEI 8GB"_s}, u"256G"_s), QString());
    // A size on an "available" line is skipped in favour of the next line, and when it is the only
    // size the result stays empty.
    EXPECT_EQ(extractStorageNearTotalLabel({u"存储空间"_s, u"可用空间 100 GB"_s, u"256 GB"_s}, {}), u"256G"_s);
    EXPECT_EQ(extractStorageNearTotalLabel({u"可用容量 128 GB"_s}, {}), QString());
}

TEST(SmartEntryReaders, ModelsAreWrittenTheWayTheCategoryTreeWritesThem)
{
    // Spacing depends on the series: Reno11 and X100 are joined, while Find X7 and Mate 60 are
    // split. A memory tail is dropped, and a model without its brand word gives nothing, as the
    // last row shows.
    expectAll(normalizeKnownModel, {{u"OPPOFindX7Ultra"_s, u"OPPO Find X7 Ultra"_s},
                                    {u"OPPO Reno 11 Pro"_s, u"OPPO Reno11 Pro"_s},
                                    {u"iphone 15 pro max"_s, u"iPhone 15 Pro Max"_s},
                                    {u"HUAWEI Mate60Pro 12GB+512GB"_s, u"HUAWEI Mate 60 Pro"_s},
                                    {u"vivo X 100"_s, u"vivo X100"_s},
                                    {u"iPad Pro (第4代)"_s, u"iPad Pro 第4代"_s},
                                    {u"Mate 60 Pro"_s, {}}});
    // With an empty brand only certain leading words go: Apple and 魅族 are stripped, MEIZU stays.
    // With a brand given, its other names go too, so 小米 also removes Redmi.
    EXPECT_EQ(stripBrandFromModelText(u"Apple iPhone 15 Pro"_s, {}), u"iPhone 15 Pro"_s);
    EXPECT_EQ(stripBrandFromModelText(u"HUAWEI Mate 60 Pro"_s, u"华为"_s), u"Mate 60 Pro"_s);
    EXPECT_EQ(stripBrandFromModelText(u"Redmi K70"_s, u"小米"_s), u"K70"_s);
    EXPECT_EQ(stripBrandFromModelText(u"MEIZU 21 Pro"_s, {}), u"MEIZU 21 Pro"_s);
    EXPECT_EQ(stripBrandFromModelText(u"魅族 21 Pro"_s, {}), u"21 Pro"_s);
    expectAll(extractOnePlusModel, {{u"OnePlus Ace 3 pro"_s, u"一加 Ace 3 Pro"_s},
                                    {u"oneplus 12r"_s, u"一加 12R"_s},
                                    {u"OnePlus Open"_s, u"一加 Open"_s}});
    // Here the model number runs into the RAM size, and the digits must be split so that a RAM
    // size remains: 1412GB is 14 and 12GB, 812GB is 8 and 12GB. In the last row a blank already
    // parts the model from the 12GB, and the result is empty.
    expectAll(extractGluedStorageAboutModel, {{u"Xiaomi 1412GB/256GB"_s, u"Xiaomi 14"_s},
                                              {u"Redmi K7012GB/256GB"_s, u"Redmi K70"_s},
                                              {u"Galaxy S2412GB/512GB"_s, u"Samsung Galaxy S24"_s},
                                              {u"Pixel 812GB/128GB"_s, u"Google Pixel 8"_s},
                                              {u"vivo X100 Pro16GB/512GB"_s, u"vivo X100 Pro"_s},
                                              {u"荣耀 Magic6 Pro 12GB/256GB"_s, {}}});
    EXPECT_EQ(extractSeriesModelFromAboutLine(u"Ace 3 Pro"_s, u"一加"_s), u"一加 Ace 3 Pro"_s);
    for (const QString &noise : {u"存储空间"_s, u"当前已是最新版本"_s, u"12:45"_s, u"87%"_s, u"2400 × 1080"_s,
                                 u"12GB/256GB"_s, u"256 GB"_s})
        EXPECT_TRUE(isLikelyAboutValueNoise(noise)) << noise.toStdString();
    EXPECT_FALSE(isLikelyAboutValueNoise(u"Mate 60 Pro"_s));
    // A lone 8 GB is not noise although the lone 256 GB above is, so the size itself decides and
    // not just the shape of the text.
    EXPECT_FALSE(isLikelyAboutValueNoise(u"8 GB"_s));
}

TEST(SmartEntryReaders, BrandsFollowTheAliasTableInItsOrder)
{
    // Sub-brands resolve to the parent: a text naming Redmi gives 小米, and iQOO gives vivo.
    EXPECT_EQ(extractBrand(u"Xiaomi Redmi K70"_s), u"小米"_s);
    EXPECT_EQ(extractBrand(u"iQOO Neo9 OriginOS"_s), u"vivo"_s);
    EXPECT_EQ(extractBrand(u"MacBook Air"_s), u"苹果"_s);
    EXPECT_EQ(normalizeBrandDisplay(u"apple"_s), u"苹果"_s);
    EXPECT_EQ(normalizeBrandDisplay(u"Oppo"_s), u"OPPO"_s);
    // A brand outside the table is kept as typed, only trimmed.
    EXPECT_EQ(normalizeBrandDisplay(u" Acme "_s), u"Acme"_s);
    // The count is pinned, so adding or removing an alias group means changing this number as
    // well.
    EXPECT_EQ(brandAliasGroups().size(), 29);
}

TEST(SmartEntryReaders, IdentifiersAndPlainFacts)
{
    EXPECT_EQ(countPossibleImeiCandidates(u"IMEI1 861234567890123 IMEI2 861234567890131"_s), 2);
    // One blank between two numbers yields a count of 1: the first match uses it up as its end,
    // and the second number has no separator left to start from.
    EXPECT_EQ(countPossibleImeiCandidates(u"861234567890123 861234567890131"_s), 1);
    // Sixteen digits hold two 15-digit windows, 861234567890123 and 612345678901234, and both
    // count.
    EXPECT_EQ(countPossibleImeiCandidates(u"8612345678901234"_s), 2);
    // The last digit is the Luhn check digit: the first fourteen sum to 52 after doubling every
    // second one, so 8 completes 60 and the 9 below does not. Fourteen digits alone are refused
    // for their length.
    EXPECT_TRUE(isValidImei(u"490154203237518"_s));
    EXPECT_FALSE(isValidImei(u"490154203237519"_s));
    EXPECT_FALSE(isValidImei(u"49015420323751"_s));
    // Only a percentage above zero is battery health, so a capacity in mAh gives nothing. The
    // fullwidth colon and percent sign are accepted and written back as a plain %.
    expectAll(extractBattery, {{u"最大容量 100%"_s, u"100%"_s}, {u"电池容量 5000mAh"_s, {}}, {u"电池 0%"_s, {}},
                               {u"电池健康度：87％"_s, u"87%"_s}});
    expectAll(extractCondition, {{u"未激活"_s, u"全新"_s}, {u"成色 99新"_s, u"99新"_s}});
    // 全网通 wins over a 5G standing before it in the same text.
    expectAll(extractNetwork, {{u"网络 5G 全网通"_s, u"全网通"_s}, {u"4G手机"_s, u"4G"_s}});
    // The letters before the slash of an Apple part number give the sales region: CH reads as 国行,
    // ZD as 欧版.
    expectAll(extractVersion, {{u"MU2Q3CH/A"_s, u"国行"_s}, {u"MLE73ZD/A"_s, u"欧版"_s}, {u"版本 港版"_s, u"港版"_s}});
    // Overlong codes are capped: 200 characters after "serial" come back as exactly 128, while for
    // 条码 only the upper limit of 64 is fixed.
    EXPECT_EQ(extractBarcode(u"serial "_s + QString(200, u'A')).size(), 128);
    EXPECT_LE(extractBarcode(u"条码 "_s + QString(100, u'7')).size(), 64);
}

TEST(SmartEntryReaders, ColoursMapAliasesToTheShopsNames)
{
    // Latin aliases match whole words, so blackberry holds no black, and the longer Black Titanium
    // must win over black. Hyphens and blanks inside a name do not matter.
    expectAll(extractColor, {{u"Black Titanium"_s, u"黑色钛金属"_s},
                             {u"black"_s, u"黑色"_s},
                             {u"blackberry"_s, {}},
                             {u"Space-Gray"_s, u"深空灰色"_s},
                             {u"spacegray"_s, u"深空灰色"_s},
                             {u"远峰 蓝色"_s, u"远峰蓝色"_s},
                             {u"颜色：曜石黑 容量：256G"_s, u"黑色"_s},
                             {u"silver"_s, u"银色"_s}});
    // Unlike extractColor, which turns 曜石黑 into 黑色, this reader keeps such a name as printed. 墨黑
    // still maps to 黑色.
    expectAll(normalizePackageColor, {{u"曜石黑"_s, u"曜石黑"_s},
                                      {u"Natural Titanium"_s, u"原色钛金属"_s},
                                      {u"墨黑"_s, u"黑色"_s},
                                      {u"颜色：雪域白/256GB"_s, u"雪域白"_s}});
    // The result is the offset at which the colour begins, 12 and 10 in the next two checks. A
    // text that is nothing but a colour gives -1 instead of 0.
    EXPECT_EQ(findColorAliasIndex(u"黑色"_s), -1);
    EXPECT_EQ(findColorAliasIndex(u"Mate 60 Pro 黑色"_s), 12);
    EXPECT_EQ(findColorAliasIndex(u"iPhone 15 blue"_s), 10);
    for (const QString &colour : {u"雅川青"_s, u"冰霜银"_s, u"星夜"_s})
        EXPECT_TRUE(isLikelyExactColor(colour)) << colour.toStdString();
    EXPECT_FALSE(isLikelyExactColor(u"全网通"_s));
    // 青春版 contains the colour character 青 but is not a colour.
    EXPECT_FALSE(isLikelyExactColor(u"青春版"_s));
}

TEST(SmartEntryReaders, AboutScreensAndAppleCodes)
{
    // The score of this pair is itself 135; the 45 is added here, outside the function.
    EXPECT_EQ(scoreAboutModelCandidate(u"HUAWEI Mate 60 Pro"_s, u"HUAWEI Mate 60 Pro"_s) + 45, 180);
    EXPECT_EQ(extractAboutValueAfterLabel({u"设备名称 HUAWEI Mate 60 Pro"_s}), u"HUAWEI Mate 60 Pro"_s);
    EXPECT_EQ(extractAboutValueAfterLabel({u"设备名称"_s, u"12"_s}), QString());
    EXPECT_EQ(extractHonorMagicAboutModel({u"型号 荣耀Magic6 Pro"_s}), u"荣耀 Magic 6 Pro"_s);
    EXPECT_TRUE(looksLikeAppleAboutText({u"关于本机"_s, u"名称 iPhone"_s, u"型号名称 iPhone 15 Pro"_s, u"iOS 版本 17.5"_s}));
    // HarmonyOS outweighs the three Apple-like lines that follow it.
    EXPECT_FALSE(looksLikeAppleAboutText({u"HarmonyOS"_s, u"关于本机"_s, u"iPhone"_s, u"总容量"_s}));
    EXPECT_FALSE(looksLikeAppleAboutText({}));

    expectAll(extractApplePartNumber, {{u"型号号码 MQ8N3LL/A"_s, u"MQ8N3LL/A"_s}, {u"MQ8N3LL A"_s, {}}});
    // This reader restores a missing slash and the capitals, whereas extractApplePartNumber above
    // rejects the same MQ8N3LL A. Without the region letters there is nothing to restore.
    expectAll(normalizeApplePartNumber, {{u"MQ8N3LL A"_s, u"MQ8N3LL/A"_s}, {u"mle73ch a"_s, u"MLE73CH/A"_s}, {u"MLE73"_s, {}}});
    // Each label stands on its own line with its value on the next. The storage must come from
    // 总容量, not from the available 100 GB read first.
    const AppleAboutInfo apple = extractAppleAboutInfo(u"型号名称\niPhone 15 Pro\n型号号码\nMTQ83CH/A\n可用容量 100 GB\n总容量 512 GB"_s);
    EXPECT_EQ(apple.model, u"iPhone 15 Pro"_s);
    EXPECT_EQ(apple.partNumber, u"MTQ83CH/A"_s);
    EXPECT_EQ(apple.storage, u"512G"_s);
    EXPECT_EQ(apple.brand, u"苹果"_s);
    EXPECT_EQ(extractAppleAboutInfo(u"hello"_s).brand, QString());
    EXPECT_EQ(extractIpadModelFromText(u"iPadOS 17.5"_s), QString());
    // A number of fifteen digits is refused even behind a serial label, and a label without a
    // value gives nothing.
    for (const QString &notSerial : {u"序列号 861234567890123"_s, u"SN A0000012345678"_s, u"SN"_s})
        EXPECT_EQ(extractSerialNumber(notSerial), QString()) << notSerial.toStdString();
    EXPECT_EQ(extractSerialNumber(u"序列号\nF2LXK0ABCD12"_s), u"F2LXK0ABCD12"_s);
}

TEST(SmartEntryReaders, RetailBoxLabels)
{
    // A box that names only IMEI2 fills both fields, so imei is set whenever either number was
    // read.
    const PackageInfo both = extractPackageInfo(u"IMEI2: 861234567890131"_s);
    EXPECT_EQ(both.imei2, u"861234567890131"_s);
    EXPECT_EQ(both.imei, u"861234567890131"_s);
    EXPECT_EQ(extractPackageInfo(u"IMEI1\n861234567890123"_s).imei, u"861234567890123"_s);
    EXPECT_EQ(extractPackageInfo(u"IMEI：86 1234 5678 9012 3"_s).imei, u"861234567890123"_s);
    // Fullwidth digits are folded to ASCII, and a letter O in the number is read as 0. The numbers
    // in these box checks do not satisfy the Luhn digit, so extractPackageInfo must not filter by
    // isValidImei.
    EXPECT_EQ(extractPackageInfo(u"IMEI ８６１２３４５６７８９０１２O"_s).imei, u"861234567890120"_s);
    EXPECT_EQ(extractPackageInfo(u"型号：\nPJF110\n颜色：星夜黑"_s).regulatoryModel, u"PJF110"_s);
    // iPhone is a name and not a model code, so the search goes on past the first label to A3106.
    EXPECT_EQ(extractPackageInfo(u"入网型号: iPhone\nModel A3106"_s).regulatoryModel, u"A3106"_s);
    EXPECT_EQ(extractPackageInfo(u"CMIIT ID: 2023CP1234"_s).cmiitId, u"2023CP1234"_s);
    EXPECT_EQ(extractPackageInfo(u"生产日期：2024.05"_s).productionDate, u"2024.05"_s);
    EXPECT_EQ(extractPackageInfo(u"生产年份 2024"_s).productionDate, u"2024"_s);
    EXPECT_FALSE(hasPackageInfo(extractPackageInfo(u"hello there"_s)));

    const PackageInfo huawei = extractPackageInfo(u"HUAWEI Mate 60 Pro 12GB+512GB 雅川青"_s);
    EXPECT_EQ(huawei.brand, u"华为"_s);
    EXPECT_EQ(huawei.storage, u"12G+512G"_s);
    // The RAM is taken from the first half of the 12G+512G pair; the text has no RAM label.
    EXPECT_EQ(huawei.ram, u"12G"_s);
    EXPECT_EQ(huawei.color, u"雅川青"_s);
    // The box record keeps the brand word in the model, while extractInfo removes it.
    EXPECT_EQ(huawei.model, u"HUAWEI Mate 60 Pro"_s);
}

TEST(SmartEntryReaders, FactsOfOneText)
{
    const ExtractedInfo apple = extractInfo(u"iPhone 15 Pro Max, Natural Titanium, 256GB MU2Q3CH/A"_s);
    EXPECT_EQ(apple.brand, u"苹果"_s);
    EXPECT_EQ(apple.model, u"iPhone 15 Pro Max"_s);
    EXPECT_EQ(apple.color, u"原色钛金属"_s);
    EXPECT_EQ(apple.storage, u"256G"_s);
    EXPECT_EQ(apple.partNumber, u"MU2Q3CH/A"_s);

    // The code is matched without its hyphen and looked up: neither 一加 nor Ace 3V occurs in the
    // text.
    const QString box = u"型号 PJF-110\n5G 数字移动电话机"_s;
    EXPECT_EQ(extractPackageInfo(box).model, u"一加 Ace 3V"_s);
    const ExtractedInfo onePlus = extractInfo(box);
    EXPECT_EQ(onePlus.brand, u"一加"_s);
    EXPECT_EQ(onePlus.model, u"Ace 3V"_s) << "the fact record keeps the model without its brand word";

    const ExtractedInfo about = extractInfo(u"关于手机\n设备名称 HUAWEI Mate 60 Pro\n存储空间 512 GB\n运行内存 12 GB\n黑色"_s);
    EXPECT_EQ(about.brand, u"华为"_s);
    EXPECT_EQ(about.model, u"Mate 60 Pro"_s);
    EXPECT_EQ(about.storage, u"512G"_s);
    EXPECT_EQ(about.ram, u"12G"_s);
    EXPECT_EQ(about.color, QString()) << "no colour is read from an About screen";

    // On an About screen a bare number without any identifier cue is never an IMEI.
    EXPECT_EQ(extractInfo(u"关于手机\n490154203237518"_s).imei, QString());
    // With the cue present the number is kept although its check digit is wrong (9 where 8 is
    // valid).
    EXPECT_EQ(extractInfo(u"关于手机\nIMEI 490154203237519"_s).imei, u"490154203237519"_s);

    EXPECT_EQ(extractInfo({}), ExtractedInfo{});
    // U+FEFF counts as a blank in ECMAScript patterns, so it must end the colour value just as a
    // space would.
    const ExtractedInfo split = extractInfo(u"颜色 黑色"_s + QChar(0xFEFF) + u"容量 256GB"_s);
    EXPECT_EQ(split.color, u"黑色"_s);
    EXPECT_EQ(split.storage, u"256G"_s);
}

namespace {
namespace smart_entry_readers_test {

// The cut of a model text at its storage or network tail as the patterns read it when tried from the start of
// the text: the reference for the cut that tries them from where they can reach the last line.
QString tailsCutByPatterns(const QString &text)
{
    // Order matters, since each tail is tried on what the earlier ones left. The second member
    // lists characters of which a match needs at least one, in both cases because the lookup is
    // case-sensitive; an empty string means the pattern is run regardless. The fourth and fifth
    // patterns also take the character before the number, so the cut includes it.
    static const QList<std::pair<QRegularExpression, QString>> tails = {
        {ecmaRegex(u"(?:4G|5G|全网通|双卡全网通).*$"_s, {.caseInsensitive = true}), u"Gg全"_s},
        {ecmaRegex(uR"(\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/\s*(?:(?:64|128|256|512)\s*(?:GB|G)|[12]\s*TB).*$)"_s,
                   {.caseInsensitive = true}),
         u"/"_s},
        {ecmaRegex(uR"(\d+(?:\.\d+)?\s*(?:GB|G|TB)\s*\/.*$)"_s, {.caseInsensitive = true}), u"/"_s},
        {ecmaRegex(uR"((?:^|[^0-9])(?:[2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)?[+\/|｜丨].*$)"_s, {.caseInsensitive = true}),
         u"+/|｜丨"_s},
        {ecmaRegex(uR"((?:^|[^0-9])(?:[2-9]|1[0-9]|2[0-9]|3[0-2])(?:GB|G)(?:64|128|256|512)(?:GB|G).*$)"_s,
                   {.caseInsensitive = true}),
         u"Gg"_s},
        {ecmaRegex(uR"(\b(?:64|128|256|512)(?:GB|G)\b.*$)"_s, {.caseInsensitive = true}), u"Gg"_s},
        {ecmaRegex(uR"(\b[12]TB\b.*$)"_s, {.caseInsensitive = true}), u"Tt"_s},
        {ecmaRegex(uR"(\b\d{15,17}\b.*$)"_s), QString()},
    };
    QString out = text;
    for (const auto &[re, needed] : tails) {
        // This skip only saves time: without one of the listed characters the pattern could not
        // match.
        if (!needed.isEmpty() && std::none_of(needed.begin(), needed.end(), [&out](QChar c) { return out.contains(c); }))
            continue;
        const QRegularExpressionMatch m = re.match(out);
        if (m.hasMatch())
            out = out.left(m.capturedStart(0));
    }
    // Trimming waits until every tail was tried. "8GB/\n8 GB/ 256GB" is first cut to "8GB/\n";
    // trimmed at once, its remaining 8GB/ would reach the end of the text and be cut by the third
    // pattern too.
    return ecmaTrim(out);
}

} // namespace smart_entry_readers_test
} // namespace

// Texts of storage and network words over several lines (no colour or label words, which cut before the tails):
// the cut is the patterns' cut, wherever a tail's blanks join lines.
TEST(SmartEntryReaders, ModelTailsAreCutAsByTheirPatterns)
{
    // The pieces are fragments of tails, several kinds of blank and line break, and plain words,
    // so that random joins form whole tails, broken ones and tails across lines. The long number
    // is there for the last pattern.
    static const char16_t *const pieces[] = {u"8", u"1", u"2", u"3", u"256", u"128", u"64", u"GB", u"G", u"gb", u"TB",
                                             u"/", u" ", u"\n", u"\r", u"\t", u"\u2028", u".", u"5G", u"全网通", u"+",
                                             u"丨", u"x", u"iPhone", u"356938035643809"};
    // A tail that starts lines before the last one, joined by the blanks at each of its words.
    const QString spanning[] = {u"iPhone 8GB/256\nGB"_s, u"x 8 GB / 256\n GB"_s, u"x 1.5\nGB/x"_s,
                                u"x 8\n\nGB\n/\n\u2028256GB"_s, u"x 12GB\n|x"_s, u"x 8GB/\r\n2TB"_s};
    for (const QString &text : spanning)
        EXPECT_EQ(stripModelNoise(text), smart_entry_readers_test::tailsCutByPatterns(text)) << text.toStdString();
    // The fixed seed and the plain remainder give the same texts on every run and platform, so a
    // failure can be repeated.
    std::mt19937 random(64);
    for (int round = 0; round < 6000; ++round) {
        QString text;
        const int count = 1 + int(random() % 14);
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        // ASSERT stops at the first mismatch, as thousands of further ones would add little.
        ASSERT_EQ(stripModelNoise(text), smart_entry_readers_test::tailsCutByPatterns(text)) << text.toStdString();
    }
}

// Many candidates for a tail before a line break, or one long number: each was once read to the end of its line,
// or of the number, once per candidate.
// 10 MB of IMEI-like numbers, each a distinct 16-digit run: a match per run from an offset had the whole rest of
// the text checked each time (quadratic: at this size far past this test's bound, figures in docs/benchmarks.md);
// one global match reads it once, far within the bound. Every run counts (the separator is two
// characters: the first ends one match, the second starts the next).
TEST(SmartEntryReaders, ImeiLikeNumbersOfALongTextAreCountedInOneWalk)
{
    boundThisTest(std::chrono::seconds(60));
    QString text;
    // Each step appends 18 characters, so the text can overshoot the limit by at most 17; the
    // extra 32 keep the last append from reallocating.
    text.reserve(10 * 1024 * 1024 + 32);
    int runs = 0;
    while (text.size() < 10 * 1024 * 1024) {
        // Run n gives the windows 10^14 + n and 10n padded with zeros. The second kind stays far
        // below 10^14 at this size, so no window repeats and the expected count is exactly twice
        // the runs.
        text += QStringLiteral("%1, ").arg(1000000000000000LL + qint64(runs) * 10, 16, 10, QLatin1Char('0'));
        ++runs;
    }
    // Two 15-digit windows per run, all distinct (the ten-step keeps the second window of one run from being
    // the first of the next).
    EXPECT_EQ(countPossibleImeiCandidates(text), 2 * runs);
}

TEST(SmartEntryReaders, LongTextsOfTailCandidatesAreCutInOneWalk)
{
    boundThisTest(std::chrono::seconds(20));
    // A tail must reach the end of the text, so a closing "\nx" leaves the candidates before it
    // untouched. In the second row only the last line goes, and in the third the blanks join the
    // last "8 GB" to the slash on the next line, leaving 39,999 of the 40,000. The fourth has no
    // digit after its point, so it is no size.
    const QList<Case> cases = {
        {u"8GB/"_s.repeated(50'000) + u"\nx"_s, u"8GB/"_s.repeated(50'000) + u"\nx"_s},
        {u"8GB/"_s.repeated(50'000) + u"\n8 GB/ 256GB"_s, u"8GB/"_s.repeated(50'000)},
        {u"8 GB\n"_s.repeated(40'000) + u"/ 256GB"_s, u"8 GB\n"_s.repeated(39'999)},
        {u"1"_s.repeated(200'000) + u".GB/x"_s, u"1"_s.repeated(200'000) + u".GB/x"_s},
        {u"2|"_s.repeated(100'000) + u"\nx"_s, u"2|"_s.repeated(100'000) + u"\nx"_s},
    };
    // The expected texts are trimmed because stripModelNoise returns its result trimmed, and the
    // message shows just 40 characters of inputs that run to hundreds of thousands.
    for (const Case &c : cases)
        EXPECT_EQ(stripModelNoise(c.input), ecmaTrim(c.expected)) << c.input.left(40).toStdString();
}

// A long run of separators after the brand: each character of it was once the start of a new attempt.
TEST(SmartEntryReaders, HonorMagicModelAfterALongRunOfSeparators)
{
    boundThisTest(std::chrono::seconds(20));
    EXPECT_EQ(extractHonorMagicAboutModel({u"荣耀"_s + u"-"_s.repeated(200'000) + u" Magic"_s}), QString());
    // The same kind of run between label and brand must not prevent the model from being read; the
    // call above gives nothing because no number follows Magic.
    EXPECT_EQ(extractHonorMagicAboutModel({u"型号"_s + u":-"_s.repeated(100'000) + u"荣耀 Magic 6 Pro"_s}),
              u"荣耀 Magic 6 Pro"_s);
}
