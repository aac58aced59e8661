#include "core/recognition/local_text_recognition.h"

#include "support/async_test.h"
#include "support/test_time_bound.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

using namespace Qt::Literals::StringLiterals;
using Kind = LocalTextRecognitionValueKind;
using Rect = LocalTextRecognitionRect;


namespace {

const QString imei1 = u"356938035643809"_s;
const QString imei2 = u"490154203237518"_s;

ChannelValue map(std::initializer_list<std::pair<QString, ChannelValue>> entries)
{
    ChannelValue value;
    for (const auto &[key, v] : entries)
        value.insert(key, v);
    return value;
}

LocalTextRecognitionResult linesOnly(const QStringList &texts)
{
    QList<LocalTextRecognitionLine> lines;
    for (const QString &text : texts)
        lines.append(LocalTextRecognitionLine(text));
    return {texts.join(u'\n'), lines};
}

// A fake recogniser that records each request and answers with a recorded reply.
class FakeRecognizer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MethodChannelRegistry::setHandler(LocalTextRecognition::channelName,
                                          [this](QString method, ChannelValue arguments) -> QCoro::Task<ChannelValue> {
                                              methods.append(method);
                                              requests.append(arguments);
                                              co_return reply;
                                          });
    }
    void TearDown() override { MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName); }

    QStringList methods;
    QList<ChannelValue> requests;
    ChannelValue reply;
};

} // namespace

TEST_F(FakeRecognizer, SendsOnlyTheOptionsThatMatter)
{
    LocalTextRecognitionOptions options;
    options.rotationDegrees = 0.005;
    options.maxPixelSize = 0;
    options.minTextHeight = 12;
    runTask(LocalTextRecognition::recognizeText(u"/tmp/a.jpg"_s, options));

    options = {};
    options.fast = true;
    options.preferChinese = true;
    options.rotationDegrees = -0.02;
    options.maxPixelSize = 1600;
    options.cropRect = map({{u"left"_s, 0.1}, {u"top"_s, 0.2}, {u"right"_s, 0.9}, {u"bottom"_s, 0.8}});
    runTask(LocalTextRecognition::recognizeText(u"/tmp/b.jpg"_s, options));

    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(methods, QStringList({u"recognizeText"_s, u"recognizeText"_s}));
    EXPECT_EQ(requests[0], map({{u"path"_s, u"/tmp/a.jpg"_s}, {u"fast"_s, false}, {u"preferChinese"_s, false},
                                {u"minTextHeight"_s, 12.0}}));
    EXPECT_EQ(requests[1], map({{u"path"_s, u"/tmp/b.jpg"_s}, {u"fast"_s, true}, {u"preferChinese"_s, true},
                                {u"maxPixelSize"_s, 1600.0}, {u"rotationDegrees"_s, -0.02}, {u"cropRect"_s, *options.cropRect}}));
}

TEST_F(FakeRecognizer, ReadsRepliesTolerantly)
{
    reply = ChannelValue();
    LocalTextRecognitionResult empty = runTask(LocalTextRecognition::recognizeText(u"x"_s));
    EXPECT_EQ(empty.text(), QString());
    EXPECT_TRUE(empty.lines().isEmpty());

    reply = map({{u"text"_s, u"  IMEI 1\n A1 "_s},
                 {u"lines"_s, ChannelValue::List{
                                  map({{u"text"_s, u"  "_s}, {u"left"_s, 0.1}, {u"top"_s, 0.1}, {u"right"_s, 0.2}, {u"bottom"_s, 0.2}}),
                                  map({{u"text"_s, u"A1"_s}, {u"left"_s, 0.2}, {u"top"_s, 0.5}, {u"right"_s, 0.1}, {u"bottom"_s, 0.6}}),
                                  map({{u"text"_s, u" B2 "_s}, {u"left"_s, u"-0.3"_s}, {u"top"_s, 0.1}, {u"right"_s, qint64(2)}, {u"bottom"_s, u" 0.2 "_s}}),
                                  map({{u"text"_s, u"C3"_s}, {u"left"_s, u"x"_s}, {u"top"_s, 0.1}, {u"right"_s, 0.4}, {u"bottom"_s, 0.2}}),
                                  ChannelValue(),
                                  ChannelValue(qint64(42)),
                                  map({{u"left"_s, 0.1}}),
                              }}});
    const LocalTextRecognitionResult result = runTask(LocalTextRecognition::recognizeText(u"x"_s));
    EXPECT_EQ(result.text(), u"IMEI 1\n A1"_s);
    ASSERT_EQ(result.lines().size(), 4);
    EXPECT_EQ(result.lines()[0].text(), u"A1"_s);
    EXPECT_FALSE(result.lines()[0].rect().has_value()); // left > right
    EXPECT_EQ(result.lines()[0].centerY(), 0.5);
    EXPECT_EQ(result.lines()[1].text(), u"B2"_s);
    EXPECT_EQ(result.lines()[1].rect(), (Rect{0, 0.1, 1, 0.2}));
    EXPECT_FALSE(result.lines()[2].rect().has_value()); // non-numeric left
    EXPECT_EQ(result.lines()[3].text(), u"42"_s);

    reply = map({{u"text"_s, qint64(7)}, {u"lines"_s, u"not a list"_s}});
    const LocalTextRecognitionResult odd = runTask(LocalTextRecognition::recognizeText(u"x"_s));
    EXPECT_EQ(odd.text(), u"7"_s);
    EXPECT_TRUE(odd.lines().isEmpty());
}

TEST(LocalTextRecognition, FailsAsTheChannelDoes)
{
    MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName);
    EXPECT_THROW(runTask(LocalTextRecognition::recognizeText(u"x"_s)), MissingPluginException);
    MethodChannelRegistry::setHandler(LocalTextRecognition::channelName,
                                      [](QString, ChannelValue) -> QCoro::Task<ChannelValue> {
                                          throw PlatformException(u"IMAGE_UNREADABLE"_s);
                                          co_return ChannelValue();
                                      });
    EXPECT_THROW(runTask(LocalTextRecognition::recognizeText(u"x"_s)), PlatformException);
    MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName);
}

TEST(LocalTextRecognition, ReadingTextFollowsRowsThenColumns)
{
    const LocalTextRecognitionLine right(u"right"_s, Rect{0.6, 0.100, 0.9, 0.130});
    const LocalTextRecognitionLine left(u"left"_s, Rect{0.1, 0.110, 0.4, 0.140});
    const LocalTextRecognitionLine below(u"below"_s, Rect{0.1, 0.300, 0.4, 0.330});
    EXPECT_EQ(LocalTextRecognitionResult(u"t"_s, {right, left}).readingText(), u"left\nright"_s);
    EXPECT_EQ(LocalTextRecognitionResult(u"t"_s, {below, right}).readingText(), u"right\nbelow"_s);
    EXPECT_EQ(LocalTextRecognitionResult(u"full text"_s, {}).readingText(), u"full text"_s);

    // Many overlapping rows: the tolerance makes the order non-transitive, which must never break the sort.
    QList<LocalTextRecognitionLine> many;
    for (int i = 0; i < 200; ++i) {
        const double top = (i * 37 % 100) / 400.0;
        many.append(LocalTextRecognitionLine(QString::number(i), Rect{(i * 13 % 10) / 10.0, top, 1, top + 0.05}));
    }
    EXPECT_EQ(LocalTextRecognitionResult(u"t"_s, many).readingText().split(u'\n').size(), 200);
}

namespace {

// The reading order as first written: an insertion sort with the tolerant comparison, which stays within bounds
// whatever the comparison says.
QString referenceReadingText(QList<LocalTextRecognitionLine> lines)
{
    const auto before = [](const LocalTextRecognitionLine &a, const LocalTextRecognitionLine &b) {
        if (!a.rect() || !b.rect())
            return a.text() < b.text();
        const Rect &ra = *a.rect();
        const Rect &rb = *b.rect();
        if (ra.top != rb.top) {
            const double meanHeight = ((ra.bottom - ra.top) + (rb.bottom - rb.top)) / 2;
            const double tolerance = std::clamp(meanHeight, 0.015, 0.06);
            if (std::abs(a.centerY() - b.centerY()) > tolerance)
                return ra.top < rb.top;
        }
        return ra.left < rb.left;
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        for (qsizetype j = i; j > 0 && before(lines.at(j), lines.at(j - 1)); --j)
            lines.swapItemsAt(j, j - 1);
    }
    QStringList texts;
    for (const LocalTextRecognitionLine &line : lines)
        texts.append(line.text());
    return texts.join(u'\n');
}

} // namespace

// Random boxes against the insertion sort: rows clearly apart with boxes jittered inside them, rows that overlap
// like stairs, boxes of every size on a coarse grid (equal tops, lefts, middles and whole boxes), lines without
// boxes with equal texts, the two mixed, and rows apart beside a tall box whose top stands above a row its middle
// lies below (the comparison reads tops there, so those rows are not "clearly apart"). Each line's text says where it stood, so the order is seen whole.
TEST(LocalTextRecognition, ReadingOrderIsTheInsertionSortsOnRandomBoxes)
{
    std::mt19937 random(79);
    const auto uniform = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    const auto grid = [&](int steps) { return double(std::uniform_int_distribution<int>(0, steps)(random)) / steps; };
    for (int round = 0; round < 720; ++round) {
        QList<LocalTextRecognitionLine> lines;
        const int count = 1 + int(random() % 60);
        const int layout = round % 6;
        const int rows = 1 + int(random() % 8);
        for (int k = 0; k < count; ++k) {
            const QString text = QString::number(k % 7) + u"-"_s + QString::number(k); // equal beginnings
            std::optional<Rect> box;
            if (layout == 0) { // rows apart: 0.1 between rows, boxes 0.02 high jittered by a few thousandths
                const double top = 0.1 * double(random() % std::uint32_t(rows)) + uniform(0, 0.004);
                const double left = random() % 3 == 0 ? 0.5 : uniform(0, 0.9); // equal lefts now and then
                box = Rect{left, top, left + 0.05, top + 0.02};
            } else if (layout == 1) { // stairs: each row 0.01 below the last, within each other's tolerance
                const double top = 0.01 * double(random() % 20);
                const double left = grid(4) * 0.8;
                box = Rect{left, top, left + 0.1, top + 0.03};
            } else if (layout == 2) { // a coarse grid: equal keys everywhere
                const double top = grid(5) * 0.9;
                const double left = grid(5) * 0.9;
                box = Rect{left, top, left + 0.05, top + 0.02 + grid(3) * 0.05};
            } else if (layout == 5) { // rows 0.2 apart and a tall box: its middle below a row whose tops are lower
                const bool tall = k == 0;
                const double top = tall ? uniform(0, 0.5) : 0.2 * double(random() % 4) + uniform(0, 0.004);
                const double left = uniform(0, 0.9);
                box = Rect{left, top, left + 0.05, top + (tall ? 0.4 : 0.02)};
            } else if (layout == 4 && random() % 3 == 0) { // mixed: some lines with boxes
                const double top = grid(5) * 0.9;
                box = Rect{grid(5) * 0.9, top, 0.95, top + 0.03};
            }
            lines.append(LocalTextRecognitionLine(layout == 3 && k % 3 == 0 ? u"same"_s : text, box));
        }
        ASSERT_EQ(LocalTextRecognitionResult(u"t"_s, lines).readingText(), referenceReadingText(lines))
            << "round " << round << ", layout " << layout;
    }
}

// 65,536 boxes in one row, given right to left (the insertion sort's worst: every box moved past all before
// it), against the same boxes left to right: both in reading order, left to right.
TEST(LocalTextRecognition, ReadsAWholePageOfBoxesInOneRow)
{
    boundThisTest(std::chrono::seconds(60));
    const int count = 65'536;
    QList<LocalTextRecognitionLine> backwards;
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        const double left = double(count - 1 - i) / count;
        backwards.append(LocalTextRecognitionLine(QString::number(count - 1 - i), Rect{left, 0.5 + (i % 3) * 0.001, left + 0.5 / count, 0.52}));
        expected.append(QString::number(i));
    }
    EXPECT_EQ(LocalTextRecognitionResult(u"t"_s, backwards).readingText(), expected.join(u'\n'));
}

TEST(LocalTextRecognition, ExtractsTheBestImei)
{
    const std::pair<QString, QString> cases[] = {
        {u"IMEI 1: 35 693803 564380 9 IMEI 2: 49 015420 323751 8"_s, imei1},
        {u"IMEI 2: 49 015420 323751 8 IMEI 1: 35 693803 564380 9"_s, imei1}, // primary labels first
        {u"IMEI2: 490154203237518"_s, imei2},
        {u"IMEI2 490154203237518\nIMEI1 356938035643809"_s, imei1},
        {u"IMEI: 49O154203237518"_s, imei2},       // O read for 0
        {u"ＩＭＥＩ：３５６９３８０３５６４３８０９"_s, imei1}, // full width
        {u"\ufeffimei 356938035643809"_s, imei1},
        {u"356938035643808 490154203237518"_s, u"356938035643808"_s}, // the first run, check digit or not
        {u"490154203237518 356938035643808"_s, imei2},
        {u"12345678901234567"_s, u"123456789012345"_s},                // 17 digits: the first 15
        // No label has a value after it: the loose reading blanks each label first, so the digits around
        // them join into one run and the I of a label is never read as a 1.
        {u"1234 IMEI 5678 IMEI2 9012 imei 1 3456"_s, u"123456789012345"_s},
        {u"1 2 3 4 5 6 7 8 9 0 1 2 3 4 IMEI"_s, u""_s},
        {u"IMEI"_s, u""_s},
        {u"  "_s, u""_s},
        {u"型号 A2849 序列号 DDH325X29T"_s, u""_s},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(LocalTextRecognition::extractBestImei(text), expected) << text.toStdString();
}

TEST(LocalTextRecognition, PicksTheValueOfEachKind)
{
    const LocalTextRecognitionResult serialOnly = linesOnly({u"Serial No.: DDH325X29T"_s});
    EXPECT_EQ(LocalTextRecognition::bestCandidate(serialOnly, Kind::serialNumberOnly), u"DDH325X29T"_s);
    EXPECT_EQ(LocalTextRecognition::bestCandidate(serialOnly, Kind::imeiDigitsOnly), QString());
    EXPECT_EQ(LocalTextRecognition::bestCandidate(serialOnly, Kind::imeiPreferredThenSerial), u"DDH325X29T"_s);

    const LocalTextRecognitionResult both = linesOnly({u"SN: DDH325X29T"_s, u"IMEI 2: 490154203237518"_s});
    EXPECT_EQ(LocalTextRecognition::bestCandidate(both, Kind::imeiPreferredThenSerial), imei2);
    EXPECT_EQ(LocalTextRecognition::bestCandidate(both, Kind::any), imei2);

    EXPECT_EQ(LocalTextRecognition::bestCandidate(linesOnly({u"中文"_s, u"更长的中文"_s}), Kind::any), u"更长的中文"_s);
    EXPECT_EQ(LocalTextRecognition::bestCandidate(LocalTextRecognitionResult(u" 只有文字 "_s, {}), Kind::any), u"只有文字"_s);

    // Aimed at a line: the focused line wins over a richer one elsewhere.
    const LocalTextRecognitionResult photo(u""_s, {LocalTextRecognitionLine(u"MODEL A2849 SPEC 8GB 256GB"_s, Rect{0.1, 0.1, 0.9, 0.15}),
                                                   LocalTextRecognitionLine(u"Code AB12"_s, Rect{0.1, 0.48, 0.5, 0.52})});
    EXPECT_EQ(LocalTextRecognition::bestCandidate(photo, Kind::any), u"MODEL A2849 SPEC 8GB 256GB"_s);
    EXPECT_EQ(LocalTextRecognition::bestCandidate(photo, Kind::any, 0.5, 0.14), u"Code AB12"_s);
    EXPECT_EQ(toString(Kind::imeiPreferredThenSerial), u"LocalTextRecognitionValueKind.imeiPreferredThenSerial"_s);
}

TEST(LocalTextRecognition, FindsSerialNumbersAndSkipsLookalikes)
{
    const auto serial = [](const LocalTextRecognitionResult &result) {
        return LocalTextRecognition::bestCandidate(result, Kind::serialNumberOnly);
    };
    EXPECT_EQ(serial(linesOnly({u"序列号"_s, u"DDH325X29T"_s})), u"DDH325X29T"_s);
    EXPECT_EQ(serial(linesOnly({u"序列号"_s, u"型号名称"_s, u"DDH325X29T"_s})), u"DDH325X29T"_s);
    EXPECT_EQ(serial(linesOnly({u"型号 DDH325X29T"_s})), QString());
    EXPECT_EQ(serial(linesOnly({u"版本 DDH325X29T"_s})), QString());
    EXPECT_EQ(serial(linesOnly({u"A1B2C3D4E5F6"_s})), QString());         // a MAC without separators
    EXPECT_EQ(serial(linesOnly({u"SN A1:B2:C3:D4:E5:F6"_s})), QString()); // not "SNA1B2C3D4E5F6"
    EXPECT_EQ(serial(linesOnly({u"序列号"_s, u"SN"_s, u"DDH325X29T"_s})), u"DDH325X29T"_s);
    EXPECT_EQ(serial(linesOnly({u"IPHONE15PROMAX"_s, u"15PROMAX"_s, u"GALAXYS24ULTRA"_s})), QString());
    EXPECT_EQ(serial(linesOnly({u"MQ2Y3CH/A"_s, u"A2849"_s})), QString());

    // Label and value as separate boxes at the same height, other lines between them in the list.
    const LocalTextRecognitionResult paired(u""_s, {LocalTextRecognitionLine(u"SN"_s, Rect{0.05, 0.40, 0.12, 0.44}),
                                                    LocalTextRecognitionLine(u"Model XR77"_s, Rect{0.05, 0.10, 0.4, 0.14}),
                                                    LocalTextRecognitionLine(u"GHT77QWE12"_s, Rect{0.5, 0.20, 0.9, 0.24}),
                                                    LocalTextRecognitionLine(u"DDH325X29T"_s, Rect{0.3, 0.41, 0.7, 0.45})});
    EXPECT_EQ(serial(paired), u"DDH325X29T"_s);
    // Of the boxes beside a label, the leftmost that reads as a serial wins wherever it stands in the list (one
    // reaching 0.04 back over the label still counts); a label with none beside it gives way to the next label.
    const LocalTextRecognitionResult besides(
        u""_s, {LocalTextRecognitionLine(u"SN"_s, Rect{0.05, 0.10, 0.12, 0.14}),
                LocalTextRecognitionLine(u"GHT77QWE12"_s, Rect{0.5, 0.60, 0.9, 0.64}),
                LocalTextRecognitionLine(u"Serial"_s, Rect{0.05, 0.60, 0.2, 0.64}),
                LocalTextRecognitionLine(u"---"_s, Rect{0.17, 0.60, 0.3, 0.64}),
                LocalTextRecognitionLine(u"DDH325X29T"_s, Rect{0.18, 0.61, 0.45, 0.65})});
    EXPECT_EQ(serial(besides), u"DDH325X29T"_s);

    const std::pair<QString, bool> manual[] = {
        {u"DDH325X29T"_s, true}, {u"ddh 325 x29t"_s, true}, {u"356938035643809"_s, false}, {u"DDH325X"_s, false},
        {u"DDH325X29TABCDE"_s, false}, {u"A1B2C3D4E5F6"_s, false}, {u"IPHONE15PRO"_s, false},
        {u"MQ2Y3CH/A"_s, false},
    };
    for (const auto &[text, expected] : manual)
        EXPECT_EQ(LocalTextRecognition::looksLikeManualSerialIdentifier(text), expected) << text.toStdString();
    EXPECT_EQ(LocalTextRecognition::normalizeSerialIdentifierInput(u"ｄｄｈ３２５ｘ２９ｔ"_s), u"DDH325X29T"_s);
}

namespace {

// The pairing of label and value boxes as first written: each label box in list order looks at every box that
// reads as a serial number and takes the leftmost beside it (the earliest in the list at the same left).
QString referencePairedSerial(const QList<LocalTextRecognitionLine> &lines, const QSet<qsizetype> &labels,
                              const QSet<qsizetype> &serialBoxes)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!labels.contains(i))
            continue;
        const Rect &box = *lines.at(i).rect();
        qsizetype best = -1;
        for (qsizetype j = 0; j < lines.size(); ++j) {
            if (!serialBoxes.contains(j) || j == i)
                continue;
            const Rect &r = *lines.at(j).rect();
            const bool beside = r.bottom >= box.top && r.top <= box.bottom && r.left >= box.right - 0.04;
            if (beside && (best < 0 || r.left < lines.at(best).rect()->left))
                best = j;
        }
        if (best >= 0)
            return lines.at(best).text();
    }
    return {};
}

} // namespace

// Label and value boxes laid out at random on a coarse grid (edges that touch, equal lefts, a label box that reads
// as a serial itself, boxes whose height runs backwards): wherever the reference pairs a label with a value, the
// pairing gives that value and the pick too, and wherever the reference pairs nothing the pairing gives nothing.
TEST(LocalTextRecognition, PairsLabelAndValueBoxesAsEachLabelLookingAtEveryBox)
{
    std::mt19937 random(3113);
    const auto grid = [&](int steps) { return double(std::uniform_int_distribution<int>(0, steps)(random)) / steps; };
    int paired = 0;
    int unpaired = 0;
    for (int round = 0; round < 400; ++round) {
        QList<LocalTextRecognitionLine> lines;
        QSet<qsizetype> labels;
        QSet<qsizetype> serialBoxes;
        const int count = 2 + int(random() % 12);
        for (int k = 0; k < count; ++k) {
            Rect r{grid(10), grid(10), grid(10), grid(10)};
            if (random() % 4 != 0) { // mostly boxes the right way round
                if (r.right < r.left)
                    std::swap(r.left, r.right);
                if (r.bottom < r.top)
                    std::swap(r.top, r.bottom);
            }
            const int kind = int(random() % 4);
            // Each value its own text (a line number in letters), so the test sees which box was picked.
            const QString value = u"DDH325X2"_s + QChar(u'A' + k) + u"T"_s;
            const QString text = kind == 0 ? u"SN"_s : kind == 1 ? u"SN "_s + value : kind == 2 ? value : u"---"_s;
            if (kind <= 1)
                labels.insert(lines.size());
            if (kind >= 1 && kind <= 2)
                serialBoxes.insert(lines.size());
            lines.append(LocalTextRecognitionLine(text, r));
        }
        const QString expected = referencePairedSerial(lines, labels, serialBoxes);
        const QString value = expected.startsWith(u"SN "_s) ? expected.mid(3) : expected;
        // The pairing itself in every round, one that finds nothing included.
        EXPECT_EQ(LocalTextRecognition::pairedSerialNumber(LocalTextRecognitionResult(u""_s, lines)), value)
            << "round " << round;
        if (expected.isEmpty()) {
            ++unpaired;
            continue;
        }
        ++paired;
        EXPECT_EQ(LocalTextRecognition::bestCandidate(LocalTextRecognitionResult(u""_s, lines), Kind::serialNumberOnly),
                  value)
            << "round " << round;
    }
    EXPECT_GE(paired, 100);
    EXPECT_GE(unpaired, 50);
}

// A page of 100,000 label boxes and as many value boxes, none beside a label but one beside the last: each label
// once looked at every value box (labels times boxes: 54 s optimised, past this test's bound); the labels are now paired together.
TEST(LocalTextRecognition, PairsLabelAndValueBoxesByTheHundredThousand)
{
    boundThisTest(std::chrono::seconds(20));
    const int count = 100'000;
    QList<LocalTextRecognitionLine> lines;
    lines.reserve(2 * count + 1);
    const double height = 0.5 / count;
    for (int i = 0; i < count; ++i) {
        const double top = double(i) / count;
        lines.append(LocalTextRecognitionLine(u"SN"_s, Rect{0.5, top, 0.6, top + height}));
        lines.append(LocalTextRecognitionLine(u"GHT77QWE12"_s, Rect{0.0, top, 0.3, top + height}));
    }
    const double last = double(count - 1) / count;
    lines.append(LocalTextRecognitionLine(u"DDH325X29T"_s, Rect{0.7, last, 0.9, last + height}));
    EXPECT_EQ(LocalTextRecognition::bestCandidate(LocalTextRecognitionResult(u""_s, lines), Kind::serialNumberOnly),
              u"DDH325X29T"_s);
}

TEST(LocalTextRecognitionImei, ValidImeiIsFifteenDigitsPassingLuhn)
{
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {imei1, true},
        {imei2, true},
        {u"356938035643808"_s, false},  // last digit changed
        {u"35693803564380"_s, false},   // 14 digits
        {u"3569380356438090"_s, false}, // 16 digits
        {u" 356938035643809"_s, false}, // not trimmed here
        {u"35693803564380９"_s, false}, // a full-width digit is no ASCII digit
        {u"000000000000000"_s, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocalTextRecognition::isValidImei(c.text), c.valid) << c.text.toStdString();
}

// A recognised text of many labels without a value, read as one text (no lines): the rest of the text after
// each label was once copied and read again (200 KB of IMEI lines took seconds). The value after the last label
// is still found, a text without one gives nothing, and a label's section stops at the next label.
TEST(LocalTextRecognition, LabelsByTheThousandAreReadInOneWalk)
{
    boundThisTest(std::chrono::seconds(60));
    const struct {
        const char *name;
        QString text;
        Kind kind;
        QString value;
    } cases[] = {
        {"IMEI lines", u"IMEI x\n"_s.repeated(28'000) + u"IMEI 356938035643809"_s, Kind::imeiDigitsOnly, imei1},
        {"IMEI labels that run on into the next", u"IMEI_ x "_s.repeated(25'000), Kind::imeiDigitsOnly, QString()},
        {"the same with the value at the end", u"IMEI_ x "_s.repeated(25'000) + u"IMEI 1: 356938035643809"_s,
         Kind::imeiDigitsOnly, imei1},
        {"a value after labels that run on", u"IMEI_ IMEI_ 356938035643809"_s, Kind::imeiDigitsOnly, imei1},
        {"SN lines", u"SN x\n"_s.repeated(2'000) + u"SN DDH325X29T"_s, Kind::serialNumberOnly, u"DDH325X29T"_s},
        // 2 MB of labels whose sections hold a letter that may start a section label, so each section is
        // searched for one: a search from each label had Qt check the rest of the text for valid UTF-16 every
        // time (256 KB took 17 s; this size takes minutes, past this test's bound), and an invalid text (a lone
        // surrogate half) is still read safely, with the check on.
        {"2 MB of labels", u"IMEI: "_s.repeated(350'000) + u"IMEI 356938035643809"_s, Kind::imeiDigitsOnly, imei1},
        {"2 MB of labels, each section searched", u"IMEI: e "_s.repeated(262'144) + u"IMEI 356938035643809"_s,
         Kind::imeiDigitsOnly, imei1},
        {"2 MB of labels and a lone surrogate", u"IMEI: e "_s.repeated(262'144) + QChar(0xD800) + u"IMEI 356938035643809"_s,
         Kind::imeiDigitsOnly, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LocalTextRecognition::bestCandidate(LocalTextRecognitionResult(c.text, {}), c.kind), c.value) << c.name;
}
