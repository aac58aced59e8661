#include "core/widgets/app_number_field.h"

#include "core/widgets/app_toast.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

namespace {
namespace app_number_field {

constexpr int countDigits = 9;

// A Chinese input method's full-width forms (digits, "．", "，", "－", the ideographic space) as the ASCII
// characters they stand for; every other character as it is.
QChar halfWidth(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFEE0));
    if (u == 0x3000)
        return QLatin1Char(' ');
    return c;
}

// The text in half-width forms, without blanks at its ends and without grouping commas, and where the caret
// lands in it.
QString withoutGrouping(const QString &input, int &pos)
{
    QString text(input.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < input.size(); ++i)
        text[i] = halfWidth(input.at(i));
    int start = 0;
    int end = int(text.size());
    while (start < end && text.at(start).isSpace())
        ++start;
    while (end > start && text.at(end - 1).isSpace())
        --end;
    QString kept;
    int caret = 0;
    for (int i = start; i < end; ++i) {
        if (text.at(i) == QLatin1Char(','))
            continue;
        kept.append(text.at(i));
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
        // ASCII digits once the full-width forms are read as such: other Unicode digits are refused like any
        // other character.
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
    int caret = 0;
    return withoutGrouping(text, caret);
}

// An edit the field refused says why: the field keeps its text and a line tells what it takes.
void sayWhyRefused(QLineEdit *field, bool money)
{
    QObject::connect(field, &QLineEdit::inputRejected, field, [field, money] {
        AppToast::show(field, money ? QStringLiteral("金额只能输入数字，最多两位小数")
                                    : QStringLiteral("数量只能输入整数，最多 9 位"));
    });
}

} // namespace app_number_field
} // namespace

namespace AppNumberField {

void makeMoney(QLineEdit *field)
{
    field->setValidator(new app_number_field::NumberValidator(true, field));
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    app_number_field::sayWhyRefused(field, true);
}

void makeCount(QLineEdit *field)
{
    field->setValidator(new app_number_field::NumberValidator(false, field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    app_number_field::sayWhyRefused(field, false);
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
