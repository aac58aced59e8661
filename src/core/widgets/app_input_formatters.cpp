/*
 * Filters by rewriting: validate() replaces the text with its ASCII digits, cut to the maximum
 * length, and then accepts it.
 */
#include "core/widgets/app_input_formatters.h"

namespace {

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
                // Counting only the digits before the caret keeps it at the same place in the
                // text: with the caret after "1a2" in "1a23", it ends up after "12" in "123".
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

QValidator *AppInputFormatters::phone(QObject *parent)
{
    return new DigitsValidator(11, parent);
}
