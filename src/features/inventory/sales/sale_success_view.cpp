/*
 * Shows the receipt after a completed sale, with buttons that leave for the inventory or the home
 * page. The page state supplies the sale and product maps; read() turns them into display texts
 * with fallbacks, and build() lays those texts out as widgets. Whether amounts are readable is a
 * flag in the page state, read while the widgets are built and flipped by the eye button. Click
 * handlers can outlive the build call, so they hold a guarded pointer to the page instead of the
 * local references.
 */
#include "features/inventory/sales/sale_success_view.h"

#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/utils/date_text.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/detail/product_detail_view.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace inventory_operation;

namespace {
namespace sale_success_view {

// The member's text when the key is present (even when empty), else `fallback`.
QString presentOr(const json::object &map, std::initializer_list<std::string_view> keys, const QString &fallback)
{
    // Keys are tried in order, and the first one present ends the search whatever its text. With
    // {"sale_id", "id"}, an empty sale_id gives "" and id is not consulted.
    for (std::string_view key : keys) {
        if (const json::value *value = map.if_contains(key))
            return valueText(*value);
    }
    return fallback;
}

// The object name is more than a style hook: the name rows below look their value label up by it.
Text *text(const QString &value, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *label = new Text(value, parent);
    label->setStyleSheet(style);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// `name` goes to the value label, not to the row, since all rows share one object name for their
// style. `suffix` may come without a parent; the row adopts it and places it after the value.
QWidget *receiptLine(const QString &label, const QString &value, QWidget *parent, const QString &name,
                     bool highlight = false, QWidget *suffix = nullptr)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("saleSuccessLine"));
    row->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector limits the bottom line to the row itself; a bare declaration would also
    // reach the labels inside.
    row->setStyleSheet(QStringLiteral("#saleSuccessLine { border-bottom: 1px solid #F0F0F0; }"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 10, 0, 10);
    line->addWidget(text(label, QStringLiteral("font-size: 14px; color: #8A8F99;"), row));
    line->addStretch(1);
    Text *shown = text(value,
                       highlight ? QStringLiteral("font-size: 16px; font-weight: 700; color: #DC2626;")
                                 : QStringLiteral("font-size: 14px; color: #222222;"),
                       row, name);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(shown);
    if (suffix) {
        suffix->setParent(row);
        line->addWidget(suffix);
    }
    return row;
}

} // namespace sale_success_view
} // namespace

QString SaleSuccessView::nowText(const QDateTime &now)
{
    return secondText(now);
}

// `now` is passed in, so the result depends on the arguments alone. The map members fall back only
// when their key is missing, but the store name falls back when it is empty.
SaleSuccessTexts SaleSuccessTexts::read(const json::object &saleData, const json::object &productInfo,
                                        const QString &storeName, const QDateTime &now)
{
    using sale_success_view::presentOr;
    SaleSuccessTexts texts;
    texts.orderNumber = presentOr(saleData, {"sale_id", "id"}, QStringLiteral("-"));
    // A sale without total_amount but with sale_price 1299 shows 1299 as its total; with neither
    // key it shows 0.
    texts.total = presentOr(saleData, {"total_amount", "sale_price"}, QStringLiteral("0"));
    texts.unitPrice = presentOr(saleData, {"sale_price"}, QStringLiteral("0"));
    texts.quantity = presentOr(saleData, {"quantity"}, QStringLiteral("1"));
    texts.customer = presentOr(saleData, {"customer_name"}, QStringLiteral("散客"));
    // This fallback, like those for the customer and the store, is repeated as a literal in
    // build(), which compares against it. Change both places together, or the default will be
    // taken for a real name.
    texts.seller = presentOr(saleData, {"operator_name"}, QStringLiteral("老板"));
    texts.time = presentOr(saleData, {"sale_time"}, SaleSuccessView::nowText(now));
    texts.productName = presentOr(productInfo, {"name"}, QStringLiteral("未知商品"));
    texts.storeName = storeName.isEmpty() ? QStringLiteral("我的手机店") : storeName;
    return texts;
}

// Builds the view from a snapshot of the state. Later changes to the sale maps or to the amount
// flag do not reach these labels; a new build is needed to show them. The returned scroll area is
// a child of the page.
QWidget *SaleSuccessView::build(InventoryOperationPage &page)
{
    using namespace sale_success_view;
    InventoryOperationState &s = page.state();
    const SaleSuccessTexts shown =
        SaleSuccessTexts::read(s.saleSuccessData, s.saleSuccessProduct, s.storeName, QDateTime::currentDateTime());
    // The value is already text and is only prefixed: "1299" becomes "¥1299", or "***" while
    // amounts are hidden. The unit price and the total both go through here, so neither shows
    // while the flag is off. It captures locals by reference and must not be stored in a click
    // handler.
    const auto amount = [&](const QString &value) {
        return s.showAmounts ? QStringLiteral("¥") + value : QStringLiteral("***");
    };

    auto *scroll = new QScrollArea(&page);
    scroll->setObjectName(QStringLiteral("saleSuccessBody"));
    // Lets the content follow the width of the viewport, so long texts can wrap.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("saleSuccessContent"));
    content->setStyleSheet(QStringLiteral("#saleSuccessContent { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    auto *card = new QWidget(content);
    card->setObjectName(QStringLiteral("saleSuccessCard"));
    card->setAttribute(Qt::WA_StyledBackground, true);
    card->setStyleSheet(QStringLiteral("#saleSuccessCard { background: white; border-radius: 16px; }"));
    auto *rows = new QVBoxLayout(card);
    rows->setContentsMargins(18, 20, 18, 18);
    rows->setSpacing(6);

    auto *badge = new QLabel(card);
    badge->setObjectName(QStringLiteral("saleSuccessBadge"));
    badge->setStyleSheet(QStringLiteral("background: #DCFCE7; border-radius: 32px;"));
    badge->setPixmap(appIcon(QStringLiteral("check"), QColor(0x16, 0xA3, 0x4A)).pixmap(34, 34));
    // The fixed 64 by 64 size matches the 32px radius, half the side, which makes the badge a
    // circle. Change the two together.
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    rows->addWidget(badge, 0, Qt::AlignHCenter);
    Text *heading = text(QStringLiteral("出库成功"), QStringLiteral("font-size: 20px; font-weight: 700; color: #111827;"), card);
    heading->setAlignment(Qt::AlignCenter);
    rows->addWidget(heading);
    Text *line = text(QStringLiteral("商品已完成出库并同步库存状态"), QStringLiteral("font-size: 13px; color: #8A8F99;"), card);
    line->setAlignment(Qt::AlignCenter);
    rows->addWidget(line);
    rows->addSpacing(10);

    auto *header = new QHBoxLayout;
    header->addWidget(text(QStringLiteral("交易详情"), QStringLiteral("font-size: 15px; font-weight: 600; color: #222222;"), card));
    header->addStretch(1);
    header->addWidget(text(AppScope::t(&page, QStringLiteral("sentence.orderNumberValue"), QStringLiteral("订单号 {no}"),
                                       {{QStringLiteral("no"), shown.orderNumber}}),
                           QStringLiteral("font-size: 12px; color: #8A8F99;"), card, QStringLiteral("saleSuccessOrderNumber")));
    rows->addLayout(header);

    auto *product = new QHBoxLayout;
    product->setSpacing(12);
    const QStringList images = detailImages(s.saleSuccessProduct, s.failedImageUrls);
    // Only the first image is used. Without one no placeholder is added, and the texts take the
    // full width of the box.
    if (!images.isEmpty()) {
        StableProductImageOptions options;
        options.borderRadius = 10;
        QWidget *picture = ProductDetailView::buildStableProductImage(page, images.first(), options, card);
        picture->setFixedSize(72, 72);
        product->addWidget(picture);
    }
    auto *productText = new QVBoxLayout;
    Text *name = text(shown.productName, QStringLiteral("font-size: 15px; font-weight: 600; color: #111827;"), card,
                      QStringLiteral("saleSuccessProductName"));
    name->setWordWrap(true);
    // Caps the wrapped name, so a very long one cannot stretch the receipt.
    name->setMaximumHeight(44);
    productText->addWidget(name);
    // The price is masked before it enters the sentence, so a translation only has to position
    // {count} and {price}.
    productText->addWidget(text(AppScope::t(&page, QStringLiteral("sentence.soldQuantityPrice"),
                                            QStringLiteral("出库数量：{count} 台 · 单价：{price}"),
                                            {{QStringLiteral("count"), shown.quantity}, {QStringLiteral("price"), amount(shown.unitPrice)}}),
                                QStringLiteral("font-size: 12px; color: #8A8F99;"), card, QStringLiteral("saleSuccessQuantity")));
    product->addLayout(productText, 1);
    auto *productBox = new QWidget(card);
    productBox->setObjectName(QStringLiteral("saleSuccessProduct"));
    productBox->setAttribute(Qt::WA_StyledBackground, true);
    productBox->setStyleSheet(QStringLiteral("#saleSuccessProduct { background: #F9FAFB; border-radius: 12px; }"));
    product->setContentsMargins(12, 12, 12, 12);
    // Installing the layout reparents the picture and the texts, created under the card, to the
    // box. The box therefore owns them and its background lies behind them.
    productBox->setLayout(product);
    rows->addWidget(productBox);

    // The store, seller and customer are the sale's own names, shown as they stand; their fallbacks are the client's.
    const auto nameLine = [&](const QString &caption, const QString &value, const QString &fallback, const QString &name) {
        QWidget *row = receiptLine(page.literal(caption), value, card, name);
        // A value equal to the fallback stays ordinary text: customer "散客" is left as it is, and
        // any other name goes to setShopText. receiptLine returns only the row, so the label is
        // found again by the object name it was given.
        if (value != fallback)
            if (auto *shownValue = row->findChild<Text *>(name))
                shownValue->setShopText(value);
        return row;
    };
    rows->addWidget(nameLine(QStringLiteral("门店"), shown.storeName, QStringLiteral("我的手机店"), QStringLiteral("saleSuccessStore")));
    rows->addWidget(nameLine(QStringLiteral("销售员"), shown.seller, QStringLiteral("老板"), QStringLiteral("saleSuccessSeller")));
    rows->addWidget(nameLine(QStringLiteral("客户"), shown.customer, QStringLiteral("散客"), QStringLiteral("saleSuccessCustomer")));
    // Created without a parent because receiptLine adopts it as the suffix of the total row.
    auto *eye = new QToolButton;
    eye->setObjectName(QStringLiteral("saleSuccessEye"));
    eye->setAutoRaise(true);
    // The icon shows the present state, an open eye while amounts are readable, and not what a
    // click would do.
    eye->setIcon(appIcon(s.showAmounts ? QStringLiteral("visibility") : QStringLiteral("visibility_off"),
                         QColor(0x8A, 0x8F, 0x99)));
    // Becomes null once the page is destroyed, so the handlers below can test it before touching
    // the page.
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(eye, &QToolButton::clicked, eye, [self] {
        // The change is made inside update() instead of directly on the field, so it passes
        // through the state's own way of changing. As the flag belongs to the page state, the
        // choice outlasts this widget tree.
        if (self)
            self->state().update([&] { self->state().showAmounts = !self->state().showAmounts; });
    });
    rows->addWidget(receiptLine(page.literal(QStringLiteral("总金额")), amount(shown.total), card,
                                QStringLiteral("saleSuccessTotal"), true, eye));

    Text *time = text(AppScope::t(&page, QStringLiteral("sentence.tradedAt"), QStringLiteral("交易时间 {time}"),
                                  {{QStringLiteral("time"), shown.time}}),
                      QStringLiteral("background: #FFF8E1; color: #8A5300; font-size: 12px; border-radius: 8px; padding: 10px;"),
                      card, QStringLiteral("saleSuccessTime"));
    time->setAlignment(Qt::AlignCenter);
    rows->addSpacing(8);
    rows->addWidget(time);
    column->addWidget(card);

    // Captures only the guarded pointer, by value, because both buttons call it long after build()
    // has returned. It does nothing when the page is gone or has no navigator.
    const auto leaveTo = [self](const QString &route) {
        if (!self)
            return;
        if (AppNavigator *nav = self->navigator())
            nav->pushNamedAndRemoveUntil(route, nullptr);
    };
    auto *inventory = new QPushButton(page.literal(QStringLiteral("返回库存")), content);
    inventory->setObjectName(QStringLiteral("saleSuccessToInventory"));
    inventory->setMinimumHeight(44);
    inventory->setStyleSheet(QStringLiteral("QPushButton { background: #111827; color: white; border: none; border-radius: 10px; "
                                            "font-size: 15px; font-weight: 600; }"));
    QObject::connect(inventory, &QPushButton::clicked, inventory,
                     [leaveTo] { leaveTo(QStringLiteral("/pages/inventory/inventory")); });
    column->addWidget(inventory);
    auto *home = new QPushButton(page.literal(QStringLiteral("返回首页")), content);
    home->setObjectName(QStringLiteral("saleSuccessToHome"));
    home->setMinimumHeight(44);
    home->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #111827; border: 1px solid #D1D5DB; "
                                       "border-radius: 10px; font-size: 15px; }"));
    QObject::connect(home, &QPushButton::clicked, home, [leaveTo] { leaveTo(QStringLiteral("/pages/index/index")); });
    column->addWidget(home);
    // Takes up the spare height below the buttons, so on a tall window the card and buttons stay
    // together at the top.
    column->addStretch(1);
    // The scroll area takes ownership of the content here, so deleting the returned widget deletes
    // the whole receipt.
    scroll->setWidget(content);
    return scroll;
}
