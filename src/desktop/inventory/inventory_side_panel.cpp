/*
 * Builds a preview from a snapshot of one row: buildInventorySidePanel() chooses between a centred
 * hint and buildRowFacts(), then wraps the result in a DesktopPanel. buildRowFacts() reads the row
 * through the InventoryRows readers and stacks widgets from top to bottom: picture, title, badge,
 * a two-column grid of facts and, for a sale, a row of buttons. The arguments end with the
 * builder's call while the widgets live on, so the click handlers hold their own copies of the
 * callbacks and, where they need it, of the row.
 */
#include "desktop/inventory/inventory_side_panel.h"

#include "core/auth/staff_permission.h"
#include "core/images/app_image_url.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/inventory/inventory_table_columns.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace inventory_side_panel {

using namespace InventoryRows;

// The selected row's picture, title, badge, facts and (for a sale) action buttons.
QWidget *buildRowFacts(QWidget *scopeOwner, const json::object &row, const InventorySidePanelArgs &args, QWidget *parent)
{
    const bool sold = args.sold;
    const bool cost = inventoryCostShown();
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the viewport's width, so long titles and values wrap inside the
    // panel; without this it would keep its own size hint.
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget(scroll);
    auto *lines = new QVBoxLayout(inner);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    const QString image = imageOf(row);
    if (!image.isEmpty()) {
        auto *picture = new AppNetworkImage(AppImageUrl::displayUrl(image), AppNetworkImageOptions{}, inner);
        picture->setFixedSize(120, 120);
        lines->addWidget(picture, 0, Qt::AlignHCenter);
    } else {
        auto *placeholder = new QLabel(inner);
        placeholder->setPixmap(appIcon(QStringLiteral("phone"), QColor(0xC0C4CC)).pixmap(56, 56));
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setFixedSize(120, 120);
        placeholder->setStyleSheet(QStringLiteral("background: #F3F4F6; border-radius: 12px;"));
        lines->addWidget(placeholder, 0, Qt::AlignHCenter);
    }
    auto *title = new QLabel(titleOf(row), inner);
    title->setObjectName(QStringLiteral("inventoryPanelTitle"));
    // QLabel would otherwise guess the format, and a title that looks like markup would be
    // rendered instead of shown as typed.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-weight: 800; font-size: 15px;"));
    lines->addWidget(title);
    const InventoryTypeLook look = inventoryTypeLook(productTypeOf(row));
    auto *badge = new Text(look.text, inner);
    badge->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(look.color.name()));
    lines->addWidget(badge, 0, Qt::AlignHCenter);
    // The facts in one grid: the captions' column is as wide as its longest caption (at least 72), so that no
    // caption is cut in any language and the values still line up.
    auto *facts = new QGridLayout;
    facts->setColumnMinimumWidth(0, 72);
    // The values' column takes the width left over by the captions, which gives wrapped values the
    // most room.
    facts->setColumnStretch(1, 1);
    lines->addLayout(facts);
    const auto kv = [inner, facts](const QString &label, const QString &value) {
        // The row number is read once, before either label is added: adding the caption raises
        // rowCount(), so a second read would put the value one row below its caption.
        const int at = facts->rowCount();
        auto *key = new Text(label, inner);
        key->setStyleSheet(QStringLiteral("color: #6B7280;"));
        auto *shown = new QLabel(value.isEmpty() ? QStringLiteral("--") : value, inner);
        shown->setTextFormat(Qt::PlainText);
        shown->setWordWrap(true);
        shown->setStyleSheet(QStringLiteral("color: #111827;"));
        facts->addWidget(key, at, 0, Qt::AlignTop);
        facts->addWidget(shown, at, 1);
    };
    kv(QStringLiteral("规格/编码"), specText(row));
    if (cost)
        kv(QStringLiteral("进货价"), inventoryMoneyText(firstNonEmpty(row, {"cost_price", "cost"})));
    // The first usable text wins, so the sale's own figures come before the list price. A sold row
    // with an empty sale_price, total_amount 2999 and retail_price 3299 shows 2999.
    kv(sold ? QStringLiteral("售价") : QStringLiteral("零售价"),
       inventoryMoneyText(sold ? firstNonEmpty(row, {"sale_price", "salePrice", "total_amount", "retail_price", "retail", "price"})
                               : firstNonEmpty(row, {"retail_price", "retail", "price"})));
    // Profit needs the same right as cost, because the two prices together give the cost away: a
    // sale price of 3000 with a profit of 400 means a cost of 2600.
    if (sold && cost)
        kv(QStringLiteral("毛利"), inventoryMoneyText(firstNonEmpty(row, {"profit", "gross_profit"})));
    // A sale shows its quantity text as it stands, while stock goes through qty() and is rounded:
    // "2.5" reads 2.5 for a sale and 3 in stock.
    kv(sold ? QStringLiteral("数量") : QStringLiteral("库存"), sold ? inventorySoldQuantityText(row) : QString::number(qty(row)));
    if (sold) {
        const QString customer = firstNonEmpty(row, {"customer_name", "customerName"});
        kv(QStringLiteral("客户"), customer.isEmpty() ? AppScope::literal(scopeOwner, QStringLiteral("散客")) : customer);
        kv(QStringLiteral("收款方式"), firstNonEmpty(row, {"payment_method_label", "payment_method", "paymentMethod"}));
        // Both conditions are needed: a credit sale whose credit amount is 0 gets no line here
        // and, by the same test further down, no settle button.
        if (isCreditSale(row) && creditAmountOf(row) > 0)
            kv(QStringLiteral("赊账金额"), desktopMoney(json::value(creditAmountOf(row))));
        kv(QStringLiteral("销售员"), firstNonEmpty(row, {"sale_operator_name", "operator_name", "staff_name", "seller_name"}));
    }
    kv(sold ? QStringLiteral("销售时间") : QStringLiteral("时间"), timeText(row, sold));
    if (sold)
        kv(QStringLiteral("订单号"), firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id", "id"}));
    // Code and remark are left out altogether when empty, unlike the facts above, which show "--"
    // in that case.
    if (const QString code = firstNonEmpty(row, {"imei", "barcode"}); !code.isEmpty())
        kv(QStringLiteral("IMEI/条码"), code);
    if (const QString remark = firstNonEmpty(row, {"remark", "notes", "note", "sale_remark"}); !remark.isEmpty())
        kv(QStringLiteral("备注"), remark);
    if (sold) {
        auto *buttons = new QHBoxLayout;
        // `row` and `args` are held by reference here, which is fine only because add() is called
        // while this function runs and is never stored.
        const auto add = [scopeOwner, inner, buttons, &row, &args](const QString &label, const QString &id, const QString &colour) {
            auto *button = new QPushButton(AppScope::literal(scopeOwner, label), inner);
            button->setObjectName(QStringLiteral("inventoryPanel_") + id);
            button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid #E5E7EB; border-radius: 6px; padding: 4px 8px; }").arg(colour));
            // The handler copies the callback, the row and the id, since a click comes long after
            // the references used by add() have ended. An unset runAction makes the click do
            // nothing.
            QObject::connect(button, &QPushButton::clicked, button, [run = args.runAction, row, id] {
                if (run)
                    run(row, id);
            });
            buttons->addWidget(button);
        };
        // The order matters: the permission is asked only once the storage is initialised, and
        // before that the edit button is left out.
        if (AppStorage::isInitialized() && checkDeletePermission())
            add(QStringLiteral("编辑"), QStringLiteral("edit"), QStringLiteral("#2563EB"));
        add(QStringLiteral("完整详情"), QStringLiteral("saleDetail"), QStringLiteral("#374151"));
        add(QStringLiteral("打印票"), QStringLiteral("printReceipt"), QStringLiteral("#059669"));
        add(QStringLiteral("撤回"), QStringLiteral("return"), QStringLiteral("#EA580C"));
        if (isCreditSale(row) && creditAmountOf(row) > 0)
            add(QStringLiteral("结清"), QStringLiteral("settle"), QStringLiteral("#DC2626"));
        lines->addLayout(buttons);
    }
    // Takes up the spare height, so a short list of facts stays at the top instead of being spread
    // over the panel.
    lines->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

} // namespace inventory_side_panel
} // namespace

// `args` is taken by value, so the row passed by reference to buildRowFacts() stays valid for the
// whole build, whatever happens to the caller's selection.
QWidget *buildInventorySidePanel(QWidget *scopeOwner, InventorySidePanelArgs args, QWidget *parent)
{
    const bool sold = args.sold;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(8);
    QList<QWidget *> actions;
    // Without a row there is nothing to open, so `actions` stays empty and the panel gets no
    // detail button.
    if (!args.row) {
        auto *hint = new Text(QStringLiteral("点击表格中的商品查看详情"), content);
        hint->setAlignment(Qt::AlignCenter);
        hint->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
        column->addStretch(1);
        column->addWidget(hint);
        column->addStretch(1);
    } else {
        auto *open = new QPushButton(AppScope::literal(scopeOwner, sold ? QStringLiteral("完整详情") : QStringLiteral("打开详情")));
        open->setObjectName(QStringLiteral("inventoryPanelOpen"));
        open->setFlat(true);
        // Only openDetail is copied, without the row: the callback takes no argument, so the
        // caller has to know which row is meant.
        QObject::connect(open, &QPushButton::clicked, open, [openDetail = args.openDetail] {
            if (openDetail)
                openDetail();
        });
        actions << open;
        column->addWidget(inventory_side_panel::buildRowFacts(scopeOwner, *args.row, args, content), 1);
    }
    const QString title = sold ? QStringLiteral("销售预览") : QStringLiteral("商品详情");
    // The missing row is tested first, so an empty sold tab still asks for a selection under the
    // title "销售预览".
    const QString subtitle = !args.row ? QStringLiteral("选择左侧一行查看") : sold ? QStringLiteral("已售记录快速预览") : QStringLiteral("快速预览");
    auto *panel = new DesktopPanel(title, subtitle, actions, content, QMargins(), true, parent);
    panel->setObjectName(QStringLiteral("inventoryDetailPanel"));
    panel->setFixedWidth(320);
    return panel;
}
