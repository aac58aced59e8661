#include "core/widgets/app_input_formatters.h"

#include <QRegularExpression>

namespace {

class MoneyValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        // ASCII digits only: full-width and other Unicode digits are refused like any other character.
        static const QRegularExpression valid(QStringLiteral("^[0-9]*(\\.[0-9]*)?$"));
        if (input.isEmpty())
            return Acceptable;
        if (input == QLatin1String(".")) {
            input = QStringLiteral("0.");
            pos = 2;
            return Acceptable;
        }
        return valid.match(input).hasMatch() ? Acceptable : Invalid;
    }
};

class DigitsValidator : public QValidator
{
public:
    DigitsValidator(int maxLength, QObject *parent)
        : QValidator(parent)
        , m_maxLength(maxLength)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int caret = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                digits.append(c);
                if (i < pos)
                    ++caret;
            }
        }
        if (m_maxLength > 0 && digits.size() > m_maxLength)
            digits.truncate(m_maxLength);
        input = digits;
        pos = std::min(caret, int(digits.size()));
        return Acceptable;
    }

private:
    int m_maxLength;
};

} // namespace

QValidator *AppInputFormatters::money(QObject *parent)
{
    return new MoneyValidator(parent);
}

QValidator *AppInputFormatters::phone(QObject *parent)
{
    return new DigitsValidator(11, parent);
}

QValidator *AppInputFormatters::integer(QObject *parent)
{
    return new DigitsValidator(0, parent);
}
