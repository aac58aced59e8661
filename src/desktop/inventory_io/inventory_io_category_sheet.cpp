/*
 * Shows the category tree as two scrolling columns and turns a click into a selection object. The
 * chosen main and the search text are the whole view state; changing either one rebuilds both
 * columns from the tree, which stays as it was given. Clicks on the right column end in the
 * `picked` signal. The coroutine at the end hosts the widget in a dialog, keeps the emitted
 * selection and returns it once the dialog has finished.
 */
#include "desktop/inventory_io/inventory_io_category_sheet.h"

#include "core/localization/composed_sentence.h"
#include "core/scope/app_scope.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/layout_clear.h"
#include "desktop/shell/desktop_barrier_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {
namespace inventory_io_category_sheet {

// The scroll area takes ownership of `content`, which is why the callers create it without a
// parent. The style has no selector, so the background also reaches the widgets inside unless
// their own style sets another.
QScrollArea *scrolling(QWidget *content, const QString &background)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    content->setStyleSheet(QStringLiteral("background: %1;").arg(background));
    return scroll;
}

// A flat row button that shows translated texts: a title, an optional subtitle and trailing text.
QPushButton *row(const QString &name, const QString &title, const QString &subtitle, const QString &trailing,
                 bool bold, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"
                                         "QPushButton:hover { background: #F5F6F8; }"));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(14, 8, 14, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *head = new Text(title, button);
    head->setStyleSheet(bold ? QStringLiteral("font-weight: 700; color: #111111; font-size: 14px;")
                             : QStringLiteral("color: #111111; font-size: 14px;"));
    texts->addWidget(head);
    if (!subtitle.isEmpty()) {
        auto *sub = new Text(subtitle, button);
        sub->setStyleSheet(QStringLiteral("color: #8A8F99; font-size: 11px;"));
        texts->addWidget(sub);
    }
    layout->addLayout(texts, 1);
    if (!trailing.isEmpty()) {
        auto *tail = new Text(trailing, button);
        tail->setStyleSheet(QStringLiteral("color: #8A8F99; font-size: 12px;"));
        layout->addWidget(tail);
    }
    // A push button takes its size hint from its own text, which is empty here, and not from the
    // layout inside it. The minimum height therefore makes the room: 40 for a title alone, 50 with
    // a subtitle.
    button->setMinimumHeight(subtitle.isEmpty() ? 40 : 50);
    // The labels lie on top of the button and would otherwise be the widgets under the mouse.
    // Making them transparent lets hover and clicks reach the button. This has to run after the
    // last label is added, since it covers just the children that exist by now.
    for (QWidget *child : button->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

} // namespace inventory_io_category_sheet
} // namespace

namespace local_sheet = inventory_io_category_sheet;

// Both column layouts must exist before `rebuildLists` runs, so it is the last step. The same
// holds for a call of `setQuery` or `selectMain`, which rebuild at once.
InventoryIoCategorySheet::InventoryIoCategorySheet(inventory_io::CategoryTree tree, QWidget *parent)
    : QWidget(parent), m_tree(std::move(tree))
{
    setObjectName(QStringLiteral("inventoryIoCategorySheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("categorySheetSearch"));
    m_search->setPlaceholderText(AppScope::literal(this, QStringLiteral("试试搜索吧")));
    m_search->setFixedHeight(40);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: #F2F3F5; border: none; border-radius: 12px;"
                                           " padding: 0 12px; font-size: 14px; }"));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 14, 16, 10);
    searchRow->addWidget(m_search);
    layout->addLayout(searchRow);
    connect(m_search, &QLineEdit::textChanged, this, &InventoryIoCategorySheet::setQuery);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    auto *mains = new QWidget;
    m_mainList = new QVBoxLayout(mains);
    m_mainList->setContentsMargins(0, 0, 0, 0);
    m_mainList->setSpacing(0);
    auto *mainScroll = local_sheet::scrolling(mains, QStringLiteral("#F2F3F5"));
    mainScroll->setFixedWidth(118);
    auto *subs = new QWidget;
    m_subList = new QVBoxLayout(subs);
    m_subList->setContentsMargins(0, 0, 0, 24);
    m_subList->setSpacing(0);
    columns->addWidget(mainScroll);
    columns->addWidget(local_sheet::scrolling(subs, QStringLiteral("white")), 1);
    layout->addLayout(columns, 1);
    rebuildLists();
}

// The search text stays in force when the main changes, so the right column shows the entries that
// satisfy both. The name is not checked against the tree; an unknown one leaves the right column
// without entries.
void InventoryIoCategorySheet::selectMain(const QString &main)
{
    m_main = main;
    rebuildLists();
}

void InventoryIoCategorySheet::setQuery(const QString &query)
{
    m_query = query;
    rebuildLists();
}

QStringList InventoryIoCategorySheet::mains() const
{
    QStringList names;
    for (const inventory_io::CategoryGroup &group : inventory_io::mainsByStock(m_tree))
        names << group.mainName;
    return names;
}

// An entry must belong to the chosen main and match the trimmed, lower-cased search text in its
// own name or its main's name. A search that matches the main's name thus keeps all of that main's
// entries. With " PRO " the key is "pro", which finds "X1 Pro". Entries keep the tree's order by
// name, not the stock order of the left column.
QList<inventory_io::CategoryNode> InventoryIoCategorySheet::visibleEntries() const
{
    const QString key = m_query.trimmed().toLower();
    QList<inventory_io::CategoryNode> entries;
    for (const inventory_io::CategoryGroup &group : m_tree) {
        if (m_main != QLatin1String("all") && group.mainName != m_main)
            continue;
        for (const inventory_io::CategoryNode &node : group.nodes) {
            if (key.isEmpty() || node.name.toLower().contains(key) || node.parentName.toLower().contains(key))
                entries << node;
        }
    }
    return entries;
}

// The search does not narrow this choice: with a main chosen, the selection covers its whole
// group, including entries the search hides.
void InventoryIoCategorySheet::pickAll()
{
    if (m_main == QLatin1String("all")) {
        Q_EMIT picked(inventory_io::selectAllCategories());
        return;
    }
    for (const inventory_io::CategoryGroup &group : m_tree) {
        if (group.mainName == m_main) {
            Q_EMIT picked(inventory_io::selectMainCategory(group));
            return;
        }
    }
    // Reached when the chosen main is not in the tree. The empty group gives id 0 and no id list,
    // while the label and path still carry the name.
    Q_EMIT picked(inventory_io::selectMainCategory(inventory_io::CategoryGroup{m_main, {}}));
}

void InventoryIoCategorySheet::pick(const inventory_io::CategoryNode &node)
{
    Q_EMIT picked(inventory_io::selectCategory(node));
}

// Empties both columns and fills them again from the state. The left column is not filtered by the
// search, so a main stays selectable even when none of its entries match.
void InventoryIoCategorySheet::rebuildLists()
{
    clearLayout(m_mainList);
    clearLayout(m_subList);
    // "all" is the key of the first tile and the initial value of `m_main`. It is compared as a
    // key throughout and translated just for display.
    QStringList keys{QStringLiteral("all")};
    keys << mains();
    for (const QString &key : keys) {
        const bool selected = key == m_main;
        auto *tile = new QPushButton;
        tile->setObjectName(QStringLiteral("categorySheetMain"));
        tile->setProperty("mainKey", key);
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(46);
        // The selected tile's 3 px border and 9 px padding add up to the 12 px padding of the
        // others, so the text does not shift when the selection moves.
        tile->setStyleSheet(selected ? QStringLiteral("QPushButton { background: white; border: none;"
                                                      " border-left: 3px solid #111111; text-align: left;"
                                                      " padding: 0 12px 0 9px; font-weight: 700; color: #111111; }")
                                     : QStringLiteral("QPushButton { background: transparent; border: none;"
                                                      " text-align: left; padding: 0 12px 0 12px; color: #6B7280; }"));
        const QString label = key == QLatin1String("all") ? AppScope::literal(this, QStringLiteral("全部")) : key;
        // The column is 118 px wide and a tile uses 24 px at its sides, leaving 94 px, so a text
        // cut at 92 px fits. The full name stays in the `mainKey` property and in the click
        // handler.
        tile->setText(fontMetrics().elidedText(label, Qt::ElideRight, 92));
        connect(tile, &QPushButton::clicked, this, [this, key] { selectMain(key); });
        m_mainList->addWidget(tile);
    }
    m_mainList->addStretch(1);

    // With all mains shown, each entry names its main as a subtitle, since equal model names could
    // not be told apart otherwise. Under a single main the subtitle is left out.
    const bool all = m_main == QLatin1String("all");
    const QString allTitle = all ? QStringLiteral("全部分类")
                                 : composeSentence(QStringLiteral("sentence.allOfCategory"), QStringLiteral("全部{name}"),
                                                   {{.name = QStringLiteral("name"), .text = m_main}});
    QPushButton *allRow = local_sheet::row(QStringLiteral("categorySheetAll"), allTitle, {}, {}, true, nullptr);
    connect(allRow, &QPushButton::clicked, this, &InventoryIoCategorySheet::pickAll);
    m_subList->addWidget(allRow);
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    m_subList->addWidget(divider);
    const QList<inventory_io::CategoryNode> entries = visibleEntries();
    // This covers a main without entries as well as a search without hits. The row that picks
    // everything stays above the message and still works.
    if (entries.isEmpty()) {
        auto *none = new Text(QStringLiteral("暂无子分类"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #999999; padding: 24px;"));
        m_subList->addWidget(none);
    }
    for (const inventory_io::CategoryNode &node : entries) {
        QPushButton *entry = local_sheet::row(QStringLiteral("categorySheetEntry"), node.name,
                                              all ? node.parentName : QString(), inventory_io::stockText(node.stockCount),
                                              false, nullptr);
        // The node is captured by value because `entries` is gone when this function returns, long
        // before a click.
        connect(entry, &QPushButton::clicked, this, [this, node] { pick(node); });
        m_subList->addWidget(entry);
    }
    m_subList->addStretch(1);
}

// Returns the selection, or `nullopt` when the dialog finishes without a pick.
QCoro::Task<std::optional<json::object>> showInventoryIoCategorySheet(QWidget *parent, inventory_io::CategoryTree tree)
{
    // The width is at most 640 and leaves 40 px of the window; the height is 72 percent of it but
    // at least 200. A 1000 x 800 window gives 640 x 576, and a 600 x 250 one gives 560 x 200,
    // because 180 would be too low.
    const DesktopBarrierDialog::SizeRule rule = [](const QSize &window, int) {
        return QSize(qMin(640, window.width() - 40), qMax(200, window.height() * 72 / 100));
    };
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(parent, QStringLiteral("分类"), QStringLiteral("按品牌或型号筛选导出"), rule);
    dialog->setObjectName(QStringLiteral("inventoryIoCategoryDialog"));
    dialog->bodyLayout()->setContentsMargins(0, 0, 0, 0);
    auto *sheet = new InventoryIoCategorySheet(std::move(tree), dialog);
    // The handler and this coroutine share the result, so it stays valid for whichever of them
    // ends last.
    auto result = std::make_shared<std::optional<json::object>>();
    // The selection is stored before `accept` finishes the dialog, so the resumed coroutine finds
    // it in place.
    QObject::connect(sheet, &InventoryIoCategorySheet::picked, dialog, [result, target = dialog](const json::object &s) {
        *result = s;
        if (target)
            target->accept();
    });
    dialog->bodyLayout()->addWidget(sheet);
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    if (dialog)
        dialog->deleteLater();
    co_return *result;
}
