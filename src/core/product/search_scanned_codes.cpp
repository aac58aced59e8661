// The cleaning of scanned codes: a scanner's prefix, a known code label ("IMEI:", "SN"), a link whose query names
// the code, percent-encoding, several lines of one scan. What is left is the code the searches use; the keyword
// search itself is in search_matcher.cpp.
#include "core/product/search_matcher.h"

#include "core/product/search_text.h"

#include "core/utils/ecma_regex.h"

#include <QRegularExpression>
#include <QUrl>

#include <optional>
#include <string_view>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

using QueryParameters = QList<std::pair<QString, QStringList>>;

// The order is the priority: fromParameters tries these names from left to right, whatever their
// order in the link. Names are compared without regard to case, so "serialNumber" also finds
// "serialnumber". A value under one of them counts only when it passes isSearchCode.
const QStringList codeKeys = {u"imei"_s,     u"imei1"_s,   u"imei2"_s,        u"sn"_s,        u"serial"_s,
                              u"serial_no"_s, u"serialNumber"_s, u"barcode"_s, u"bar_code"_s,
                              u"product_code"_s, u"goods_code"_s, u"code"_s,   u"keyword"_s,  u"q"_s,
                              u"search"_s};
// Asked after codeKeys, because a value here is taken at any length: "?id=7&code=abc123" gives
// "abc123", while "?id=7&code=ab" gives "7", "ab" being too short for a code.
const QStringList idKeys = {u"product_id"_s, u"productId"_s, u"productid"_s,
                            u"inventory_id"_s, u"pid"_s, u"id"_s};
// A value under these names is a small text of its own, often encoded once more, so it goes to
// fromSceneText and not straight to stripLabel.
const QStringList sceneKeys = {u"scene"_s, u"qrscene"_s, u"qr_scene"_s};
// A value under these names may be a further link, which is read one level deeper.
const QStringList linkKeys = {u"url"_s, u"link"_s, u"target"_s, u"redirect"_s,
                              u"path"_s, u"page"_s, u"route"_s};

// Depth starts at 0 and a text is refused when its depth is greater than this, so levels 0, 1 and
// 2 are read. The limit is what ends the mutual recursion of the reader's methods; every cycle
// among them must pass depth + 1 somewhere.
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
    // A run of the separators 0x1D to 0x1F becomes one space, so that the fields on both sides do
    // not run together: "0112", 0x1D, 0x1E, "21AB" gives "0112 21AB".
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
    // A separator at either end has just become a space, hence the second trim.
    return ecmaTrim(out);
}

bool looksLikeUrl(const QString &text)
{
    return ecmaTrim(text).toLower().contains(QLatin1String("://"));
}

// At least six characters, all lower-case ASCII letters or digits. Upper case fails, so a caller
// must pass compact text: "abc123" passes, "ABC123" and "abc-123" do not.
bool looksLikeSearchCode(const QString &text)
{
    return text.size() >= 6 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c.unicode() >= u'a' && c.unicode() <= u'z') || search_text::isAsciiDigit(c);
           });
}

// The label with an index, as in "imei 1: 3569": group 1 is the index and group 2 the code. A
// separator is required on both sides of the index, so in "imei 123456" the 1 is left to the code
// and the plain pattern takes the whole number.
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

// Here the separator is optional, so "imei3569" gives "3569". It must be tried last: on "imei 1:
// 3569" it would keep the index as part of the code.
const QRegularExpression &looseImeiLabelPattern()
{
    static const QRegularExpression pattern =
        ecmaRegex(QStringLiteral(R"(^imei[-_:：\s]*(.+)$)"), {.caseInsensitive = true});
    return pattern;
}

// Gives the compact form: normalising lowers the case and turns punctuation into spaces, and the
// spaces are dropped at the end. "IMEI: 35-6938" becomes "imei 35 6938" and then "356938". A text
// that is nothing but the label gives an empty result.
QString stripKnownCodePrefix(const QString &text)
{
    const QString n = search_text::normalize(text);
    if (n.isEmpty())
        return {};
    // The indexed pattern goes first, since the plain one would read "imei 1 3569" as "13569". In
    // both patterns the code is the last group, which is why lastCapturedIndex fits either.
    for (const QRegularExpression *pattern : {&indexedImeiLabelPattern(), &plainImeiLabelPattern()}) {
        const QRegularExpressionMatch match = pattern->match(n);
        if (match.hasMatch())
            return search_text::compact(match.captured(match.lastCapturedIndex()));
    }
    if (n.startsWith(QLatin1String("imei")))
        return search_text::compact(n.mid(4));
    return search_text::stripSpaces(n);
}

// Matches on the trimmed text, not the normalised one, so case and punctuation of the code
// survive: "IMEI: AB-12" gives "AB-12".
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
    // Escapes stand for UTF-8 bytes, and one character may take several, so bytes are collected
    // first and converted together at the end. Bytes that are not valid UTF-8 become replacement
    // characters there and do not give nullopt.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        if (c == '%') {
            // Two characters must follow the "%": "%4" at the end fails, "%41" gives 4 * 16 + 1 =
            // 65, the letter "A".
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

// Blank values are passed over, so "code=&code=abc123" can still give "abc123" when the list holds
// both. Entries whose names differ only in case are tried one after the other.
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
        // Reached also when the link parsed well but gave no code. What follows the first "?" is
        // then read as bare query text, with fromQueryText's stricter decoding and its way into
        // fromSceneText.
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

    // The format-preserving reader tests the compact form but returns the code as written:
    // "AB-1234" passes as "ab1234" and stays "AB-1234".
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
            // The depth is passed on unchanged; fromSceneText checks it and adds one before it
            // calls further.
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
        // The query is split while still encoded, and each piece is decoded afterwards. Decoding
        // first would let a "%26" inside a value act as a separator.
        const QString query = url.query(QUrl::FullyEncoded);
        for (const QString &piece : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            const QString rawKey = equals < 0 ? piece : piece.left(equals);
            const QString rawValue = equals < 0 ? QString() : piece.mid(equals + 1);
            const QString key = percentDecode(rawKey, true).value_or(rawKey);
            const QString value = percentDecode(rawValue, true).value_or(rawValue);
            // All values of a repeated key are kept, unlike in fromQueryText, and firstQueryValue
            // picks the first that is not blank.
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
        // A route may sit behind the "#" with a query of its own: "#/detail?code=abc123" is read
        // as the link "/detail?code=abc123", one level deeper.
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
        // One bad escape makes the whole text a scene. For "code=abc123&x=%zz" the retries end at
        // the depth limit, and the pattern at the end of fromSceneText then finds "abc123".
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
        // Something was decoded, so the result is read again in case it was encoded twice:
        // "code%253Dabc123" becomes "code%3Dabc123" and then "code=abc123". If that gives nothing,
        // the steps below still try the decoded text at this level.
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
        // Other separators are turned into "&" so that the query reader can split the text:
        // "sn=abc123;v=2" becomes "sn=abc123&v=2".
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
        // The last resort also accepts ":" after a name. The leftmost match wins here, not the key
        // priority, and the length is not tested: "id:7;sn:abc123" gives "7". The name must follow
        // a separator or start the text, so "xid:7" does not match.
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
        // Tabs, line ends and the scanner separators all split, and a run of them counts as one
        // break. This has to come before stripScannerPrefix, which would turn the separators into
        // spaces and keep the fields on one line.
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
        // Strictly longer, so the first of equally long texts is kept.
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
        // The first line with a link decides: its code is returned, or the line itself when no
        // code is found, and the other lines are not consulted.
        if (looksLikeUrl(line)) {
            const QString code = reader.fromUrlText(line, 0);
            return code.isEmpty() ? line : code;
        }
    }
    // A code printed over several lines.
    const QString joined = stripKnownCodePrefix(lines.join(QString()));
    // Tested before the single lines, because a piece may pass by itself: "356938" and "0356" must
    // give "3569380356", not just "356938".
    if (looksLikeSearchCode(joined))
        return joined;
    // When the joined text fails, for example because one line is a name in Chinese, each line is
    // tested alone and the longest code wins.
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
    // Without a link the lines are neither joined nor stripped of a label; the longest is returned
    // with its case and punctuation.
    return longestText(lines);
}
