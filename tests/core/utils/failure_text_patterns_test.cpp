// The patterns of the failure sentences that once went quadratic on a long hostile body, against the patterns
// themselves on small texts and on a megabyte against what they must give.
#include "core/utils/ecma_regex.h"
#include "core/utils/user_facing_error.h"
#include "support/test_time_bound.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

TEST(FailureTextPatterns, AQueryAddressIsFoundAsByItsPattern)
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(https?://\S+\?\S+=)"), {.caseInsensitive = true});
    const QString fallback = QStringLiteral("查询失败，请稍后重试");
    const QString fixed[] = {QStringLiteral("httpſ://a?b=1"), QStringLiteral("HTTPſ://a?b=1"), QStringLiteral("see http://x/y?a=1 now"),
                             QStringLiteral("http://?="), QStringLiteral("http://a?="), QStringLiteral("http://a?b"),
                             QStringLiteral("ftp://a?b=1"), QStringLiteral("http://a? b=1"), QStringLiteral("xhttp://a?b=c")};
    for (const QString &text : fixed)
        EXPECT_EQ(sanitizeUserFacingMessage(text, fallback) == fallback, pattern.match(text).hasMatch()) << text.toStdString();
    std::mt19937 random(64);
    for (int round = 0; round < 4000; ++round) {
        // No colon stands beside another and nothing else reads as technical: the sentence is the fallback
        // exactly when the address pattern finds something.
        static const char16_t *const pieces[] = {u"http://", u"https://", u"HTTPS://", u"hTtP://", u"http", u"s",
                                                 u"://", u"?", u"=", u"??", u"a", u"x=", u" ", u"\t", u"\u3000",
                                                 u"库存", u"😀", u"ſ"};
        QString text;
        const int count = 1 + int(random() % 12);
        for (int i = 0; i < count; ++i)
            text += QString::fromUtf16(pieces[random() % std::size(pieces)]);
        if (ecmaTrim(text).isEmpty())
            continue; // a blank text is the fallback of itself
        ASSERT_EQ(sanitizeUserFacingMessage(text, fallback) == fallback, pattern.match(text).hasMatch())
            << text.toStdString();
    }
}

// A broken or hostile backend's body of a megabyte: the sentence comes in one walk, a fraction of a second. The
// size makes the guard: a search per place tried (the pattern engine once it gave up its shortcut for long texts)
// takes minutes on these and runs past this test's bound (tests/support/test_time_bound.h).
TEST(FailureTextPatterns, HostileBodiesOfHundredsOfKilobytesGiveTheirSentence)
{
    boundThisTest(std::chrono::seconds(20));
    const auto cut = [](const QString &text) { return text.left(237) + QStringLiteral("..."); };
    const QString openQueries = QStringLiteral("http://a?").repeated(112'000);
    const QString questions = QStringLiteral("http://") + QString(1'000'000, QChar(u'?'));
    const QString openBrackets = QStringLiteral("HttpClientError [").repeated(60'000);
    struct Case {
        const char *name;
        QString text;
        QString sentence;
    };
    const Case cases[] = {
        {"queries without a value", openQueries, cut(openQueries)},
        {"the same with a value at the very end", openQueries + QStringLiteral("a=1"), QStringLiteral("操作失败，请稍后重试")},
        {"a run of question marks", questions, cut(questions)},
        {"kinds that never close", openBrackets, cut(openBrackets)},
        {"kinds closed only at the end", openBrackets + QStringLiteral("]: 库存不足"), QStringLiteral("库存不足")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sanitizeUserFacingMessage(c.text), c.sentence) << c.name;
}
