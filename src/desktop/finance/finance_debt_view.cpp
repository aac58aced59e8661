/*
 * Builds the debt screen once in the constructor and from then on shows what the workbench holds:
 * rows arrive through setRows(), while the counters, tabs, failure line and page choice are pulled
 * from the workbench in refresh(). Clicks and typing are passed to the workbench, whose coroutines
 * are started detached. The count pill shows a number stored by setRows(), so after a change of
 * rows setRows() has to run before refresh(). The tabs get their text in refresh() too and stay
 * blank until it has run once.
 */
#include "desktop/finance/finance_debt_view.h"

#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/desktop_finance_workbench.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_load_failure.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace finance_debt_view {

// A counter: its label and value on a faint fill of its colour.
Text *statChip(QHBoxLayout *row, QWidget *parent, const QColor &color, const QString &label, const QString &name)
{
    // The plain name goes to the value label; the frame gets it with "Chip" appended, because the
    // style rule picks the frame by that id. The border is therefore drawn round the chip and not
    // round the two labels inside it.
    auto *chip = new QFrame(parent);
    chip->setObjectName(name + QStringLiteral("Chip"));
    chip->setFixedHeight(40);
    // Each .arg() fills all places of the lowest marker left, so one colour serves fill and
    // border. QColor(0xD97706) gives rgba(217,119,6,20) and rgba(217,119,6,46); the alphas count
    // out of 255, roughly 8 and 18 per cent.
    chip->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,20); border: 1px solid rgba(%2,%3,%4,46);"
                                       " border-radius: 10px; }")
                            .arg(chip->objectName())
                            .arg(color.red())
                            .arg(color.green())
                            .arg(color.blue()));
    auto *inner = new QHBoxLayout(chip);
    inner->setContentsMargins(12, 0, 12, 0);
    inner->setSpacing(8);
    auto *caption = new Text(label, chip);
    styleDesktopLabel(caption, color, 12, 700);
    auto *value = new Text(chip);
    value->setObjectName(name);
    styleDesktopLabel(value, color, 14, 900);
    inner->addWidget(caption);
    inner->addWidget(value);
    row->addWidget(chip);
    // The caption is final, but the value label is handed back empty: refresh() fills it through
    // the pointer the constructor keeps.
    return value;
}

// The debts table's columns in display order. Designated initialisers must follow the member order
// of DesktopRecordColumn, and a member left out keeps its default. The lambdas outlive this
// function, so they capture orDash by value; a reference to it would dangle.
QList<DesktopRecordColumn> columns()
{
    using finance::firstOf;
    auto orDash = [](const QString &text) { return text.isEmpty() ? QStringLiteral("--") : text; };
    QList<DesktopRecordColumn> list;
    list << DesktopRecordColumn{.title = QStringLiteral("客户"),
                                .text = [orDash](const json::object &r) { return orDash(firstOf(r, {"customer_name", "name"})); },
                                .shopText = true,
                                .flex = 16,
                                .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("电话"),
                                .text = [orDash](const json::object &r) { return orDash(firstOf(r, {"phone", "mobile"})); },
                                .shopText = true,
                                .flex = 14};
    list << DesktopRecordColumn{.title = QStringLiteral("金额"),
                                .text = [](const json::object &r) { return finance::moneyTextOf(r); },
                                .flex = 12,
                                .color = [](const json::object &) { return QColor(0xDC2626); },
                                .fontWeight = QFont::DemiBold};
    list << DesktopRecordColumn{.title = QStringLiteral("状态"),
                                .text = [](const json::object &r) {
                                    // Exactly "paid" reads as settled; a different or empty status
                                    // reads as 未结清. The colour lambda below repeats this test, so
                                    // both must change together or the word and its colour would
                                    // disagree.
                                    return finance::firstOf(r, {"status"}) == QLatin1String("paid") ? QStringLiteral("已结清")
                                                                                                   : QStringLiteral("未结清");
                                },
                                .flex = 10,
                                .color = [](const json::object &r) {
                                    return finance::firstOf(r, {"status"}) == QLatin1String("paid") ? QColor(0x16A34A)
                                                                                                   : QColor(0xD97706);
                                },
                                .fontWeight = QFont::DemiBold};
    list << DesktopRecordColumn{.title = QStringLiteral("备注"),
                                .text = [orDash](const json::object &r) { return orDash(firstOf(r, {"remark", "notes"})); },
                                .shopText = true,
                                .flex = 24};
    list << DesktopRecordColumn{.title = QStringLiteral("时间"),
                                .text = [orDash](const json::object &r) { return orDash(firstOf(r, {"created_at", "date"})); },
                                .flex = 14,
                                .whole = true,
                                .color = [](const json::object &) { return QColor(0x9CA3AF); }};
    // This cell has chips in place of a text. With a single chip in the column, the
    // actionTriggered handler in the constructor can ignore the chip id and open the detail dialog
    // straight away.
    list << DesktopRecordColumn{.title = QStringLiteral("操作"),
                                .flex = 10,
                                .alignment = Qt::AlignRight,
                                .chips = [](const json::object &) {
                                    return QList<DesktopChipSpec>{
                                        DesktopChipSpec::details(QStringLiteral("detail"), QStringLiteral("详细"))};
                                }};
    return list;
}

} // namespace finance_debt_view
} // namespace

// The view is a child of the workbench and is deleted with it, so m_wb is used without a null
// check; that holds as long as the view stays under this parent. The widgets are created once here
// and refresh() later changes only their content and state.
FinanceDebtView::FinanceDebtView(DesktopFinanceWorkbench *workbench)
    : QWidget(workbench)
    , m_wb(workbench)
{
    using namespace finance_debt_view;
    setObjectName(QStringLiteral("financeDebtView"));

    auto *toolbar = new QWidget;
    auto *rows = new QVBoxLayout(toolbar);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    m_unpaidCount = statChip(first, toolbar, QColor(0xD97706), QStringLiteral("未结清"), QStringLiteral("debtUnpaidCount"));
    m_unpaidAmount = statChip(first, toolbar, QColor(0xDC2626), QStringLiteral("未结金额"), QStringLiteral("debtUnpaidAmount"));
    m_paidCount = statChip(first, toolbar, QColor(0x16A34A), QStringLiteral("已结清"), QStringLiteral("debtPaidCount"));
    first->addStretch(1);
    auto *add = new DesktopPrimaryButton(QStringLiteral("添加"), desktopIcon(DesktopIcon::add, QColor(0x333333)), toolbar);
    add->setObjectName(QStringLiteral("debtAdd"));
    first->addWidget(add);
    auto *back = new DesktopSecondaryButton(QStringLiteral("返回记账"), appIcon(QStringLiteral("document"),
                                                                                QColor(0x374151)), toolbar);
    back->setObjectName(QStringLiteral("debtBackToLedger"));
    first->addWidget(back);
    m_refresh = new QToolButton(toolbar);
    m_refresh->setObjectName(QStringLiteral("debtRefresh"));
    m_refresh->setIcon(appIcon(QStringLiteral("sync"), QColor(0x374151)));
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedSize(32, 32);
    first->addWidget(m_refresh);
    rows->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    const QList<std::pair<QString, QString>> tabs = {{QStringLiteral("全部"), QStringLiteral("all")},
                                                     {QStringLiteral("未结清"), QStringLiteral("unpaid")},
                                                     {QStringLiteral("已结清"), QStringLiteral("paid")}};
    // The source label and the filter value travel as properties on the button: refresh()
    // translates "zh" and compares "tab" with the workbench's type(). A further tab needs just one
    // more pair in the list.
    for (const auto &[label, value] : tabs) {
        auto *tab = new QPushButton(toolbar);
        tab->setObjectName(QStringLiteral("debtTab_") + value);
        tab->setProperty("zh", label);
        tab->setProperty("tab", value);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFixedHeight(30);
        // `value = value` copies the string into the handler. The structured binding refers into
        // the local list, which is gone when the constructor returns, long before a click.
        connect(tab, &QPushButton::clicked, this, [this, value = value] { startDetached(m_wb->chooseDebtTab(value)); });
        m_tabs << tab;
        second->addWidget(tab);
    }
    second->addSpacing(12);
    m_search = new DesktopSearchField(QStringLiteral("客户 / 电话 / 金额"), 240, toolbar);
    m_search->setObjectName(QStringLiteral("debtSearch"));
    // Lifts the upper width limit, so that the expanding policy and the stretch of 1 can give the
    // field all the space left in the row.
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    second->addWidget(m_search, 1);
    second->addSpacing(10);
    m_countPill = new DesktopMetricPill(QStringLiteral("单据"), QStringLiteral("0"), QColor(0x111827), toolbar);
    second->addWidget(m_countPill);
    rows->addLayout(second);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_failure = new DesktopLoadFailureLine(QStringLiteral("debt"), body);
    m_errorText = m_failure->sentence();
    column->addWidget(m_failure);
    // Retry makes the same load(true, true) call as the refresh button further down; keep the two
    // alike.
    connect(m_failure, &DesktopLoadFailureLine::retryRequested, this, [this] { startDetached(m_wb->load(true, true)); });
    // The page numbers come from the addWidget() calls below, not from the order of creation: 0 is
    // the spinner, 1 the table. refresh() selects pages by these numbers.
    m_listStack = new QStackedWidget(body);
    auto *spinnerPage = new QWidget(m_listStack);
    auto *spinnerBox = new QVBoxLayout(spinnerPage);
    spinnerBox->addWidget(new DesktopSpinner(28, 3, QColor(0xD97706), spinnerPage), 0, Qt::AlignCenter);
    // The table takes its columns from the model, so headers and cells come from the one list in
    // columns(). The model belongs to the view, which also reads it in the click handlers.
    m_model = new DesktopRecordTableModel(columns(), this);
    m_table = new DesktopDataTable(m_model->tableColumns(), m_listStack);
    m_table->setObjectName(QStringLiteral("debtTable"));
    m_table->setModel(m_model);
    // The table shows its placeholder whenever it has no rows; after a failed load the text inside stays hidden,
    // since the list is not known to be empty.
    auto *placeholder = new QWidget;
    auto *placeholderBox = new QVBoxLayout(placeholder);
    placeholderBox->setContentsMargins(0, 0, 0, 0);
    m_emptyText = new Text(QStringLiteral("暂无欠款记录"), placeholder);
    m_emptyText->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(m_emptyText, QColor(0x9AA3B5), 13, 600);
    placeholderBox->addWidget(m_emptyText);
    m_table->setEmptyPlaceholder(placeholder);
    m_listStack->addWidget(spinnerPage);
    m_listStack->addWidget(m_table);
    column->addWidget(m_listStack, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DesktopModuleScaffold(QStringLiteral("欠款"), QStringLiteral("大屏欠款工作台"),
                                                new DesktopToolbarCard(toolbar), body, this));

    connect(add, &QPushButton::clicked, this, [this] { startDetached(m_wb->showAddDebtDialog()); });
    connect(back, &QPushButton::clicked, this, [this] { startDetached(m_wb->switchSection(FinanceSection::detail)); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { startDetached(m_wb->load(true, true)); });
    // textEdited fires for the user's typing and not for setText(), so a text put in by
    // syncSearch() is not sent back to the workbench as a new search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_wb->setSearchText(text); });
    connect(m_table, &DesktopDataTable::actionTriggered, this, [this](int row, const QString &) {
        startDetached(m_wb->showDetail(m_model->recordAt(row)));
    });
    connect(m_table->view(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // An invalid index carries row -1, and recordAt() is asked only for a row the model still
        // has.
        if (index.row() >= 0 && index.row() < m_model->size())
            startDetached(m_wb->showDetail(m_model->recordAt(index.row())));
    });
}

// Brings the field in line with the workbench's search text. An equal text is left alone, because
// setText() would move the cursor to the end and drop the undo history while the user is typing.
void FinanceDebtView::syncSearch(const QString &text)
{
    if (m_search->text() != text)
        m_search->setText(text);
}

// Stores the number of rows shown and hands them to the model. The pill is not touched here; it
// shows the new count at the next refresh().
void FinanceDebtView::setRows(const json::array &rows)
{
    m_visibleCount = int(rows.size());
    m_model->setRows(rows);
}

// Redraws everything except the rows from the workbench's current state. It keeps no memory of the
// last call, so it can run after any change, and it translates the labels again each time.
void FinanceDebtView::refresh()
{
    DesktopFinanceWorkbench *wb = m_wb;
    // A failed load with no debts listed shows no counts or sum it never loaded.
    const bool nothingLoaded = wb->error().has_value() && wb->items().empty();
    const QString unknown = DesktopLoadFailure::unknownFigure();
    // With an error and no items, these three figures and the count pill show the unknown mark.
    // With an error but 12 debts still listed, the figures stay, since there are items for them to
    // describe.
    m_unpaidCount->setText(nothingLoaded ? unknown : QString::number(wb->unpaidCount()));
    m_unpaidAmount->setText(nothingLoaded ? unknown : desktopMoney(json::value(toJsonString(wb->unpaidAmount()))));
    m_paidCount->setText(nothingLoaded ? unknown : QString::number(wb->paidCount()));
    for (QPushButton *tab : m_tabs) {
        // For type() "paid" the third tab turns yellow with weight 800 and the other two grey with
        // 600. A type that matches no tab leaves all three grey.
        const bool chosen = tab->property("tab").toString() == wb->type();
        tab->setText(wb->tr(tab->property("zh").toString()));
        tab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #111827; border: none;"
                                          " border-radius: 15px; padding: 0 14px; font-size: 12.5px; font-weight: %2; }")
                               .arg(chosen ? QStringLiteral("#FFEB3B") : QStringLiteral("#F3F4F6"))
                               .arg(chosen ? 800 : 600));
    }
    m_search->setPlaceholderText(wb->tr(QStringLiteral("客户 / 电话 / 金额")));
    m_countPill->setValue(nothingLoaded ? unknown : QString::number(m_visibleCount));
    m_refresh->setToolTip(wb->tr(QStringLiteral("刷新")));
    // Refresh is locked while a load runs and comes back with the refresh() call that follows its
    // end.
    m_refresh->setEnabled(!wb->isLoading());
    // One line serves two messages. An error wins; without one, a copy reason is put into words;
    // with neither, nullopt is passed. The loading flag goes along in all three cases.
    m_failure->setFailure(wb->error()        ? wb->error()
                          : wb->copyReason() ? std::optional<QString>(earlierCopySentence(*wb->copyReason()))
                                             : std::nullopt,
                          wb->isLoading());
    // Hidden after a failed load with nothing listed, where "no debts" would be a claim nobody has
    // checked.
    m_emptyText->setVisible(!nothingLoaded);
    // The spinner takes the area only while there is nothing to show. A reload over existing rows
    // keeps the table on screen, and a failed first load also lands on the table page, with its
    // placeholder text hidden.
    m_listStack->setCurrentIndex(wb->isLoading() && wb->items().empty() ? 0 : 1);
}
