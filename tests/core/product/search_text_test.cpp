// The readers of search_text against the plain searches they stand for.
#include "core/product/search_text.h"
#include "core/utils/ecma_regex.h"

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;

// The readers of a keyword's forms against the plain searches they stand for: every alias a text holds found by
// looking for each alias, and the model shorthand where its two patterns match. Texts of alias pieces (heads,
// tails, whole aliases), digits, "p", "m", blanks, "_" and other characters, so that aliases overlap and run
// into each other and shorthands stand at every kind of boundary.
TEST(SearchText, AliasesAndShorthandAreFoundWhereThePlainSearchesFindThem)
{
    const search_text::AliasIndex &index = search_text::aliasIndex();
    const QRegularExpression proMax = ecmaRegex(QStringLiteral(R"((\d{1,2})\s*(?:pm|promax)\b)"));
    const QRegularExpression pro = ecmaRegex(QStringLiteral(R"((\d{1,2})\s*p\b)"));
    QStringList pieces = {u"p"_s, u"m"_s, u"pm"_s, u"promax"_s, u"pro"_s, u" "_s, u"  "_s, u"1"_s, u"15"_s, u"256"_s,
                          u"x"_s, u"_"_s, u"手机"_s, u"\u00e9"_s, u"\n"_s, u"\u3000"_s};
    for (const QString &alias : index.aliases) {
        pieces.append(alias);
        if (alias.size() > 1) {
            pieces.append(alias.left(alias.size() - 1));
            pieces.append(alias.mid(1));
        }
    }
    std::mt19937 random(107);
    for (int round = 0; round < 4000; ++round) {
        QString text;
        const int count = 1 + int(random() % 8);
        for (int i = 0; i < count; ++i)
            text += pieces.at(int(random() % std::uint32_t(pieces.size())));
        search_text::AliasSet expected;
        for (std::size_t id = 0; id < index.aliases.size(); ++id) {
            if (text.contains(index.aliases[id]))
                expected.set(id);
        }
        ASSERT_EQ(search_text::aliasesIn(text), expected) << qPrintable(text);
        const bool patterns = proMax.match(text).hasMatch() || pro.match(text).hasMatch();
        ASSERT_EQ(search_text::mayHoldModelShorthand(text), patterns) << qPrintable(text);
    }
}

