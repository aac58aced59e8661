// The list filters' matcher: an item's haystack (its values alias-expanded, normalised and compact), the
// keyword prepared once per keystroke and tested on every item, the keyword sent to the server's search and the
// cleaning of scanned codes. The keyword's variants are search_keyword_variants; the text forms and alias tables
// search_text. The design is in this folder's README.
#include "core/product/search_matcher.h"

#include "core/product/search_keyword_variants.h"
#include "core/product/search_text.h"

#include "core/utils/ecma_regex.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// ---- scanned codes -----------------------------------------------------------------------------------------

namespace {

using QueryParameters = QList<std::pair<QString, QStringList>>;

const QStringList codeKeys = {u"imei"_s,     u"imei1"_s,   u"imei2"_s,        u"sn"_s,        u"serial"_s,
                              u"serial_no"_s, u"serialNumber"_s, u"barcode"_s, u"bar_code"_s,
                              u"product_code"_s, u"goods_code"_s, u"code"_s,   u"keyword"_s,  u"q"_s,
                              u"search"_s};
const QStringList idKeys = {u"product_id"_s, u"productId"_s, u"productid"_s,
                            u"inventory_id"_s, u"pid"_s, u"id"_s};
const QStringList sceneKeys = {u"scene"_s, u"qrscene"_s, u"qr_scene"_s};
const QStringList linkKeys = {u"url"_s, u"link"_s, u"target"_s, u"redirect"_s,
                              u"path"_s, u"page"_s, u"route"_s};

constexpr int maxLinkDepth = 2;

QString stripScannerPrefix(const QString &text)
{
    QString t = text;
    t.remove(QChar(0xFEFF));
    t = ecmaTrim(t);
    if (t.isEmpty())
        return {};
    // A symbology identifier such as "]C1" (Code 128) or "]Q3" (QR).
    if (t.size() >= 3 && t.at(0) == QLatin1Char(']') && search_text::isAsciiLetter(t.at(1)) && search_text::isAsciiDigit(t.at(2)))
        t = ecmaTrim(t.mid(3));
    QString out;
    out.reserve(t.size());
    bool inSeparators = false;
    for (const QChar c : std::as_const(t)) {
        const char16_t u = c.unicode();
        if (u == 0x1D || u == 0x1E || u == 0x1F) {
            if (!inSeparators)
                out += QLatin1Char(' ');
            inSeparators = true;
            continue;
        }
        inSeparators = false;
        out += c;
    }
    return ecmaTrim(out);
}

bool looksLikeUrl(const QString &text)
{
    return ecmaTrim(text).toLower().contains(QLatin1String("://"));
}

bool looksLikeSearchCode(const QString &text)
{
    return text.size() >= 6 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c.unicode() >= u'a' && c.unicode() <= u'z') || search_text::isAsciiDigit(c);
           });
}

const QRegularExpression &indexedImeiLabelPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^imei(?:\s+|[-_:：]+)([12])(?:[\s:：\-]+)(.+)$)"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &plainImeiLabelPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^imei(?:[\s:：\-]+)(.+)$)"), {.caseInsensitive = true});
    return pattern;
}

const QRegularExpression &looseImeiLabelPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^imei[-_:：\s]*(.+)$)"), {.caseInsensitive = true});
    return pattern;
}

QString stripKnownCodePrefix(const QString &text)
{
    const QString n = search_text::normalize(text);
    if (n.isEmpty())
        return {};
    for (const QRegularExpression *pattern : {&indexedImeiLabelPattern(), &plainImeiLabelPattern()}) {
        const QRegularExpressionMatch match = pattern->match(n);
        if (match.hasMatch())
            return search_text::compact(match.captured(match.lastCapturedIndex()));
    }
    if (n.startsWith(QLatin1String("imei")))
        return search_text::compact(n.mid(4));
    return search_text::stripSpaces(n);
}

QString stripKnownCodePrefixPreservingFormat(const QString &text)
{
    const QString t = ecmaTrim(text);
    if (t.isEmpty())
        return {};
    for (const QRegularExpression *pattern :
         {&indexedImeiLabelPattern(), &plainImeiLabelPattern(), &looseImeiLabelPattern()}) {
        const QRegularExpressionMatch match = pattern->match(t);
        if (match.hasMatch())
            return ecmaTrim(match.captured(match.lastCapturedIndex()));
    }
    return t;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded (and "+" read as a space for query components); nullopt for a "%" that starts no
// valid escape.
std::optional<QString> percentDecode(const QString &text, bool plusIsSpace)
{
    if (!text.contains(QLatin1Char('%')) && !(plusIsSpace && text.contains(QLatin1Char('+'))))
        return text;
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '%') {
            if (i + 2 >= utf8.size())
                return std::nullopt;
            const int high = hexValue(utf8.at(i + 1));
            const int low = hexValue(utf8.at(i + 2));
            if (high < 0 || low < 0)
                return std::nullopt;
            out += char(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

QString firstQueryValue(const QueryParameters &parameters, const QString &key)
{
    const QString wanted = key.toLower();
    for (const auto &[name, values] : parameters) {
        if (name.toLower() != wanted)
            continue;
        for (const QString &value : values) {
            const QString trimmed = ecmaTrim(value);
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return {};
}

// Reads codes out of links, query texts and mini-program scenes. The compact reader gives search codes; the
// format-preserving one (for QR reads) gives the code as written.
class ScanCodeReader
{
public:
    explicit ScanCodeReader(bool preserveFormat) : m_preserveFormat(preserveFormat) {}

    QString fromUrlText(const QString &text, int depth) const
    {
        const QString t = ecmaTrim(text);
        if (depth > maxLinkDepth || t.isEmpty())
            return {};
        const QUrl url(t, QUrl::TolerantMode);
        if (url.isValid()) {
            const QString code = fromUrl(url, depth);
            if (!code.isEmpty())
                return code;
        }
        const qsizetype question = t.indexOf(QLatin1Char('?'));
        if (question >= 0 && question < t.size() - 1)
            return fromQueryText(t.mid(question + 1), depth);
        return {};
    }

private:
    QString stripLabel(const QString &value) const
    {
        return m_preserveFormat ? stripKnownCodePrefixPreservingFormat(value) : stripKnownCodePrefix(value);
    }

    bool isSearchCode(const QString &code) const
    {
        return looksLikeSearchCode(m_preserveFormat ? search_text::compact(code) : code);
    }

    QString fromParameters(const QueryParameters &parameters, int depth) const
    {
        if (parameters.isEmpty())
            return {};
        for (const QString &key : codeKeys) {
            const QString value = stripScannerPrefix(firstQueryValue(parameters, key));
            if (value.isEmpty())
                continue;
            const QString code = stripLabel(value);
            if (isSearchCode(code))
                return code;
        }
        for (const QString &key : idKeys) {
            const QString value = stripScannerPrefix(firstQueryValue(parameters, key));
            if (value.isEmpty())
                continue;
            const QString code = stripLabel(value);
            if (!code.isEmpty())
                return code; // ids may be short
        }
        for (const QString &key : sceneKeys) {
            const QString code = fromSceneText(firstQueryValue(parameters, key), depth);
            if (!code.isEmpty())
                return code;
        }
        for (const QString &key : linkKeys) {
            const QString code = fromUrlText(firstQueryValue(parameters, key), depth + 1);
            if (!code.isEmpty())
                return code;
        }
        return {};
    }

    QString fromUrl(const QUrl &url, int depth) const
    {
        QueryParameters parameters;
        const QString query = url.query(QUrl::FullyEncoded);
        for (const QString &piece : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            const QString rawKey = equals < 0 ? piece : piece.left(equals);
            const QString rawValue = equals < 0 ? QString() : piece.mid(equals + 1);
            const QString key = percentDecode(rawKey, true).value_or(rawKey);
            const QString value = percentDecode(rawValue, true).value_or(rawValue);
            auto existing = std::find_if(parameters.begin(), parameters.end(),
                                         [&key](const auto &entry) { return entry.first == key; });
            if (existing == parameters.end())
                parameters.append({key, QStringList{value}});
            else
                existing->second.append(value);
        }
        QString code = fromParameters(parameters, depth);
        if (!code.isEmpty())
            return code;
        const QString fragment = ecmaTrim(url.fragment(QUrl::FullyDecoded));
        if (!fragment.isEmpty())
            return fromUrlText(fragment, depth + 1);
        return {};
    }

    QString fromQueryText(const QString &text, int depth) const
    {
        if (ecmaTrim(text).isEmpty())
            return {};
        QueryParameters parameters;
        bool splitFailed = false;
        for (const QString &piece : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            if (piece.startsWith(QLatin1Char('=')))
                continue;
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            const std::optional<QString> key = percentDecode(equals < 0 ? piece : piece.left(equals), true);
            const std::optional<QString> value =
                percentDecode(equals < 0 ? QString() : piece.mid(equals + 1), true);
            if (!key || !value) {
                splitFailed = true;
                break;
            }
            auto existing = std::find_if(parameters.begin(), parameters.end(),
                                         [&key](const auto &entry) { return entry.first == *key; });
            if (existing == parameters.end())
                parameters.append({*key, QStringList{*value}});
            else
                existing->second = QStringList{*value}; // a repeated key keeps its last value
        }
        if (splitFailed)
            return fromSceneText(text, depth);
        return fromParameters(parameters, depth);
    }

    QString fromSceneText(const QString &text, int depth) const
    {
        const QString t = ecmaTrim(text);
        if (depth > maxLinkDepth || t.isEmpty())
            return {};
        // A scene that cannot be percent-decoded is read as it stands.
        const QString s = percentDecode(t, false).value_or(t);
        if (s != t) {
            const QString code = fromSceneText(s, depth + 1);
            if (!code.isEmpty())
                return code;
        }
        if (s.contains(QLatin1String("://")) || s.contains(QLatin1Char('?'))) {
            const QString code = fromUrlText(s, depth + 1);
            if (!code.isEmpty())
                return code;
        }
        if (s.contains(QLatin1Char('='))) {
            static const QRegularExpression separators = ecmaRegex(QStringLiteral(R"([;,|]+)"));
            static const QRegularExpression spaces = ecmaRegex(QStringLiteral(R"(\s+)"));
            QString query = s;
            query.replace(separators, QStringLiteral("&"));
            query.replace(spaces, QStringLiteral("&"));
            const QString code = fromQueryText(query, depth + 1);
            if (!code.isEmpty())
                return code;
        }
        static const QRegularExpression keyValue = ecmaRegex(
            QStringLiteral(R"((?:^|[&;,|\s])(?:imei|imei1|imei2|sn|serial|serial_no|barcode|bar_code|product_code|)"
                           R"(goods_code|code|product_id|productid|productId|pid|inventory_id|id)[:=]([^&;,|\s]+))"),
            {.caseInsensitive = true});
        const QRegularExpressionMatch match = keyValue.match(s);
        if (!match.hasMatch())
            return {};
        const QString value = stripScannerPrefix(match.captured(1));
        return value.isEmpty() ? QString() : stripLabel(value);
    }

    bool m_preserveFormat;
};

// Steps shared by both scan readers: control characters split lines, each line loses its scanner prefix.
QStringList scanLines(const QString &raw, QString *controlSplitText)
{
    QString text = raw;
    text.remove(QChar(0xFEFF));
    text = ecmaTrim(text);
    if (text.isEmpty())
        return {};
    QString split;
    split.reserve(text.size());
    bool inControl = false;
    for (const QChar c : std::as_const(text)) {
        const char16_t u = c.unicode();
        if (u <= 0x1F || u == 0x7F) {
            if (!inControl)
                split += QLatin1Char('\n');
            inControl = true;
            continue;
        }
        inControl = false;
        split += c;
    }
    *controlSplitText = split;
    QStringList lines;
    for (const QString &piece : split.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = stripScannerPrefix(piece);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString longestText(const QStringList &texts)
{
    QString longest;
    for (const QString &text : texts) {
        if (text.size() > longest.size())
            longest = text;
    }
    return longest;
}

} // namespace

QString SearchMatcher::normalizeScannedResult(const QString &raw)
{
    QString controlSplit;
    const QStringList lines = scanLines(raw, &controlSplit);
    if (lines.isEmpty())
        return stripScannerPrefix(controlSplit);
    const ScanCodeReader reader(false);
    for (const QString &line : lines) {
        if (looksLikeUrl(line)) {
            const QString code = reader.fromUrlText(line, 0);
            return code.isEmpty() ? line : code;
        }
    }
    // A code printed over several lines.
    const QString joined = stripKnownCodePrefix(lines.join(QString()));
    if (looksLikeSearchCode(joined))
        return joined;
    QStringList codes;
    for (const QString &line : lines) {
        const QString code = stripKnownCodePrefix(line);
        if (looksLikeSearchCode(code))
            codes.append(code);
    }
    if (!codes.isEmpty())
        return longestText(codes);
    return longestText(lines);
}

QString SearchMatcher::normalizeQrScannedResult(const QString &raw)
{
    QString controlSplit;
    const QStringList lines = scanLines(raw, &controlSplit);
    if (lines.isEmpty())
        return stripScannerPrefix(controlSplit);
    const ScanCodeReader reader(true);
    for (const QString &line : lines) {
        if (looksLikeUrl(line)) {
            const QString code = reader.fromUrlText(line, 0);
            return code.isEmpty() ? line : code;
        }
    }
    return longestText(lines);
}
