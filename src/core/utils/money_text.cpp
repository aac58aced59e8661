#include "core/utils/money_text.h"

namespace {
namespace money_text {

bool isMinus(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2212);
}

// Only digits, at most one point and at least one digit, all of them zero.
bool isZeroAmount(QStringView digits)
{
    bool anyDigit = false;
    bool point = false;
    for (QChar c : digits) {
        if (c == QLatin1Char('0')) {
            anyDigit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return anyDigit;
}

} // namespace money_text
} // namespace

QString yuanText(const QString &formattedAmount)
{
    static const QString yuan = QStringLiteral("¥");
    if (formattedAmount.isEmpty() || !money_text::isMinus(formattedAmount.front()))
        return yuan + formattedAmount;
    const QStringView rest = QStringView(formattedAmount).mid(1);
    const QChar lead = rest.isEmpty() ? QChar() : rest.front();
    if (!((lead >= QLatin1Char('0') && lead <= QLatin1Char('9')) || lead == QLatin1Char('.')))
        return yuan + formattedAmount; // a dash that is no minus sign of a number
    if (money_text::isZeroAmount(rest))
        return yuan + rest.toString();
    return QStringLiteral("-") + yuan + rest.toString();
}

QString fixedAmount(double amount, int decimals)
{
    const QString text = QString::number(amount, 'f', decimals);
    if (text.startsWith(QLatin1Char('-')) && money_text::isZeroAmount(QStringView(text).mid(1)))
        return text.mid(1);
    return text;
}
