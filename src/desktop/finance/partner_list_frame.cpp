/*
 * Lays out a record list page in one pass and returns pointers to the parts its caller goes on to
 * change. Clicks travel outwards: the buttons, the failure line and the table end in the callbacks
 * of `actions`, and a row number is turned into a record through the model before a callback sees
 * it. In the other direction the selected id is asked for whenever a row's background is worked
 * out. Nothing here loads data, fills the model or moves the count on from its first "0".
 */
#include "desktop/finance/partner_list_frame.h"

#include "core/widgets/app_icon.h"
#include "desktop/widgets/desktop_buttons.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_load_failure.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// `owner` must have no layout yet, because Qt does not install a second one. It is also the
// context of the connections, so they end when it is destroyed. The callbacks are called without a
// check, and an empty std::function throws when called, so all of them have to be filled in.
PartnerListFrame PartnerListFrame::build(QWidget *owner, const PartnerListTexts &texts,
                                         QList<DesktopRecordColumn> columns, PartnerListActions actions)
{
    PartnerListFrame frame;
    const auto named = [&texts](QObject *object, const char *suffix) {
        object->setObjectName(texts.objectPrefix + QLatin1String(suffix));
    };

    auto *toolbar = new QWidget;
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    frame.searchField = new DesktopSearchField(texts.search, 300, toolbar);
    named(frame.searchField, "Search");
    row->addWidget(frame.searchField);
    frame.countPill = new DesktopMetricPill(texts.countLabel, QStringLiteral("0"), QColor(0x111827), toolbar);
    row->addWidget(frame.countPill);
    row->addStretch(1);
    auto *add = new DesktopPrimaryButton(texts.addCaption, appIcon(texts.addIcon, QColor(0x333333)), toolbar);
    named(add, "Add");
    row->addWidget(add);
    frame.refresh = new QToolButton(toolbar);
    named(frame.refresh, "Refresh");
    frame.refresh->setIcon(appIcon(QStringLiteral("sync"), QColor(0x374151)));
    frame.refresh->setAutoRaise(true);
    frame.refresh->setFixedSize(32, 32);
    row->addWidget(frame.refresh);

    auto *body = new QWidget;
    frame.body = new QVBoxLayout(body);
    frame.body->setContentsMargins(0, 0, 0, 0);
    frame.body->setSpacing(6);
    frame.failure = new DesktopLoadFailureLine(texts.objectPrefix, body);
    frame.errorText = frame.failure->sentence();
    styleDesktopLabel(frame.errorText, QColor(0xDC2626), 13, texts.errorWeight);
    frame.body->addWidget(frame.failure);
    // The retry runs the same callback as the toolbar's refresh button, so both ways of reloading
    // stay alike.
    QObject::connect(frame.failure, &DesktopLoadFailureLine::retryRequested, owner, actions.refresh);
    frame.model = new DesktopRecordTableModel(std::move(columns), owner);
    // Asks for the selected id on each call, so the tint follows the caller's selection without a
    // copy kept here. The empty check stops a record without an id from being tinted while nothing
    // is selected. An invalid QColor stands for no tint.
    frame.model->setRowBackground([selectedId = actions.selectedId, idOf = actions.idOf](const json::object &record, int) {
        const QString selected = selectedId();
        return !selected.isEmpty() && idOf(record) == selected ? QColor(0xFFFBEB) : QColor();
    });
    // The columns come from the model because `columns` was moved into it above and can no longer
    // be read.
    frame.table = new DesktopDataTable(frame.model->tableColumns(), body);
    named(frame.table, "Table");
    frame.table->setModel(frame.model);
    // The table shows its placeholder whenever it has no rows; after a failed load the workbench hides the text
    // inside, since the list is not known to be empty.
    auto *placeholder = new QWidget;
    auto *placeholderBox = new QVBoxLayout(placeholder);
    placeholderBox->setContentsMargins(0, 0, 0, 0);
    frame.emptyText = new Text(texts.empty, placeholder);
    frame.emptyText->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(frame.emptyText, QColor(0x9AA3B5), 13, 600);
    placeholderBox->addWidget(frame.emptyText);
    frame.table->setEmptyPlaceholder(placeholder);
    frame.body->addWidget(frame.table, 1);

    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DesktopModuleScaffold(texts.title, texts.subtitle, new DesktopToolbarCard(toolbar), body, owner));

    // The handlers below capture the model pointer by value: `frame` is a local that is gone once
    // build() returns, so a reference to it would dangle.
    DesktopRecordTableModel *model = frame.model;
    QObject::connect(add, &QPushButton::clicked, owner, actions.add);
    QObject::connect(frame.refresh, &QToolButton::clicked, owner, actions.refresh);
    QObject::connect(frame.table, &DesktopDataTable::rowClicked, owner,
                     [model, select = actions.select](int row) { select(model->recordAt(row)); });
    QObject::connect(frame.table->view(), &QTableView::doubleClicked, owner,
                     [model, detail = actions.detail](const QModelIndex &index) {
                         // Drops an index past the last record: with 3 records, rows 0 to 2 open
                         // the detail and row 3 does nothing.
                         if (index.row() < model->size())
                             detail(model->recordAt(index.row()));
                     });
    QObject::connect(frame.table, &DesktopDataTable::actionTriggered, owner,
                     [model, actions](int row, const QString &id) {
                         // Held by value, so the record stays whole even if the action replaces
                         // the model's rows while it runs. An id other than the three below is
                         // ignored.
                         const json::object record = model->recordAt(row);
                         if (id == QLatin1String("detail"))
                             actions.detail(record);
                         else if (id == QLatin1String("edit"))
                             actions.edit(record);
                         else if (id == QLatin1String("delete"))
                             actions.remove(record);
                     });
    return frame;
}
