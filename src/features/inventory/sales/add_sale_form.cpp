/*
 * Builds the sale form of one product and sends the sale. build reads the product detail into
 * ProductFacts, lays out the product card, the sale card and the bottom bar, and binds the inputs
 * to the text values in the page's InventoryOperationState. Typing changes those values, and their
 * textChanged signals run one refresh closure that updates the button, the note row, the quantity
 * and the profit without a rebuild. The customer and payment pickers write to the same state, from
 * which submitSale fills its request. The coroutines hold the page by QPointer and test it again
 * after waiting, since it can be closed meanwhile.
 */
#include "features/inventory/sales/add_sale_form.h"

#include "core/network/api_client.h"
#include "core/product/product_display.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/dashboard_refresh_helper.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_bottom_dock.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/menu_anchor.h"
#include "features/inventory/detail/product_detail_view.h"
#include "features/inventory/entry/entry_forms.h"
#include "features/inventory/operation/inventory_detail_specs.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/inventory/sales/sale_mode_widgets.h"
#include "features/inventory/sales/sale_request_body.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

using namespace inventory_operation;

namespace {
namespace add_sale_form {

constexpr int labelWidth = 96;

// The text of the first member that is present and not null; "" when none.
QString firstPresentText(const json::object &detail, std::initializer_list<std::string_view> keys, const QString &fallback)
{
    // The first member that is not null ends the search even when its text is blank: with
    // cost_price "" and cost "12", the cost is never looked at. firstNonEmptyText is used instead
    // where a blank should pass the turn on.
    for (std::string_view key : keys) {
        const json::value *value = detail.if_contains(key);
        if (value && !value->is_null())
            return valueText(*value);
    }
    // Reached when each key is absent or null. The result is the caller's fallback, which
    // ProductFacts::read sets to "0" for its three prices.
    return fallback;
}

QString moneyTwoDecimals(const QString &text)
{
    // Text that does not parse counts as zero: "12.5" gives "¥12.50" and "abc" gives "¥0.00".
    // Callers that want no row for such a price must ask priceShown first.
    return QStringLiteral("¥") + QString::number(parseDoubleText(text).value_or(0.0), 'f', 2);
}

QLineEdit *input(QWidget *parent, InventoryTextValue *value, const QString &hint, bool number, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFrame(false);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(QStringLiteral("QLineEdit { font-size: 14px; color: #222222; background: transparent; }"));
    if (number)
        AppNumberField::makeMoney(edit);
    // The state's value, not this widget, holds the typed text, so the text outlives the input
    // when the page's rows are rebuilt.
    bindLineEdit(edit, value);
    return edit;
}

QWidget *formRow(QWidget *parent, const QString &label, QWidget *field, bool required, const QString &name = {})
{
    auto *row = new QWidget(parent);
    row->setObjectName(name.isEmpty() ? QStringLiteral("addSaleFormRow") : name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(8);
    auto *title = new QLabel(row);
    title->setTextFormat(Qt::RichText);
    // The label is escaped because the title is rich text, needed for the red star: a "<" or "&"
    // in a translation would otherwise be read as markup.
    title->setText(label.toHtmlEscaped() + (required ? QStringLiteral("<span style='color:#DC2626'> *</span>") : QString()));
    title->setFixedWidth(labelWidth);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 13px; color: #4B5563;"));
    line->addWidget(title);
    // Takes ownership of the field. The quantity stepper is created without a parent and gets one
    // here.
    field->setParent(row);
    line->addWidget(field, 1);
    return row;
}

// A tappable value with a trailing mark: a text (">") or, without one, the drop-down chevron.
QPushButton *selector(QWidget *parent, const QString &value, const QString &trailing, const QString &name)
{
    auto *button = new QPushButton(trailing.isEmpty() ? value + QStringLiteral("  ") : value + QStringLiteral("  ") + trailing,
                                   parent);
    if (trailing.isEmpty()) {
        button->setIcon(appIcon(QStringLiteral("chevron_down"), QColor(0x4B, 0x55, 0x63)));
        // Right-to-left layout moves the icon behind the text, where a button would normally draw
        // it in front. The two blanks added to the value keep the chevron off the text.
        button->setLayoutDirection(Qt::RightToLeft);
    }
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; font-size: 14px; color: #222222; "
                                         "padding: 4px 0; }"));
    return button;
}

QPushButton *stepButton(QWidget *parent, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(30, 28);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #D1D5DB; border-radius: 6px; background: white; "
                                         "font-size: 15px; }"));
    return button;
}

} // namespace add_sale_form
} // namespace

namespace add_sale {

QList<Row> gridEntries(const json::object &detail)
{
    // Semantic keys kept out of the grid. Supplier, quantity, inbound time and inbound operator
    // have rows of their own in build, so letting them through would show them twice.
    static const QSet<QString> formOwnedKeys = {QStringLiteral("model"),    QStringLiteral("brand"),
                                                QStringLiteral("category"), QStringLiteral("supplier"),
                                                QStringLiteral("quantity"), QStringLiteral("inbound_time"),
                                                QStringLiteral("inbound_operator")};
    QList<Row> rows;
    QSet<QString> seen;
    for (const DetailSpecRow &spec : detailSpecs(detail)) {
        const QString label = spec.first.trimmed();
        // These are dropped by label, before the semantic key is worked out. build adds the IMEI
        // and the remark from ProductFacts, the IMEI as a row that copies on tap.
        if (label == QLatin1String("IMEI") || label == QStringLiteral("串码") || label == QStringLiteral("备注"))
            continue;
        const QString key = inventorySpecSemanticKey(label);
        // A label without a semantic key is dropped as well, so a new kind of spec row appears
        // only once inventorySpecSemanticKey knows its label.
        if (key.isEmpty() || formOwnedKeys.contains(key) || seen.contains(key))
            continue;
        const QString value = spec.second.trimmed();
        if (value.isEmpty() || value == QLatin1String("null"))
            continue;
        // The key is marked as seen only after its value has passed. If two rows share a key and
        // the first is blank, the second is still shown; if both have values, the first wins.
        seen.insert(key);
        rows.append({label, value});
    }
    return rows;
}

ProductFacts ProductFacts::read(const json::object &detail, const json::object &supplierSeed)
{
    using add_sale_form::firstPresentText;
    ProductFacts facts;
    // The prices stay text here and are parsed where they are shown. The order of the keys is the
    // order of preference.
    facts.costText = firstPresentText(detail, {"cost_price", "cost"}, QStringLiteral("0"));
    facts.peerText = firstPresentText(detail, {"wholesale_price", "transfer_price", "transfer"}, QStringLiteral("0"));
    facts.retailText = firstPresentText(detail, {"retail_price", "retail", "sale_price"}, QStringLiteral("0"));
    // The inner calls return blank when their key has no usable text, and the outer one then moves
    // on: quantity, then stock_quantity, then "0". The stock text is therefore never blank.
    facts.stock = firstNonEmptyText({firstNonEmptyText(detail, {"quantity"}, EmptyTexts::blankOrNull),
                                     firstNonEmptyText(detail, {"stock_quantity"}, EmptyTexts::blankOrNull),
                                     QStringLiteral("0")},
                                    EmptyTexts::blankOrNull);
    facts.inboundTime = firstNonEmptyText(detail, {"created_at_formatted", "created_at"}, EmptyTexts::blankOrNull);
    facts.inboundOperator = firstNonEmptyText(detail, {"operator_name"}, EmptyTexts::blankOrNull);
    // The product's own supplier name goes before the name in the supplier seed held by the page
    // state.
    facts.supplier = firstNonEmptyText({firstNonEmptyText(detail, {"supplier_name"}, EmptyTexts::blankOrNull),
                                        firstNonEmptyText(supplierSeed, {"name"}, EmptyTexts::blankOrNull)},
                                       EmptyTexts::blankOrNull);
    facts.imei = firstNonEmptyText(detail, {"imei"}, EmptyTexts::blankOrNull);
    facts.remark = firstNonEmptyText(detail, {"remark", "notes"}, EmptyTexts::blankOrNull);
    // The numeric cost feeds the profit preview, and a cost that does not parse counts as 0 there.
    facts.costValue = parseDoubleText(facts.costText).value_or(0.0);
    return facts;
}

bool priceShown(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Hides blank, unparsable, zero and negative prices. "0" is caught by the comparison, "0.00"
    // by the test on the parsed number, and "15" passes.
    return !trimmed.isEmpty() && trimmed != QLatin1String("0") && parseDoubleText(trimmed).value_or(0.0) > 0;
}

QString formatCompactMoney(const QString &text)
{
    return QString::number(parseDoubleText(text).value_or(0.0), 'f', 2);
}

int quantityOf(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Blank, fractional or out-of-range text falls back to one unit: "" and "2.5" give 1, " 3 "
    // gives 3. A text that is a whole number is returned as it is, so "0" stays 0.
    return ok ? value : 1;
}

ProfitPreview profitPreview(double salePrice, double cost, int quantity, double extraCost)
{
    // The sale price is the total of the sale while the cost is per unit. With price 5000, cost
    // 2000, quantity 2 and extra cost 100 the profit is 5000 - 4000 - 100 = 900, shown as
    // "+¥900.00".
    const double profit = salePrice - cost * quantity - extraCost;
    const bool gain = profit >= 0;
    // Breaking even counts as a gain and reads "+¥0.00". A loss gets its minus from the number
    // itself, after the currency sign: "¥-1000.00".
    return {(gain ? QStringLiteral("+") : QString()) + QStringLiteral("¥") + QString::number(profit, 'f', 2), gain};
}

} // namespace add_sale

QCoro::Task<void> AddSaleForm::pickCustomer(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    // A copy of the hook, kept in the coroutine's frame, so that the callable stays alive while
    // the picker is open. An unset hook makes the tap do nothing.
    const PickCustomer pick = InventoryOperationHooks::saleModes().pickCustomer;
    if (!pick)
        co_return;
    QWidget *host = page.data();
    const std::optional<json::object> customer = co_await pick(host);
    // The page may have gone while the picker was open, so it is tested before its state is
    // touched. An empty result leaves the present customer as it was.
    if (!page || !customer)
        co_return;
    InventoryOperationState &s = page->state();
    const QString name = firstNonEmptyText(*customer, {"name", "customer_name"}, EmptyTexts::blankOrNull);
    // The four customer fields change together. A phone or address the chosen customer lacks is
    // written as blank, so nothing of the previous customer remains beside the new name.
    s.update([&] {
        s.customerId = firstNonEmptyText(*customer, {"id", "customer_id"}, EmptyTexts::blankOrNull);
        s.customerName->setText(name.isEmpty() ? QStringLiteral("散客") : name);
        s.customerPhone->setText(firstNonEmptyText(*customer, {"phone", "mobile"}, EmptyTexts::blankOrNull));
        s.customerAddress->setText(firstNonEmptyText(*customer, {"address"}, EmptyTexts::blankOrNull));
    });
}

void AddSaleForm::showPaymentMethodPicker(InventoryOperationPage &page, QWidget *anchor)
{
    // The menu pops up and this returns: a choice arrives through triggered(), a dismissal changes nothing. The
    // menu deletes itself once closed, or goes with the page first; a rebuild of the page's rows under it (which
    // replaces `anchor`) leaves it open.
    auto *menu = new QMenu(&page);
    menu->setObjectName(QStringLiteral("addSalePaymentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString current = page.state().paymentMethod;
    // The label is what the menu shows, the value is what the state and the request carry. build
    // compares the state with "credit", so these values must stay in step with it.
    for (const auto &[label, value] : {std::pair{QStringLiteral("结清"), QStringLiteral("cash")},
                                       std::pair{QStringLiteral("赊账"), QStringLiteral("credit")}}) {
        QAction *action = menu->addAction(page.literal(label));
        action->setCheckable(true);
        action->setChecked(current == value);
        // The page is the connection's context, so the raw page pointer is never used after the
        // page is gone. The value is copied into the closure because the list it comes from ends
        // with this function, while the menu is still open.
        QObject::connect(action, &QAction::triggered, &page, [page = &page, value = value] {
            page->state().update([&] { page->state().paymentMethod = value; });
        });
    }
    // The anchor serves only to place the menu and is not kept, so the payment button may be
    // replaced while the menu is showing.
    menu->popup(menuPointUnder(anchor));
}

QCoro::Task<void> AddSaleForm::submitSale(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const QString userId = InventoryIdentity::resolveUserId();
    // Without a user id the sale ends here with no message, and nothing has been changed yet.
    if (userId.isEmpty())
        co_return;
    const QString productId = s.productId->trimmed();
    // A missing product id is reported in the inline message card. Busy is not set at this point,
    // so the early return has nothing to undo.
    if (productId.isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("请先填写商品ID"); });
        co_return;
    }
    const json::object user = AppStorage::userInfo().value_or(json::object{});
    // The whole input is gathered before the first wait, so edits made while the request runs do
    // not reach it.
    SaleRequestInput input;
    input.userId = userId;
    input.storeId = InventoryIdentity::storeIdForUser(userId);
    input.productId = productId;
    input.customerId = s.customerId;
    input.customerName = s.customerName->text();
    input.customerPhone = s.customerPhone->text();
    input.customerAddress = s.customerAddress->text();
    input.salePriceText = s.salePrice->text();
    // The same conversion as in the profit preview, so the quantity sent and the quantity reckoned
    // with agree, a blank one being 1 in both.
    input.quantity = add_sale::quantityOf(s.quantity->text());
    input.extraCostText = s.extraCost->text();
    input.extraCostNote = s.extraCostDescription->text();
    input.remark = s.saleRemark->text();
    input.paymentMethod = s.paymentMethod;
    // The operator is the first usable id of the stored user, staff_id before id and user_id. When
    // no user info is stored, the resolved user id stands in.
    input.operatorId =
        firstNonEmptyText({firstNonEmptyText(user, {"staff_id", "id", "user_id"}, EmptyTexts::blankOrNull), userId},
                          EmptyTexts::blankOrNull);
    input.operatorName = firstNonEmptyText(
        {firstNonEmptyText(user, {"nickname", "name", "username"}, EmptyTexts::blankOrNull), QStringLiteral("老板")},
        EmptyTexts::blankOrNull);
    ApiPostOptions post;
    post.body = buildSaleRequestBody(SaleSender::addSaleForm, input);
    // Set before the request starts: the submit button's click handler tests it, so a second tap
    // while this one waits does not send the sale twice.
    s.update([&] { s.busy = true; });

    std::exception_ptr failure;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/api/add-sale.php"), post);
        // QCoro tasks start when they are called, so both writes are under way before either is
        // awaited. They come before the page test below, so the inventory and the home dashboard
        // are marked stale even if the page was closed during the request.
        auto flagged = AppStorage::setBool(QString(StorageKeys::needRefreshInventory), true);
        auto homeStale = DashboardRefreshHelper::markDirty(userId);
        co_await flagged;
        co_await homeStale;
    } catch (...) {
        // The exception is carried out of the handler so that a single page test covers both
        // outcomes.
        failure = std::current_exception();
    }
    // From here on the state is fetched again through page; the reference taken at the start is
    // valid only as long as the page lives.
    if (!page)
        co_return;
    if (failure) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("出库"));
        AppToast::show(page, message);
        // Clearing busy along with setting the message lets the user try again. The entered values
        // are left alone.
        page->state().update([&] {
            page->state().inlineMessage = message;
            page->state().busy = false;
        });
        co_return;
    }
    AppToast::show(page, page->literal(QStringLiteral("出库成功")));
    // Busy is cleared before navigating, so the state is at rest even when there is no navigator
    // and the page stays open.
    page->state().update([&] { page->state().busy = false; });
    AppNavigator *nav = page->navigator();
    if (!nav)
        co_return;
    // With a page underneath, that page gets true as the result of the sale. When this one is the
    // bottom of the stack there is nothing to return to, so the inventory page is opened instead.
    if (nav->canPop())
        nav->pop(true);
    else
        nav->pushNamedAndRemoveUntil(QStringLiteral("/pages/inventory/inventory"), nullptr);
}

QWidget *AddSaleForm::build(InventoryOperationPage &page)
{
    using namespace add_sale_form;
    InventoryOperationState &s = page.state();
    const json::object &detail = s.productDetail;
    const add_sale::ProductFacts facts = add_sale::ProductFacts::read(detail, s.supplierSeed);
    // Decides on both the cost row and the profit preview, since a visible profit would let a
    // reader work the cost out from the price.
    const bool canViewCost = InventoryOperationPage::hasPermission("can_view_cost");
    // The delete permission also governs the edit button in the bottom bar and, through it, how
    // the bar's width is shared.
    const bool canDelete = InventoryOperationPage::hasPermission("can_delete");
    // Image addresses that already failed to load are passed in along with the detail; the list
    // that comes back serves both the thumbnails and the preview, so their indexes match.
    const QStringList images = detailImages(detail, s.failedImageUrls);
    // The handlers below capture this guarded pointer by value and test it when they run, as a
    // queued click or an open preview can outlast the page.
    const QPointer<InventoryOperationPage> self(&page);
    // Captures the page by reference, so it may be used only while build runs and not inside a
    // handler.
    const auto tr = [&page](const char *key, const QString &fallback) {
        return page.translate(QString::fromLatin1(key), fallback);
    };

    auto *body = new QWidget(&page);
    body->setObjectName(QStringLiteral("addSaleBody"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);
    auto *scroll = new QScrollArea(body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("addSaleContent"));
    content->setStyleSheet(QStringLiteral("#addSaleContent { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 24);
    column->setSpacing(12);

    // Product card.
    QVBoxLayout *rows = nullptr;
    QWidget *productCard = sale_mode_widgets::titledCard(content, QStringLiteral("addSaleProductCard"),
                                                         tr("addSalePage.sections.productInfo", QStringLiteral("商品信息")), &rows);
    rows->setSpacing(0);
    if (!images.isEmpty()) {
        auto *strip = new QHBoxLayout;
        strip->setSpacing(6);
        for (int i = 0; i < images.size(); ++i) {
            StableProductImageOptions options;
            options.variant = AppQiniuImageVariant::inventoryCard;
            options.cacheWidth = 300;
            options.cacheHeight = 400;
            options.borderRadius = 6;
            QWidget *picture = ProductDetailView::buildStableProductImage(page, images.at(i), options, nullptr);
            // 70 by 93 keeps the 3:4 shape of the 300 by 400 cached picture: 70 * 4 / 3 is about
            // 93.
            picture->setFixedSize(70, 93);
            // The closure owns a copy of the list and the index, so the preview opens at the
            // tapped picture even after a rebuild.
            QWidget *thumb = sale_mode_widgets::tapArea(productCard, picture, [self, images, i] {
                if (self)
                    startDetached(showAppImagePreview(self.data(), images, i), QStringLiteral("add-sale preview"));
            }, QStringLiteral("addSaleThumb"));
            thumb->setFixedSize(70, 93);
            strip->addWidget(thumb);
        }
        strip->addStretch(1);
        rows->addLayout(strip);
    }
    // Adds a row to the product card, or nothing when the value is blank, so the calls below need
    // no tests of their own for missing facts.
    const auto kv = [&](const QString &label, const QString &value, bool rule = true, const QString &colour = {}) {
        if (value.trimmed().isEmpty())
            return static_cast<QWidget *>(nullptr);
        QWidget *row = sale_mode_widgets::labelValueRow(productCard, label, value.trimmed(), labelWidth,
                                                        colour.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(colour),
                                                        rule);
        rows->addWidget(row);
        return row;
    };
    // The rule is left out when there are no thumbnails, as this row is then the first in the card
    // and has nothing to be set apart from.
    kv(tr("saleDetailPage.specMap.productName", QStringLiteral("商品名称")), getSaleDisplayName(detail), !images.isEmpty());
    for (const add_sale::Row &entry : add_sale::gridEntries(detail))
        kv(entry.first, entry.second);
    kv(tr("addSalePage.labels.remarkLabel", QStringLiteral("备注")), facts.remark);
    kv(tr("addSalePage.labels.stockQuantity", QStringLiteral("库存")),
       AppScope::t(&page, QStringLiteral("sentence.unitsTai"), QStringLiteral("{count}台"), {{QStringLiteral("count"), facts.stock}}));
    kv(tr("addSalePage.labels.inboundOperator", QStringLiteral("入库人")), facts.inboundOperator);
    kv(tr("addSalePage.labels.supplier", QStringLiteral("供应商")), facts.supplier);
    if (!facts.imei.isEmpty()) {
        QWidget *content = sale_mode_widgets::labelValueRow(nullptr, QStringLiteral("IMEI"), facts.imei, labelWidth, {}, true);
        // A copy for the closure: facts is local to build and gone by the time the row is tapped.
        const QString imei = facts.imei;
        rows->addWidget(sale_mode_widgets::tapArea(productCard, content, [self, imei] {
            if (!self)
                return;
            sale_mode_widgets::copyToClipboard(imei);
            AppToast::show(self, self->translate(QStringLiteral("common.copied"), QStringLiteral("已复制")));
        }, QStringLiteral("addSaleImeiRow")));
    }
    kv(tr("addSalePage.labels.inboundTime", QStringLiteral("入库时间")), formatNewPhoneInboundTime(facts.inboundTime));
    // For those allowed to see it, the cost is shown even at zero, as "¥0.00". The peer and retail
    // prices below disappear instead when they are not above zero.
    if (canViewCost)
        kv(tr("addSalePage.labels.costPrice", QStringLiteral("成本价")),
           QStringLiteral("¥") + add_sale::formatCompactMoney(facts.costText), true, QStringLiteral("#DC2626"));
    if (add_sale::priceShown(facts.peerText))
        kv(tr("addSalePage.labels.wholesalePrice", QStringLiteral("同行价")), moneyTwoDecimals(facts.peerText), true,
           QStringLiteral("#7C3AED"));
    if (add_sale::priceShown(facts.retailText))
        kv(tr("addSalePage.labels.retailPrice", QStringLiteral("零售价")), moneyTwoDecimals(facts.retailText), true,
           QStringLiteral("#B45309"));
    column->addWidget(productCard);

    // Sale card.
    QVBoxLayout *saleRows = nullptr;
    QWidget *saleCard = sale_mode_widgets::titledCard(content, QStringLiteral("addSaleInfoCard"),
                                                      tr("addSalePage.sections.saleInfo", QStringLiteral("销售信息")), &saleRows);
    saleRows->setSpacing(0);
    saleRows->addWidget(formRow(saleCard, tr("addSalePage.form.salePrice", QStringLiteral("售价")),
                                input(saleCard, s.salePrice, tr("addSalePage.form.salePricePlaceholder", QStringLiteral("请输入售价")),
                                      true, QStringLiteral("addSalePrice")),
                                true));
    auto *stepper = new QWidget;
    auto *stepLine = new QHBoxLayout(stepper);
    stepLine->setContentsMargins(0, 0, 0, 0);
    stepLine->setSpacing(8);
    QPushButton *minus = stepButton(stepper, QStringLiteral("-"), QStringLiteral("addSaleQuantityMinus"));
    // Left without text here; refresh fills it, at the end of build and whenever the quantity
    // value changes.
    auto *quantityText = new QLabel(stepper);
    quantityText->setObjectName(QStringLiteral("addSaleQuantity"));
    quantityText->setAlignment(Qt::AlignCenter);
    quantityText->setMinimumWidth(40);
    QPushButton *plus = stepButton(stepper, QStringLiteral("+"), QStringLiteral("addSaleQuantityPlus"));
    stepLine->addWidget(minus);
    stepLine->addWidget(quantityText);
    stepLine->addWidget(plus);
    stepLine->addStretch(1);
    // The button is its own context, so the connection ends with it on a rebuild. The handler
    // changes the quantity in the state, not the label.
    QObject::connect(minus, &QPushButton::clicked, minus, [self] {
        if (self)
            EntryForms::changeQuantity(*self, -1);
    });
    QObject::connect(plus, &QPushButton::clicked, plus, [self] {
        if (self)
            EntryForms::changeQuantity(*self, 1);
    });
    saleRows->addWidget(formRow(saleCard, tr("addSalePage.labels.quantity", QStringLiteral("数量")), stepper, true));

    // The field starts as the walk-in name; shown in the reader's language like a blank one.
    const QString typedCustomer = s.customerName->trimmed();
    // Only the display is translated. The state keeps "散客", and that is the text submitSale sends.
    const QString customer = typedCustomer.isEmpty() || typedCustomer == QStringLiteral("散客")
                                 ? tr("saleDetailPage.fallbacks.walkIn", QStringLiteral("散客"))
                                 : typedCustomer;
    QPushButton *customerButton = selector(saleCard, customer, QStringLiteral(">"), QStringLiteral("addSaleCustomer"));
    QObject::connect(customerButton, &QPushButton::clicked, customerButton, [self] {
        startDetached(AddSaleForm::pickCustomer(self), QStringLiteral("add-sale customer"));
    });
    saleRows->addWidget(formRow(saleCard, tr("addSalePage.labels.customer", QStringLiteral("客户")), customerButton, false));
    // Any stored method other than "credit" is shown as paid at once.
    const QString payment = s.paymentMethod == QLatin1String("credit")
                                ? tr("addSalePage.paymentMethodOptions.credit", QStringLiteral("赊账"))
                                : tr("addSalePage.paymentMethodOptions.cash", QStringLiteral("现结"));
    QPushButton *paymentButton = selector(saleCard, payment, QString(), QStringLiteral("addSalePayment"));
    QObject::connect(paymentButton, &QPushButton::clicked, paymentButton, [self, paymentButton] {
        if (self)
            AddSaleForm::showPaymentMethodPicker(*self, paymentButton);
    });
    saleRows->addWidget(formRow(saleCard, tr("addSalePage.labels.paymentMethod", QStringLiteral("结算方式")), paymentButton, false));
    saleRows->addWidget(formRow(saleCard, tr("addSalePage.form.extraCost", QStringLiteral("额外成本")),
                                input(saleCard, s.extraCost, QStringLiteral("0.00"), true, QStringLiteral("addSaleExtraCost")), false));
    // The row is kept in a variable because refresh shows it only while the extra cost is above
    // zero.
    QWidget *noteRow = formRow(saleCard, tr("addSalePage.form.extraCostDesc", QStringLiteral("成本说明")),
                               input(saleCard, s.extraCostDescription,
                                     tr("addSalePage.form.extraCostDescPlaceholder", QStringLiteral("请说明额外成本内容")), false,
                                     QStringLiteral("addSaleExtraCostNote")),
                               false, QStringLiteral("addSaleExtraCostNoteRow"));
    saleRows->addWidget(noteRow);
    saleRows->addWidget(formRow(saleCard, tr("addSalePage.form.remark", QStringLiteral("销售备注")),
                                input(saleCard, s.saleRemark, tr("addSalePage.form.remarkPlaceholder", QStringLiteral("请输入备注（选填）")),
                                      false, QStringLiteral("addSaleRemark")),
                                false));
    auto *preview = new QWidget(saleCard);
    preview->setObjectName(QStringLiteral("addSaleProfitPreview"));
    auto *previewLine = new QHBoxLayout(preview);
    previewLine->setContentsMargins(0, 10, 0, 4);
    auto *previewLabel = new Text(QStringLiteral("利润预览"), preview);
    previewLabel->setStyleSheet(QStringLiteral("font-size: 13px; color: #4B5563;"));
    previewLine->addWidget(previewLabel);
    previewLine->addStretch(1);
    auto *previewValue = new QLabel(preview);
    previewValue->setObjectName(QStringLiteral("addSaleProfitValue"));
    previewLine->addWidget(previewValue);
    saleRows->addWidget(preview);
    column->addWidget(saleCard);

    if (!s.inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(s.inlineMessage, content));
    column->addStretch(1);
    scroll->setWidget(content);
    bodyColumn->addWidget(scroll, 1);

    // The cards are laid out even with an empty detail, so the bar is put in at index 0, above
    // them.
    if (s.loading && detail.empty()) {
        // The first load of a product not yet known: a busy bar over the list.
        auto *progress = new QProgressBar(content);
        progress->setObjectName(QStringLiteral("addSaleLoading"));
        // Equal bounds of 0 turn the progress bar into a moving busy indicator with no percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedSize(120, 6);
        column->insertWidget(0, progress, 0, Qt::AlignHCenter);
    }

    // Bottom bar.
    auto *buttons = new QWidget;
    auto *buttonLine = new QHBoxLayout(buttons);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->setSpacing(10);
    if (canDelete) {
        auto *edit = new QPushButton(page.literal(QStringLiteral("编辑")), buttons);
        edit->setObjectName(QStringLiteral("addSaleEdit"));
        edit->setMinimumHeight(44);
        // Editing needs a product to open. This is set once per build, whereas refresh keeps the
        // submit button up to date.
        edit->setEnabled(!s.productId->trimmed().isEmpty());
        edit->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #111827; border-radius: 10px; "
                                           "font-size: 15px; } QPushButton:disabled { color: #9CA3AF; border-color: #D1D5DB; }"));
        QObject::connect(edit, &QPushButton::clicked, edit, [self] {
            if (!self)
                return;
            // registerProductEditViews sets this hook; while it is unset, the tap does nothing.
            if (const auto &open = InventoryOperationHooks::stockIn().openProductEditFromDetail)
                open(*self);
        });
        buttonLine->addWidget(edit, 1);
    }
    auto *submit = new QPushButton(s.busy ? QStringLiteral("…") : page.literal(QStringLiteral("确认出库")), buttons);
    submit->setObjectName(QStringLiteral("addSaleSubmit"));
    submit->setMinimumHeight(44);
    submit->setStyleSheet(QStringLiteral("QPushButton { background: #111827; color: white; border: none; border-radius: 10px; "
                                         "font-size: 15px; font-weight: 600; } QPushButton:disabled { background: #9CA3AF; }"));
    QObject::connect(submit, &QPushButton::clicked, submit, [self] {
        // Busy is tested at the click too, because the button's enabled state is only as fresh as
        // the last refresh or rebuild.
        if (self && !self->state().busy)
            startDetached(AddSaleForm::submitSale(self), QStringLiteral("add-sale submit"));
    });
    // Beside the edit button, submit takes two thirds of the stretch; alone, it fills the bar.
    buttonLine->addWidget(submit, canDelete ? 2 : 1);
    AppBottomDock::Options dockOptions;
    dockOptions.padding = QMargins(14, 10, 14, 10);
    dockOptions.border = {QColor(0xEE, 0xEE, 0xEE), QMargins(0, 1, 0, 0)};
    dockOptions.liftWithKeyboard = true;
    auto *dock = new AppBottomDock(buttons, dockOptions, body);
    dock->setObjectName(QStringLiteral("addSaleDock"));
    bodyColumn->addWidget(dock);

    // What typing changes without a rebuild: the submit switch, the note row, the preview and the quantity.
    const double cost = facts.costValue;
    // The widgets are captured as raw pointers, which holds because the connections below use body
    // as their context and these widgets live inside it. The cost is a copy taken from this
    // build's detail.
    const auto refresh = [self, submit, noteRow, preview, previewValue, quantityText, canViewCost, cost] {
        if (!self)
            return;
        const InventoryOperationState &state = self->state();
        const double price = parseDoubleText(state.salePrice->text()).value_or(0.0);
        const double extra = parseDoubleText(state.extraCost->text()).value_or(0.0);
        const int quantity = add_sale::quantityOf(state.quantity->text());
        // Submitting needs a product id, a price above zero and no running request. A blank or
        // unparsable price counts as 0 and keeps the button disabled.
        submit->setEnabled(!state.busy && !state.productId->trimmed().isEmpty() && price > 0);
        // Hiding the row does not clear its text: a note typed earlier stays in the state and
        // still goes into submitSale's input.
        noteRow->setVisible(extra > 0);
        // A blank quantity is shown as "1", matching what quantityOf makes of it.
        quantityText->setText(state.quantity->trimmed().isEmpty() ? QStringLiteral("1") : state.quantity->trimmed());
        preview->setVisible(canViewCost && price > 0);
        const add_sale::ProfitPreview shown = add_sale::profitPreview(price, cost, quantity, extra);
        previewValue->setText(shown.text);
        previewValue->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: %1;")
                                        .arg(shown.gain ? QStringLiteral("#059669") : QStringLiteral("#DC2626")));
    };
    // The values belong to the state and outlive this body. With body as context, a rebuild drops
    // the old connections along with the old widgets, so they do not pile up. The product id is
    // among them because the submit button depends on it.
    for (InventoryTextValue *value : {s.salePrice, s.extraCost, s.quantity, s.productId})
        QObject::connect(value, &InventoryTextValue::textChanged, body, refresh);
    // The first run sets the starting visibility, texts and button state, since no value has sent
    // a signal to this body yet.
    refresh();
    return body;
}
