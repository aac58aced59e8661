#include "desktop/workshop/workshop_list_workbench.h"

#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_load_failure.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

WorkshopListWorkbench::WorkshopListWorkbench(WorkshopListSpec spec, QList<DesktopRecordColumn> columns,
                                             int refreshToken, bool isActive, QWidget *parent)
    : QWidget(parent), m_spec(std::move(spec))
{
    setObjectName(m_spec.objectPrefix + QStringLiteral("Workbench"));
    m_args.refreshToken = refreshToken;
    m_args.isActive = isActive;
    const auto named = [this](QObject *object, const char *suffix) {
        object->setObjectName(m_spec.objectPrefix + QLatin1String(suffix));
    };

    auto *toolbar = new QWidget;
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_count = new DesktopMetricPill(m_spec.countLabel, QStringLiteral("0"), QColor(0x111827), toolbar);
    named(m_count, "Count");
    row->addWidget(m_count);
    row->addStretch(1);
    if (!m_spec.addCaption.isEmpty()) {
        m_add = new DesktopPrimaryButton(m_spec.addCaption, appIcon(m_spec.addIcon, QColor(0x333333)), toolbar);
        named(m_add, "Add");
        row->addWidget(m_add);
        connect(m_add, &QPushButton::clicked, this, [this] { addRequested(); });
    }
    m_refresh = new QToolButton(toolbar);
    named(m_refresh, "Refresh");
    m_refresh->setIcon(appIcon(QStringLiteral("sync"), QColor(0x374151)));
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedSize(32, 32);
    row->addWidget(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, [this] { startDetached(load(true), m_spec.objectPrefix); });

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_failure = new DesktopLoadFailureLine(m_spec.objectPrefix, body);
    m_errorText = m_failure->sentence();
    column->addWidget(m_failure);
    connect(m_failure, &DesktopLoadFailureLine::retryRequested, this,
            [this] { startDetached(load(true), m_spec.objectPrefix + QStringLiteral(" retry")); });
    m_model = new DesktopRecordTableModel(std::move(columns), this);
    m_table = new DesktopDataTable(m_model->tableColumns(), body);
    named(m_table, "Table");
    m_table->setModel(m_model);
    // The table shows its placeholder whenever it has no rows; after a failed load the text inside stays hidden,
    // since the list is not known to be empty.
    auto *placeholder = new QWidget;
    auto *placeholderBox = new QVBoxLayout(placeholder);
    placeholderBox->setContentsMargins(0, 0, 0, 0);
    m_emptyText = new Text(m_spec.empty, placeholder);
    m_emptyText->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(m_emptyText, QColor(0x9AA3B5), 13, 600);
    placeholderBox->addWidget(m_emptyText);
    m_table->setEmptyPlaceholder(placeholder);
    column->addWidget(m_table, 1);
    connect(m_table, &DesktopDataTable::actionTriggered, this,
            [this](int row, const QString &id) { rowAction(m_model->recordAt(row), id); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DesktopModuleScaffold(m_spec.title, m_spec.subtitle, new DesktopToolbarCard(toolbar), body, this));
    new AppScopeBinding(this, [this] { refresh(); });
}

void WorkshopListWorkbench::begin(bool waitForArgs)
{
    m_waitingForArgs = waitForArgs;
    refresh();
    if (!waitForArgs)
        startDetached(load(false), m_spec.objectPrefix + QStringLiteral(" first load"));
}

int WorkshopListWorkbench::rowCount() const
{
    return m_model->size();
}

QString WorkshopListWorkbench::literal(const QString &zh) const
{
    return AppScope::literal(this, zh);
}

void WorkshopListWorkbench::updateModuleArgs(const DesktopModuleArgs &args)
{
    const int previous = m_args.refreshToken;
    m_args = args;
    if (m_waitingForArgs) {
        m_waitingForArgs = false;
        startDetached(load(false), m_spec.objectPrefix + QStringLiteral(" first load"));
        return;
    }
    if (args.refreshToken != previous && args.isActive)
        startDetached(load(true), m_spec.objectPrefix + QStringLiteral(" reload"));
}

void WorkshopListWorkbench::rowAction(const json::object &, const QString &) {}

void WorkshopListWorkbench::addRequested() {}

QCoro::Task<void> WorkshopListWorkbench::load(bool forceRefresh)
{
    QPointer<WorkshopListWorkbench> self(this);
    const quint64 generation = m_generation.next();
    m_loading = true;
    m_error.reset();
    refresh();
    std::exception_ptr failure;
    WorkshopRows fetched;
    try {
        fetched = co_await fetchRows(forceRefresh);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    m_loading = false;
    if (failure) {
        m_error = userFacingActionErrorMessage(failure, m_spec.loadAction);
    } else {
        m_copyReason = std::move(fetched.copyReason);
        m_model->setRows(std::move(fetched.rows));
    }
    refresh();
}

void WorkshopListWorkbench::refresh()
{
    const bool nothingLoaded = m_error.has_value() && m_model->size() == 0;
    m_count->setValue(nothingLoaded ? DesktopLoadFailure::unknownFigure() : QString::number(m_model->size()));
    m_refresh->setToolTip(literal(QStringLiteral("刷新")));
    m_refresh->setEnabled(!m_loading);
    m_failure->setFailure(m_error        ? m_error
                          : m_copyReason ? std::optional<QString>(earlierCopySentence(*m_copyReason))
                                         : std::nullopt,
                          m_loading);
    m_emptyText->setVisible(!nothingLoaded);
    m_table->setLoading(m_loading && m_model->size() == 0);
    Q_EMIT stateChanged();
}
