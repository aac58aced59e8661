/*
 * Builds a scrolling menu of cards from one static table and turns a tap into a page change or a
 * scan. The builder walks the section titles in a fixed order and picks the table rows that belong
 * to each, and a tile hands its own copy of the row back when clicked. A scan runs as a detached
 * coroutine that stores the code before it opens the stock list, so the list can find it there.
 * The page is held through a QPointer wherever it could close before a click or the end of a wait.
 */
#include "features/inventory/operation/entry_select_menu.h"

#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QGridLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace entry_select_menu {

// A QPushButton's size hint ignores a layout placed inside it, so the minimum size reserves the
// room: of the 82 pixels in height, 6 + 44 + 8 + 6 go to margins, square and spacing, which leaves
// 18 for the label.
QWidget *tile(InventoryOperationPage &page, const EntryAction &action, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("entryAction_") + action.label);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumSize(72, 82);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(8);
    auto *square = new Text(action.letter, button);
    square->setFixedSize(44, 44);
    square->setAlignment(Qt::AlignCenter);
    // The ink is chosen by the letter, not by the tile's colour, so changing that letter in the
    // table also turns its ink white.
    const QString ink = action.letter == QStringLiteral("二") ? QStringLiteral("#333333") : QStringLiteral("#FFFFFF");
    square->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 12px; font-size: 18px; font-weight: 700;")
                              .arg(action.color.name(), ink));
    column->addWidget(square, 0, Qt::AlignHCenter);
    auto *label = new Text(action.label, button);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font-size: 11px; color: #333333;"));
    column->addWidget(label, 0, Qt::AlignHCenter);
    QPointer<InventoryOperationPage> self(&page);
    // The row is captured by copy and the button is the connection's context, so the handler ends
    // with the button and keeps no reference into the caller.
    QObject::connect(button, &QPushButton::clicked, button, [self, action] {
        if (self)
            EntrySelectMenu::activate(*self, action);
    });
    return button;
}

} // namespace entry_select_menu
} // namespace

// Built once, at the first call. Table order is tile order within a section, and the section text
// must equal one of the titles used by the builder, or the tile appears nowhere. The route of a
// row marked for scanning is not read on a tap; the scan coroutine names its destination itself.
const QList<EntryAction> &EntrySelectMenu::actions()
{
    static const QList<EntryAction> list = {
        {"入库操作", "新", "入库新机", QColor(0x52C41A), "/pages/batch-entry/batch-entry", false},
        {"入库操作", "二", "入库二手机", QColor(0x1890FF), "/pages/inventory-entry/inventory-entry?type=used", false},
        {"入库操作", "配", "入库配件", QColor(0xFA8C16), "/pages/accessory-entry/accessory-entry", false},
        {"入库操作", "出", "扫码出库", QColor(0x722ED1), "/pages/inventory/inventory", true},
        {"其他操作", "回", "入库回收", QColor(0x389E0D), "/pkg-recycle/add-recycle/add-recycle", false},
        {"其他操作", "修", "添加维修", QColor(0xF5222D), "/pkg-repair/add-repair/add-repair", false},
        {"其他操作", "账", "添加记账", QColor(0xFAAD14), "/pkg-finance/finance-list/finance-list", false},
        {"客户与供应", "客", "添加客户", QColor(0x13C2C2), "/pkg-customer/customer-list/customer-list", false},
        {"客户与供应", "供", "添加供应商", QColor(0x2F54EB), "/pkg-supplier/suppliers/suppliers", false},
    };
    return list;
}

QWidget *EntrySelectMenu::build(InventoryOperationPage &page)
{
    auto *scroll = new QScrollArea(&page);
    scroll->setObjectName(QStringLiteral("entrySelectMenu"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    content->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    for (const char *section : {"入库操作", "其他操作", "客户与供应"}) {
        auto *title = new Text(QString::fromUtf8(section), content);
        title->setContentsMargins(4, 0, 0, 10);
        title->setStyleSheet(QStringLiteral("font-size: 14px; color: #888888;"));
        column->addWidget(title);
        auto *card = new QWidget(content);
        card->setObjectName(QStringLiteral("entrySectionCard"));
        card->setAttribute(Qt::WA_StyledBackground, true);
        // The id selector confines the white rounded look to the card; a bare declaration would
        // pass down to the tiles inside it.
        card->setStyleSheet(QStringLiteral("#entrySectionCard { background: white; border-radius: 16px; }"));
        auto *grid = new QGridLayout(card);
        grid->setContentsMargins(0, 14, 0, 14);
        grid->setSpacing(0);
        // Counts only the tiles of this section, not the table rows passed over. Four tiles fill
        // row 0; a fifth would have index 4 and land in row 1, column 0.
        int index = 0;
        for (const EntryAction &action : actions()) {
            if (action.section != QString::fromUtf8(section))
                continue;
            grid->addWidget(entry_select_menu::tile(page, action, card), index / 4, index % 4);
            ++index;
        }
        // All four columns get the same stretch even when a section has fewer tiles, so two tiles
        // take a quarter of the width each instead of half.
        for (int c = 0; c < 4; ++c)
            grid->setColumnStretch(c, 1);
        column->addWidget(card);
    }
    // The message is read while building, so a later one shows only after the menu is built again.
    if (!page.state().inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(page.state().inlineMessage, content));
    column->addStretch(1);
    // QScrollArea needs the content's layout to be in place before this call, and it takes
    // ownership of the content.
    scroll->setWidget(content);
    return scroll;
}

void EntrySelectMenu::activate(InventoryOperationPage &page, const EntryAction &action)
{
    if (action.scan) {
        startDetached(showScanOutDialog(&page), QStringLiteral("scan outbound"));
        return;
    }
    page.pushNamed(action.route);
}

QCoro::Task<void> EntrySelectMenu::showScanOutDialog(InventoryOperationPage *page)
{
    QPointer<InventoryOperationPage> self(page);
    // Without a scan function the tap does nothing, and no message is shown.
    if (!self || !self->scanFunction())
        co_return;
    // The local copy keeps the callable, and whatever it captured, alive in this coroutine while
    // the scan is awaited, even if the page goes away.
    const InventoryOperationPage::ScanFunction scan = self->scanFunction();
    const std::optional<QString> scanned = co_await scan(self.data(), QStringLiteral("扫码出库"));
    // A cancelled scan and one of white space only both become the empty text, so one test covers
    // them.
    const QString keyword = scanned.value_or(QString()).trimmed();
    if (keyword.isEmpty())
        co_return;
    json::object record;
    record["keyword"] = toJsonString(keyword);
    const auto pendingScanOutboundKey = QString(StorageKeys::pendingScanOutbound);
    // The write is awaited before the page change, otherwise the stock list could open before the
    // keyword is stored. If the page closes during the write, the keyword stays stored and nothing
    // is opened.
    co_await AppStorage::setJson(pendingScanOutboundKey, record);
    if (self)
        self->pushNamed(QStringLiteral("/pages/inventory/inventory"));
}
