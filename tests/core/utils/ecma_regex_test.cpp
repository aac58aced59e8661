/*
 * Holds the regex and trim helpers to ECMAScript rules where these differ from the usual behaviour
 * of Qt's engine, such as which characters count as spaces and where $ may match.
 */
#include "core/utils/ecma_regex.h"

#include <gtest/gtest.h>

TEST(EcmaRegex, MatchesAsAnEcmaScriptEngineWould)
{
    const struct {
        const char *pattern;
        QString subject;
        bool matches;
    } cases[] = {
        {R"(^\s+$)", QStringLiteral("\u3000\u00a0\ufeff"), true}, // Unicode spaces count as \s
        {R"(^\d+$)", QStringLiteral("１２３"), false},             // \d stays ASCII
        {R"(^\w+$)", QStringLiteral("é"), false},                  // \w stays ASCII
        {R"(^abc$)", QStringLiteral("abc\n"), false},              // $ is the end of input only
        {R"(^a.c$)", QStringLiteral("a\rc"), false},               // . excludes line terminators
        {R"(^[\s,]+$)", QStringLiteral(" ,\u3000"), true},         // \s inside a class
        {R"(^\u4e2d$)", QStringLiteral("中"), true},               // \uXXXX escapes
        {R"(\bIMEI\b)", QStringLiteral("IMEI1"), false},
    };
    for (const auto &c : cases) {
        // hasMatch searches the whole subject, so most patterns anchor both ends. The last one
        // relies on \b instead: in "IMEI1" the digit is a word character, so no boundary follows
        // the I.
        EXPECT_EQ(ecmaRegex(QString::fromUtf8(c.pattern)).match(c.subject).hasMatch(), c.matches) << c.pattern;
    }
}

TEST(EcmaRegex, CaseInsensitiveAndMultiline)
{
    EXPECT_TRUE(ecmaRegex(QStringLiteral("^imei$"), {.caseInsensitive = true}).match(QStringLiteral("IMEI")).hasMatch());
    // Without the multiline option ^ and $ hold only at the ends of the whole text, and the middle
    // line could not match.
    EXPECT_TRUE(ecmaRegex(QStringLiteral("^b$"), {.multiline = true}).match(QStringLiteral("a\nb\nc")).hasMatch());
}

TEST(EcmaRegex, TrimUsesTheEcmaScriptWhiteSpaceSet)
{
    EXPECT_EQ(ecmaTrim(QStringLiteral("\ufeff\u3000 iPhone 15\u00a0\n")), QStringLiteral("iPhone 15"));
    EXPECT_EQ(ecmaTrim(QStringLiteral(" \t ")), QString());
}
