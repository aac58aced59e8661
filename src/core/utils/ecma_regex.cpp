#include "core/utils/ecma_regex.h"

namespace {

// The class body (without brackets) of ECMAScript's \s: WhiteSpace and LineTerminator.
const QString whiteSpaceSet = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");

} // namespace

bool isEcmaWhiteSpace(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x09 || u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x20 || u == 0xA0
           || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F
           || u == 0x205F || u == 0x3000 || u == 0xFEFF;
}

bool isEcmaLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0D || u == 0x2028 || u == 0x2029;
}

QString ecmaTrim(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isEcmaWhiteSpace(text.at(begin)))
        ++begin;
    while (end > begin && isEcmaWhiteSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString ecmaToPcrePattern(const QString &pattern, EcmaRegexOptions options)
{
    QString out;
    out.reserve(pattern.size() + 32);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            const QChar next = pattern.at(i + 1);
            ++i;
            if (next == QLatin1Char('s')) {
                out += inClass ? whiteSpaceSet : QLatin1Char('[') + whiteSpaceSet + QLatin1Char(']');
            } else if (next == QLatin1Char('S') && !inClass) {
                out += QLatin1String("[^") + whiteSpaceSet + QLatin1Char(']');
            } else if (next == QLatin1Char('u') && i + 4 < pattern.size()) {
                // \uXXXX -> \x{XXXX}
                out += QLatin1String("\\x{") + pattern.mid(i + 1, 4) + QLatin1Char('}');
                i += 4;
            } else {
                // \S inside a class has no plain PCRE2 spelling that keeps ECMAScript's set; it is kept as is
                // (no pattern here uses it).
                out += c;
                out += next;
            }
            continue;
        }
        if (inClass) {
            if (c == QLatin1Char(']'))
                inClass = false;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            inClass = true;
            out += c;
            // A leading "]" or "^]" is literal in PCRE2 but ends an empty class in ECMAScript; no pattern here
            // relies on either, so the class is copied as written.
            continue;
        }
        if (c == QLatin1Char('$') && !options.multiline) {
            out += QLatin1String("\\z");
            continue;
        }
        if (c == QLatin1Char('.')) {
            out += QLatin1String("[^\\n\\r\\x{2028}\\x{2029}]");
            continue;
        }
        out += c;
    }
    return out;
}

QRegularExpression ecmaRegex(const QString &pattern, EcmaRegexOptions options)
{
    QRegularExpression::PatternOptions flags = QRegularExpression::NoPatternOption;
    if (options.caseInsensitive)
        flags |= QRegularExpression::CaseInsensitiveOption;
    if (options.multiline)
        flags |= QRegularExpression::MultilineOption;
    QRegularExpression regex(ecmaToPcrePattern(pattern, options), flags);
    Q_ASSERT_X(regex.isValid(), "ecmaRegex", qPrintable(regex.errorString() + QLatin1String(": ") + pattern));
    return regex;
}
