#include "desktop/inventory/desktop_product_edit_dialog.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProductEditDialog, "qnz.inventory.edit")

QCoro::Task<bool> showDesktopProductEditDialog(QWidget *, json::object item, bool, bool)
{
    qCInfo(lcProductEditDialog).noquote() << "product edit dialog not available yet for"
                                          << firstNonEmptyText(item, {"product_id", "id"});
    co_return false;
}
