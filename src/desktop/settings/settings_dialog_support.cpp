/*
 * Each helper tries its sources or value types in a fixed order and takes the first that fits,
 * except clearDefaultButtons, which only changes a dialog's buttons.
 */
#include "desktop/settings/settings_dialog_support.h"

#include "core/storage/app_storage.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QDialog>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

// Call it after the buttons are built: findChildren sees the children present now, at any depth,
// and a button added later keeps its own default flags.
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

QString storedUserTypeText()
{
    const boost::json::object user = AppStorage::userInfo().value_or(boost::json::object());
    QString type;
    // A null `user_type` counts as missing and lets `type` have its turn.
    if (const auto *value = user.if_contains("user_type"); value && !value->is_null())
        type = valueText(*value);
    else if (const auto *typeValue = user.if_contains("type"); typeValue && !typeValue->is_null())
        type = valueText(*typeValue);
    else
        type = AppStorage::userType();
    return type.toLower();
}

bool isTruthySuccess(const boost::json::value *value)
{
    if (!value)
        return false;
    if (value->is_bool())
        return value->as_bool();
    // Numbers must equal 1 exactly, so 2 gives false, unlike the usual rule for truthy values.
    if (value->is_int64())
        return value->as_int64() == 1;
    if (value->is_uint64())
        return value->as_uint64() == 1;
    if (value->is_double())
        return value->as_double() == 1.0;
    return ecmaTrim(valueText(*value)).toLower() == QLatin1String("true");
}
