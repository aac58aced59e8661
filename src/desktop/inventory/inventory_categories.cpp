/*
 * Turns loosely keyed category lists into uniform child and parent records, groups them by parent
 * name, and lets the user pick from them in a two-pane dialog. The normalizers accept several key
 * spellings and write one fixed set, which the grouping and the picker then read. In the picker, a
 * shared state holds the search text and the open parent; handlers change that state and call one
 * rebuild closure that redraws both panes. A choice is written to a shared optional before the
 * dialog is accepted, and the coroutine returns that optional after the wait.
 */
#include "desktop/inventory/inventory_categories.h"

#include "core/localization/composed_sentence.h"
#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_form_fields.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {
namespace inventory_categories {

// The order of the keys is the order of preference: a later spelling counts only when the earlier
// ones yield no usable text.
QString first(const json::object &item, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(item, keys, EmptyTexts::blankOrNull);
}

// Leaves 20 px on each side of a small window: one 700 wide gives a picker 660 wide, one 1000 wide
// gives 720.
QSize pickerSize(const QSize &window, int)
{
    return QSize(std::min(720, window.width() - 40), std::min(560, window.height() - 40));
}

// Blank pieces are dropped and the rest trimmed, so "3, 5,," gives "3" and "5", and an empty
// string gives an empty list.
QStringList idPieces(const QString &ids)
{
    QStringList pieces;
    for (const QString &piece : ids.split(QLatin1Char(','))) {
        if (!piece.trimmed().isEmpty())
            pieces << piece.trimmed();
    }
    return pieces;
}

} // namespace inventory_categories
} // namespace

namespace InventoryCategories {

// An item without an id or name is skipped, and of several with the same id the first stays. The
// parent's name comes from the item itself, then from the parents list by id, then falls back to
// "其他". For example {"category_id": "7", "label": "Cases", "parent_id": "2"} with a parent {"id":
// "2", "name": "Parts"} becomes id 7, name Cases, parent_id 2, parent_name Parts.
json::array normalizeChildren(const json::array &items, const json::array &parents)
{
    using inventory_categories::first;
    QHash<QString, QString> parentNames;
    for (const json::value &parent : parents) {
        const json::object &p = objectOrEmpty(parent);
        // Parents are looked up by the plain "id" key here, the one normalizeParents writes. If
        // two parents share an id, the later name replaces the earlier.
        const QString id = valueText(p.if_contains("id")).trimmed();
        if (!id.isEmpty())
            parentNames.insert(id, first(p, {"name", "label"}));
    }
    json::array children;
    QSet<QString> seen;
    for (const json::value &value : items) {
        const json::object &item = objectOrEmpty(value);
        const QString id = first(item, {"id", "category_id", "categoryId"});
        const QString name = first(item, {"name", "category_name", "label"});
        if (id.isEmpty() || name.isEmpty() || id == QLatin1String("all") || seen.contains(id))
            continue;
        seen.insert(id);
        const QString parentId = first(item, {"parent_id", "parentId", "parent_category_id"});
        QString parentName = first(item, {"parent_name", "parentName", "parent"});
        if (parentName.isEmpty())
            parentName = parentNames.value(parentId).trimmed();
        if (parentName.isEmpty())
            parentName = QStringLiteral("其他");
        children.push_back(json::object{{"id", toJsonString(id)},
                                        {"name", toJsonString(name)},
                                        {"parent_id", toJsonString(parentId)},
                                        {"parent_name", toJsonString(parentName)}});
    }
    // Sorting by parent first puts siblings next to each other. QString's < compares character
    // codes, not a locale's order, and the stable sort leaves children with equal names in the
    // order they came.
    std::stable_sort(children.begin(), children.end(), [](const json::value &a, const json::value &b) {
        const QString pa = firstNonEmptyText(a, {"parent_name"}), pb = firstNonEmptyText(b, {"parent_name"});
        if (pa != pb)
            return pa < pb;
        return firstNonEmptyText(a, {"name"}) < firstNonEmptyText(b, {"name"});
    });
    return children;
}

// Uniqueness goes by name and not by id because groupByParent matches parents to children by name.
// The first entry of a name gives the id.
json::array normalizeParents(const json::array &items)
{
    using inventory_categories::first;
    json::array parents;
    QSet<QString> names;
    for (const json::value &value : items) {
        const json::object &item = objectOrEmpty(value);
        // "name" closes the list so that a parent sent with a name alone still gets an id, namely
        // that name.
        const QString id = first(item, {"id", "parent_id", "category_id", "value", "name"});
        const QString name = first(item, {"name", "parent_name", "category_name", "label"});
        if (id.isEmpty() || name.isEmpty() || names.contains(name))
            continue;
        names.insert(name);
        parents.push_back(json::object{{"id", toJsonString(id)}, {"name", toJsonString(name)}});
    }
    return parents;
}

// Derives the parents when there are just children to go by. The first child naming a parent
// settles its id; if that child has no parent_id, the name serves as the id.
json::array parentsFromChildren(const json::array &children)
{
    json::array parents;
    QSet<QString> names;
    for (const json::value &child : children) {
        QString name = firstNonEmptyText(child, {"parent_name"});
        if (name.isEmpty())
            name = QStringLiteral("其他");
        if (names.contains(name))
            continue;
        names.insert(name);
        const QString id = firstNonEmptyText(child, {"parent_id"});
        parents.push_back(json::object{{"id", toJsonString(id.isEmpty() ? name : id)}, {"name", toJsonString(name)}});
    }
    return parents;
}

// With children under B, A and C and parents A, D, B, the result is A, B, C: A and B in the
// parents' order, D dropped for having no children, C added last because the list doesn't know it.
// A child is therefore not lost when its parent is absent from the list.
QList<std::pair<QString, json::array>> groupByParent(const json::array &children, const json::array &parents)
{
    QList<QString> order;
    QHash<QString, json::array> groups;
    for (const json::value &child : children) {
        QString name = firstNonEmptyText(child, {"parent_name"});
        if (name.isEmpty())
            name = QStringLiteral("其他");
        // Must run before groups[name] below, since that operator creates the entry and the name
        // would then never reach the order list.
        if (!groups.contains(name))
            order << name;
        groups[name].push_back(child);
    }
    QList<std::pair<QString, json::array>> result;
    QSet<QString> placed;
    for (const json::value &parent : parents) {
        const QString name = firstNonEmptyText(parent, {"name", "label"});
        // The placed check keeps a parent listed twice from producing its group twice.
        if (!name.isEmpty() && groups.contains(name) && !placed.contains(name)) {
            placed.insert(name);
            result.append({name, groups.value(name)});
        }
    }
    for (const QString &name : order) {
        if (!placed.contains(name))
            result.append({name, groups.value(name)});
    }
    return result;
}

} // namespace InventoryCategories

// The arguments are taken by value because the coroutine goes on using them after it has
// suspended, when the caller's own objects may be gone.
QCoro::Task<std::optional<InventoryCategoryChoice>> showInventoryCategoryPicker(QWidget *parent, json::array children,
                                                                                json::array parents, QString currentId,
                                                                                QString currentIds)
{
    using namespace inventory_categories;
    // Shared so that the handlers, which capture by copy, copy a pointer and not the whole
    // category tree.
    const auto groups = std::make_shared<QList<std::pair<QString, json::array>>>(InventoryCategories::groupByParent(children, parents));
    auto chosen = std::make_shared<std::optional<InventoryCategoryChoice>>();
    const QStringList currentPieces = idPieces(currentIds);

    auto *dialog = new DesktopBarrierDialog(parent, QStringLiteral("选择分类"), QString(), &pickerSize);
    dialog->setObjectName(QStringLiteral("inventoryCategoryPicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (children.empty()) {
        // Nothing to choose but "全部分类", which changes nothing.
        auto *only = new QPushButton(AppScope::literal(parent, QStringLiteral("全部分类")), dialog->card());
        only->setObjectName(QStringLiteral("categoryOnlyAll"));
        QObject::connect(only, &QPushButton::clicked, dialog, &QDialog::reject);
        dialog->bodyLayout()->addWidget(only);
        dialog->open();
        DialogFinished finished(dialog);
        co_await finished;
        co_return std::nullopt;
    }

    // Picks the parent to open first so that the current choice is in view. "all" stays when
    // nothing matches, for example for an id no longer in the list.
    QString openParent = QStringLiteral("all");
    if (currentId == QLatin1String("multiple") && !currentPieces.isEmpty()) {
        // Compared as sets, so the order of the ids doesn't matter: "5,3" opens the parent whose
        // children are exactly 3 and 5. A partial selection such as "3" leaves "all" open, with
        // the row still marked below.
        const QSet<QString> wanted(currentPieces.begin(), currentPieces.end());
        for (const auto &[name, list] : *groups) {
            QSet<QString> ids;
            for (const json::value &child : list)
                ids.insert(firstNonEmptyText(child, {"id"}));
            if (ids == wanted) {
                openParent = name;
                break;
            }
        }
    } else if (currentId != QLatin1String("all")) {
        for (const auto &[name, list] : *groups) {
            for (const json::value &child : list)
                if (firstNonEmptyText(child, {"id"}) == currentId)
                    openParent = name;
            if (openParent != QLatin1String("all"))
                break;
        }
    }

    auto *head = new QHBoxLayout;
    head->setContentsMargins(14, 10, 14, 6);
    auto *search = new QLineEdit(dialog->card());
    search->setObjectName(QStringLiteral("categorySearch"));
    desktopFieldDecoration(search, AppScope::literal(parent, QStringLiteral("搜索主分类 / 子分类")));
    auto *allButton = new QPushButton(AppScope::literal(parent, QStringLiteral("全部分类")), dialog->card());
    allButton->setObjectName(QStringLiteral("categoryAll"));
    // The choice is stored before accept(), because finishing the dialog is what lets the
    // coroutine go on and read it. The other choosing handlers keep the same order.
    QObject::connect(allButton, &QPushButton::clicked, dialog, [dialog, chosen] {
        *chosen = InventoryCategoryChoice{QStringLiteral("all"), QString(), QStringLiteral("全部分类")};
        dialog->accept();
    });
    head->addWidget(search, 1);
    head->addWidget(allButton);
    dialog->bodyLayout()->addLayout(head);

    auto *panes = new QHBoxLayout;
    panes->setContentsMargins(14, 0, 14, 12);
    // Both lists scroll: a shop has more main categories than the dialog has room for.
    auto *leftScroll = new QScrollArea(dialog->card());
    leftScroll->setObjectName(QStringLiteral("categoryParents"));
    leftScroll->setFixedWidth(200);
    leftScroll->setWidgetResizable(true);
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rightScroll = new QScrollArea(dialog->card());
    rightScroll->setWidgetResizable(true);
    rightScroll->setFrameShape(QFrame::NoFrame);
    panes->addWidget(leftScroll);
    panes->addWidget(rightScroll, 1);
    dialog->bodyLayout()->addLayout(panes, 1);

    // The query is kept as typed. While it has text it takes precedence over the open parent,
    // which is a group's name or "all".
    struct PickerState {
        QString query;
        QString open;
    };
    auto state = std::make_shared<PickerState>(PickerState{QString(), openParent});
    // Created empty first so that the closure assigned next can capture this pointer and its tiles
    // can call the rebuild again.
    auto rebuild = std::make_shared<std::function<void()>>();
    *rebuild = [=]() {
        // The pressed tile may be the sender: the old list goes once its signal has returned.
        if (QWidget *old = leftScroll->takeWidget()) {
            old->hide();
            old->deleteLater();
        }
        auto *left = new QWidget;
        auto *leftLayout = new QVBoxLayout(left);
        leftLayout->setContentsMargins(0, 0, 0, 0);
        leftLayout->setSpacing(0);
        // A parent category's name is the shop's and shows as it stands; only the client's "全部" is translated.
        const auto tile = [&](const QString &key, const QString &label, qsizetype count, bool shops) {
            // No tile is highlighted during a search, since the results then come from the whole
            // tree.
            const bool active = state->query.isEmpty() && state->open == key;
            auto *button = new QPushButton(
                QStringLiteral("%1 (%2)").arg(shops ? label : AppScope::literal(parent, label)).arg(count), left);
            button->setObjectName(QStringLiteral("categoryTile"));
            markShopText(button, shops);
            button->setProperty("parentKey", key);
            button->setFixedHeight(42);
            // The active tile's 3 px border plus 10 px padding equals the 13 px padding of the
            // others, so the label doesn't shift when a tile becomes active.
            button->setStyleSheet(active ? QStringLiteral("QPushButton { text-align: left; padding-left: 10px; border: none; border-left: 3px solid #FFEB3B; background: white; font-weight: 700; }")
                                         : QStringLiteral("QPushButton { text-align: left; padding-left: 13px; border: none; background: #F3F4F6; }"));
            QObject::connect(button, &QPushButton::clicked, dialog, [=] {
                // Clearing the field would emit textChanged and start the search timer, although
                // this handler redraws by itself. Emptying the query is needed as well, because a
                // query left over would override the tile just pressed.
                search->blockSignals(true);
                search->clear();
                search->blockSignals(false);
                state->query.clear();
                state->open = key;
                (*rebuild)();
            });
            leftLayout->addWidget(button);
        };
        qsizetype total = 0;
        for (const auto &group : *groups)
            total += qsizetype(group.second.size());
        tile(QStringLiteral("all"), QStringLiteral("全部"), total, false);
        for (const auto &[name, list] : *groups)
            tile(name, name, qsizetype(list.size()), true);
        leftLayout->addStretch(1);
        // The list stays where it was scrolled to once the new one is laid out.
        const int scrolled = leftScroll->verticalScrollBar()->value();
        leftScroll->setWidget(left);
        // A scroll bar limits a value to its present range, and the range of the new list is known
        // only after its layout, hence the detour through the event loop. With leftScroll as
        // context the call is dropped if the dialog goes first.
        QTimer::singleShot(0, leftScroll, [leftScroll, scrolled] { leftScroll->verticalScrollBar()->setValue(scrolled); });

        auto *right = new QWidget;
        auto *rightLayout = new QVBoxLayout(right);
        rightLayout->setContentsMargins(8, 0, 0, 0);
        rightLayout->setSpacing(0);
        // Choosing a whole parent makes sense only with one parent open, so the strip is left out
        // under "all" and during a search.
        if (state->query.isEmpty() && state->open != QLatin1String("all")) {
            auto *strip = new QPushButton(AppScope::literal(parent, QStringLiteral("选择该主分类全部子类")), right);
            strip->setObjectName(QStringLiteral("categoryWholeParent"));
            strip->setStyleSheet(QStringLiteral("QPushButton { background: #FFF7E0; color: #B45309; border: none; padding: 8px; font-weight: 700; }"));
            const QString open = state->open;
            QObject::connect(strip, &QPushButton::clicked, dialog, [=] {
                // Children 3 and 5 give id "multiple" and ids "3,5". Passed back in as currentId
                // and currentIds, that pair opens this same parent again.
                QStringList ids;
                for (const auto &[name, list] : *groups) {
                    if (name != open)
                        continue;
                    for (const json::value &child : list)
                        if (!firstNonEmptyText(child, {"id"}).isEmpty())
                            ids << firstNonEmptyText(child, {"id"});
                }
                *chosen = InventoryCategoryChoice{QStringLiteral("multiple"), ids.join(QLatin1Char(',')),
                                                   composeSentence(QStringLiteral("sentence.allOfCategory"), QStringLiteral("全部{name}"),
                                                                   {{.name = QStringLiteral("name"), .text = open}})};
                dialog->accept();
            });
            rightLayout->addWidget(strip);
        }
        const QString query = state->query.trimmed().toLower();
        int shown = 0;
        for (const auto &[name, list] : *groups) {
            // The open parent restricts the rows only without a query; a search runs through every
            // group.
            if (query.isEmpty() && state->open != QLatin1String("all") && state->open != name)
                continue;
            for (const json::value &child : list) {
                const QString id = firstNonEmptyText(child, {"id"});
                const QString childName = firstNonEmptyText(child, {"name"});
                const QString parentName = firstNonEmptyText(child, {"parent_name"});
                // A hit on the parent's name is enough, so searching for a main category lists all
                // of its children.
                if (!query.isEmpty() && !childName.toLower().contains(query) && !parentName.toLower().contains(query))
                    continue;
                ++shown;
                const bool selected = id == currentId || (currentId == QLatin1String("multiple") && currentPieces.contains(id));
                QString label = childName;
                // Rows of different parents can stand together in these two cases, so each one
                // names its parent on a second line.
                if (!query.isEmpty() || state->open == QLatin1String("all"))
                    label += QStringLiteral("\n") + parentName;
                auto *line = new QPushButton(label, right);
                if (selected) {
                    line->setIcon(appIcon(QStringLiteral("check"), QColor(0xB45309)));
                    // The reversed direction moves the check mark from the leading to the trailing
                    // side of the row.
                    line->setLayoutDirection(Qt::RightToLeft);
                }
                line->setObjectName(QStringLiteral("categoryChild"));
                markShopText(line); // a category's and its parent's names
                line->setProperty("childId", id);
                line->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-bottom: 1px solid #EEF0F4; padding: 8px; font-weight: %1; }")
                                        .arg(selected ? 700 : 400));
                QObject::connect(line, &QPushButton::clicked, dialog, [=] {
                    *chosen = InventoryCategoryChoice{id, QString(), childName};
                    dialog->accept();
                });
                rightLayout->addWidget(line);
            }
        }
        if (shown == 0)
            rightLayout->addWidget(new Text(QStringLiteral("暂无子分类"), right), 0, Qt::AlignCenter);
        rightLayout->addStretch(1);
        // setWidget deletes the previous list at once. That works here because the buttons of this
        // pane close the dialog and don't call the rebuild from their own click.
        rightScroll->setWidget(right);
    };
    (*rebuild)();
    auto *timer = new QTimer(dialog);
    timer->setSingleShot(true);
    timer->setInterval(180);
    // Starting a running timer restarts it, so the panes are redrawn once typing has paused for
    // 180 ms and not at each key.
    QObject::connect(search, &QLineEdit::textChanged, timer, [timer] { timer->start(); });
    QObject::connect(timer, &QTimer::timeout, dialog, [=] {
        // Nothing to redraw when the text is back to what is shown, as after typing and deleting a
        // letter within the delay, or when a tile cleared the field while the timer was running.
        if (search->text() == state->query)
            return;
        state->query = search->text();
        (*rebuild)();
    });

    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // The rebuild closure refers to itself; break the cycle.
    *rebuild = nullptr;
    co_return *chosen;
}
