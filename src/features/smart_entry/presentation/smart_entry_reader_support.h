// Small helpers shared by the smart-entry readers (not part of their interface).
#pragma once

#include "core/utils/ecma_regex.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace smart_entry::detail {

inline constexpr EcmaRegexOptions ci{.caseInsensitive = true};

inline QString firstGroup(const QRegularExpression &re, const QString &text, int group = 1)
{
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(group) : QString();
}

// The first of `values` that, trimmed the ECMAScript way, is neither empty nor "null"; trimmed. The smart entry
// reads recognised text and the page's replies with this trim (a byte-order mark is white space to it).
inline QString firstFilled(const QStringList &values)
{
    for (const QString &value : values) {
        const QString trimmed = ecmaTrim(value);
        if (!trimmed.isEmpty() && trimmed != QLatin1String("null"))
            return trimmed;
    }
    return {};
}

inline bool found(const QRegularExpression &re, const QString &text)
{
    return re.match(text).hasMatch();
}

// The ECMAScript white-space set, with the ASCII answer inline.
inline bool isSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= 0x09 && u <= 0x0D);
    if (u < 0x1680)
        return u == 0xA0;
    if (u > 0x3000 && u < 0xFEFF)
        return false; // CJK text, the bulk of what is read: no space there
    return isEcmaWhiteSpace(c);
}

// White-space runs (the ECMAScript set) to one blank, trimmed.
inline QString collapseSpaces(const QString &text)
{
    // Most texts are already in that form: hand them back without a copy.
    bool clean = text.isEmpty() || (!isSpace(text.front()) && !isSpace(text.back()));
    const QChar *chars = text.constData();
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const char16_t u = chars[i].unicode();
        // Printable ASCII and CJK, nearly every character read, are never white space.
        if ((u > 0x20 && u < 0x80) || (u > 0x3000 && u < 0xFEFF))
            continue;
        if (isSpace(chars[i]) && (u != u' ' || (i + 1 < text.size() && isSpace(chars[i + 1]))))
            clean = false;
    }
    if (clean)
        return text;
    QString out(text.size(), Qt::Uninitialized);
    QChar *write = out.data();
    qsizetype length = 0;
    bool pendingBlank = false;
    for (const QChar c : text) {
        if (isSpace(c)) {
            pendingBlank = length > 0;
            continue;
        }
        if (pendingBlank)
            write[length++] = u' ';
        pendingBlank = false;
        write[length++] = c;
    }
    out.truncate(length);
    return out;
}

// A decimal text taken to the nearest whole number, halves away from zero; -1 when it does not parse.
inline int roundedNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value > 1e6)
        return -1;
    return int(std::lround(value));
}

inline bool containsAny(const QString &text, const QStringList &words)
{
    return std::any_of(words.begin(), words.end(), [&text](const QString &w) { return text.contains(w); });
}

// Lines that carry an identifier (IMEI, MEID, serial, codes) and never a name or a memory figure.
inline const QRegularExpression &identifierLinePattern()
{
    static const QRegularExpression re = ecmaRegex(
        QStringLiteral("\\b(?:imei|ime[il1]?|meid|sn|serial|s/n|条码|编码|型号号码|设备识别码)\\b|序列号|移动设备识别码"), ci);
    return re;
}

inline bool isAsciiOnly(const QString &text)
{
    static const QRegularExpression re = ecmaRegex(QStringLiteral("^[a-z0-9\\s()/-]+$"), ci);
    return re.match(text).hasMatch();
}

inline const QStringList &totalStorageLabels()
{
    static const QStringList labels = {QStringLiteral("总容量"), QStringLiteral("存储空间"), QStringLiteral("存储容量"),
                                       QStringLiteral("机身存储"), QStringLiteral("容量")};
    return labels;
}

inline const QStringList &freeStorageLabels()
{
    static const QStringList labels = {QStringLiteral("可用容量"), QStringLiteral("可用空间"), QStringLiteral("已用容量"),
                                       QStringLiteral("已用空间"), QStringLiteral("剩余容量"), QStringLiteral("剩余空间")};
    return labels;
}

} // namespace smart_entry::detail
