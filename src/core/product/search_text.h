// The text forms of the search, the alias tables and the model shorthand ("15pm" for "15 pro max"): what the
// matcher and the keyword variants both read. Tables are built at first use and never change.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

namespace search_text {

bool isAsciiLetter(QChar c);
bool isAsciiDigit(QChar c);
// Lower case, full-width folded, punctuation and white-space runs turned into single spaces, trimmed.
QString normalize(const QString &text);
// A normalised text holds no white space but single ASCII spaces: those removed.
QString stripSpaces(const QString &normalized);
QString compact(const QString &text);
bool isBlank(const QString &text);
bool hasWhiteSpace(const QString &text);

// An insertion-ordered set of texts.
class OrderedTexts
{
public:
    bool add(const QString &text)
    {
        if (m_seen.contains(text))
            return false;
        m_seen.insert(text);
        m_items.append(text);
        return true;
    }
    const QStringList &items() const { return m_items; }

private:
    QStringList m_items;
    QSet<QString> m_seen;
};

// The alias groups, normalised, each longest first; the brand groups with their aliases' blanks removed; the
// brand groups as they are (the server keyword).
const QList<QStringList> &searchAliasGroups();
const QList<QStringList> &brandAliasGroups();
const QList<QStringList> &serverSearchAliasGroups();

// The aliases of searchAliasGroups() numbered in table order, for finding all of them in a text in one pass.
constexpr std::size_t maxAliasCount = 256;
using AliasSet = std::bitset<maxAliasCount>;

struct AliasIndex {
    std::vector<QString> aliases;                       // by number
    std::vector<std::pair<std::size_t, std::size_t>> groups; // [first, end) numbers of each group
    std::vector<std::size_t> groupOf;                   // each alias's group
    // The aliases as one automaton (Aho-Corasick): a state per beginning of an alias, the next state for every
    // state and character class (the characters of the aliases; all others are class 0, which leads back to
    // the start), and the aliases that end in each state, those of its shorter endings included.
    std::vector<std::uint16_t> classOf;                 // by UTF-16 unit
    std::size_t classCount = 1;
    std::vector<std::uint32_t> next;                    // [state * classCount + class]
    std::vector<AliasSet> ending;                       // by state
    std::vector<bool> endsAlias;                        // by state: some alias ends there
};

const AliasIndex &aliasIndex();
// Which aliases the text holds (as substrings, overlapping ones too): one step of the automaton per unit.
AliasSet aliasesIn(QStringView text);

// Whether the text holds the model shorthand ("15pm", "15 p"): where the shorthand forms differ from it.
bool mayHoldModelShorthand(const QString &text);
// The forms the shorthand patterns make of a text (without the text and its compact form).
QStringList expandModelShorthand(const QString &text);
// Letters and digits only, at least one of each.
bool looksLikeCompactModelKeyword(const QString &compactKeyword);

} // namespace search_text
