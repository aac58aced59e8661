/*
 * Runs the new repair order form, where the customer comes from a picker and the rest is typed.
 * The picker's result goes into a shared record that the click handler fills and the submit
 * callback reads, while the form dialog decides when to check and post. Choosing a customer is a
 * coroutine of its own, started from the button, so it can end after the form has gone.
 */
#include "desktop/workshop/desktop_add_repair_dialog.h"

#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/desktop_customer_picker.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_form_dialog.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_paint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {
namespace desktop_add_repair_dialog {

// Pointers into the tree under `body`, copied freely into the callbacks and valid only while
// `body` lives.
struct Form {
    QWidget *body = nullptr;
    Text *customerName = nullptr;
    Text *customerPhone = nullptr;
    DesktopSecondaryButton *chooseCustomer = nullptr;
    QLineEdit *model = nullptr;
    QPlainTextEdit *fault = nullptr;
    QLineEdit *imei = nullptr;
    QLineEdit *cost = nullptr;
};

// The customer as the picker gave it (kept whole) and what the order reads of it.
struct Chosen {
    json::object customer;
    // The texts stay empty until a customer is chosen.
    QString id;
    QString name;
    QString phone;
};

Text *sectionTitle(const QString &text, QWidget *parent)
{
    auto *title = new Text(text, parent);
    styleDesktopLabel(title, QColor(0x111827), 14, 700);
    return title;
}

// The customer card starts in its "nothing chosen" state, which showChosen() later replaces; the
// typed fields follow below it. `scope` is used only for translations.
Form buildForm(const QWidget *scope)
{
    const auto t = [scope](const char *key, const QString &zh) { return AppScope::t(scope, QString::fromLatin1(key), zh); };
    Form form;
    form.body = new QWidget;
    auto *column = new QVBoxLayout(form.body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    column->addWidget(sectionTitle(t("addRepairPage.sections.customer", QStringLiteral("客户信息")), form.body));
    column->addSpacing(6);
    auto *card = new QFrame(form.body);
    card->setObjectName(QStringLiteral("addRepairCustomerCard"));
    // The selector names the card, so the fill and the rounding do not pass to the labels and the
    // button inside it.
    card->setStyleSheet(QStringLiteral("#addRepairCustomerCard { background: #F8F8F8; border-radius: 8px; }"));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(12, 10, 12, 10);
    auto *who = new QVBoxLayout;
    who->setSpacing(2);
    form.customerName = new Text(QStringLiteral("未选择客户"), card);
    form.customerName->setObjectName(QStringLiteral("addRepairCustomerName"));
    styleDesktopLabel(form.customerName, QColor(0x111827), 14, 700);
    form.customerPhone = new Text(QString(), card);
    form.customerPhone->setObjectName(QStringLiteral("addRepairCustomerPhone"));
    styleDesktopLabel(form.customerPhone, QColor(0x6B7280), 12.5, 500);
    // An empty line would still take its place in the card, so it stays hidden until there is a
    // phone to show.
    form.customerPhone->hide();
    who->addWidget(form.customerName);
    who->addWidget(form.customerPhone);
    cardRow->addLayout(who, 1);
    form.chooseCustomer = new DesktopSecondaryButton(QStringLiteral("选择客户"), {}, card);
    form.chooseCustomer->setObjectName(QStringLiteral("addRepairChooseCustomer"));
    cardRow->addWidget(form.chooseCustomer);
    column->addWidget(card);
    column->addSpacing(16);

    column->addWidget(sectionTitle(t("addRepairPage.sections.device", QStringLiteral("设备信息")), form.body));
    column->addSpacing(6);
    form.model = addDesktopFormLine(column, QStringLiteral("设备型号"), true,
                                            t("addRepairPage.form.deviceModelPlaceholder", QStringLiteral("请输入设备型号")),
                                            QStringLiteral("addRepairModel"));
    column->addWidget(desktopFieldLabel(QStringLiteral("故障描述"), true, form.body));
    form.fault = new QPlainTextEdit(form.body);
    form.fault->setObjectName(QStringLiteral("addRepairFault"));
    form.fault->setPlaceholderText(t("addRepairPage.form.faultDescPlaceholder", QStringLiteral("请描述设备故障")));
    form.fault->setStyleSheet(desktopFieldStyleSheet(QStringLiteral("QPlainTextEdit")));
    form.fault->setFixedHeight(64);
    column->addWidget(form.fault);
    column->addSpacing(12);
    const QString optional = t("addRepairPage.form.optional", QStringLiteral("选填"));
    form.imei = addDesktopFormLine(column, QStringLiteral("串码"), false, optional, QStringLiteral("addRepairImei"));
    form.imei->setMaxLength(64);
    form.cost = addDesktopFormLine(column, QStringLiteral("预估费用"), false, optional, QStringLiteral("addRepairCost"));
    AppNumberField::makeMoney(form.cost);
    return form;
}

// Can run again for each new choice, so it sets every part anew: a customer without a phone hides
// the line the previous one may have shown.
void showChosen(const Form &form, const Chosen &chosen)
{
    // The chosen customer's own name and phone as the shop keeps them; the stand-in is the client's.
    if (chosen.name.isEmpty())
        form.customerName->setText(QStringLiteral("未命名客户"));
    else
        form.customerName->setShopText(chosen.name);
    form.customerPhone->setShopText(chosen.phone);
    form.customerPhone->setVisible(!chosen.phone.isEmpty());
    form.chooseCustomer->labelText()->setText(QStringLiteral("更换客户"));
}

// The arguments are taken by value on purpose: they are kept in the coroutine's frame, while
// references to the click handler's captures could dangle once the picker is awaited.
QCoro::Task<void> chooseCustomer(Form form, std::shared_ptr<Chosen> chosen, PickCustomer pick)
{
    QPointer<QWidget> body(form.body);
    QCoro::Task<std::optional<json::object>> picking = pick(form.body);
    const std::optional<json::object> customer = co_await std::move(picking);
    // The form may have been destroyed while the picker was open, and its labels with it. A picker
    // closed without a choice leaves the earlier customer in place.
    if (!body || !customer)
        co_return;
    chosen->customer = *customer;
    // The keys are tried in the order given, so a record without `id` but with `customer_id` still
    // yields one. All three texts are replaced together, and nothing of a former customer remains.
    chosen->id = firstNonEmptyText(*customer, {"id", "customer_id", "customerId"}, EmptyTexts::blankOrNull);
    chosen->name = firstNonEmptyText(*customer, {"name", "customer_name"}, EmptyTexts::blankOrNull);
    chosen->phone = firstNonEmptyText(*customer, {"phone", "mobile"}, EmptyTexts::blankOrNull);
    showChosen(form, *chosen);
}

// The customer's keys are sent even when none was chosen, as empty strings; the store id is left
// out when empty.
json::object orderBody(const Form &form, const Chosen &chosen, const QString &storeId)
{
    json::object body;
    if (!storeId.isEmpty())
        body["store_id"] = toJsonString(storeId);
    body["customer_id"] = toJsonString(chosen.id);
    body["customer_name"] = toJsonString(chosen.name);
    body["customer_phone"] = toJsonString(chosen.phone);
    body["device_model"] = toJsonString(form.model->text().trimmed());
    body["fault_desc"] = toJsonString(form.fault->toPlainText().trimmed());
    body["imei"] = toJsonString(form.imei->text().trimmed());
    bool isNumber = false;
    const double cost = form.cost->text().trimmed().toDouble(&isNumber);
    // An empty or unreadable cost leaves the key out, so "no estimate" differs from an estimate of
    // zero: "" sends nothing, "0" sends 0.
    if (isNumber)
        body["estimated_cost"] = cost;
    return body;
}

} // namespace desktop_add_repair_dialog
} // namespace

QCoro::Task<bool> showDesktopAddRepairDialog(QWidget *parent, PickCustomer pickCustomer)
{
    using namespace desktop_add_repair_dialog;
    // Filled in before the click handler copies it, so the handler always has a picker to call.
    if (!pickCustomer)
        pickCustomer = [](QWidget *context) { return showDesktopCustomerPickerDialog(context); };
    const Form form = buildForm(parent);
    // Shared because the click handler and the submit callback both need it, and a choice made
    // after the dialog opens must reach the order.
    auto chosen = std::make_shared<Chosen>();
    // With the body as context the connection ends with the form. A click handler cannot await, so
    // the coroutine is started detached.
    QObject::connect(form.chooseCustomer, &QPushButton::clicked, form.body, [form, chosen, pickCustomer] {
        startDetached(chooseCustomer(form, chosen, pickCustomer), QStringLiteral("repair customer"));
    });

    QPointer<QWidget> body(form.body);
    // Checks in the order of the fields on screen and stops at the first empty one, so the user
    // gets one message and the cursor where it belongs. A customer is not required.
    std::function<bool()> validate = [form]() {
        if (form.model->text().trimmed().isEmpty()) {
            AppToast::show(form.body, AppScope::t(form.body, QStringLiteral("addRepairPage.form.deviceModelPlaceholder"),
                                                  QStringLiteral("请输入设备型号")));
            form.model->setFocus();
            return false;
        }
        if (form.fault->toPlainText().trimmed().isEmpty()) {
            AppToast::show(form.body, AppScope::t(form.body, QStringLiteral("addRepairPage.form.faultDescPlaceholder"),
                                                  QStringLiteral("请描述设备故障")));
            form.fault->setFocus();
            return false;
        }
        return true;
    };
    // Holds the shared record, not its present content: the order carries the customer chosen last
    // before it is put together.
    std::function<QCoro::Task<std::optional<bool>>()> submit = [form, chosen, body] {
        return postDesktopStoreForm(body, QStringLiteral("/api/add-repair.php"),
                                    [form, chosen](const QString &storeId) { return orderBody(form, *chosen, storeId); });
    };
    DesktopFormDialogOptions options;
    options.confirmLabel = AppScope::t(parent, QStringLiteral("addRepairPage.actions.save"), QStringLiteral("保存维修单"));
    options.maxWidth = 560;
    const QString title = AppScope::t(parent, QStringLiteral("addRepairPage.title"), QStringLiteral("新建维修单"));
    QCoro::Task<std::optional<bool>> dialog = showDesktopFormDialog<bool>(parent, title, form.body, validate, submit, options);
    // From here on only the result is used, since the parent and the form may be gone.
    const std::optional<bool> saved = co_await std::move(dialog);
    // A dialog closed without a save has no value and counts as false.
    co_return saved.value_or(false);
}
