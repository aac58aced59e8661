/*
 * Builds the two-pane brand and model chooser: a search row over a narrow brand list and a wider
 * list of the active brand's models or series. What is shown comes from the page's
 * InventoryOperationState, so a tile click writes to that state, mostly through its update call,
 * and does not alter widgets directly. A typed keyword passes through a debouncer to applyKeyword,
 * which stores it, picks an active brand among the matches and has refreshPanes rebuild both
 * panes. The panes read the same filtered group set, so they agree on the active brand. Handlers
 * hold a guarded page pointer and do nothing once the page is gone.
 */
#include "features/inventory/catalogue/entry_category_step.h"

#include "core/lists/debouncer.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_category_order.h"
#include "features/inventory/catalogue/entry_category_series.h"
#include "features/inventory/catalogue/entry_long_press_reorder.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/catalogue/entry_swipe_cell.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace {
namespace entry_category_step {

// The keyword's groups, cached per keyword and group count so a rebuild with an unchanged keyword costs nothing.
const EntryCategoryGroupSet &displayedGroups(InventoryOperationState &s)
{
    // Returns a reference into the state, either to the full set or to the cached result. A later
    // call with another keyword replaces or drops that result, so the reference must not be kept
    // across such a call.
    const QString keyword = s.categoryKeyword.trimmed();
    if (keyword.isEmpty()) {
        s.categorySearchResults.reset();
        return s.categoryGroups;
    }
    const int count = int(s.categoryGroups.size());
    // The group count is part of the test so that adding or removing a group under an unchanged
    // keyword filters again.
    if (s.categorySearchResults && s.categorySearchResultsKeyword == keyword && s.categorySearchCacheGroupCount == count)
        return *s.categorySearchResults;
    s.categorySearchResults = s.categoryGroups.filtered(keyword);
    s.categorySearchResultsKeyword = keyword;
    s.categorySearchCacheGroupCount = count;
    return *s.categorySearchResults;
}

// Gives no index for an empty set only. A selected id that is not among the groups falls back to
// index 0, and the state is left as it is: with "7" selected and groups "3" and "5" shown, "3" is
// drawn as active while "7" stays selected.
std::optional<std::size_t> activeGroup(const InventoryOperationState &s, const EntryCategoryGroupSet &groups)
{
    if (groups.empty())
        return std::nullopt;
    return groups.indexOf(s.selectedBrandId).value_or(0);
}

// The debouncer is a child of the page and is found again by its object name, so a newly built
// step shares the one its predecessor used and can cancel a call that is still waiting.
Debouncer *searchDebouncer(InventoryOperationPage &page)
{
    auto *debouncer = page.findChild<Debouncer *>(QStringLiteral("entryCategorySearchDebouncer"));
    if (!debouncer) {
        debouncer = new Debouncer(std::chrono::milliseconds(220), &page);
        debouncer->setObjectName(QStringLiteral("entryCategorySearchDebouncer"));
    }
    return debouncer;
}

// The content needs its object name before it comes here, because the style rule selects it by
// that name. The scroll area takes ownership of the content; the area itself has no parent until
// the caller puts it into a layout.
QScrollArea *scrolling(QWidget *content, const QString &background)
{
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidget(content);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(background));
    // Scoped to the pane itself: the tiles and their labels keep their own grounds.
    content->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(content->objectName(), background));
    return area;
}

QLabel *dataLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    // Without this, QLabel guesses the format, and a catalogue name that contains something like
    // "<b>" would be rendered as markup and not shown as typed.
    label->setTextFormat(Qt::PlainText);
    markShopText(label); // a category's, model's or series' name as the shop's catalogue holds it
    return label;
}

// The button is returned without a parent, so the caller has to add it to a layout to give it an
// owner. The plus sign stays outside the text passed to literal.
QPushButton *footerRow(InventoryOperationPage &page, const QString &text, const QString &name)
{
    auto *row = new QPushButton(QStringLiteral("+ ") + page.literal(text));
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(40);
    row->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: #1890FF; font-size: 13px; }"));
    return row;
}

// The edit-mode cue that a tile can be dragged: two columns of dots in a 24 x 24 box.
QLabel *dragHandle(QWidget *parent)
{
    QPixmap dots(24, 24);
    dots.fill(Qt::transparent);
    QPainter painter(&dots);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xB0, 0xB0, 0xB0));
    // The columns start at x 8.5 and 13.5 and the rows at y 6.5, 11.5 and 16.5. With 3 px dots the
    // pattern covers 8.5 to 16.5 across and 6.5 to 19.5 down, roughly the middle of the box.
    for (int column = 0; column < 2; ++column)
        for (int row = 0; row < 3; ++row)
            painter.drawEllipse(QRectF(8.5 + column * 5, 6.5 + row * 5, 3, 3));
    // Painting has to end before the pixmap is handed to the label, as the painter would otherwise
    // still be active on it.
    painter.end();
    auto *handle = new QLabel(parent);
    handle->setObjectName(QStringLiteral("entryDragHandle"));
    handle->setPixmap(dots);
    handle->setFixedSize(24, 24);
    handle->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    return handle;
}

// Long-press dragging of one list; a drag closes an open swipe cell first (without a redraw mid-drag).
EntryLongPressReorder *reorderable(InventoryOperationPage &page, QWidget *container, std::function<void(int, int)> onDrop)
{
    auto *reorder = new EntryLongPressReorder(container, std::move(onDrop));
    QPointer<InventoryOperationPage> self(&page);
    // The key is cleared directly and not through state.update, which is what keeps the panes from
    // being rebuilt under the running drag.
    reorder->setOnDragStart([self] {
        if (self)
            self->state().openSwipeCellKey.reset();
    });
    return reorder;
}

// The edit-mode pair of a tile: rename, then delete.
void addEditActions(InventoryOperationPage &page, QHBoxLayout *row, QWidget *tile, bool isMain, const json::object &record)
{
    // The handlers copy the record, so a dialog opens with the values the tile was built from even
    // if the state has changed since. Each connection uses its button as context and ends with it.
    QPointer<InventoryOperationPage> self(&page);
    auto *edit = new QToolButton(tile);
    edit->setObjectName(QStringLiteral("entryCategoryEdit"));
    edit->setText(page.literal(QStringLiteral("编辑")));
    auto *remove = new QToolButton(tile);
    remove->setObjectName(QStringLiteral("entryCategoryDelete"));
    remove->setText(page.literal(QStringLiteral("删除")));
    remove->setStyleSheet(QStringLiteral("color: #F5222D;"));
    QObject::connect(edit, &QToolButton::clicked, edit, [self, isMain, record] {
        if (self)
            startDetached(EntryCategoryMaintenance::showCategoryDialog(self, isMain, record), QStringLiteral("edit category"));
    });
    QObject::connect(remove, &QToolButton::clicked, remove, [self, isMain, record] {
        if (self)
            startDetached(EntryCategoryMaintenance::confirmDelete(self, isMain, record), QStringLiteral("delete category"));
    });
    row->addWidget(edit);
    row->addWidget(remove);
}

// Outside edit mode a tile with an id slides open to "编辑" and "删除"; the page keeps which one is open.
QWidget *swipeable(InventoryOperationPage &page, QWidget *tile, bool enabled, const QString &swipeKey, bool isMain,
                   const json::object &record)
{
    // A tile that may not slide is returned as it is. Callers must therefore lay out the returned
    // widget and not the tile they passed in, since it may be wrapped in a cell.
    if (!enabled)
        return tile;
    InventoryOperationState &s = page.state();
    QPointer<InventoryOperationPage> self(&page);
    // Wraps an action so that the open cell is closed first and the dialog starts afterwards. The
    // update is skipped when no cell is open, and nothing runs if the page has gone.
    const auto closeThen = [self](std::function<void()> then) {
        return [self, then] {
            if (!self)
                return;
            if (self->state().openSwipeCellKey)
                self->state().update([&] { self->state().openSwipeCellKey.reset(); });
            then();
        };
    };
    const QList<EntrySwipeAction> actions = {
        {page.literal(QStringLiteral("编辑")), QColor(0xFFC53D), QColor(0x222222), closeThen([self, isMain, record] {
             startDetached(EntryCategoryMaintenance::showCategoryDialog(self, isMain, record), QStringLiteral("edit category"));
         })},
        {page.literal(QStringLiteral("删除")), QColor(0xF5222D), QColor(0xFFFFFF), closeThen([self, isMain, record] {
             startDetached(EntryCategoryMaintenance::confirmDelete(self, isMain, record), QStringLiteral("delete category"));
         })},
    };
    // The cell starts open when its key is the one in the state, which is how an open tile stays
    // open across a rebuild of the panes. With no key stored the comparison is false and the cell
    // starts closed.
    auto *cell = new EntrySwipeCell(tile, s.openSwipeCellKey == swipeKey, actions);
    cell->setProperty("swipeKey", swipeKey);
    QObject::connect(cell, &EntrySwipeCell::interactionStarted, cell, [self, swipeKey] {
        // Another tile's open actions close; the panes redraw when this drag settles.
        if (self && self->state().openSwipeCellKey && *self->state().openSwipeCellKey != swipeKey)
            self->state().openSwipeCellKey.reset();
    });
    QObject::connect(cell, &EntrySwipeCell::openChanged, cell, [self, swipeKey](bool open) {
        if (!self)
            return;
        InventoryOperationState &state = self->state();
        // Unlike the start of a drag, a settled cell is recorded through update. Opening stores
        // this tile's key and closing clears the stored one, so at most one key is held at a time.
        state.update([&] {
            if (open)
                state.openSwipeCellKey = swipeKey;
            else
                state.openSwipeCellKey.reset();
        });
    });
    return cell;
}

// A model tile: its name and its stock count.
QWidget *modelTile(InventoryOperationPage &page, const json::object &group, const json::object &model)
{
    // The click area is the whole button, with the labels laid out inside it. Outside edit mode
    // the result may be a swipe cell around this button, so the object name and categoryId sit on
    // the inner widget.
    auto *tile = new QPushButton;
    tile->setObjectName(QStringLiteral("entryModelTile"));
    tile->setProperty("categoryId", memberText(model, "id"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(44);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: #FFFFFF; border: 1px solid #EEEEEE; border-radius: 8px; }"
                                       "QPushButton:hover { border-color: #D0D0D0; }"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 6, 12, 6);
    auto *name = dataLabel(memberText(model, "name"), QStringLiteral("font-size: 14px; color: #222222; border: none;"),
                           tile);
    name->setWordWrap(true);
    row->addWidget(name, 1);
    // Edit mode shows the two buttons in place of the stock count. The drag handle is left out
    // while a keyword is in force, because the panes offer no reordering then.
    if (page.state().categoryEditMode) {
        addEditActions(page, row, tile, false, model);
        if (page.state().categoryKeyword.trimmed().isEmpty())
            row->addWidget(dragHandle(tile));
    }
    else
        row->addWidget(dataLabel(QString::number(entryCategoryModelCount(model)),
                                 QStringLiteral("font-size: 13px; color: #888888; border: none;"), tile));
    QPointer<InventoryOperationPage> self(&page);
    // In edit mode a click on the tile itself does nothing, which leaves the edit and delete
    // buttons as its actions. The group and model are copied, as the maps they come from do not
    // outlive the building of the pane.
    QObject::connect(tile, &QPushButton::clicked, tile, [self, group, model] {
        if (!self || self->state().categoryEditMode)
            return;
        startDetached(EntrySpecRows::selectEntryCategory(self, group, model), QStringLiteral("select entry category"));
    });
    // A model with a blank id gets no swipe actions. The key joins both ids, for example
    // "child:3:17" for model 17 in group 3, so the same model id under another group has its own
    // key, and the "child:" prefix keeps it apart from a brand's "group:3".
    const QString modelId = memberText(model, "id").trimmed();
    return swipeable(page, tile, !page.state().categoryEditMode && !modelId.isEmpty(),
                     QStringLiteral("child:") + memberText(group, "id") + QLatin1Char(':') + modelId, false, model);
}

// Returns a plain model tile for a single-model series and a foldable card for others. The result
// is null when a single series holds no usable model, so the caller has to test it.
QWidget *seriesTile(InventoryOperationPage &page, const json::object &group, const json::object &series)
{
    // The items array is required in a series map, while isSingle is optional: when it is missing
    // or not a boolean, the series is drawn as a card.
    const json::array &items = series.at("items").as_array();
    const json::value *single = series.if_contains("isSingle");
    if (single && single->is_bool() && single->as_bool()) {
        // The first non-empty object stands for the series; empty objects and values of other
        // kinds are passed over.
        for (const json::value &item : items) {
            if (item.is_object() && !item.as_object().empty())
                return modelTile(page, group, item.as_object());
        }
        return nullptr;
    }
    InventoryOperationState &s = page.state();
    // The group id is part of the key, as in "3:apple|iphone|15", so a series with the same key
    // under another brand folds and unfolds independently.
    const QString expansionKey = memberText(group, "id") + QLatin1Char(':') + memberText(series, "seriesKey");
    const bool expanded = s.expandedSeriesKeys.contains(expansionKey);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("entrySeriesCard"));
    card->setStyleSheet(QStringLiteral("#entrySeriesCard { background: #FFFFFF; border: 1px solid #EEEEEE; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QPushButton(card);
    header->setObjectName(QStringLiteral("entrySeriesHeader"));
    header->setProperty("seriesKey", memberText(series, "seriesKey"));
    header->setCursor(Qt::PointingHandCursor);
    header->setMinimumHeight(46);
    header->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(dataLabel(memberText(series, "seriesName"),
                             QStringLiteral("font-size: 14px; font-weight: 600; color: #222222;"), header),
                   1);
    // This is the number of entries in the series, not their stock: three models with 10 pieces
    // each show 3.
    auto *count = new QLabel(AppScope::counted(&page, items.size(), QStringLiteral(" 款")), header);
    count->setStyleSheet(QStringLiteral("font-size: 12px; color: #888888;"));
    row->addWidget(count);
    // The chevron points to the side while folded and turns a quarter down while expanded.
    auto *chevron = new QLabel(header);
    chevron->setObjectName(QStringLiteral("entrySeriesChevron"));
    QPixmap arrow = appIcon(QStringLiteral("chevron_down"), QColor(0x99, 0x99, 0x99)).pixmap(16, 16);
    // The icon itself points down, and a turn of -90 degrees makes it point right.
    if (!expanded)
        arrow = arrow.transformed(QTransform().rotate(-90));
    chevron->setPixmap(arrow);
    row->addWidget(chevron);
    column->addWidget(header);
    QPointer<InventoryOperationPage> self(&page);
    QObject::connect(header, &QPushButton::clicked, header, [self, expansionKey] {
        if (!self)
            return;
        InventoryOperationState &state = self->state();
        state.update([&] {
            // Removing reports whether the key was there, so one call both folds an expanded
            // series and tells that a folded one has to be inserted.
            if (!state.expandedSeriesKeys.remove(expansionKey))
                state.expandedSeriesKeys.insert(expansionKey);
        });
    });
    // Model tiles are created for an expanded series only; a folded card consists of its header.
    // These inner tiles are not registered for dragging, so in the series view the card moves as
    // one piece.
    if (expanded) {
        auto *body = new QWidget(card);
        auto *list = new QVBoxLayout(body);
        list->setContentsMargins(8, 0, 8, 8);
        list->setSpacing(6);
        for (const json::value &item : items) {
            if (item.is_object())
                list->addWidget(modelTile(page, group, item.as_object()));
        }
        column->addWidget(body);
    }
    return card;
}

} // namespace entry_category_step
} // namespace


// Builds the fixed search row once and the panes through refreshPanes. A new keyword replaces the
// panes alone, so the search field keeps its focus and cursor while the user types.
EntryCategoryStep::EntryCategoryStep(InventoryOperationPage &page, QWidget *parent) : QWidget(parent), m_page(&page)
{
    setObjectName(QStringLiteral("entryCategoryStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *searchRow = new QWidget(this);
    searchRow->setObjectName(QStringLiteral("entryCategorySearchRow"));
    searchRow->setStyleSheet(QStringLiteral("#entryCategorySearchRow { background: #FFFFFF; }"));
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(12, 8, 12, 8);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("entryCategorySearch"));
    m_search->setPlaceholderText(page.literal(QStringLiteral("搜索品牌或型号")));
    m_search->setClearButtonEnabled(true);
    // The text is restored before textChanged is connected further down, so building the step does
    // not start a search.
    m_search->setText(page.state().categorySearch->text());
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #F5F5F5; border: none; border-radius: 16px; padding: 6px 12px; font-size: 14px; }"));
    searchLayout->addWidget(m_search, 1);
    // The caption is chosen from the mode at construction and the click handler does not touch it,
    // so the new caption appears when the step is built again.
    auto *editToggle = new QPushButton(page.literal(page.state().categoryEditMode ? QStringLiteral("完成") : QStringLiteral("编辑")), searchRow);
    editToggle->setObjectName(QStringLiteral("entryCategoryEditToggle"));
    editToggle->setFlat(true);
    editToggle->setCursor(Qt::PointingHandCursor);
    searchLayout->addWidget(editToggle);
    column->addWidget(searchRow);
    QPointer<InventoryOperationPage> self(&page);
    connect(editToggle, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        InventoryOperationState &state = self->state();
        state.update([&] {
            // Swipe cells exist outside edit mode only. Clearing the key with the switch keeps a
            // tile from reappearing open when edit mode ends.
            state.openSwipeCellKey.reset();
            state.categoryEditMode = !state.categoryEditMode;
        });
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_page)
            return;
        // The raw text goes to the state at each change, ahead of the delayed filtering, so a step
        // built in the meantime shows what has been typed so far.
        m_page->state().categorySearch->setText(text);
        QPointer<InventoryOperationPage> page = m_page;
        if (text.isEmpty()) {
            // The clear button: at once, and the active brand stays.
            entry_category_step::searchDebouncer(*m_page)->cancel();
            applyKeyword(QString());
            return;
        }
        // The debouncer belongs to the page and may outlast this step, so the callback does not
        // capture the step. It looks up the current one by name when it fires and does nothing if
        // there is none.
        entry_category_step::searchDebouncer(*m_page)->call([page, text] {
            if (!page)
                return;
            if (auto *step = page->findChild<EntryCategoryStep *>(QStringLiteral("entryCategoryStep")))
                step->applyKeyword(text);
        });
    });

    if (!page.state().inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(page.literal(page.state().inlineMessage), this));

    m_panes = new QWidget(this);
    new QHBoxLayout(m_panes);
    m_panes->layout()->setContentsMargins(0, 0, 0, 0);
    m_panes->layout()->setSpacing(0);
    column->addWidget(m_panes, 1);
    // Comes last because it fills the layout of m_panes, which must exist by then.
    refreshPanes();
}

void EntryCategoryStep::applyKeyword(const QString &text)
{
    if (!m_page)
        return;
    InventoryOperationState &s = m_page->state();
    // The keyword is written without state.update, and the refresh at the end redraws the panes.
    // Trimming makes a text of spaces count as no keyword, which shows the full list.
    s.categoryKeyword = text.trimmed();
    // The lookup in the next condition yields an optional, so it tests whether the active brand is
    // missing, not whether its index is 0. An empty result leaves the selection alone.
    const EntryCategoryGroupSet &groups = entry_category_step::displayedGroups(s);
    // When the active brand has no match the first brand shown becomes active (clearing keeps it).
    if (!s.categoryKeyword.isEmpty() && !groups.empty() && !groups.indexOf(s.selectedBrandId)) {
        // Id and name are changed together so that they describe the same brand. If brand "3" is
        // active and the keyword leaves "5" and "8", "5" becomes active and remains so after the
        // keyword is cleared.
        s.selectedBrandId = groups.id(0);
        s.selectedBrandName = groups.name(0);
    }
    refreshPanes();
}

void EntryCategoryStep::refreshPanes()
{
    QLayout *layout = m_panes->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Taking an item out of the layout does not delete its widget, so both are released here:
        // the item at once, the pane when control returns to the event loop.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QWidget *left = buildBrandPane();
    left->setFixedWidth(150);
    layout->addWidget(left);
    layout->addWidget(buildModelPane());
    // The cast relies on the constructor having given m_panes a QHBoxLayout. Index 1 is the model
    // pane, which takes the width left beside the fixed 150 px brand pane.
    static_cast<QHBoxLayout *>(layout)->setStretch(1, 1);
}

QWidget *EntryCategoryStep::buildBrandPane()
{
    InventoryOperationPage &page = *m_page;
    InventoryOperationState &s = page.state();
    const EntryCategoryGroupSet &groups = entry_category_step::displayedGroups(s);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("entryBrandPane"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // The busy bar appears only while there is nothing to show; groups already present stay
    // visible during a reload. This early return also leaves out the button for adding a brand.
    if (groups.empty() && s.categoriesLoading) {
        auto *busy = new QProgressBar(content);
        // A range of 0 to 0 makes QProgressBar show a moving busy indicator without a percentage.
        busy->setRange(0, 0);
        busy->setMaximumWidth(80);
        list->addStretch(1);
        list->addWidget(busy, 0, Qt::AlignHCenter);
        list->addStretch(1);
        return entry_category_step::scrolling(content, QStringLiteral("#F5F5F5"));
    }
    // There is no return here: the loop below runs zero times and the button for adding a brand
    // still follows, so a first brand can be created from an empty list.
    if (groups.empty()) {
        auto *none = new Text(QStringLiteral("暂无品牌"), content);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #999999; font-size: 13px; padding: 16px;"));
        list->addWidget(none);
    }
    const std::optional<std::size_t> active = entry_category_step::activeGroup(s, groups);
    const QString activeId = active ? groups.id(*active) : QString();
    // With no keyword in force a long press drags a brand into a new place (in edit mode too).
    QPointer<InventoryOperationPage> reorderPage(&page);
    // Dropping reports positions in the list as shown. Under a keyword these would be positions
    // among the matches and not in the full brand order, so no reordering is set up then.
    EntryLongPressReorder *reorder =
        s.categoryKeyword.trimmed().isEmpty() && !groups.empty()
            ? entry_category_step::reorderable(page, content, [reorderPage](int from, int to) {
                  if (reorderPage)
                      EntryCategoryOrder::reorderGroups(*reorderPage, from, to);
              })
            : nullptr;
    for (std::size_t at = 0; at < groups.size(); ++at) {
        // The dialogs of a brand read its own map; its models stay where they are.
        const json::object group = groups.groupRow(at);
        const bool isActive = groups.id(at) == activeId;
        auto *tile = new QPushButton(content);
        tile->setObjectName(QStringLiteral("entryBrandTile"));
        tile->setProperty("groupId", groups.id(at));
        tile->setProperty("active", isActive);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(48);
        tile->setStyleSheet(isActive ? QStringLiteral("QPushButton { background: #FFFFFF; border: none; border-left: 3px solid #1890FF; }")
                                     : QStringLiteral("QPushButton { background: transparent; border: none; border-left: 3px solid transparent; }"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(10, 4, 10, 4);
        auto *name = entry_category_step::dataLabel(groups.name(at),
                               isActive ? QStringLiteral("font-size: 14px; font-weight: 700; color: #111111;")
                                        : QStringLiteral("font-size: 14px; color: #555555;"),
                               tile);
        name->setWordWrap(true);
        const bool virtualGroup = groups.isVirtual(at);
        if (virtualGroup) {
            // A group the client makes up ("手机分类", "配件分类") is named in the user's language.
            name->setText(page.literal(groups.name(at)));
            // Takes back the mark that dataLabel set, since this name is not text from the shop's
            // catalogue.
            markShopText(name, false);
        }
        row->addWidget(name, 1);
        row->addWidget(entry_category_step::dataLabel(QString::number(groups.childCount(at)),
                                 QStringLiteral("font-size: 12px; color: #999999;"), tile));
        // A virtual group gets neither edit buttons nor a handle here, and no swipe actions below.
        if (s.categoryEditMode && !virtualGroup) {
            entry_category_step::addEditActions(page, row, tile, true, group);
            if (s.categoryKeyword.trimmed().isEmpty())
                row->addWidget(entry_category_step::dragHandle(tile));
        }
        // Id and name are copied for the click handler because the group set lives in the state
        // and may have changed by the time of the click.
        const QString id = groups.id(at);
        const QString groupName = groups.name(at);
        QPointer<InventoryOperationPage> self(&page);
        connect(tile, &QPushButton::clicked, tile, [self, id, groupName] {
            if (!self || self->state().categoryEditMode)
                return;
            InventoryOperationState &state = self->state();
            // The selection and the closing of an open swipe cell go into one update, so the
            // redraw sees the new brand with no tile open.
            state.update([&] {
                state.openSwipeCellKey.reset();
                state.selectedBrandId = id;
                state.selectedBrandName = groupName;
            });
        });
        QWidget *item = entry_category_step::swipeable(page, tile, !s.categoryEditMode && !id.trimmed().isEmpty() && !virtualGroup,
                                                       QStringLiteral("group:") + id, true, group);
        // The layout and the reorder helper get the same widget, which may be the swipe cell
        // around the tile. Virtual groups are registered too, so drag positions match the indexes
        // of the group set.
        list->addWidget(item);
        if (reorder)
            reorder->addItem(item);
    }
    QPushButton *addBrand = entry_category_step::footerRow(page, QStringLiteral("添加品牌"), QStringLiteral("entryAddBrand"));
    QPointer<InventoryOperationPage> self(&page);
    connect(addBrand, &QPushButton::clicked, addBrand, [self] {
        if (self)
            startDetached(EntryCategoryMaintenance::showCategoryDialog(self, true), QStringLiteral("add brand"));
    });
    list->addWidget(addBrand);
    list->addStretch(1);
    return entry_category_step::scrolling(content, QStringLiteral("#F5F5F5"));
}

// Shows a prompt when there is no group, a message when the group has no models, and otherwise
// either series cards or a flat model list, each with its own kind of reordering.
QWidget *EntryCategoryStep::buildModelPane()
{
    InventoryOperationPage &page = *m_page;
    InventoryOperationState &s = page.state();
    const EntryCategoryGroupSet &groups = entry_category_step::displayedGroups(s);
    const std::optional<std::size_t> activeAt = entry_category_step::activeGroup(s, groups);
    // Only the active group's models are shown: its map is made here.
    const std::optional<json::object> activeMap = activeAt ? std::make_optional(groups.group(*activeAt)) : std::nullopt;
    // Points into the local activeMap, so it is valid during this call only. Handlers that run
    // later take copies, such as groupId and the series array.
    const json::object *active = activeMap ? &*activeMap : nullptr;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("entryModelPane"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(10);
    QPointer<InventoryOperationPage> self(&page);
    // Creates a new button per call, and each path through this method calls it at most once. The
    // outer lambda captures by reference and must not outlive the method; the click handler inside
    // it copies the page pointer.
    const auto addModel = [&] {
        QPushButton *button = entry_category_step::footerRow(page, QStringLiteral("添加型号"), QStringLiteral("entryAddModel"));
        connect(button, &QPushButton::clicked, button, [self] {
            if (self)
                startDetached(EntryCategoryMaintenance::showCategoryDialog(self, false), QStringLiteral("add model"));
        });
        return button;
    };
    const auto empty = [&](const QString &text) {
        auto *label = new Text(text, content);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: #999999; font-size: 14px; padding: 24px;"));
        list->addStretch(1);
        list->addWidget(label);
        // The prompt to choose a brand is the one message without the button for adding a model. A
        // brand whose models are missing or filtered out still offers it.
        if (text != QStringLiteral("先选择左侧品牌"))
            list->addWidget(addModel(), 0, Qt::AlignHCenter);
        list->addStretch(2);
    };
    if (!active) {
        empty(QStringLiteral("先选择左侧品牌"));
        return entry_category_step::scrolling(content, QStringLiteral("#FAFAFA"));
    }
    const json::array children = EntryCategoryGroups::groupChildren(*active);
    if (children.empty()) {
        empty(QStringLiteral("没有匹配的型号"));
        return entry_category_step::scrolling(content, QStringLiteral("#FAFAFA"));
    }
    const json::array *series = memberArray(*active, "grouped_series");
    const bool dragging = s.categoryKeyword.trimmed().isEmpty();
    const QString groupId = memberText(*active, "id");
    // Edit mode skips the series cards even when series exist, so that each model has its own
    // buttons and can be moved within the flat list.
    if (!s.categoryEditMode && series && !series->empty()) {
        // The drop handler runs after this method has returned, when the array behind the series
        // pointer is gone, so it keeps its own copy of the order that was on screen.
        const json::array shown = *series;
        EntryLongPressReorder *reorder =
            dragging ? entry_category_step::reorderable(page, content, [self, groupId, shown](int from, int to) {
                           if (self)
                               EntryCategoryOrder::reorderSeries(*self, groupId, shown, from, to);
                       })
                     : nullptr;
        for (const json::value &value : *series) {
            // Values that are not objects and single series without a usable model give no tile
            // and are left out of both the layout and the reorder helper.
            QWidget *tile = value.is_object() ? entry_category_step::seriesTile(page, *active, value.as_object()) : nullptr;
            if (!tile)
                continue;
            list->addWidget(tile);
            if (reorder)
                reorder->addItem(tile);
        }
    } else {
        // Used in edit mode and for a group without series. A drop here moves a single model
        // within the group, whereas a drop in the branch above moves a whole series.
        EntryLongPressReorder *reorder =
            dragging ? entry_category_step::reorderable(page, content, [self, groupId](int from, int to) {
                           if (self)
                               EntryCategoryOrder::reorderChildren(*self, groupId, from, to);
                       })
                     : nullptr;
        for (const json::value &child : children) {
            QWidget *tile = entry_category_step::modelTile(page, *active, child.as_object());
            list->addWidget(tile);
            if (reorder)
                reorder->addItem(tile);
        }
    }
    list->addWidget(addModel());
    list->addStretch(1);
    return entry_category_step::scrolling(content, QStringLiteral("#FAFAFA"));
}
