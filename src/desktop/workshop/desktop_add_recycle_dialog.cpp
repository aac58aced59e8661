/*
 * Runs the trade-in form from permission check to result. A refused user leaves before a widget is
 * made; otherwise the form is built and handed to the shared form dialog with two callbacks, one
 * that checks the input and one that posts it. Both callbacks hold copies of the same set of field
 * pointers, so they read what is in the fields when they run.
 */
#include "desktop/workshop/desktop_add_recycle_dialog.h"

#include "core/auth/staff_permission.h"
#include "core/scope/app_scope.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_input_formatters.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_form_dialog.h"
#include "desktop/widgets/desktop_form_fields.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {
namespace desktop_add_recycle_dialog {

// Plain pointers into one widget tree: the fields live under `body` and are valid only as long as
// it is. Copying the struct copies the pointers, not the fields.
struct Form {
    QWidget *body = nullptr;
    QLineEdit *item = nullptr;
    QLineEdit *realName = nullptr;
    QLineEdit *phone = nullptr;
    QLineEdit *price = nullptr;
    QPlainTextEdit *notes = nullptr;
};

// `scope` serves only to look up translations. The body is returned without a parent, for the
// caller to hand to the dialog.
Form buildForm(const QWidget *scope)
{
    const auto t = [scope](const char *key, const QString &zh) { return AppScope::t(scope, QString::fromLatin1(key), zh); };
    Form form;
    form.body = new QWidget;
    auto *column = new QVBoxLayout(form.body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    form.item = addDesktopFormLine(column, QStringLiteral("回收物品"), true,
                                           t("addRecyclePage.form.itemNamePlaceholder", QStringLiteral("请输入回收物品名称")),
                                           QStringLiteral("addRecycleItem"));
    form.item->setMaxLength(100);
    form.realName = addDesktopFormLine(column, QStringLiteral("姓名"), false,
                                               t("addRecyclePage.form.realNamePlaceholder", QStringLiteral("请输入真实姓名")),
                                               QStringLiteral("addRecycleRealName"));
    form.realName->setMaxLength(50);
    form.phone = addDesktopFormLine(column, QStringLiteral("手机号"), false, t("addRecyclePage.form.phonePlaceholder", QStringLiteral("请输入手机号")),
                                            QStringLiteral("addRecyclePhone"));
    // The line edit does not own its validator, so the validator is made its child and goes with
    // it.
    form.phone->setValidator(AppInputFormatters::phone(form.phone));
    form.phone->setMaxLength(11);
    form.price = addDesktopFormLine(column, QStringLiteral("回收价格"), false, QStringLiteral("0.00"), QStringLiteral("addRecyclePrice"));
    AppNumberField::makeMoney(form.price);
    column->addWidget(desktopFieldLabel(QStringLiteral("备注"), false, form.body));
    form.notes = new QPlainTextEdit(form.body);
    form.notes->setObjectName(QStringLiteral("addRecycleNotes"));
    form.notes->setPlaceholderText(t("addRecyclePage.form.notesPlaceholder", QStringLiteral("请输入备注（选填）")));
    form.notes->setStyleSheet(desktopFieldStyleSheet(QStringLiteral("QPlainTextEdit")));
    form.notes->setFixedHeight(72);
    column->addWidget(form.notes);
    return form;
}

// Reads the fields at the moment of the call, with outer spaces cut. Optional texts left empty are
// still sent, as empty strings; only an empty store id leaves its key out.
json::object recordBody(const Form &form, const QString &storeId)
{
    json::object body;
    if (!storeId.isEmpty())
        body["store_id"] = toJsonString(storeId);
    body["item_name"] = toJsonString(form.item->text().trimmed());
    body["real_name"] = toJsonString(form.realName->text().trimmed());
    body["phone"] = toJsonString(form.phone->text().trimmed());
    bool isNumber = false;
    const double price = form.price->text().trimmed().toDouble(&isNumber);
    // The price key is always sent: "12.50" gives 12.5, and an empty or unreadable text gives 0.
    body["price"] = isNumber ? price : 0.0;
    body["notes"] = toJsonString(form.notes->toPlainText().trimmed());
    return body;
}

} // namespace desktop_add_recycle_dialog
} // namespace

QCoro::Task<std::optional<bool>> showDesktopAddRecycleDialog(QWidget *parent)
{
    using namespace desktop_add_recycle_dialog;
    if (!checkAddInventoryPermission()) {
        AppToast::show(parent, AppScope::literal(parent, QStringLiteral("暂无入库权限")));
        co_return std::nullopt;
    }
    const Form form = buildForm(parent);
    // Becomes null if the form is destroyed, which the plain pointers in Form cannot show.
    QPointer<QWidget> body(form.body);
    // Only the item is required, and spaces alone count as empty. The user is told and the cursor
    // put in the field before false is returned.
    std::function<bool()> validate = [form]() {
        if (!form.item->text().trimmed().isEmpty())
            return true;
        AppToast::show(form.body, AppScope::t(form.body, QStringLiteral("addRecyclePage.validation.itemNameRequired"),
                                              QStringLiteral("请输入回收物品名称")));
        form.item->setFocus();
        return false;
    };
    std::function<QCoro::Task<std::optional<bool>>()> submit = [form, body] {
        // The store id comes in as an argument, so the request body is put together only once the
        // id is known.
        return postDesktopStoreForm(body, QStringLiteral("/api/add-recycle-simple.php"),
                                    [form](const QString &storeId) { return recordBody(form, storeId); });
    };
    DesktopFormDialogOptions options;
    options.confirmLabel = AppScope::t(parent, QStringLiteral("addRecyclePage.actions.save"), QStringLiteral("保存登记"));
    options.maxWidth = 520;
    const QString title = AppScope::t(parent, QStringLiteral("addRecyclePage.title"), QStringLiteral("回收登记"));
    QCoro::Task<std::optional<bool>> dialog = showDesktopFormDialog<bool>(parent, title, form.body, validate, submit, options);
    const std::optional<bool> saved = co_await std::move(dialog);
    // After the wait neither `parent` nor the form is touched, as either may be gone by then. What
    // counts is whether the dialog gave a value.
    if (!saved)
        co_return std::nullopt;
    co_return true;
}
