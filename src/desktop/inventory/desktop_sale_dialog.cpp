/*
 * Sells a stocked item or edits an earlier sale in a modal form, and lets the user choose one unit
 * out of a group of new phones. showDesktopSaleDialog() turns the row into a Prefill, opens
 * SaleDialog with it and waits; true means the dialog was accepted. Inside the dialog, handlers
 * change the quantity, payment or customer members and then call refresh(), which redraws the
 * controls from that state. submit() copies the form, resolves the account, posts the request and
 * then accepts the dialog. showNewPhoneUnitPicker() returns the chosen unit merged with its group,
 * or nothing when it is dismissed.
 */
#include "desktop/inventory/desktop_sale_dialog.h"

#include "core/auth/auth_context_resolver.h"
#include "core/localization/composed_sentence.h"
#include "core/network/api_client.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/dashboard_refresh_helper.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/desktop_customer_picker.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_format.h"
#include "features/inventory/sales/sale_request_body.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
namespace desktop_sale_dialog {

using InventoryRows::firstNonEmpty;

// Starting text for a money field: 99.5 becomes "99.50", while zero and negative values give an
// empty string, so the field shows its placeholder instead of a zero amount.
QString twoDecimals(double value)
{
    return value > 0 ? QString::number(value, 'f', 2) : QString();
}

// The payment chips are plain push buttons without a checked state. refresh() restyles both from
// m_payment, so one looks selected and the other does not.
QString chipStyle(bool active)
{
    return active ? QStringLiteral("QPushButton { background: #FFF7E0; border: 1px solid #F6D27A; color: #B45309;"
                                   " border-radius: 8px; font-weight: 700; padding: 6px 14px; }")
                  : QStringLiteral("QPushButton { background: #F8FAFD; border: 1px solid #E6EAF2; color: #374151;"
                                   " border-radius: 8px; padding: 6px 14px; }");
}

// Caps the card at 520 x 720 and keeps it inside a smaller window: a 500 x 700 window gives 444 x
// 652. The second argument is not used; it is part of the signature of the size function passed to
// the base class.
QSize saleSize(const QSize &window, int)
{
    return QSize(std::min(520, window.width() - 56), std::min(720, window.height() - 48));
}

// The same rule as saleSize() with other caps: a 1280 x 680 window gives 560 x 632.
QSize pickerSize(const QSize &window, int)
{
    return QSize(std::min(560, window.width() - 56), std::min(640, window.height() - 48));
}

// Quantity, payment method and customer live in members and are drawn by refresh(). Price, credit
// amount, extra cost, its note and the remark live in their widgets until submit() reads them, so
// a change to the form has to keep both halves in mind.
class SaleDialog : public DesktopBarrierDialog
{
public:
    // The base class builds its caption from row before m_row takes it over, because bases are
    // initialised before members. The later initialisers read m_row, since row is moved from by
    // then. A prefilled quantity below 1 is raised to 1, which is the lower bound the minus button
    // keeps.
    SaleDialog(QWidget *parent, json::object row, bool editing, InventorySale::Prefill fill, DesktopSaleDialogHooks hooks)
        : DesktopBarrierDialog(parent, editing ? QStringLiteral("编辑销售") : QStringLiteral("商品出库"),
                               InventoryRows::titleOf(row).isEmpty() ? QStringLiteral("未命名商品") : InventoryRows::titleOf(row),
                               &saleSize)
        , m_row(std::move(row))
        , m_editing(editing)
        , m_productId(InventoryRows::productId(m_row))
        , m_stock(InventoryRows::qty(m_row))
        , m_quantity(std::max(1, fill.quantity))
        , m_payment(fill.paymentMethod)
        , m_customerId(fill.customerId)
        , m_customerName(fill.customerName)
        , m_customerPhone(fill.customerPhone)
        , m_customerAddress(fill.customerAddress)
        , m_hooks(std::move(hooks))
    {
        setObjectName(QStringLiteral("desktopSaleDialog"));
        // Only a real product title is set as shop text. The fallback "未命名商品" stays as it was
        // handed to the base class, because it is the client's own wording.
        if (const QString product = InventoryRows::titleOf(m_row); !product.isEmpty())
            captionText()->setShopText(product);
        auto *scroll = new QScrollArea(card());
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        content->setObjectName(QStringLiteral("saleDialogContent"));
        content->setStyleSheet(QStringLiteral("QWidget#saleDialogContent { background: white; }"));
        scroll->viewport()->setStyleSheet(QStringLiteral("background: white;"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(18, 14, 18, 14);
        column->setSpacing(8);

        if (!m_editing) {
            auto *pill = new QLabel(AppScope::t(parent, QStringLiteral("sentence.stockCount"), QStringLiteral("库存 {count}"),
                                                {{QStringLiteral("count"), QString::number(m_stock)}}),
                                    content);
            pill->setObjectName(QStringLiteral("saleStockPill"));
            pill->setStyleSheet(QStringLiteral("background: #EFF6FF; color: #1D4ED8; border-radius: 10px; padding: 2px 10px; font-weight: 700;"));
            column->addWidget(pill, 0, Qt::AlignLeft);
        }

        column->addWidget(desktopFieldLabel(QStringLiteral("出售数量"), false, content));
        auto *quantityRow = new QHBoxLayout;
        m_minus = qtyButton(QStringLiteral("-"), QStringLiteral("saleMinus"), content);
        m_quantityText = new QLabel(content);
        m_quantityText->setObjectName(QStringLiteral("saleQuantity"));
        m_quantityText->setMinimumWidth(40);
        m_quantityText->setAlignment(Qt::AlignCenter);
        m_quantityText->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800;"));
        m_plus = qtyButton(QStringLiteral("+"), QStringLiteral("salePlus"), content);
        connect(m_minus, &QPushButton::clicked, this, [this] {
            if (m_quantity > 1)
                --m_quantity;
            refresh();
        });
        connect(m_plus, &QPushButton::clicked, this, [this] {
            // A new sale stops at the stock, while an edit has no upper limit here. With a stock
            // of 3, plus works at 1 and 2 and does nothing at 3. refresh() uses the same condition
            // to enable the button, so the two must change together.
            if (m_editing || m_quantity < m_stock)
                ++m_quantity;
            refresh();
        });
        quantityRow->addWidget(m_minus);
        quantityRow->addWidget(m_quantityText);
        quantityRow->addWidget(m_plus);
        quantityRow->addStretch(1);
        auto *hint = new QLabel(m_editing ? AppScope::literal(parent, QStringLiteral("已售数量"))
                                          : AppScope::t(parent, QStringLiteral("sentence.sellableCount"), QStringLiteral("可售 {count}"),
                                                        {{QStringLiteral("count"), QString::number(m_stock)}}),
                                content);
        hint->setObjectName(QStringLiteral("saleStockHint"));
        hint->setStyleSheet(QStringLiteral("color: #6B7280;"));
        quantityRow->addWidget(hint);
        column->addLayout(quantityRow);

        column->addWidget(desktopFieldLabel(QStringLiteral("成交金额"), false, content));
        m_price = moneyField(QStringLiteral("salePrice"), QStringLiteral("请输入成交金额"), fill.salePriceText, content);
        // Connected after the field has received its starting text, because refresh() touches
        // widgets that are created further down. From then on a change of the price re-evaluates
        // the confirm button.
        connect(m_price, &QLineEdit::textChanged, this, [this] { refresh(); });
        column->addWidget(m_price);

        column->addWidget(desktopFieldLabel(QStringLiteral("收款方式"), false, content));
        auto *chips = new QHBoxLayout;
        m_cash = new QPushButton(AppScope::literal(parent, QStringLiteral("结清")), content);
        m_cash->setObjectName(QStringLiteral("saleCashChip"));
        m_credit = new QPushButton(AppScope::literal(parent, QStringLiteral("赊账")), content);
        m_credit->setObjectName(QStringLiteral("saleCreditChip"));
        connect(m_cash, &QPushButton::clicked, this, [this] { choosePayment(QStringLiteral("cash")); });
        connect(m_credit, &QPushButton::clicked, this, [this] { choosePayment(QStringLiteral("credit")); });
        chips->addWidget(m_cash, 1);
        chips->addWidget(m_credit, 1);
        column->addLayout(chips);

        m_creditLabel = desktopFieldLabel(QStringLiteral("赊账金额"), false, content);
        column->addWidget(m_creditLabel);
        m_creditAmount = moneyField(QStringLiteral("saleCreditAmount"), QStringLiteral("请输入赊账金额"), fill.creditAmountText, content);
        column->addWidget(m_creditAmount);

        column->addWidget(desktopFieldLabel(QStringLiteral("客户"), false, content));
        m_customerBox = new QPushButton(content);
        m_customerBox->setObjectName(QStringLiteral("saleCustomerBox"));
        m_customerBox->setIcon(appIcon(QStringLiteral("arrow_forward"), QColor(0x9CA3AF)));
        // Right-to-left layout puts the arrow icon at the right end of the button; the style sheet
        // keeps the customer text aligned to the left.
        m_customerBox->setLayoutDirection(Qt::RightToLeft);
        m_customerBox->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: #F8F8F8; border-radius: 8px; padding: 10px 12px; }"));
        connect(m_customerBox, &QPushButton::clicked, this, [this] { startPickCustomer(); });
        column->addWidget(m_customerBox);
        // The walk-in word and the button captions the refresh sets read in the language of the moment.
        new AppScopeBinding(m_customerBox, [this] {
            // refresh() dereferences the confirm button, which is created later in this
            // constructor, so a call of the binding before that point must do nothing.
            if (m_confirm)
                refresh();
        });

        column->addWidget(desktopFieldLabel(QStringLiteral("额外成本（可选）"), false, content));
        m_extraCost = moneyField(QStringLiteral("saleExtraCost"), QStringLiteral("如快递费、贴膜等"), fill.extraCostText, content);
        column->addWidget(m_extraCost);
        m_extraNote = new QLineEdit(fill.extraCostNote, content);
        m_extraNote->setObjectName(QStringLiteral("saleExtraNote"));
        desktopFieldDecoration(m_extraNote, AppScope::literal(parent, QStringLiteral("额外成本说明")));
        column->addWidget(m_extraNote);

        column->addWidget(desktopFieldLabel(QStringLiteral("备注（可选）"), false, content));
        m_remark = new QPlainTextEdit(fill.remark, content);
        m_remark->setObjectName(QStringLiteral("saleRemark"));
        m_remark->setPlaceholderText(AppScope::literal(parent, QStringLiteral("备注信息")));
        m_remark->setFixedHeight(58);
        m_remark->setStyleSheet(desktopFieldStyleSheet(QStringLiteral("QPlainTextEdit")));
        column->addWidget(m_remark);
        column->addStretch(1);
        scroll->setWidget(content);
        bodyLayout()->addWidget(scroll, 1);

        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(18, 8, 18, 14);
        auto *cancel = new QPushButton(AppScope::literal(parent, QStringLiteral("取消")), card());
        cancel->setObjectName(QStringLiteral("saleCancel"));
        cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F3F4F6; color: #374151; border-radius: 8px; padding: 8px 18px; }"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // Created without a caption: refresh() sets it, as it depends on both m_busy and
        // m_editing.
        m_confirm = new QPushButton(card());
        m_confirm->setObjectName(QStringLiteral("saleConfirm"));
        m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: #FFEB3B; color: #111827; font-weight: 800; border-radius: 8px; padding: 8px 18px; }"
                                                " QPushButton:disabled { background: #F3F4F6; color: #9CA3AF; }"));
        connect(m_confirm, &QPushButton::clicked, this, [this] { startSubmit(); });
        bar->addWidget(cancel, 1);
        bar->addWidget(m_confirm, 2);
        bodyLayout()->addLayout(bar);
        // A form that opens on credit gets the same default as a press on the credit chip: the
        // whole price is owed until another amount is typed.
        if (m_payment == QLatin1String("credit") && m_creditAmount->text().trimmed().isEmpty())
            m_creditAmount->setText(m_price->text().trimmed());
        refresh();
    }

    // The one condition for sending: a positive price, at least one unit and no submit under way.
    // refresh() uses it for the button state and startSubmit() as the gate, so a new requirement
    // belongs here.
    bool confirmEnabled() const
    {
        return saleAmountOf(m_price->text()) > 0 && m_quantity > 0 && !m_busy;
    }

private:
    QPushButton *qtyButton(const QString &label, const QString &name, QWidget *parent)
    {
        auto *button = new QPushButton(label, parent);
        button->setObjectName(name);
        button->setFixedSize(36, 36);
        button->setStyleSheet(QStringLiteral("QPushButton { background: #F3F4F6; border-radius: 8px; font-size: 18px; font-weight: 800; }"
                                             " QPushButton:disabled { color: #D1D5DB; }"));
        return button;
    }

    // The parent argument is the content widget that owns the field. The placeholder is looked up
    // through this->parentWidget() instead, the dialog's own parent, as in refresh().
    QLineEdit *moneyField(const QString &name, const QString &hint, const QString &text, QWidget *parent)
    {
        auto *field = new QLineEdit(text, parent);
        field->setObjectName(name);
        AppNumberField::makeMoney(field);
        desktopFieldDecoration(field, AppScope::literal(this->parentWidget(), hint));
        return field;
    }

    // The debt defaults to the price, but only in an empty field: with a price of 1280, pressing
    // credit fills in 1280, while a typed 500 stays. Choosing cash hides the credit amount without
    // clearing it, so a switch back to credit finds the earlier text again.
    void choosePayment(const QString &method)
    {
        m_payment = method;
        if (method == QLatin1String("credit") && m_creditAmount->text().trimmed().isEmpty())
            m_creditAmount->setText(m_price->text().trimmed());
        refresh();
    }

    // Brings the controls in line with the members and can be called at any time once the
    // constructor has built them. It never writes to the input fields, so calling it from the
    // price field's textChanged does not loop or move the cursor.
    void refresh()
    {
        m_quantityText->setText(QString::number(m_quantity));
        m_minus->setEnabled(!m_busy && m_quantity > 1);
        m_plus->setEnabled(!m_busy && (m_editing || m_quantity < m_stock));
        // Anything other than exactly "credit" is drawn as cash. prefill() and the two chips
        // supply only these two values.
        const bool credit = m_payment == QLatin1String("credit");
        m_cash->setStyleSheet(chipStyle(!credit));
        m_credit->setStyleSheet(chipStyle(credit));
        m_creditLabel->setVisible(credit);
        m_creditAmount->setVisible(credit);
        // The customer's name as the shop keeps it; "散客" is the client's word for nobody in particular.
        // A sale to nobody in particular is kept as "散客" without a customer; a customer of that name has an id.
        const bool walkIn = m_customerName.trimmed().isEmpty()
                            || (m_customerName.trimmed() == QStringLiteral("散客") && m_customerId.trimmed().isEmpty());
        QString shown = walkIn ? AppScope::literal(parentWidget(), QStringLiteral("散客")) : m_customerName.trimmed();
        // The mark is set on each refresh because the same button can go from a walk-in to a named
        // customer and back. A customer's name is shop data, while the walk-in word is translated.
        markShopText(m_customerBox, !walkIn);
        if (!m_customerPhone.trimmed().isEmpty())
            shown += QStringLiteral("  ") + m_customerPhone.trimmed();
        m_customerBox->setText(shown);
        // The fields and chips are locked together while a submit is under way. The plus and minus
        // buttons are handled above because they also depend on the quantity.
        for (QWidget *control : {static_cast<QWidget *>(m_price), static_cast<QWidget *>(m_cash), static_cast<QWidget *>(m_credit),
                                 static_cast<QWidget *>(m_creditAmount), static_cast<QWidget *>(m_customerBox),
                                 static_cast<QWidget *>(m_extraCost), static_cast<QWidget *>(m_extraNote), static_cast<QWidget *>(m_remark)})
            control->setEnabled(!m_busy);
        m_confirm->setText(m_busy ? QStringLiteral("…")
                                  : AppScope::literal(parentWidget(), m_editing ? QStringLiteral("保存") : QStringLiteral("确认出库")));
        m_confirm->setEnabled(confirmEnabled());
    }

    void startPickCustomer()
    {
        QPointer<SaleDialog> self(this);
        // The lambda captures nothing and gets the dialog as a parameter. Parameters are copied
        // into the coroutine frame, whereas captures would stay in the closure object, which is
        // gone once startPickCustomer() returns and the picker is still open.
        auto task = [](QPointer<SaleDialog> dialog) -> QCoro::Task<void> {
            // Copied into the coroutine frame, so the callable stays alive during the await even
            // if the dialog that holds the hooks is deleted. A hook that is set replaces the
            // built-in customer picker.
            auto pick = dialog->m_hooks.pickCustomer;
            QWidget *host = dialog;
            std::optional<json::object> customer;
            if (pick) {
                customer = co_await pick(host);
            } else {
                customer = co_await showDesktopCustomerPickerDialog(host);
            }
            // The dialog may have been deleted while the picker was open, so it is tested before
            // its members are touched. A picker closed without a choice leaves the present
            // customer as it was.
            if (!dialog || !customer)
                co_return;
            // The four fields are replaced together, including by empty values, so the phone or
            // address of the previous customer cannot stay attached to the new one.
            dialog->m_customerId = firstNonEmpty(*customer, {"id", "customer_id"});
            const QString name = firstNonEmpty(*customer, {"name", "customer_name"});
            dialog->m_customerName = name; // none: the sale goes out as a walk-in
            dialog->m_customerPhone = firstNonEmpty(*customer, {"phone", "mobile"});
            dialog->m_customerAddress = firstNonEmpty(*customer, {"address"});
            dialog->refresh();
        };
        startDetached(task(self), QStringLiteral("sale dialog customer pick"));
    }

    void startSubmit()
    {
        // Tested again and not left to the disabled button alone: once m_busy is set, a further
        // call ends here and cannot start a second request.
        if (!confirmEnabled())
            return;
        startDetached(submit(QPointer<SaleDialog>(this)), QStringLiteral("sale dialog submit"));
    }

    // Static, with a QPointer instead of this, because the dialog can be destroyed during any of
    // the awaits. After an await, self has to be tested before it is used.
    static QCoro::Task<void> submit(QPointer<SaleDialog> self)
    {
        // Toasts go on the parent widget, which is tracked separately as it can also disappear
        // during an await. The dialog therefore needs a parent: with a null host the coroutine
        // ends after the account check, before the post.
        QWidget *toastHost = self->parentWidget();
        QPointer<QWidget> host(toastHost);
        // The form is read once, as it was checked, and the dialog is busy from the press: the account check can
        // be a round trip, and neither a second press nor a field typed meanwhile may reach the sale.
        SaleRequestInput input;
        input.productId = self->m_productId;
        // Only an edit names an existing sale record; for a new sale the id keeps the default
        // value of SaleRequestInput.
        if (self->m_editing)
            input.saleRecordId = InventoryRows::saleRecordId(self->m_row);
        input.customerId = self->m_customerId;
        input.customerName = self->m_customerName;
        input.customerPhone = self->m_customerPhone;
        input.customerAddress = self->m_customerAddress;
        input.salePriceText = self->m_price->text();
        input.quantity = self->m_quantity;
        input.extraCostText = self->m_extraCost->text();
        input.extraCostNote = self->m_extraNote->text();
        input.remark = self->m_remark->toPlainText();
        input.paymentMethod = self->m_payment;
        input.creditAmountText = self->m_creditAmount->text();
        const bool editing = self->m_editing;
        // Set before refresh(), which reads it to lock the controls and to show "…" on the confirm
        // button.
        self->m_busy = true;
        self->setSaving(true); // a sale on its way is never left without its toast and reload
        self->refresh();
        AuthResolveOptions options;
        options.requireStoreId = true;
        const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(options);
        // Nothing has been posted yet at this point, so leaving here gives up the sale without a
        // trace on the server side.
        if (!self || !host)
            co_return;
        // Without a user the lock is undone in full: busy flag, saving state, then a refresh that
        // reads the cleared flag. The form keeps its text, so the user can sign in and confirm
        // again.
        if (auth.userId.trimmed().isEmpty()) {
            self->m_busy = false;
            self->setSaving(false);
            self->refresh();
            AppToast::show(host, AppScope::literal(host, QStringLiteral("请先登录")));
            co_return;
        }
        // The operator comes from the stored user data, while the user and store ids come from the
        // account resolved above; the request carries both.
        const auto [operatorId, operatorName] = InventorySale::operatorInfo();
        input.userId = auth.userId;
        input.storeId = auth.storeId;
        input.operatorId = operatorId;
        input.operatorName = operatorName;
        ApiPostOptions post;
        post.body = buildSaleRequestBody(SaleSender::desktopDialog, input);
        std::exception_ptr failure;
        try {
            const auto endpoint = desktopSaleEndpoint(editing);
            co_await ApiClient::instance().post(endpoint, post);
        } catch (...) {
            failure = std::current_exception();
        }
        // A failed post returns the dialog to an editable state with the typed values in place.
        // The message names the action that failed, "更新" for an edit and "出库" for a new sale.
        if (failure) {
            if (!self || !host)
                co_return;
            self->m_busy = false;
            self->setSaving(false);
            self->refresh();
            AppToast::show(host, userFacingActionErrorMessage(failure, editing ? QStringLiteral("更新") : QStringLiteral("出库")));
            co_return;
        }
        // The sale has been accepted by now, so an error while marking the dashboard must not look
        // like a failed sale and is dropped. This runs even when the dialog is gone. m_busy is
        // still set, so the same form cannot be posted again before accept().
        try {
            co_await DashboardRefreshHelper::markDirty();
        } catch (...) {
        }
        if (self)
            self->accept();
    }

    // Declared first on purpose: members are initialised in declaration order, and m_productId and
    // m_stock are computed from m_row. Moving it below them would make them read an object that
    // does not exist yet.
    json::object m_row;
    bool m_editing;
    QString m_productId;
    int m_stock;
    int m_quantity;
    // Holds "cash" or "credit", the values normalizePaymentMethod() returns, and not a label meant
    // for display.
    QString m_payment;
    QString m_customerId, m_customerName, m_customerPhone, m_customerAddress;
    DesktopSaleDialogHooks m_hooks;
    // True from the press on confirm until a failure clears it. After a successful post it stays
    // true until the dialog closes.
    bool m_busy = false;
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QLabel *m_quantityText = nullptr;
    QLineEdit *m_price = nullptr;
    QPushButton *m_cash = nullptr;
    QPushButton *m_credit = nullptr;
    QWidget *m_creditLabel = nullptr;
    QLineEdit *m_creditAmount = nullptr;
    QPushButton *m_customerBox = nullptr;
    QLineEdit *m_extraCost = nullptr;
    QLineEdit *m_extraNote = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    // Null until the end of the constructor; the language binding uses that to tell whether the
    // form is complete.
    QPushButton *m_confirm = nullptr;
};

} // namespace desktop_sale_dialog
} // namespace

namespace InventorySale {

using InventoryRows::firstNonEmpty;

// Reduces a payment text to "credit" or "cash". Matching is by substring, so "欠款" gives credit and
// "微信" gives cash. A positive credit amount wins over the text: "cash" with 200 owed is still
// credit.
QString normalizePaymentMethod(const QString &text, double creditAmount)
{
    const QString t = text.trimmed().toLower();
    if (t.contains(QLatin1String("credit")) || t.contains(QStringLiteral("赊")) || t.contains(QStringLiteral("欠")) || creditAmount > 0)
        return QStringLiteral("credit");
    return QStringLiteral("cash");
}

// Collects the starting values of the form from a row. Quantity, recorded sale price, credit
// amount, extra cost and remark are read only for an edit; customer and payment method are read in
// both cases.
Prefill prefill(const json::object &row, bool editing, bool canViewCost)
{
    Prefill fill;
    // Staff who may not see costs must not find the cost in the price field either.
    const double base = canViewCost
                            ? InventoryRows::toDouble(json::value(toJsonString(firstNonEmpty(
                                  row, {"retail", "retail_price", "sale_price", "salePrice", "price", "cost", "cost_price"}))))
                            : InventoryRows::toDouble(json::value(toJsonString(
                                  firstNonEmpty(row, {"retail", "retail_price", "sale_price", "salePrice", "price"}))));
    // Starts as the list price and is replaced below only when an edited row has a sale price of
    // its own. With retail 1500 and salePrice 1280, an edit opens at "1280.00" and a new sale at
    // "1500.00".
    double price = base;
    if (editing) {
        const QString quantity = firstNonEmpty(row, {"soldQuantity", "sold_quantity", "quantity"});
        // A quantity that is missing, not a whole number or below 1 becomes 1: "2" gives 2, while
        // "0" and "" give 1.
        bool ok = false;
        const int parsed = quantity.toInt(&ok);
        fill.quantity = ok ? std::max(1, parsed) : 1;
        const QString sale = firstNonEmpty(row, {"salePrice", "sale_price", "total_amount"});
        if (!sale.isEmpty())
            price = InventoryRows::toDouble(json::value(toJsonString(sale)));
        fill.creditAmountText = firstNonEmpty(row, {"credit_amount", "debt_amount", "unpaid_amount"});
        fill.extraCostText = firstNonEmpty(row, {"extra_cost"});
        fill.extraCostNote = firstNonEmpty(row, {"extra_cost_description"});
        fill.remark = firstNonEmpty(row, {"remark", "notes"});
    }
    // A row without a usable price ends with an empty field, not a zero, so the user has to enter
    // the amount.
    fill.salePriceText = desktop_sale_dialog::twoDecimals(price);
    fill.customerId = firstNonEmpty(row, {"customer_id"});
    const QString name = firstNonEmpty(row, {"customer_name"});
    fill.customerName = name.isEmpty() ? QStringLiteral("散客") : name;
    fill.customerPhone = firstNonEmpty(row, {"customer_phone"});
    fill.customerAddress = firstNonEmpty(row, {"customer_address"});
    fill.paymentMethod = normalizePaymentMethod(firstNonEmpty(row, {"payment_method", "paymentMethod"}),
                                                InventoryRows::toDouble(row, "credit_amount"));
    // The credit amount is read above only for an edit, so a new sale that starts on credit takes
    // the full price here. For an edit this applies when the row has no debt amount.
    if (fill.paymentMethod == QLatin1String("credit") && fill.creditAmountText.trimmed().isEmpty())
        fill.creditAmountText = fill.salePriceText.trimmed();
    return fill;
}

// Merges a group row and one of its units into a single row for a sale. Name, display name and
// missing descriptive fields can come from the group, while color, storage and IMEI are taken from
// the unit.
json::object buildNewPhoneSalePayload(const json::object &group, const json::object &unit)
{
    // Starting from a copy of the unit keeps its other keys, such as its ids, so the sale refers
    // to this one phone and not to the group.
    json::object payload = unit;
    QString name = firstNonEmpty(group, {"name", "display_name", "displayName"});
    if (name.isEmpty())
        name = firstNonEmpty(unit, {"name", "model"});
    if (name.isEmpty())
        name = QStringLiteral("全新机");
    // The lookup order is the reverse of the one for name. A group with name "N1" and display_name
    // "N1 Pro" gives "N1" and "N1 Pro"; when just one of them is filled, both results get it. With
    // neither, the display name follows the name found above.
    QString display = firstNonEmpty(group, {"display_name", "displayName", "name"});
    if (display.isEmpty())
        display = name;
    // Empty parts are skipped so that no stray separator appears: color "黑色" and storage "256GB"
    // without an IMEI give "黑色 · 256GB". The ready-made specs text, first of the unit and then of
    // the group, is used only when all three parts are empty.
    QStringList specs;
    for (const QString &part : {firstNonEmpty(unit, {"color", "colour"}), firstNonEmpty(unit, {"storage", "rom", "memory"}),
                                firstNonEmpty(unit, {"imei", "barcode"})}) {
        if (!part.isEmpty())
            specs << part;
    }
    QString spec = specs.join(QStringLiteral(" · "));
    if (spec.isEmpty())
        spec = firstNonEmpty({firstNonEmpty(unit, {"specs"}), firstNonEmpty(group, {"specs"})});
    // These keys are written whether or not a value was found, and they replace what the copied
    // unit held under the same names. Brand, model and image prefer the unit over the group, the
    // opposite of the name.
    payload["name"] = toJsonString(name);
    payload["display_name"] = toJsonString(display);
    payload["brand"] = toJsonString(firstNonEmpty({firstNonEmpty(unit, {"brand"}), firstNonEmpty(group, {"brand", "brand_name"})}));
    payload["model"] = toJsonString(firstNonEmpty({firstNonEmpty(unit, {"model"}), firstNonEmpty(group, {"model", "model_name"})}));
    payload["specs"] = toJsonString(spec);
    payload["image"] = toJsonString(firstNonEmpty({firstNonEmpty(unit, {"image", "thumb", "cover"}), firstNonEmpty(group, {"image"})}));
    payload["product_type"] = "new";
    return payload;
}

// Answers whether a row can be sold without asking which phone is meant. One identifiable unit, or
// a row that stands for a single phone, gives a row to sell; nullopt means that no unit could be
// settled on.
std::optional<json::object> singleNewPhoneUnit(const json::object &row)
{
    // Units without a product id are left out first, as they could not be named in a sale. Two
    // units of which one has no id therefore count as one.
    json::array units;
    for (const json::value &unit : InventoryRows::groupedNewPhoneItems(row)) {
        if (!InventoryRows::productId(unit.get_object()).isEmpty())
            units.push_back(unit);
    }
    if (units.size() == 1)
        return buildNewPhoneSalePayload(row, units.front().get_object());
    if (units.empty()) {
        // With no usable units the row itself may be the phone. A grouped row with a quantity
        // above 1 is refused, because nothing tells which phone is meant; a row that is not
        // grouped passes with any quantity.
        if (!InventoryRows::productId(row).isEmpty() && InventoryRows::isNewPhoneItem(row)
            && (InventoryRows::qty(row) <= 1 || !InventoryRows::flag(row, "isGrouped")))
            return row;
        return std::nullopt;
    }
    // Several units are listed, but a row quantity of exactly 1 settles it and the first unit is
    // taken. With three units and a quantity of "3", or one that is not a number, the result is
    // nullopt.
    bool ok = false;
    const int quantity = firstNonEmpty(row, {"quantity", "count", "stock", "qty"}).toInt(&ok);
    if (ok && quantity == 1)
        return buildNewPhoneSalePayload(row, units.front().get_object());
    return std::nullopt;
}

// Gives the id and name recorded as the seller. Staff keys come before the general account keys,
// so a staff member's id is preferred when the stored data holds both. The id may still be empty,
// while the name falls back to "店员".
std::pair<QString, QString> operatorInfo()
{
    // Storage is asked only once it is initialised; before that, an empty object makes the lookups
    // below fall through to their defaults.
    const json::object user = AppStorage::isInitialized() ? AppStorage::userInfo().value_or(json::object()) : json::object();
    QString id = firstNonEmpty(user, {"staff_id", "staffId", "id", "user_id", "userId"});
    if (id.isEmpty() && AppStorage::isInitialized())
        id = AppStorage::userId();
    QString name = firstNonEmpty(user, {"staff_name", "staffName", "name", "nickname", "username"});
    if (name.isEmpty())
        name = QStringLiteral("店员");
    return {id, name};
}

} // namespace InventorySale

// The arguments are taken by value because the coroutine outlives the call that started it. The
// dialog is opened without blocking, and the caller learns the outcome from the awaited result.
QCoro::Task<bool> showDesktopSaleDialog(QWidget *parent, json::object row, bool editing, bool canViewCost,
                                        DesktopSaleDialogHooks hooks)
{
    // Must come before the row is moved into the dialog below, as it reads the same object.
    const InventorySale::Prefill fill = InventorySale::prefill(row, editing, canViewCost);
    auto *dialog = new desktop_sale_dialog::SaleDialog(parent, std::move(row), editing, fill, std::move(hooks));
    // The dialog deletes itself when it closes, so nothing after the await may use the pointer;
    // the result comes from the awaiter instead.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

// Shows the units of a group with a search field and returns the sale row for the one pressed, or
// nullopt when the dialog is closed without a choice. The units array must hold objects, as its
// entries are read with get_object().
QCoro::Task<std::optional<json::object>> showNewPhoneUnitPicker(QWidget *parent, json::object group, json::array units)
{
    QString title = InventoryRows::firstNonEmpty(group, {"name", "display_name", "model"});
    if (title.isEmpty())
        title = QStringLiteral("全新机");
    // The title counts as client wording when it equals "全新机", which is the fallback used above;
    // other titles are treated as the shop's own names.
    auto *dialog = new DesktopBarrierDialog(parent, QStringLiteral("选择要出库的全新机"),
                                            composeSentence(QStringLiteral("sentence.unitsOfModel"),
                                                            QStringLiteral("{title} · 共 {count} 台"),
                                                            {{.name = QStringLiteral("title"), .text = title,
                                                              .clientWords = title == QStringLiteral("全新机")},
                                                             {.name = QStringLiteral("count"),
                                                              .text = QString::number(units.size())}}),
                                            &desktop_sale_dialog::pickerSize);
    dialog->setObjectName(QStringLiteral("newPhoneUnitPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shared between the click handlers and this coroutine, because the dialog and its handlers
    // may be gone by the time the result is read.
    auto chosen = std::make_shared<std::optional<json::object>>();

    auto *search = new QLineEdit(dialog->card());
    search->setObjectName(QStringLiteral("unitPickerSearch"));
    desktopFieldDecoration(search, AppScope::literal(parent, QStringLiteral("搜索颜色 / 规格 / IMEI")));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 10, 16, 6);
    searchRow->addWidget(search);
    dialog->bodyLayout()->addLayout(searchRow);
    auto *scroll = new QScrollArea(dialog->card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(16, 0, 16, 10);
    listLayout->setSpacing(0);
    scroll->setWidget(list);
    dialog->bodyLayout()->addWidget(scroll, 1);

    // Captures by value, since the copy kept by the timer connection below runs after the setup
    // has finished and needs its own units, group and title.
    auto rebuild = [=](const QString &query) {
        // Empties the list from the front until takeAt() returns null. The trailing stretch has no
        // widget, and deleting null is harmless. Rows can be deleted at once because rebuild()
        // runs from the setup and the timer, never from a row's own click.
        while (QLayoutItem *item = listLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The search text is matched as one piece, ignoring case, against the joined title, specs
        // and codes of a unit. Blank input matches everything.
        const QString needle = query.trimmed().toLower();
        int shown = 0;
        for (const json::value &value : units) {
            const json::object &unit = value.get_object();
            const QString haystack = QStringList{InventoryRows::titleOf(unit), InventoryRows::specText(unit),
                                                 InventoryRows::firstNonEmpty(unit, {"imei", "barcode"}),
                                                 InventoryRows::firstNonEmpty(unit, {"color", "storage"})}
                                         .join(QLatin1Char(' '))
                                         .toLower();
            if (!needle.isEmpty() && !haystack.contains(needle))
                continue;
            ++shown;
            const QString unitTitle = InventoryRows::titleOf(unit).isEmpty() ? title : InventoryRows::titleOf(unit);
            const QString price = desktopMoney(json::value(toJsonString(
                InventoryRows::firstNonEmpty(unit, {"retail_price", "retail", "sale_price", "price"}))));
            // Both texts go into a single arg() call, so a "%2" inside a product title is not
            // mistaken for a placeholder, as could happen with chained calls.
            auto *line = new QPushButton(QStringLiteral("%1\n%2").arg(unitTitle, InventoryRows::specText(unit)) + QStringLiteral("    ") + price, list);
            line->setObjectName(QStringLiteral("unitPickerRow"));
            line->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-bottom: 1px solid #EEF0F4; padding: 8px 4px; }"
                                               " QPushButton:hover { background: #FFFBEA; }"));
            // The handler holds its own copies of the group and the unit, so it does not depend on
            // the loop variables. The choice is stored before accept(), because closing the dialog
            // is what lets the waiting coroutine continue and read it.
            QObject::connect(line, &QPushButton::clicked, dialog, [dialog, chosen, group, unit] {
                *chosen = InventorySale::buildNewPhoneSalePayload(group, unit);
                dialog->accept();
            });
            listLayout->addWidget(line);
        }
        if (shown == 0)
            listLayout->addWidget(new Text(QStringLiteral("没有匹配的新机"), list), 0, Qt::AlignCenter);
        // Keeps a short list at the top; without the stretch the rows would spread over the height
        // of the scroll area.
        listLayout->addStretch(1);
    };
    rebuild(QString());
    // Each keystroke restarts the 180 ms timer, so the rows are rebuilt once typing pauses and not
    // for every character.
    auto *timer = new QTimer(dialog);
    timer->setSingleShot(true);
    timer->setInterval(180);
    auto query = std::make_shared<QString>();
    QObject::connect(search, &QLineEdit::textChanged, timer, [timer] { timer->start(); });
    QObject::connect(timer, &QTimer::timeout, dialog, [search, query, rebuild] {
        // Skips the rebuild when the text is back to what the list already shows, for example when
        // a letter is typed and removed again within the delay.
        if (search->text() == *query)
            return;
        *query = search->text();
        rebuild(*query);
    });

    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    co_return *chosen;
}
