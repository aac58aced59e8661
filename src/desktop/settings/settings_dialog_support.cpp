#include "desktop/settings/settings_dialog_support.h"

#include "core/storage/app_storage.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFuture>
#include <QGuiApplication>
#include <QPromise>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <qcoro/qcorofuture.h>

#include <memory>

QCoro::Task<int> awaitDialogResult(QDialog *dialog)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    auto settled = std::make_shared<bool>(false);
    auto settle = [promise, settled](int result) {
        if (*settled)
            return;
        *settled = true;
        promise->addResult(result);
        promise->finish();
    };
    // Queued: the waiter resumes after the dialog's own handlers have run.
    QObject::connect(dialog, &QDialog::finished, qApp, settle, Qt::QueuedConnection);
    QObject::connect(dialog, &QObject::destroyed, qApp, [settle] { settle(QDialog::Rejected); },
                     Qt::QueuedConnection);
    QFuture<int> future = promise->future();
    co_await future;
    co_return future.result();
}

void clearDefaultButtons(QDialog *dialog)
{
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

QSize hostWindowSize(const QWidget *context)
{
    if (context)
        return context->window()->size();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->availableSize();
    return {1280, 800};
}

QString firstFilledText(const boost::json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const QString text = ecmaTrim(valueText(record.if_contains(key)));
        if (!text.isEmpty() && text.compare(QLatin1String("null"), Qt::CaseInsensitive) != 0)
            return text;
    }
    return {};
}

QString storedUserTypeText()
{
    const boost::json::object user = AppStorage::userInfo().value_or(boost::json::object());
    QString type;
    if (const auto *value = user.if_contains("user_type"); value && !value->is_null())
        type = valueText(*value);
    else if (const auto *typeValue = user.if_contains("type"); typeValue && !typeValue->is_null())
        type = valueText(*typeValue);
    else
        type = AppStorage::userType();
    return type.toLower();
}

bool isMainlandMobile(const QString &text)
{
    static const QRegularExpression pattern = ecmaRegex(QStringLiteral("^1[3-9]\\d{9}$"));
    return pattern.match(ecmaTrim(text)).hasMatch();
}

bool isTruthySuccess(const boost::json::value *value)
{
    if (!value)
        return false;
    if (value->is_bool())
        return value->as_bool();
    if (value->is_int64())
        return value->as_int64() == 1;
    if (value->is_uint64())
        return value->as_uint64() == 1;
    if (value->is_double())
        return value->as_double() == 1.0;
    return ecmaTrim(valueText(*value)).toLower() == QLatin1String("true");
}
