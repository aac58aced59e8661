/*
 * Turns loosely typed JSON values into display text for tables and cards. desktopMoney() tries the
 * cases from the most literal to the most converted: blank, already marked with a yen sign, exact
 * integer, then floating point, and gives back as text whatever is not a number.
 * desktopSignedMoney() works on that result and only moves the sign.
 */
#include "desktop/widgets/desktop_format.h"

#include "core/utils/json_value.h"
#include "core/utils/money_text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// An integer or a decimal number with an optional sign and exponent; "nan", "inf" and hex are no money.
bool looksNumeric(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$)"));
    return pattern.match(text).hasMatch();
}

QString moneyFromNumber(double number)
{
    if (number == 0.0)
        number = 0.0; // never "¥-0"
    // Whole values lose their decimals: 1e3 gives "¥1000", while 35.5 goes on to "¥35.50".
    if (std::floor(number) == number)
        return QStringLiteral("¥") + QString::number(number, 'f', 0);
    return QStringLiteral("¥") + fixedAmount(number, 2); // -0.001 reads "¥0.00"
}

} // namespace

// The order of the array is the order of preference.
QString desktopFirstNonEmpty(const boost::json::array &values)
{
    QStringList texts;
    texts.reserve(qsizetype(values.size()));
    for (const boost::json::value &value : values)
        texts << valueText(value);
    return firstNonEmptyText(texts, EmptyTexts::blankOrNull);
}

QString desktopMoney(const boost::json::value &value)
{
    if (value.is_null())
        return QStringLiteral("--");
    const QString text = valueText(value).trimmed();
    if (text.isEmpty())
        return QStringLiteral("--");
    if (text.startsWith(QChar(0x00A5)) || text.startsWith(QChar(0xFFE5)))
        return text;

    // Integers keep every digit (an id-sized amount must not pass through double).
    if (value.is_int64())
        return QStringLiteral("¥") + QString::number(value.as_int64());
    if (value.is_uint64())
        return QStringLiteral("¥") + QString::number(value.as_uint64());

    // Works on a copy, so text that proves not to be a number is returned with its commas.
    // "1,234.50" becomes "1234.50" and reads "¥1234.50".
    QString digits = text;
    digits.remove(QLatin1Char(','));
    if (!looksNumeric(digits))
        return text;
    bool ok = false;
    // Fails for decimals, exponents and integers beyond 64 bits, which then go through double.
    const qlonglong whole = digits.toLongLong(&ok);
    if (ok)
        return QStringLiteral("¥") + QString::number(whole);
    const double number = digits.toDouble(&ok);
    // "1e999" passes the pattern but overflows, so it is shown as written.
    if (!ok || !std::isfinite(number))
        return text;
    return moneyFromNumber(number);
}

QString desktopSignedMoney(const boost::json::value &value)
{
    const QString shown = desktopMoney(value);
    if (!shown.startsWith(QStringLiteral("¥-")))
        return shown;
    // A text that arrived as "¥-5" looks just like a formatted number, so the raw value is checked
    // to tell them apart.
    const QString text = valueText(value).trimmed();
    if (text.startsWith(QChar(0x00A5)) || text.startsWith(QChar(0xFFE5)))
        return shown;
    // For -35.5, "¥-35.50" without its first character is "-35.50", which yuanText() turns into
    // "-¥35.50".
    return yuanText(shown.mid(1));
}
