/*
 * Builds a popup of buttons below an anchor and hands back the id of the pressed one through a
 * coroutine. The show function maps the anchor into window coordinates, the constructor fills the
 * menu and sizes it to its widest item, and the static placement rule gives the rectangle. A press
 * travels as the chose signal into a shared optional, which the coroutine returns once the popup
 * has finished.
 */
#include "desktop/inventory/inventory_anchored_menu.h"

#include "core/widgets/i18n_text.h"
#include "core/scope/app_scope.h"
#include "core/widgets/dialog_finished.h"

#include <memory>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace inventory_anchored_menu {
constexpr int itemHeight = 36;
} // namespace inventory_anchored_menu
} // namespace

QRect InventoryAnchoredMenu::placement(const QSize &windowSize, const QRect &anchor, int minWidth, int itemCount)
{
    // The wider of anchor and minimum wins, then the limits apply. With a window 1000 wide, an
    // anchor 120 wide at 900 and a minimum of 140, the width is 140, maxLeft is 852 and the menu
    // moves left to 852.
    const int width = std::clamp(std::max(anchor.width(), minWidth), 96, 220);
    const int maxLeft = std::clamp(windowSize.width() - width - 8, 8, std::max(8, windowSize.width()));
    const int left = std::clamp(anchor.left(), 8, maxLeft);
    // QRect::bottom() is the last row inside the anchor, so the 1 steps just past it and the 4 is
    // the visible gap.
    const int top = std::clamp(anchor.bottom() + 1 + 4, 0, std::max(0, windowSize.height() - 8));
    // The 12 covers the layout's 6 px margins above and below: three items make 3 * 36 + 12 = 120.
    // Changing those margins means changing this too.
    return QRect(left, top, width, itemCount * inventory_anchored_menu::itemHeight + 12);
}

InventoryAnchoredMenu::InventoryAnchoredMenu(QWidget *window, const QRect &anchor, const QList<InventoryMenuItem> &items,
                                             const QString &highlighted, int minWidth)
    : QDialog(window, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("inventoryAnchoredMenu"));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QDialog#inventoryAnchoredMenu { background: white; border: 1px solid #E5E7EB; border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 6);
    layout->setSpacing(0);
    int widest = 0; // the widest item, the current one in bold: the menu holds every name whole
    for (const InventoryMenuItem &item : items) {
        auto *button = new QPushButton(item.shop ? item.name : AppScope::literal(window, item.name), this);
        button->setObjectName(QStringLiteral("menuItem_") + item.id);
        markShopText(button, item.shop);
        button->setProperty("itemId", item.id);
        button->setFixedHeight(inventory_anchored_menu::itemHeight);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        const bool current = item.id == highlighted;
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 14px; border: none; font-size: 13px;"
                                             " color: %1; font-weight: %2; background: transparent; }"
                                             " QPushButton:hover { background: #F3F4F6; }")
                                  .arg(current ? QStringLiteral("#B45309") : QStringLiteral("#1F2937"))
                                  .arg(current ? 700 : 500));
        connect(button, &QPushButton::clicked, this, [this, id = item.id] {
            // The signal goes out before accept(), so the id is already stored when the finished
            // dialog resumes the waiting coroutine.
            Q_EMIT chose(id);
            accept();
        });
        layout->addWidget(button);
        widest = std::max(widest, button->sizeHint().width());
    }
    // The size hints are read after the style sheet is set, so padding and bold weight count
    // towards the width.
    const QRect place = placement(window->size(), anchor, std::max(minWidth, widest), int(items.size()));
    setFixedSize(place.size());
    move(window->mapToGlobal(place.topLeft()));
}

QCoro::Task<std::optional<QString>> showInventoryAnchoredMenu(QWidget *anchorOwner, QRect anchorRect,
                                                              QList<InventoryMenuItem> items, QString highlighted,
                                                              int minWidth)
{
    if (!anchorOwner || !anchorOwner->isVisible())
        co_return std::nullopt;
    QWidget *window = anchorOwner->window();
    const QRect inWindow(anchorOwner->mapTo(window, anchorRect.topLeft()), anchorRect.size());
    auto *menu = new InventoryAnchoredMenu(window, inWindow, items, highlighted, minWidth);
    // Shared with the signal handler and held outside the menu, which deletes itself on close; it
    // stays empty when the popup closes without a press.
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(menu, &InventoryAnchoredMenu::chose, menu, [chosen](const QString &id) { *chosen = id; });
    menu->open();
    DialogFinished finished(menu);
    co_await finished;
    co_return *chosen;
}
