/*
 * Builds the ledger screen once and then redraws it from the workbench's state. setRows() takes
 * the rows to show, records their number and updates the delete right that the action column
 * reads; refresh() sets the texts, button states and list page from the workbench. The count pill
 * and the choice between the empty page and the table rest on the stored number, so setRows() has
 * to come before refresh() when the rows change. Clicks, menu entries and typing go to the
 * workbench, and the loads and dialogs it starts run detached.
 */
#include "desktop/finance/finance_ledger_view.h"

#include "core/localization/composed_sentence.h"
#include "core/auth/staff_permission.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/desktop_finance_workbench.h"
#include "desktop/widgets/desktop_data_table.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_load_failure.h"
#include "desktop/widgets/desktop_metric_card.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_panel.h"
#include "desktop/widgets/desktop_record_table_model.h"
#include "desktop/widgets/desktop_scaffold.h"
#include "desktop/widgets/desktop_spinner.h"
#include "core/widgets/menu_anchor.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace finance_ledger_view {

// Look of the type button. The menu indicator is removed because the button opens its menu from a
// clicked handler.
const QString kBoxCss = QStringLiteral(
    "QToolButton { background: #F8FAFC; border: 1px solid #E5E7EB; border-radius: 10px; padding: 0 10px;"
    " color: #111827; font-size: 13px; font-weight: 700; }"
    "QToolButton::menu-indicator { image: none; width: 0; }");

// A flat 32 by 32 icon button, used for the two period arrows and for refresh. It has no text, so
// refresh() gives each of them a tooltip.
QToolButton *iconButton(const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(appIcon(icon, QColor(0x374151)));
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Columns of the ledger table. `canDelete` is a flag shared with the view: the action column keeps
// the pointer and reads the current value whenever its chips are asked for, so a changed right
// needs no new columns. It is const on this side and must not be null.
QList<DesktopRecordColumn> columns(std::shared_ptr<const bool> canDelete)
{
    using finance::firstOf;
    QList<DesktopRecordColumn> list;
    list << DesktopRecordColumn{.title = QStringLiteral("日期"),
                                .text = [](const json::object &r) {
                                    const QString day = firstOf(r, {"record_date", "date", "day", "created_at"});
                                    return day.isEmpty() ? QStringLiteral("--") : day;
                                },
                                .flex = 12,
                                .whole = true,
                                .color = [](const json::object &) { return QColor(0x6B7280); }};
    // shopTextOf decides record by record, unlike the shopText flag of the remark column: a
    // standard category is a word of the client's, any other is the shop's own text.
    list << DesktopRecordColumn{.title = QStringLiteral("分类"),
                                .text = [](const json::object &r) {
                                    const QString text = firstOf(r, {"category_name", "category"});
                                    return text.isEmpty() ? QStringLiteral("--") : text;
                                },
                                .shopTextOf = [](const json::object &r) { return !finance::hasStandardCategory(r); },
                                .flex = 14,
                                .color = [](const json::object &) { return QColor(0x111827); },
                                .fontWeight = QFont::Bold};
    // Shown as a coloured chip with an empty id. The actionTriggered handler in buildBody() acts
    // on "detail" and "delete" alone, so this chip starts nothing.
    list << DesktopRecordColumn{.title = QStringLiteral("类型"),
                                .flex = 8,
                                .alignment = Qt::AlignLeft,
                                .chips = [](const json::object &r) {
                                    const bool income = finance::isIncomeRecord(r);
                                    return QList<DesktopChipSpec>{
                                        income ? DesktopChipSpec{QString(), QStringLiteral("收入"), QColor(0xDCFCE7),
                                                                 QColor(0x15803D)}
                                               : DesktopChipSpec{QString(), QStringLiteral("支出"), QColor(0xFEE2E2),
                                                                 QColor(0xB91C1C)}};
                                }};
    list << DesktopRecordColumn{.title = QStringLiteral("金额"),
                                .text = [](const json::object &r) {
                                    QString money = finance::moneyTextOf(r);
                                    // The first "¥" is cut out and a sign put in front: "¥35.00"
                                    // becomes "+35.00" for an income and "-35.00" for an expense.
                                    // A text without U+00A5 just gets the sign.
                                    const int yen = money.indexOf(QChar(0x00A5));
                                    if (yen >= 0)
                                        money.remove(yen, 1);
                                    return (finance::isIncomeRecord(r) ? QStringLiteral("+") : QStringLiteral("-")) +
                                           money;
                                },
                                .flex = 12,
                                .color = [](const json::object &r) {
                                    // The same isIncomeRecord() test as in the text above, so sign
                                    // and colour agree.
                                    return finance::isIncomeRecord(r) ? QColor(0x16A34A) : QColor(0xDC2626);
                                },
                                .fontWeight = QFont::ExtraBold};
    list << DesktopRecordColumn{.title = QStringLiteral("备注"),
                                .text = [](const json::object &r) {
                                    const QString text = firstOf(r, {"remark", "notes", "title"});
                                    return text.isEmpty() ? QStringLiteral("--") : text;
                                },
                                .shopText = true,
                                .flex = 28,
                                .color = [](const json::object &) { return QColor(0x374151); }};
    list << DesktopRecordColumn{.title = QStringLiteral("来源"),
                                .text = [](const json::object &r) {
                                    return finance::isAutoRecord(r) ? QStringLiteral("自动") : QStringLiteral("手动");
                                },
                                .flex = 10,
                                .color = [](const json::object &r) {
                                    return finance::isAutoRecord(r) ? QColor(0x6B7280) : QColor(0x2563EB);
                                },
                                .fontWeight = QFont::DemiBold};
    list << DesktopRecordColumn{.title = QStringLiteral("操作"),
                                .flex = 14,
                                .alignment = Qt::AlignRight,
                                .chips = [canDelete](const json::object &r) {
                                    // The chip ids are the contract with the actionTriggered
                                    // handler in buildBody(), which compares against "detail" and
                                    // "delete". Renaming one here without the other would leave
                                    // the chip without effect.
                                    QList<DesktopChipSpec> chips{
                                        DesktopChipSpec::details(QStringLiteral("detail"), QStringLiteral("详细"))};
                                    // Both conditions are needed: a manual record without the
                                    // right, or an automatic one with it, keeps the detail chip
                                    // alone. The detail dialog applies the same pair to its delete
                                    // button.
                                    if (*canDelete && !finance::isAutoRecord(r))
                                        chips << DesktopChipSpec::remove(QStringLiteral("delete"), QStringLiteral("删除"));
                                    return chips;
                                }};
    return list;
}

} // namespace finance_ledger_view
} // namespace

// Makes the column list reachable from outside the unnamed namespace. The flag's pointer is moved
// on, so the columns share the caller's flag and do not copy its value.
QList<DesktopRecordColumn> financeLedgerColumns(std::shared_ptr<const bool> canDelete)
{
    return finance_ledger_view::columns(std::move(canDelete));
}

// buildToolbar() and buildBody() are arguments of one constructor call, and C++ does not fix which
// runs first. Neither may therefore use a member the other one sets; they meet only later, in
// handlers and in refresh().
FinanceLedgerView::FinanceLedgerView(DesktopFinanceWorkbench *workbench)
    : QWidget(workbench)
    , m_wb(workbench)
{
    setObjectName(QStringLiteral("financeLedgerView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new DesktopModuleScaffold(QStringLiteral("记账本"), QStringLiteral("大屏收支工作台"),
                                                buildToolbar(), buildBody(), this));
}

// Creates the filter row and the summary bar and wires their signals. Period, type and totals have
// no text yet; refresh() supplies it, along with the visibility of arrows and spinner.
QWidget *FinanceLedgerView::buildToolbar()
{
    using namespace finance_ledger_view;
    auto *holder = new QWidget;
    auto *rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    // The frame carries the border and fill for the two arrows and the period button, which are
    // flat themselves, so the three look like one control. The id selector keeps the border off
    // the buttons.
    auto *periodBox = new QFrame(holder);
    periodBox->setObjectName(QStringLiteral("financePeriodBox"));
    periodBox->setStyleSheet(QStringLiteral(
        "#financePeriodBox { background: #F8FAFC; border: 1px solid #E5E7EB; border-radius: 10px; }"));
    periodBox->setFixedHeight(36);
    auto *periodRow = new QHBoxLayout(periodBox);
    periodRow->setContentsMargins(2, 0, 2, 0);
    periodRow->setSpacing(0);
    m_prev = iconButton(QStringLiteral("arrow_back"), periodBox);
    m_prev->setObjectName(QStringLiteral("financePeriodPrev"));
    m_periodButton = new QToolButton(periodBox);
    m_periodButton->setObjectName(QStringLiteral("financePeriodMenu"));
    m_periodButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_periodButton->setIcon(appIcon(QStringLiteral("calendar"), QColor(0x374151)));
    m_periodButton->setAutoRaise(true);
    m_periodButton->setStyleSheet(QStringLiteral("QToolButton { color: #111827; font-size: 13.5px; font-weight: 800;"
                                                 " border: none; padding: 0 6px; }"));
    m_next = iconButton(QStringLiteral("arrow_forward"), periodBox);
    m_next->setObjectName(QStringLiteral("financePeriodNext"));
    periodRow->addWidget(m_prev);
    periodRow->addWidget(m_periodButton);
    periodRow->addWidget(m_next);
    first->addWidget(periodBox);

    m_typeButton = new QToolButton(holder);
    m_typeButton->setObjectName(QStringLiteral("financeTypeMenu"));
    m_typeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_typeButton->setIcon(appIcon(QStringLiteral("sync"), QColor(0x374151)));
    m_typeButton->setFixedHeight(36);
    m_typeButton->setStyleSheet(kBoxCss);
    first->addWidget(m_typeButton);

    m_search = new DesktopSearchField(QStringLiteral("搜索已加载的分类 / 备注 / 金额"), 240, holder);
    m_search->setObjectName(QStringLiteral("financeSearch"));
    m_search->setMinimumWidth(160);
    // Removes the upper width limit; with the stretch of 1 the field takes the spare width of the
    // row, and the minimum of 160 keeps it usable in a narrow window.
    m_search->setMaximumWidth(QWIDGETSIZE_MAX);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    first->addWidget(m_search, 1);

    m_countPill = new DesktopMetricPill(QStringLiteral("当前显示"), QStringLiteral("0"), QColor(0x111827), holder);
    first->addWidget(m_countPill);
    m_exportButton = new DesktopSecondaryButton(QStringLiteral("导出"), appIcon(QStringLiteral("download"),
                                                                               QColor(0x374151)), holder);
    m_exportButton->setObjectName(QStringLiteral("financeExport"));
    first->addWidget(m_exportButton);
    auto *add = new DesktopPrimaryButton(QStringLiteral("记一笔"), appIcon(QStringLiteral("edit"), QColor(0x333333)),
                                         holder);
    add->setObjectName(QStringLiteral("financeAdd"));
    first->addWidget(add);
    auto *debts = new DesktopSecondaryButton(QStringLiteral("欠款"), appIcon(QStringLiteral("document"),
                                                                            QColor(0x374151)), holder);
    debts->setObjectName(QStringLiteral("financeToDebts"));
    first->addWidget(debts);
    m_refresh = iconButton(QStringLiteral("sync"), holder);
    m_refresh->setObjectName(QStringLiteral("financeRefresh"));
    first->addWidget(m_refresh);
    rows->addLayout(first);

    auto *summary = new QFrame(holder);
    summary->setObjectName(QStringLiteral("financeSummaryBar"));
    summary->setStyleSheet(QStringLiteral(
        "#financeSummaryBar { background: #FFFBEB; border: 1px solid #FDE68A; border-radius: 10px; }"));
    auto *summaryRow = new QHBoxLayout(summary);
    summaryRow->setContentsMargins(12, 10, 12, 10);
    summaryRow->setSpacing(6);
    m_periodText = new Text(summary);
    m_periodText->setObjectName(QStringLiteral("financeSummaryPeriod"));
    styleDesktopLabel(m_periodText, QColor(0x92400E), 12.5, 700);
    summaryRow->addWidget(m_periodText);
    summaryRow->addSpacing(14);
    m_expenseLabel = new Text(QStringLiteral("总支出"), summary);
    styleDesktopLabel(m_expenseLabel, QColor(0x6B7280), 12, 700);
    m_expenseValue = new Text(summary);
    m_expenseValue->setObjectName(QStringLiteral("financeExpenseTotal"));
    styleDesktopLabel(m_expenseValue, QColor(0xDC2626), 15, 900);
    summaryRow->addWidget(m_expenseLabel);
    summaryRow->addWidget(m_expenseValue);
    summaryRow->addSpacing(18);
    m_incomeLabel = new Text(QStringLiteral("总入账"), summary);
    styleDesktopLabel(m_incomeLabel, QColor(0x6B7280), 12, 700);
    m_incomeValue = new Text(summary);
    m_incomeValue->setObjectName(QStringLiteral("financeIncomeTotal"));
    styleDesktopLabel(m_incomeValue, QColor(0x16A34A), 15, 900);
    summaryRow->addWidget(m_incomeLabel);
    summaryRow->addWidget(m_incomeValue);
    summaryRow->addStretch(1);
    // Follows isStatsLoading(), a state separate from the list's isLoading(), so the totals can be
    // under way while the rows are already on screen.
    m_statsSpinner = new DesktopSpinner(14, 2, QColor(0xD97706), summary);
    m_statsSpinner->setObjectName(QStringLiteral("financeStatsSpinner"));
    summaryRow->addWidget(m_statsSpinner);
    rows->addWidget(summary);

    // The arrows pass a direction, -1 or 1. They are hidden in "all" mode, where there is no
    // period to step through.
    connect(m_prev, &QToolButton::clicked, this, [this] { startDetached(m_wb->shiftPeriod(-1)); });
    connect(m_next, &QToolButton::clicked, this, [this] { startDetached(m_wb->shiftPeriod(1)); });
    connect(m_periodButton, &QToolButton::clicked, this, &FinanceLedgerView::showPeriodMenu);
    connect(m_typeButton, &QToolButton::clicked, this, &FinanceLedgerView::showTypeMenu);
    // Reacts to typing only; setText() in syncSearch() does not emit textEdited, so the two cannot
    // call each other in a loop.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { m_wb->setSearchText(text); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { startDetached(m_wb->exportLedger()); });
    connect(add, &QPushButton::clicked, this, [this] { startDetached(m_wb->showAddFinanceDialog()); });
    connect(debts, &QPushButton::clicked, this, [this] { startDetached(m_wb->switchSection(FinanceSection::debt)); });
    connect(m_refresh, &QToolButton::clicked, this, [this] { startDetached(m_wb->load(true, true)); });
    return new DesktopToolbarCard(holder);
}

// Stacks four parts from top to bottom: the category line, the note about an earlier copy, the
// list area and the footer. The list area alone has a stretch, so hiding one of the two upper
// lines gives its height to the list.
QWidget *FinanceLedgerView::buildBody()
{
    using namespace finance_ledger_view;
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Shown while the workbench has a category filter; refresh() sets the visibility of the whole
    // line, button included.
    m_categoryLine = new QWidget(body);
    auto *categoryRow = new QHBoxLayout(m_categoryLine);
    categoryRow->setContentsMargins(14, 4, 14, 4);
    m_categoryText = new Text(m_categoryLine);
    m_categoryText->setObjectName(QStringLiteral("financeCategoryLine"));
    styleDesktopLabel(m_categoryText, QColor(0x92400E), 12.5, 600);
    categoryRow->addWidget(m_categoryText, 1);
    m_clearCategory = new QPushButton(m_categoryLine);
    m_clearCategory->setObjectName(QStringLiteral("financeClearCategory"));
    m_clearCategory->setFlat(true);
    m_clearCategory->setCursor(Qt::PointingHandCursor);
    m_clearCategory->setStyleSheet(QStringLiteral("QPushButton { color: #2563EB; font-weight: 700; border: none; padding: 2px 8px; }"));
    categoryRow->addWidget(m_clearCategory);
    column->addWidget(m_categoryLine);

    // The holder exists for its margins. refresh() hides it through m_copyLine->parentWidget(), so
    // that no empty strip remains; the copy line must stay a direct child of this widget.
    auto *copyHolder = new QWidget(body);
    auto *copyRow = new QHBoxLayout(copyHolder);
    copyRow->setContentsMargins(14, 4, 14, 4);
    m_copyLine = new DesktopLoadFailureLine(QStringLiteral("financeCopy"), copyHolder);
    copyRow->addWidget(m_copyLine);
    column->addWidget(copyHolder);
    connect(m_copyLine, &DesktopLoadFailureLine::retryRequested, this, [this] { startDetached(m_wb->load(true, true)); });

    m_listStack = new QStackedWidget(body);
    auto *spinnerPage = new QWidget(m_listStack);
    auto *spinnerBox = new QVBoxLayout(spinnerPage);
    m_listSpinner = new DesktopSpinner(28, 3, QColor(0xD97706), spinnerPage);
    spinnerBox->addWidget(m_listSpinner, 0, Qt::AlignCenter);
    m_emptyText = new Text(QStringLiteral("暂无记账记录"), m_listStack);
    m_emptyText->setAlignment(Qt::AlignCenter);
    styleDesktopLabel(m_emptyText, QColor(0x9AA3B5), 13, 600);
    m_errorText = new Text(m_listStack);
    m_errorText->setObjectName(QStringLiteral("financeListError"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    styleDesktopLabel(m_errorText, QColor(0xDC2626), 13, 600);
    // The model receives the shared flag itself, so the value written by setRows() reaches the
    // action column of this model. The flag has to exist by now, since the columns keep this very
    // pointer.
    m_model = new DesktopRecordTableModel(financeLedgerColumns(m_canDelete), this);
    m_model->setRowBackground([](const json::object &, int row) {
        // Odd rows get a faint tint; rows 0, 2, 4 return an invalid QColor, which stands for no
        // colour of their own.
        return row % 2 == 1 ? QColor(0xFCFCFD) : QColor();
    });
    m_table = new DesktopDataTable(m_model->tableColumns(), m_listStack);
    m_table->setObjectName(QStringLiteral("financeLedgerTable"));
    m_table->setModel(m_model);
    // The order of these calls gives the page numbers refresh() uses: 0 spinner, 1 empty text, 2
    // table, 3 error. The widgets were created in a different order, which has no bearing;
    // inserting a page means adjusting refresh().
    m_listStack->addWidget(spinnerPage);
    m_listStack->addWidget(m_emptyText);
    m_listStack->addWidget(m_table);
    m_listStack->addWidget(m_errorText);
    column->addWidget(m_listStack, 1);

    auto *footer = new QWidget(body);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(14, 8, 14, 8);
    m_footerText = new Text(footer);
    m_footerText->setObjectName(QStringLiteral("financeFooter"));
    footerRow->addWidget(m_footerText, 1);
    m_loadMore = new QPushButton(footer);
    m_loadMore->setObjectName(QStringLiteral("financeLoadMore"));
    m_loadMore->setFlat(true);
    m_loadMore->setCursor(Qt::PointingHandCursor);
    // The disabled colour is stated separately because the rule before it sets a fixed blue, which
    // would otherwise stay on while the button is locked.
    m_loadMore->setStyleSheet(QStringLiteral("QPushButton { color: #2563EB; font-weight: 700; border: none; padding: 2px 8px; }"
                                             "QPushButton:disabled { color: #9CA3AF; }"));
    footerRow->addWidget(m_loadMore);
    column->addWidget(footer);

    connect(m_clearCategory, &QPushButton::clicked, this, [this] { startDetached(m_wb->clearCategory()); });
    connect(m_loadMore, &QPushButton::clicked, this, [this] {
        // One button both loads more and retries, and the arguments are worked out at the click.
        // With rows listed and no error this is load(false, false); after a failure with rows it
        // is load(false, true); after a failure with nothing listed it is load(true, true), the
        // same call as refresh.
        startDetached(m_wb->load(m_wb->items().empty(), m_wb->error().has_value()));
    });
    connect(m_table, &DesktopDataTable::actionTriggered, this, [this](int row, const QString &id) {
        // The record is copied out of the model before the detached work starts, so a reload that
        // replaces the rows does not change which record was chosen.
        const json::object record = m_model->recordAt(row);
        if (id == QLatin1String("detail"))
            startDetached(m_wb->showDetail(record));
        else if (id == QLatin1String("delete"))
            startDetached(m_wb->deleteRecord(record));
    });
    connect(m_table->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { openRow(index.row()); });
    return body;
}

// Opens the detail dialog for a double-clicked row. A row of -1 from an invalid index, or one past
// the model's end, does nothing.
void FinanceLedgerView::openRow(int row)
{
    if (row >= 0 && row < m_model->size())
        startDetached(m_wb->showDetail(m_model->recordAt(row)));
}

// The two filter menus pop up and return at once: each entry's triggered() applies it, a dismissal changes
// nothing, and the menu deletes itself when it closes (it dies with the view if that goes first).
void FinanceLedgerView::showPeriodMenu()
{
    // Built anew on each click, so the entries are in the current language and no state is kept
    // between openings.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("financePeriodChoices"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<std::pair<QString, QString>> entries = {{QStringLiteral("全部时间"), QStringLiteral("all")},
                                                        {QStringLiteral("按月"), QStringLiteral("month")},
                                                        {QStringLiteral("按年"), QStringLiteral("year")},
                                                        {QStringLiteral("自定义范围"), QStringLiteral("custom")}};
    for (const auto &[label, mode] : entries) {
        QAction *action = menu->addAction(m_wb->tr(label));
        // The copy `mode = mode` is needed because popup() returns at once: the local list is gone
        // by the time an entry is chosen.
        connect(action, &QAction::triggered, this, [this, mode = mode] { startDetached(m_wb->setPeriodMode(mode)); });
    }
    menu->popup(menuPointUnder(m_periodButton));
}

void FinanceLedgerView::showTypeMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("financeTypeChoices"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QList<std::pair<QString, QString>> entries = {{QStringLiteral("全部类型"), QStringLiteral("all")},
                                                        {QStringLiteral("入账"), QStringLiteral("income")},
                                                        {QStringLiteral("支出"), QStringLiteral("expense")}};
    for (const auto &[label, type] : entries) {
        QAction *action = menu->addAction(m_wb->tr(label));
        // As in the period menu, the value is copied into the handler. The strings "income" and
        // "expense" are the ones refresh() compares type() with to label the button.
        connect(action, &QAction::triggered, this, [this, type = type] { startDetached(m_wb->chooseType(type)); });
    }
    menu->popup(menuPointUnder(m_typeButton));
}

// Sets the field from the workbench's search text, and leaves an equal text alone so that the
// cursor and undo history survive while the user types.
void FinanceLedgerView::syncSearch(const QString &text)
{
    if (m_search->text() != text)
        m_search->setText(text);
}

// Replaces the rows. The flag is written before the model gets them, so chips asked for during the
// update already follow the current right. The pill, the page and the footer are left to
// refresh().
void FinanceLedgerView::setRows(const json::array &rows)
{
    // The delete right is read once per listing, not per painted cell.
    *m_canDelete = checkDeletePermission();
    // Counts the rows handed in, which need not equal items().size(): the page choice in refresh()
    // tells the two apart.
    m_visibleCount = int(rows.size());
    m_model->setRows(rows);
}

// Brings every label, button state and page in line with the workbench. The order matters in one
// place: the footer asks which list page is showing, so the page must be chosen first.
void FinanceLedgerView::refresh()
{
    DesktopFinanceWorkbench *wb = m_wb;
    // Without a bounded period the arrows have nothing to move, so "all" hides them; any other
    // mode shows both.
    const bool all = wb->period().mode == QLatin1String("all");
    m_prev->setVisible(!all);
    m_next->setVisible(!all);
    m_prev->setToolTip(wb->tr(QStringLiteral("上一段")));
    m_next->setToolTip(wb->tr(QStringLiteral("下一段")));
    m_periodButton->setToolTip(wb->tr(QStringLiteral("时间范围")));
    m_periodButton->setText(wb->periodLabel());
    m_typeButton->setToolTip(wb->tr(QStringLiteral("收支类型")));
    const QString type = wb->type();
    // A type other than "income" or "expense" is labelled 全部类型, so an unknown value reads as no
    // filter.
    m_typeButton->setText(wb->tr(type == QLatin1String("income")    ? QStringLiteral("入账")
                                 : type == QLatin1String("expense") ? QStringLiteral("支出")
                                                                    : QStringLiteral("全部类型")));
    m_search->setPlaceholderText(wb->tr(QStringLiteral("搜索已加载的分类 / 备注 / 金额")));
    // A failed load with no records listed shows no count it never loaded.
    const bool nothingLoaded = wb->error().has_value() && wb->items().empty();
    // Three figures are possible: the unknown mark after a failure with no items, "0" when items
    // exist but no row is shown, and otherwise the number of rows in the table.
    m_countPill->setValue(nothingLoaded ? DesktopLoadFailure::unknownFigure() : QString::number(m_visibleCount));
    // The text changes while an export runs; the button is not disabled here.
    m_exportButton->labelText()->setText(wb->isExporting() ? QStringLiteral("导出中…") : QStringLiteral("导出"));
    m_refresh->setToolTip(wb->tr(QStringLiteral("刷新")));
    m_refresh->setEnabled(!wb->isLoading());

    m_periodText->setText(wb->periodLabel());
    // "¥" and the amount's own text, its sign included; "--" until a load brought the totals.
    const auto total = [wb](double amount) {
        return wb->totalsLoaded() ? QStringLiteral("¥") + finance::formatAmountPlain(amount) : QStringLiteral("--");
    };
    // The totals come from the workbench and not from the rows in the table, so the two sums do
    // not have to match what is listed.
    m_expenseValue->setText(total(wb->expenseTotal()));
    m_incomeValue->setText(total(wb->incomeTotal()));
    m_statsSpinner->setVisible(wb->isStatsLoading());

    m_categoryLine->setVisible(!wb->category().isEmpty());
    if (!wb->category().isEmpty()) {
        // "other_expense" is a key and gets a fixed, translated label; for other categories the
        // name held by the workbench is shown as it is.
        const QString name = wb->category() == QLatin1String("other_expense") ? wb->tr(QStringLiteral("其他支出"))
                                                                               : wb->categoryName();
        m_categoryText->setText(AppScope::t(this, QStringLiteral("sentence.ledgerCategory"),
                                            QStringLiteral("当前分类：{name} · 上方为所选期间的全部收支汇总"),
                                            {{QStringLiteral("name"), name}}));
        m_clearCategory->setText(wb->tr(QStringLiteral("清除分类")));
    }

    // noItems looks at what the workbench has loaded, m_visibleCount at what is shown. With 30
    // items and no visible row the empty text appears; with 12 visible rows, the table.
    const bool noItems = wb->items().empty();
    // Loading is tested first, so a retry after a failed first load shows the spinner even if the
    // old error is still set. An error with items on hand keeps the list; the error page is
    // reached only when an error is set, nothing is loaded and no load is running.
    if (wb->isLoading() && noItems)
        m_listStack->setCurrentIndex(0);
    else if (!wb->error() || !noItems)
        m_listStack->setCurrentIndex(m_visibleCount == 0 ? 1 : 2);
    else {
        m_errorText->setText(*wb->error());
        m_listStack->setCurrentIndex(3);
    }

    // Rows answered from the earlier copy say so above the list; a failure of this load says itself below.
    const std::optional<QString> copy = !wb->error() && wb->copyReason()
                                            ? std::optional<QString>(earlierCopySentence(*wb->copyReason()))
                                            : std::nullopt;
    // Called with nullopt as well, which takes back an earlier note once a load has brought fresh
    // rows or failed outright.
    m_copyLine->setFailure(copy, wb->isLoading());
    m_copyLine->parentWidget()->setVisible(copy.has_value());

    // A failure with nothing listed is said once, in the list area; the footer keeps only its retry.
    const bool errorInList = m_listStack->currentIndex() == 3;
    // The footer has one message at a time: an error comes before the loading text, and both
    // before the count. An error already shown on page 3 leaves the text empty.
    QString status;
    if (wb->error()) {
        status = errorInList ? QString() : *wb->error();
    } else if (wb->isLoading()) {
        status = wb->tr(QStringLiteral("正在加载账目…"));
    } else {
        // "1 record loaded" for one row alone; "1 / 5" reads with the plural.
        const QString loaded = wb->totalCount() ? QStringLiteral("%1 / %2").arg(wb->items().size()).arg(*wb->totalCount())
                                                : QString::number(wb->items().size());
        // With 20 items and a known total of 57 the sentence gets "20 / 57"; without a total it
        // gets "20". The addition about everything being loaded follows hasMore() and not a
        // comparison of these numbers.
        status = wb->tr(composeSentence(QStringLiteral("sentence.recordsLoaded"), QStringLiteral("已加载 {count} 笔"),
                                        {{.name = QStringLiteral("count"), .text = loaded}}));
        if (!wb->hasMore())
            status += wb->tr(QStringLiteral(" · 已全部加载")); // joined-text: ok (a second phrase after " · ")
    }
    m_footerText->setText(status);
    // Styled again on each call, because the same label turns red for an error and has to go back
    // to grey afterwards.
    styleDesktopLabel(m_footerText, wb->error() ? QColor(0xDC2626) : QColor(0x6B7280), 12, 500);
    // An error shows the button even when hasMore() is false; otherwise a failed load could leave
    // the footer without a way to try again.
    m_loadMore->setVisible(wb->hasMore() || wb->error());
    // Either kind of load locks the button, so a second click cannot start another one on top.
    m_loadMore->setEnabled(!wb->isLoading() && !wb->isLoadingMore());
    // Running work wins over the error, so a retry under way reads 加载中… and not 重试加载.
    m_loadMore->setText(wb->isLoadingMore() ? wb->tr(QStringLiteral("加载中…"))
                        : wb->error()       ? wb->tr(QStringLiteral("重试加载"))
                                            : wb->tr(QStringLiteral("加载更多")));
}
