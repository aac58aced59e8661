// The list filters' matcher: an item's haystack (its values alias-expanded, normalised and compact), the
// keyword prepared once per keystroke and tested on every item, and the keyword sent to the server's search.
// The cleaning of scanned codes is search_scanned_codes.cpp; the keyword's variants are search_keyword_variants;
// the text forms and alias tables search_text. The design is in this folder's README.
#include "core/product/search_matcher.h"

#include "core/product/search_keyword_variants.h"
#include "core/product/search_text.h"

#include "core/utils/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {


// ---- haystacks ---------------------------------------------------------------------------------------------

void collectValue(const json::value &value, QStringList &out)
{
    if (value.is_null())
        return;
    if (value.is_array()) {
        for (const json::value &item : value.get_array())
            collectValue(item, out);
        return;
    }
    const QString text = ecmaTrim(valueText(value));
    if (!text.isEmpty())
        out.append(text);
}

QStringList collectTexts(const QStringList &values)
{
    QStringList out;
    out.reserve(values.size());
    for (const QString &value : values) {
        const QString text = ecmaTrim(value);
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

QStringList collectTexts(const json::array &values)
{
    QStringList out;
    for (const json::value &value : values)
        collectValue(value, out);
    return out;
}

QString expandAliasText(const QString &text)
{
    const QString n = search_text::normalize(text);
    if (n.isEmpty())
        return {};
    search_text::OrderedTexts set;
    set.add(n);
    for (const QStringList &group : search_text::searchAliasGroups()) {
        const bool found = std::any_of(group.cbegin(), group.cend(),
                                       [&n](const QString &alias) { return n.contains(alias); });
        if (found) {
            for (const QString &alias : group)
                set.add(alias);
        }
    }
    return set.items().join(QLatin1Char(' '));
}

struct BrandModelKeyword {
    const QStringList *brandAliases = nullptr; // a whole group of brandAliasGroups()
    QString modelText;
};

std::optional<BrandModelKeyword> detectBrandModelKeyword(const QString &keyword)
{
    const QString k = search_text::compact(keyword);
    if (k.isEmpty())
        return std::nullopt;
    for (const QStringList &group : search_text::brandAliasGroups()) {
        for (const QString &alias : group) {
            if (!k.startsWith(alias))
                continue;
            const QString rest = k.mid(alias.size());
            const bool hasAlnum = std::any_of(rest.cbegin(), rest.cend(),
                                              [](QChar c) { return search_text::isAsciiLetter(c) || search_text::isAsciiDigit(c); });
            if (!rest.isEmpty() && hasAlnum)
                return BrandModelKeyword{&group, rest};
        }
    }
    return std::nullopt;
}

// Everything about one keyword that the per-item tests need, worked out once.
//
// Only the compact haystack text is searched: the normalised text without its spaces *is* the compact text,
// so a normalised needle found in the one means its compact form is found in the other. The tests "n in N or
// c in C" and "variant in N or its compact form in C" therefore reduce to compact needles in C.
struct PreparedKeyword {
    QString keyword;
    bool blank = false;             // matches every item, also one without text
    bool matchesAll = false;        // blank keyword, or punctuation only
    QString compact;                // the whole keyword
    bool compactModel = false;
    QList<search_variants::KeywordTestPointer> tokenTests;  // every token must be found
    search_variants::KeywordTestPointer modelTest;   // compact model keywords: the whole keyword
    std::optional<BrandModelKeyword> brandModel;
};

PreparedKeyword prepareKeyword(search_variants::KeywordCaches &caches, const QString &keyword)
{
    PreparedKeyword prepared;
    prepared.keyword = keyword;
    prepared.blank = search_text::isBlank(keyword);
    prepared.brandModel = detectBrandModelKeyword(ecmaTrim(keyword));
    const QString n = search_text::normalize(keyword);
    if (n.isEmpty()) {
        prepared.matchesAll = true;
        return prepared;
    }
    prepared.compact = search_text::stripSpaces(n);
    prepared.compactModel = search_text::looksLikeCompactModelKeyword(prepared.compact);
    if (prepared.compactModel) {
        // The whole keyword is one of the variants, so one search for them answers what searching for the
        // keyword and then for its variants would.
        prepared.modelTest = caches.test(n, true);
    } else {
        for (const QString &token : n.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            prepared.tokenTests.append(caches.test(token, false));
        // Every token must be found, in any order: the tokens quicker to rule an item out are tried first.
        std::stable_sort(prepared.tokenTests.begin(), prepared.tokenTests.end(),
                         [](const search_variants::KeywordTestPointer &a, const search_variants::KeywordTestPointer &b) {
                             return search_variants::weight(*a) < search_variants::weight(*b);
                         });
    }
    return prepared;
}

} // namespace

// The caches of one matcher, and the last keyword it prepared: every keystroke asks about one keyword for a whole
// list.
struct KeywordMatcher::State {
    explicit State(const Options &options) : caches(options.hashBits), last(prepareKeyword(caches, QString())) {}

    const PreparedKeyword &prepared(const QString &keyword);

    search_variants::KeywordCaches caches;
    PreparedKeyword last;
};

const PreparedKeyword &KeywordMatcher::State::prepared(const QString &keyword)
{
    // The same text as the last time (a list filtered item by item is asked with one keyword): no comparing. The
    // last keyword holds a share of its text, which is therefore neither freed nor changed in place meanwhile.
    if (!keyword.isEmpty() && last.keyword.constData() == keyword.constData() && last.keyword.size() == keyword.size())
        return last;
    if (last.keyword != keyword || last.keyword.isNull() != keyword.isNull())
        last = prepareKeyword(caches, keyword);
    return last;
}

namespace {

// SearchMatcher's own: one per thread, so that a caller on another thread shares nothing.
KeywordMatcher &threadKeywordMatcher()
{
    thread_local KeywordMatcher matcher;
    return matcher;
}

// Plain forward search: haystacks are short (tens of characters), where this beats Qt's hashing search.
bool containsText(std::u16string_view text, const QString &needle)
{
    return text.find(std::u16string_view(reinterpret_cast<const char16_t *>(needle.constData()),
                                         std::size_t(needle.size())))
           != std::u16string_view::npos;
}

bool containsAny(const QString &text, const QStringList &needles)
{
    const std::u16string_view view(reinterpret_cast<const char16_t *>(text.constData()), std::size_t(text.size()));
    return std::any_of(needles.cbegin(), needles.cend(),
                       [view](const QString &needle) { return containsText(view, needle); });
}

// A match is the whole compact keyword found, or else its needles: the model needles or every token's. The
// whole keyword needs no search of its own: it is one of the model needles, and where it is found every token
// is found too (the compact keyword is its tokens one after the other, and each token's needles hold the token
// or a part of it).
bool matchesPrepared(const PreparedKeyword &keyword, const SearchHaystack &haystack)
{
    const QString &c = haystack.compactText();
    const std::u16string_view view(reinterpret_cast<const char16_t *>(c.constData()), std::size_t(c.size()));
    if (keyword.compactModel)
        return search_variants::foundIn(*keyword.modelTest, view);
    return std::all_of(keyword.tokenTests.cbegin(), keyword.tokenTests.cend(),
                       [view](const search_variants::KeywordTestPointer &test) { return search_variants::foundIn(*test, view); });
}

// The normalised and compact texts of an item's haystack.
std::pair<QString, QString> buildHaystackTexts(const QStringList &texts)
{
    QStringList spaced;
    QString compactText;
    for (const QString &text : texts) {
        const QString expanded = expandAliasText(text);
        if (expanded.isEmpty())
            continue;
        spaced.append(expanded);
        compactText += search_text::stripSpaces(expanded);
    }
    return {spaced.join(QLatin1Char(' ')), compactText};
}

} // namespace

QString SearchMatcher::normalizeSearchText(const QString &text)
{
    return search_text::normalize(text);
}

QString SearchMatcher::compactSearchText(const QString &text)
{
    return search_text::compact(text);
}

SearchHaystack SearchMatcher::prepareHaystack(const QStringList &values)
{
    const QStringList texts = collectTexts(values);
    if (texts.isEmpty())
        return {};
    if (texts.size() > 1) {
        auto [normalized, compactText] = buildHaystackTexts(texts);
        return SearchHaystack(std::move(normalized), std::move(compactText));
    }
    thread_local QHash<QString, SearchHaystack> cache;
    const QString &text = texts.constFirst();
    const auto found = cache.constFind(text);
    if (found != cache.constEnd())
        return *found;
    auto [normalized, compactText] = buildHaystackTexts(texts);
    const SearchHaystack built(std::move(normalized), std::move(compactText));
    if (cache.size() > 4095)
        cache.clear();
    cache.insert(text, built);
    return built;
}

SearchHaystack SearchMatcher::prepareHaystack(const json::array &values)
{
    return prepareHaystack(collectTexts(values));
}

KeywordMatcher::KeywordMatcher() : KeywordMatcher(Options{}) {}

KeywordMatcher::KeywordMatcher(const Options &options) : m_state(std::make_unique<State>(options)) {}

KeywordMatcher::~KeywordMatcher() = default;

bool SearchMatcher::matchesPreparedHaystack(const QString &keyword, const SearchHaystack &haystack)
{
    return threadKeywordMatcher().matchesPreparedHaystack(keyword, haystack);
}

bool KeywordMatcher::matchesPreparedHaystack(const QString &keyword, const SearchHaystack &haystack)
{
    const PreparedKeyword &prepared = m_state->prepared(keyword);
    if (prepared.blank)
        return true;
    if (haystack.isEmpty())
        return false;
    if (prepared.matchesAll)
        return true; // punctuation only: no token to test
    return matchesPrepared(prepared, haystack);
}

bool SearchMatcher::isSingleValueKeyword(const QString &keyword)
{
    const QString trimmed = ecmaTrim(keyword);
    return !trimmed.isEmpty() && threadKeywordMatcher().m_state->prepared(trimmed).brandModel.has_value();
}

bool SearchMatcher::matchesKeyword(const QString &keyword, const QStringList &values)
{
    const QString trimmed = ecmaTrim(keyword);
    if (trimmed.isEmpty())
        return true;
    const QStringList texts = collectTexts(values);
    if (texts.isEmpty())
        return false;
    const PreparedKeyword &prepared = threadKeywordMatcher().m_state->prepared(trimmed);
    if (prepared.brandModel) {
        // Brand and model must sit in one value: '苹果15' is no match for the values '苹果' and '15 Pro'.
        const BrandModelKeyword &brandModel = *prepared.brandModel;
        for (const QString &text : texts) {
            // The one-text haystack's compact text is the alias-expanded text without white space.
            const QString v = prepareHaystack(QStringList{text}).compactText();
            if (containsAny(v, *brandModel.brandAliases) && v.contains(brandModel.modelText))
                return true;
        }
        return false;
    }
    return matchesPreparedHaystack(trimmed, prepareHaystack(texts));
}

bool SearchMatcher::matchesKeyword(const QString &keyword, const json::array &values)
{
    return matchesKeyword(keyword, collectTexts(values));
}

// ---- server search keyword ---------------------------------------------------------------------------------

namespace {

QString expandCompactModelSpacing(const QString &text)
{
    const QString n = search_text::normalize(text);
    if (n.isEmpty() || n.contains(QLatin1Char(' ')))
        return n;
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral(R"(\b([a-z]{2,})(\d+[a-z]*)\b)"));
    QString spaced = n;
    spaced.replace(pattern, QStringLiteral("\\1 \\2"));
    return spaced;
}

bool isAsciiAlphanumeric(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return search_text::isAsciiLetter(c) || search_text::isAsciiDigit(c); });
}

} // namespace

QString SearchMatcher::buildInventoryServerSearchKeyword(const QString &text)
{
    return search_text::normalize(text);
}

QString SearchMatcher::buildServerSearchKeyword(const QString &text)
{
    const QString t = ecmaTrim(text);
    const QString n = search_text::normalize(t);
    const QString c = search_text::stripSpaces(n);
    if (n.isEmpty())
        return {};

    // A long code with a slash (a part number such as "MQ2Y3CH/A") is no search term.
    if ((t.contains(QLatin1Char('/')) || t.contains(QLatin1Char('\\'))) && c.size() >= 6 && isAsciiAlphanumeric(c))
        return {};

    const bool hasSpace = n.contains(QLatin1Char(' '));
    if (detectBrandModelKeyword(t)) {
        if (hasSpace)
            return n;
        const QString spaced = expandCompactModelSpacing(c);
        return spaced.isEmpty() ? c : spaced;
    }

    QStringList candidates;
    QSet<QString> candidateKeys;
    const auto pushCandidate = [&](const QString &x) {
        const QString s = expandCompactModelSpacing(search_text::normalize(x));
        const QString k = search_text::compact(s);
        if (k.isEmpty() || candidateKeys.contains(k))
            return;
        candidateKeys.insert(k);
        candidates.append(s);
    };
    for (const QStringList &group : search_text::serverSearchAliasGroups()) {
        for (const QString &alias : group) {
            if (alias.isEmpty())
                continue;
            if (n.contains(alias))
                pushCandidate(QString(n).replace(alias, QStringLiteral(" ")));
            if (c.contains(alias))
                pushCandidate(QString(c).remove(alias));
        }
    }
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                    [&c](const QString &candidate) { return search_text::compact(candidate) == c; }),
                     candidates.end());
    std::stable_sort(candidates.begin(), candidates.end(), [hasSpace](const QString &a, const QString &b) {
        if (hasSpace) {
            const bool aSpace = search_text::hasWhiteSpace(a);
            const bool bSpace = search_text::hasWhiteSpace(b);
            if (aSpace != bSpace)
                return aSpace;
        }
        return search_text::compact(a).size() < search_text::compact(b).size();
    });
    if (!candidates.isEmpty())
        return candidates.constFirst();

    for (const QStringList &group : search_text::serverSearchAliasGroups()) {
        if (group.contains(n) || group.contains(c))
            return {}; // a bare brand name
    }
    const QString spaced = expandCompactModelSpacing(c);
    if (!spaced.isEmpty() && spaced != c)
        return spaced;
    return (!hasSpace && !c.isEmpty()) ? c : n;
}
