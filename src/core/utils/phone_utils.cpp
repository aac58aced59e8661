#include "core/utils/phone_utils.h"

#include "core/localization/composed_sentence.h"
#include "core/utils/ecma_regex.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcPhone, "qnz.phone")

namespace {

// Full-width digits and plus to ASCII; everything else unchanged (both ranges lie in the BMP).
QString foldFullWidthDialCharacters(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0B)
            c = QLatin1Char('+');
    }
    return out;
}

} // namespace

QString normalizePhoneNumberForDialing(const QString &text)
{
    static const QRegularExpression telPrefix = ecmaRegex(QStringLiteral(R"(^tel\s*:\s*)"), {.caseInsensitive = true});
    static const QRegularExpression numberRun = ecmaRegex(QStringLiteral(
        R"(\+?\d(?:[\d\s\u00A0\u2000-\u200D\u202F\u205F\u3000\uFEFF()（）.·\-－—–]*\d)?)"));

    QString t = ecmaTrim(foldFullWidthDialCharacters(text));
    t.remove(telPrefix);
    if (t.isEmpty())
        return {};
    QRegularExpressionMatchIterator runs = numberRun.globalMatch(t);
    while (runs.hasNext()) {
        const QRegularExpressionMatch run = runs.next();
        QString dialable;
        int digits = 0;
        for (const QChar c : run.capturedView()) {
            if (c == QLatin1Char('+')) {
                dialable += c;
            } else if (c.unicode() >= u'0' && c.unicode() <= u'9') {
                dialable += c;
                ++digits;
            }
        }
        // A short number (110) counts only when it is all the text holds.
        const int least = run.capturedLength() == t.size() ? 3 : 5;
        if (digits >= least && digits <= 20)
            return dialable;
    }
    return {};
}

std::optional<QUrl> buildPhoneDialUri(const QString &text)
{
    const QString number = normalizePhoneNumberForDialing(text);
    if (number.isEmpty())
        return std::nullopt;
    QUrl uri;
    uri.setScheme(QStringLiteral("tel"));
    uri.setPath(number);
    return uri;
}

QCoro::Task<bool> dialPhoneNumber(QString text)
{
    const std::optional<QUrl> uri = buildPhoneDialUri(text);
    if (!uri)
        co_return false;
    try {
        const bool opened = QDesktopServices::openUrl(*uri);
        if (!opened)
            qCInfo(lcPhone) << "no application opened the dial link";
        co_return opened;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QString> dialPhoneNumberOrCopy(QString text)
{
    if (co_await dialPhoneNumber(text))
        co_return QString();
    const QString number = normalizePhoneNumberForDialing(text);
    const QString copied = number.isEmpty() ? ecmaTrim(text) : number;
    if (QClipboard *clipboard = QGuiApplication::clipboard(); clipboard && !copied.isEmpty())
        clipboard->setText(copied);
    co_return copied.isEmpty() ? QStringLiteral("拨号失败，已复制电话")
                               : composeSentence(QStringLiteral("sentence.dialFailedCopied"),
                                                 QStringLiteral("拨号失败，已复制电话：{phone}"),
                                                 {{.name = QStringLiteral("phone"), .text = copied}});
}
