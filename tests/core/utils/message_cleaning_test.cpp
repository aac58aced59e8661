#include "core/utils/message_cleaning.h"

#include "support/message_cleaning_oracle.h"
#include "support/test_time_bound.h"

#include <gtest/gtest.h>

#include <random>

namespace {
namespace message_cleaning_test {

// "Exception: " with `levels` levels around it, each made whole only by the removal inside it.
QString nestedPrefix(int levels)
{
    return QStringLiteral("Excep").repeated(levels) + QStringLiteral("Exception: ") + QStringLiteral("tion: ").repeated(levels);
}

} // namespace message_cleaning_test
} // namespace

using message_cleaning_oracle::cleanedByRepeatedPasses;

TEST(MessageCleaning, RemovalsFollowTheOrderOfThePasses)
{
    struct Case {
        const char *text;
        const char *cleaned;
    };
    // Each text alone, and again behind forty nested levels, so that the walk (not the first pass) settles it.
    const Case cases[] = {
        {"ExcepException: tion: 库存不足", "库存不足"},
        // The removal of "ApiException: " joins "ApiException:" again; the same pass removes its "Exception:".
        {"ApiExcApiException: eption: x", "Apix"},
        {"ApiExcepAppImageUploadException: tion: x", "Apix"},
        // Joined by the removal of "Exception: ": the next pass starts with the whole prefix.
        {"ApiExcepException: tion: x", "x"},
        {"AppImageException: UploadException: x", "AppImageUploadx"},
        {"ApiException (1Exception: 2): x", "x"},
        // A colon merged into a prefix's colon before the prefix goes goes with it.
        {"ExcepException: tion: : x", "x"},
        {"ExceptionException::Exception::", ""},
        {"HttpClientError [a: :b]: c", "c"},
        {"HttpClientError [x HttpClientError [y]: z]: w", "z]: w"},
        {"a : : : b", "a : b"},
    };
    const QString levels = message_cleaning_test::nestedPrefix(40);
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(cleanedMessageText(text), QString::fromUtf8(c.cleaned)) << c.text;
        EXPECT_EQ(cleanedMessageText(levels + text), cleanedByRepeatedPasses(levels + text)) << c.text;
    }
    EXPECT_EQ(cleanedMessageText(message_cleaning_test::nestedPrefix(1000) + QStringLiteral("库存不足")),
              QStringLiteral("库存不足"));
}

TEST(MessageCleaning, GeneratedTextsCleanAsTheRepeatedPasses)
{
    std::mt19937 random(57);
    const auto pick = [&random](std::initializer_list<const char16_t *> words) {
        return QString::fromUtf16(words.begin()[random() % words.size()]);
    };
    const auto prefix = [&] {
        return pick({u"Exception: ", u"Exception:", u"Exception:\t", u"ApiException: ", u"ApiException (12): ",
                     u"HttpClientError: ", u"HttpClientError [x: y]: ", u"AppImageUploadException: "});
    };
    const auto extra = [&] { return pick({u"", u"", u"", u" ", u":", u": ", u" :", u"：", u"x", u"(", u")", u"[", u"]"}); };
    for (int round = 0; round < 1500; ++round) {
        // A prefix with others cut in two around it, with odd characters at the cuts.
        QString nested = prefix();
        const int depth = 1 + int(random() % 30);
        for (int level = 0; level < depth; ++level) {
            const QString around = prefix();
            const qsizetype cut = 1 + qsizetype(random() % std::uint32_t(around.size() - 1));
            nested = (random() % 4 == 0 ? extra() : QString()) + around.left(cut) + nested + around.mid(cut)
                     + (random() % 4 == 0 ? extra() : QString());
        }
        if (random() % 2)
            nested += QStringLiteral("库存不足");
        ASSERT_EQ(cleanedMessageText(nested), cleanedByRepeatedPasses(nested)) << nested.toStdString();

        // Pieces of prefixes, blanks and colons in any order.
        QString pieces;
        const int count = 1 + int(random() % 25);
        for (int i = 0; i < count; ++i) {
            pieces += pick({u"Excep", u"tion", u":", u"：", u" ", u"\t", u"  ", u"Exception", u"Exception:", u"Api",
                            u"ApiExc", u"ApiException", u"eption", u"(12)", u"(", u")", u"12", u" (3)",
                            u"HttpClientError", u"Http", u"ClientError", u"[", u"]", u"[x]", u" [a:b]",
                            u"AppImageUpload", u"AppImage", u"UploadException", u"x", u"::", u": :"});
        }
        ASSERT_EQ(cleanedMessageText(pieces), cleanedByRepeatedPasses(pieces)) << pieces.toStdString();
    }
}

TEST(MessageCleaning, ThePassScansAsItsPatterns)
{
    std::mt19937 random(64);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        const int count = 1 + int(random() % 20);
        for (int i = 0; i < count; ++i) {
            static const char16_t *const pieces[] = {
                u"HttpClientError", u"HttpClientError ", u"HttpClientError:", u"Http", u"ClientError", u"[", u"]",
                u" [", u"[x]", u"]:", u":", u"：", u" ", u"\t", u"\u3000", u"x", u"ApiException", u"(12)", u" (3):",
                u"(", u"Exception", u"AppImageUploadException", u"::", u"库存不足"};
            text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        }
        ASSERT_EQ(messageCleaningPass(text), message_cleaning_oracle::patternPass(text)) << text.toStdString();
        ASSERT_EQ(cleanedMessageText(text), cleanedByRepeatedPasses(text)) << text.toStdString();
    }
}

// A kind in brackets that never closes, or closes only at the end: each prefix's search for its "]" once cost a
// walk to the end of the text. At a megabyte that form takes about a minute, past this test's bound
// (tests/support/test_time_bound.h); one walk takes a fraction of a second.
TEST(MessageCleaning, OpenBracketsOfHundredsOfKilobytesCleanInOneWalk)
{
    boundThisTest(std::chrono::seconds(20));
    const QString open = QStringLiteral("HttpClientError [").repeated(60'000);
    struct Case {
        QString text;
        QString cleaned;
    };
    const Case cases[] = {
        {open, open},
        // The first prefix reaches the only "]": it takes the whole text with it.
        {open + QStringLiteral("]: 库存不足"), QStringLiteral("库存不足")},
        {QStringLiteral("x ") + open + QStringLiteral("] y"), QStringLiteral("x ") + open + QStringLiteral("] y")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cleanedMessageText(c.text), c.cleaned);
        EXPECT_EQ(messageCleaningPass(c.text), c.cleaned);
    }
}
