#include "core/widgets/app_number_field.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

namespace {
namespace app_number_field {

constexpr int countDigits = 9;

// The text without blanks at its ends and without grouping commas, and where the caret lands in it.
QString withoutGrouping(const QString &input, int &pos)
{
    int start = 0;
    int end = int(input.size());
    while (start < end && input.at(start).isSpace())
        ++start;
    while (end > start && input.at(end - 1).isSpace())
        --end;
    QString kept;
    int caret = 0;
    for (int i = start; i < end; ++i) {
        if (input.at(i) == QLatin1Char(','))
            continue;
        kept.append(input.at(i));
        if (i < pos)
            ++caret;
    }
    pos = caret;
    return kept;
}

class NumberValidator : public QValidator
{
public:
    NumberValidator(bool money, QObject *parent)
        : QValidator(parent)
        , m_money(money)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        // ASCII digits only: full-width and other Unicode digits are refused like any other character.
        static const QRegularExpression money(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?$"));
        static const QRegularExpression count(QStringLiteral("^[0-9]{0,%1}$").arg(countDigits));
        int caret = pos;
        QString kept = withoutGrouping(input, caret);
        if (m_money && kept == QLatin1String(".")) {
            kept = QStringLiteral("0.");
            caret = 2;
        }
        if (!(m_money ? money : count).match(kept).hasMatch())
            return Invalid;
        input = kept;
        pos = caret;
        return Acceptable;
    }

private:
    bool m_money;
};

QString cleaned(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return t;
}

} // namespace app_number_field
} // namespace

namespace AppNumberField {

void makeMoney(QLineEdit *field)
{
    field->setValidator(new app_number_field::NumberValidator(true, field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void makeCount(QLineEdit *field)
{
    field->setValidator(new app_number_field::NumberValidator(false, field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
}

std::optional<double> moneyValue(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString t = app_number_field::cleaned(text);
    if (!amount.match(t).hasMatch())
        return std::nullopt;
    return t.toDouble();
}

std::optional<int> countValue(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(app_number_field::countDigits));
    const QString t = app_number_field::cleaned(text);
    if (!digits.match(t).hasMatch())
        return std::nullopt;
    return t.toInt();
}

} // namespace AppNumberField
