#include "desktop/inventory/desktop_new_phone_units_dialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNewPhoneUnitsDialog, "qnz.inventory.units")

QCoro::Task<json::value> showDesktopNewPhoneWorkbench(QWidget *, DesktopNewPhoneUnitsArgs args)
{
    qCInfo(lcNewPhoneUnitsDialog).noquote() << "new-phone units dialog not available yet for"
                                            << firstNonEmptyText(args.item, {"name", "model"});
    co_return json::value(nullptr);
}
