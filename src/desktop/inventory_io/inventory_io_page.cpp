/*
 * Builds a page for shop owners with three tabs: a filtered export with live figures, an import
 * from a file or pasted CSV, and a guide. The state lives in members; methods change it and call
 * refresh, which redraws the widgets from it. Filter changes also pass the debouncer to
 * fetchSummary, where a generation number discards overtaken replies. An import goes from source
 * to runPreview to commit, and commit refuses without a preview that has valid rows and no invalid
 * ones. Coroutines check a QPointer to the page after waiting, because it may be gone.
 */
#include "desktop/inventory_io/inventory_io_page.h"

#include "core/localization/composed_sentence.h"
#include "core/lists/debouncer.h"
#include "core/network/api_client.h"
#include "core/network/api_read_owner.h"
#include "core/network/api_exception.h"
#include "core/scope/app_scope.h"
#include "core/share/file_dialogs.h"
#include "core/storage/app_storage.h"
#include "core/utils/async_concurrency.h"
#include "core/utils/date_text.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/layout_clear.h"
#include "desktop/inventory_io/export_preview_nav.h"
#include "desktop/inventory_io/inventory_io_category_sheet.h"
#include "desktop/inventory_io/inventory_io_category_tree.h"
#include "desktop/inventory_io/inventory_io_files.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_date_picker.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {
namespace inventory_io_page {

// Serves both the live figures and the export: `summary_only` in the body asks for the first,
// `as_json` with a format for the second.
const QString exportEndpoint = QStringLiteral("/api/export-inventory.php");
// Preview, commit and template download all post here and differ by `action`.
const QString importEndpoint = QStringLiteral("/api/import-inventory.php");
// Used for a template whose reply names no type and whose format is not csv.
const QString xlsxMime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// A maintenance reply counts only with `success` true or 1; anything else fails with its message.
const json::object &successfulData(const json::object &reply, const QString &fallbackMessage)
{
    // The function returns a reference, so the case without `data` needs an object that outlives
    // the call. The other result points into `reply`, which the caller must keep alive for as long
    // as it uses the data.
    static const json::object none;
    const json::value *success = reply.if_contains("success");
    // JSON true and the integer 1 pass. The text "1", the number 1.0 and a missing key do not.
    const bool ok = success && ((success->is_bool() && success->get_bool()) ||
                                (success->is_int64() && success->get_int64() == 1) ||
                                (success->is_uint64() && success->get_uint64() == 1));
    if (!ok) {
        const json::value *message = reply.if_contains("message");
        // A missing, null or blank message gives way to the caller's fallback, so the user never
        // gets an empty error.
        const QString text = message && !message->is_null() ? valueText(*message).trimmed() : QString();
        throw ApiException(text.isEmpty() ? fallbackMessage : text, std::nullopt, json::value(reply));
    }
    const json::value *data = reply.if_contains("data");
    // A successful reply without an object under `data` counts as success with nothing in it, not
    // as a failure.
    return data && data->is_object() ? data->get_object() : none;
}

// Missing and null give the fallback, which is "0" unless the caller says otherwise, so counts
// always read as numbers. A text that was sent empty stays empty and is not replaced.
QString sentText(const json::object &data, std::string_view key, const QString &fallback = QStringLiteral("0"))
{
    const json::value *value = data.if_contains(key);
    return value && !value->is_null() ? valueText(*value) : fallback;
}

// A button whose caption is kept in Chinese and shown translated (again when the page reaches its scope).
void caption(QPushButton *button, const QString &chinese)
{
    // retranslate finds the button by this property and starts again from the Chinese text.
    // Buttons whose caption changes with the state go without it and are set by the refresh
    // methods.
    button->setProperty("zhCaption", chinese);
    button->setText(AppScope::literal(button, chinese));
}

// A text of the page in the language of `context`'s scope; Chinese without a context.
QString tr(const QObject *context, const QString &chinese)
{
    return context ? AppScope::literal(context, chinese) : chinese;
}

// The parent may be left out when the label goes into a layout, which adopts it. Word wrap is on
// by default; places that need a single line switch it off again.
Text *text(const QString &chinese, const QString &style, QWidget *parent = nullptr)
{
    auto *shown = new Text(chinese, parent);
    shown->setStyleSheet(style);
    shown->setWordWrap(true);
    return shown;
}

// The style is bound to the object name, so the white fill and the round corners stay on the frame
// and are not inherited by the widgets inside. The name must therefore be usable as a style sheet
// selector.
QFrame *card(const QString &name, QWidget *parent = nullptr)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 16px; }").arg(name));
    return frame;
}

QString primaryStyle()
{
    return QStringLiteral("QPushButton { background: #111111; color: white; font-weight: 700; border: none;"
                          " border-radius: 12px; font-size: 15px; }"
                          "QPushButton:disabled { background: #D7D9DE; color: #8A8F99; }");
}

QString ghostStyle()
{
    return QStringLiteral("QPushButton { background: white; color: #111111; border: 1px solid #DADDE2;"
                          " border-radius: 12px; font-size: 15px; }"
                          "QPushButton:disabled { color: #AAAAAA; }");
}

// The chosen segment stands out by its fill and keeps the others' weight: a bolder text would be wider than the
// size the button took for it, and cut.
QString segmentStyle()
{
    return QStringLiteral("QPushButton { background: #F2F3F5; color: #4B5160; border: none; border-radius: 8px;"
                          " padding: 5px 12px; font-size: 13px; }"
                          "QPushButton:checked { background: #111111; color: #FFE34D; }");
}

// The choose-a-format sheet of the template download: "xlsx", "csv" or nothing.
QCoro::Task<std::optional<QString>> chooseTemplateFormat(QWidget *parent)
{
    // A window 1200 wide gives the full 420, one 400 wide gives 360, which leaves 20 pixels on
    // each side. The height is fixed.
    const DesktopBarrierDialog::SizeRule rule = [](const QSize &window, int) {
        return QSize(qMin(420, window.width() - 40), 250);
    };
    // Held by QPointer because the dialog can be destroyed together with its parent while the
    // coroutine waits.
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(parent, QStringLiteral("选择模板格式"), QString(), rule);
    dialog->setObjectName(QStringLiteral("inventoryIoTemplateFormat"));
    // Shared between the coroutine and the buttons' lambdas, so the answer survives the dialog. It
    // stays empty when the user cancels or closes the dialog in another way.
    auto chosen = std::make_shared<std::optional<QString>>();
    const struct {
        const char *format;
        const char *label;
    } choices[] = {{"xlsx", "Excel（.xlsx）"}, {"csv", "CSV（.csv）"}, {"", "取消"}};
    // The empty format marks the cancel entry: it chooses the object name and the plain style, and
    // it makes the click handler leave `chosen` alone. All three buttons close with accept,
    // because the answer is read from `chosen` and not from the dialog's result.
    for (const auto &choice : choices) {
        auto *button = new QPushButton(AppScope::literal(parent, QString::fromUtf8(choice.label)), dialog);
        button->setObjectName(QStringLiteral("templateFormat_") + QLatin1String(*choice.format ? choice.format : "cancel"));
        button->setMinimumHeight(42);
        button->setStyleSheet(*choice.format ? ghostStyle() : QStringLiteral("QPushButton { border: none; color: #8A8F99; }"));
        const QString format = QLatin1String(choice.format);
        QObject::connect(button, &QPushButton::clicked, dialog, [chosen, format, target = dialog] {
            if (!format.isEmpty())
                *chosen = format;
            if (target)
                target->accept();
        });
        dialog->bodyLayout()->addWidget(button);
    }
    // open returns at once. A click can arrive only when co_await gives control back to the event
    // loop, so the wait below starts in time.
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    if (dialog)
        dialog->deleteLater();
    co_return *chosen;
}

// Asked one type after another: nothing is asked once `owner` (the page) is gone.
QCoro::Task<json::object> fetchFacets(QString storeId, QString status, QString type, ApiReadOwner owner)
{
    // A page that is gone yields an empty object and no error, since nobody is left to read the
    // answer.
    if (owner.gone())
        co_return json::object{};
    ApiGetOptions options;
    options.owner = owner;
    options.query["store_id"] = toJsonString(storeId);
    options.query["status"] = toJsonString(status);
    options.query["product_type"] = toJsonString(type);
    options.dedupe = false;
    co_return co_await ApiClient::instance().get(QStringLiteral("/api/get-inventory-category-facets.php"), options);
}

} // namespace inventory_io_page
} // namespace

namespace io_page = inventory_io_page;

// Access is settled before anything else is built. A blocked page gets its notice and nothing
// more: no tabs, no debouncer. Methods that can be reached from outside therefore test m_blocked
// before they use such members.
InventoryIoPage::InventoryIoPage(InventoryIoPageOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("inventoryIoPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#inventoryIoPage { background: #F5F6F8; }"));
    const std::optional<QString> token = AppStorage::token();
    const std::optional<json::object> user = AppStorage::userInfo();
    QString notice;
    // Being signed out is tested first, so a visitor without a session is asked to sign in and is
    // not told that the page is for owners.
    if (!inventory_io::isSignedIn(token, user))
        notice = QStringLiteral("请先登录");
    else if (inventory_io::isStaffUser(user, AppStorage::userType()))
        notice = QStringLiteral("库存导入导出仅店主可用");
    if (!notice.isEmpty()) {
        m_blocked = true;
        buildBlocked();
        // Put off until the event loop runs, because the page is still under construction and not
        // yet in its host. With `this` as the context the call is dropped if the page dies before
        // that.
        QTimer::singleShot(0, this, [this, notice] { toast(notice); });
        return;
    }
    // The debouncer has to exist before the tabs: the keyword field built there schedules through
    // it. refresh then fills the captions the builders left out, and the first figures are
    // requested without delay but on the same road as later ones.
    m_summaryTimer = new Debouncer(m_options.typingDelay, this);
    buildTabs();
    refresh();
    scheduleSummary(0ms);
}

InventoryIoPage::~InventoryIoPage() = default;

// The page is made before its host puts it under the application's scope: the fixed captions and hints are
// translated again once it is there, and whenever the language changes.
void InventoryIoPage::retranslate()
{
    // Covers only buttons with a kept Chinese caption. Those without the property take their text
    // from the refresh at the end of this method.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        const QString chinese = button->property("zhCaption").toString();
        if (!chinese.isEmpty())
            button->setText(AppScope::literal(this, chinese));
    }
    // QLineEdit and QPlainTextEdit have no common base with a placeholder setter, hence the two
    // casts. Both fields are absent on a blocked page and are then skipped.
    for (QWidget *field : {static_cast<QWidget *>(m_keyword), static_cast<QWidget *>(m_paste)}) {
        if (!field)
            continue;
        const QString hint = AppScope::literal(this, field->property("zhPlaceholder").toString());
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->setPlaceholderText(hint);
        else if (auto *box = qobject_cast<QPlainTextEdit *>(field))
            box->setPlaceholderText(hint);
    }
    refresh();
}

void InventoryIoPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A scope can be found only once the page sits in its host's tree, so it is looked up on each
    // show. The comparison with m_scope and the unique connection keep repeated shows from
    // connecting the same scope twice.
    if (AppScope *scope = AppScope::maybeOf(this); scope && scope != m_scope) {
        m_scope = scope;
        connect(scope, &AppScope::changed, this, &InventoryIoPage::retranslate, Qt::UniqueConnection);
    }
    retranslate();
}

// For fixed sentences only. A message with numbers or names in it is translated and filled by its
// caller, which then calls AppToast directly.
void InventoryIoPage::toast(const QString &chinese)
{
    AppToast::show(this, AppScope::literal(this, chinese));
}

// ---- access and frame ----

void InventoryIoPage::buildBlocked()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto *notice = io_page::text(QStringLiteral("库存导入导出仅店主可用"), QStringLiteral("color: #8A8F99; font-size: 15px;"), this);
    notice->setObjectName(QStringLiteral("inventoryIoBlocked"));
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);
}

void InventoryIoPage::buildTabs()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("inventoryIoTabs"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#inventoryIoTabs { background: white; }"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    // The position in this list is the tab's number. It must match the order in which the pages
    // are added to m_stack below, because refresh uses m_tab for both.
    const QStringList titles{QStringLiteral("导出"), QStringLiteral("导入"), QStringLiteral("使用说明")};
    for (int i = 0; i < titles.size(); ++i) {
        auto *tab = new QPushButton(bar);
        io_page::caption(tab, titles.at(i));
        tab->setObjectName(QStringLiteral("inventoryIoTab%1").arg(i));
        tab->setCheckable(true);
        tab->setMinimumHeight(46);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; border-bottom: 3px solid transparent; color: #8A8F99; font-size: 15px;"
            " background: white; margin: 0 40px; }"
            "QPushButton:checked { color: #111111; font-weight: 700; border-bottom: 3px solid #111111; }"));
        connect(tab, &QPushButton::clicked, this, [this, i] { setTab(i); });
        barLayout->addWidget(tab, 1);
        m_tabButtons << tab;
    }
    layout->addWidget(bar);
    m_stack = new QStackedWidget(this);
    // Export is 0, import 1 and guide 2, the values setTab accepts.
    m_stack->addWidget(buildExportTab());
    m_stack->addWidget(buildImportTab());
    m_stack->addWidget(buildGuideTab());
    layout->addWidget(m_stack, 1);
}

void InventoryIoPage::setTab(int tab)
{
    // Numbers outside 0 to 2 are ignored, so m_tab can always index the stack.
    if (m_blocked || tab == m_tab || tab < 0 || tab > 2)
        return;
    m_tab = tab;
    refresh();
}

// Redraws everything from the members, whatever has changed, so a method only has to set its state
// and call this. The figures and the left import column are torn down and built anew each time:
// keep no pointers to their children. stateChanged comes last, when the widgets already show the
// new state.
void InventoryIoPage::refresh()
{
    if (m_blocked)
        return;
    for (int i = 0; i < m_tabButtons.size(); ++i)
        m_tabButtons.at(i)->setChecked(i == m_tab);
    m_stack->setCurrentIndex(m_tab);
    refreshFilterCard();
    refreshSummary();
    refreshImport();
    Q_EMIT stateChanged();
}

// ---- export tab ----

QWidget *InventoryIoPage::buildExportTab()
{
    auto *tab = new QWidget;
    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(14);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The card is complete with its layout before the scroll area takes it over.
    scroll->setWidget(buildFilterCard());
    // The stretch factors 11 here and 9 for the right column share the width: of 1000 free pixels
    // 550 go to the filters.
    layout->addWidget(scroll, 11);

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(buildSummaryPanel(), 1);
    right->addSpacing(12);
    // Left without a caption, which refreshSummary sets. That method checks only m_summaryFigures
    // before it uses this button, so both must be built before the first refresh.
    m_exportButton = new QPushButton;
    m_exportButton->setObjectName(QStringLiteral("inventoryIoExport"));
    m_exportButton->setMinimumHeight(46);
    m_exportButton->setCursor(Qt::PointingHandCursor);
    m_exportButton->setStyleSheet(io_page::primaryStyle());
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportInventory(); });
    right->addWidget(m_exportButton);
    right->addSpacing(8);
    auto *note = io_page::text(QStringLiteral("导出后进入表格预览 · 可保存 Excel / 存图分享 · 单次最多约 3000 条"),
                             QStringLiteral("color: #8A8F99; font-size: 12px;"));
    note->setAlignment(Qt::AlignCenter);
    right->addWidget(note);
    layout->addLayout(right, 9);
    return tab;
}

QWidget *InventoryIoPage::buildFilterCard()
{
    m_filterCard = io_page::card(QStringLiteral("inventoryIoFilterCard"));
    auto *layout = new QVBoxLayout(m_filterCard);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(12);
    // Every label has the same fixed width and does not wrap, which puts the contents of all rows
    // on one left edge. The label is aligned to the top because the time row can be two lines
    // high.
    const auto addRow = [&](const QString &label, QLayout *content) {
        auto *row = new QHBoxLayout;
        auto *caption = io_page::text(label, QStringLiteral("color: #5E6673; font-size: 13px; font-weight: 600;"));
        caption->setFixedWidth(64);
        caption->setWordWrap(false);
        row->addWidget(caption, 0, Qt::AlignTop);
        row->addLayout(content, 1);
        layout->addLayout(row);
    };
    // Builds one row of exclusive buttons. Nothing here unchecks the others: the click calls the
    // setter, the setter calls refresh, and refreshFilterCard checks exactly the button whose
    // value equals the filter. Clicking the chosen segment again therefore leaves it checked.
    const auto segments = [&](const QString &group, const QList<std::pair<QString, QString>> &values,
                              std::function<void(const QString &)> choose) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        for (const auto &[value, label] : values) {
            auto *button = new QPushButton;
            io_page::caption(button, label);
            button->setObjectName(QStringLiteral("seg_%1_%2").arg(group, value));
            // Group and value are read back by refreshFilterCard; a button without a group is
            // passed over there.
            button->setProperty("segGroup", group);
            button->setProperty("segValue", value);
            button->setCheckable(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(io_page::segmentStyle());
            // Both captures are copies, since the handler lives on long after this function has
            // returned. `value = value` makes a real variable out of the structured binding.
            connect(button, &QPushButton::clicked, this, [choose, value = value] { choose(value); });
            row->addWidget(button);
        }
        // The stretch keeps the segments together on the left. The sort row below relies on it
        // being the last item.
        row->addStretch(1);
        return row;
    };
    addRow(QStringLiteral("类型"), segments(QStringLiteral("type"),
                                            {{"all", "全部"}, {"used", "二手"}, {"new", "全新"}, {"accessory", "配件"}},
                                            [this](const QString &v) { setProductType(v); }));

    auto *categoryRow = new QHBoxLayout;
    auto *category = new QPushButton;
    category->setObjectName(QStringLiteral("inventoryIoCategoryRow"));
    category->setCursor(Qt::PointingHandCursor);
    category->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: #F7F8FA; border: none;"
                                           " border-radius: 8px; padding: 6px 10px; }"));
    auto *categoryLayout = new QHBoxLayout(category);
    categoryLayout->setContentsMargins(10, 4, 10, 4);
    auto *categoryTexts = new QVBoxLayout;
    categoryTexts->setSpacing(0);
    auto *categoryLabel = new Text(QString(), category);
    categoryLabel->setObjectName(QStringLiteral("inventoryIoCategoryLabel"));
    auto *categoryPath = new Text(QString(), category);
    categoryPath->setObjectName(QStringLiteral("inventoryIoCategoryPath"));
    categoryPath->setStyleSheet(QStringLiteral("color: #8A8F99; font-size: 11px;"));
    categoryTexts->addWidget(categoryLabel);
    categoryTexts->addWidget(categoryPath);
    categoryLayout->addLayout(categoryTexts, 1);
    auto *chevron = new Text(QStringLiteral("›"), category);
    chevron->setObjectName(QStringLiteral("inventoryIoCategoryChevron"));
    categoryLayout->addWidget(chevron);
    // The labels lie on top of the button and would take the click meant for it. This runs after
    // all of them have been added, because findChildren sees only those already there.
    for (QWidget *child : category->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A QPushButton measures itself by its own caption, which is empty here, and not by the layout
    // inside it. Without a minimum the two lines of text would be squeezed.
    category->setMinimumHeight(40);
    connect(category, &QPushButton::clicked, this, [this] { openCategoryPicker(); });
    categoryRow->addWidget(category, 1);
    auto *clear = new QPushButton;
    io_page::caption(clear, QStringLiteral("清除"));
    clear->setObjectName(QStringLiteral("inventoryIoCategoryClear"));
    clear->setStyleSheet(QStringLiteral("QPushButton { background: #EEF0F3; border: none; border-radius: 10px;"
                                        " padding: 3px 10px; font-size: 12px; }"));
    connect(clear, &QPushButton::clicked, this, &InventoryIoPage::clearCategory);
    categoryRow->addWidget(clear);
    addRow(QStringLiteral("分类"), categoryRow);

    addRow(QStringLiteral("状态"), segments(QStringLiteral("status"), {{"in_stock", "在库"}, {"sold", "已售"}, {"all", "全部"}},
                                            [this](const QString &v) { setStatus(v); }));
    auto *timeColumn = new QVBoxLayout;
    timeColumn->addLayout(segments(QStringLiteral("time"),
                                   {{"all", "全部"}, {"month", "本月"}, {"half_year", "半年"}, {"year", "本年"}, {"custom", "自选"}},
                                   [this](const QString &v) { setTimeRange(v); }));
    // Both dates sit in a widget of their own, so refreshFilterCard can hide the whole line at
    // once unless the range is "custom".
    auto *dates = new QWidget;
    dates->setObjectName(QStringLiteral("inventoryIoCustomDates"));
    auto *datesLayout = new QHBoxLayout(dates);
    datesLayout->setContentsMargins(0, 0, 0, 0);
    // The first pass makes the start date, the second the end date; the flag goes on to
    // pickCustomDate, which uses one code path for both.
    for (bool start : {true, false}) {
        datesLayout->addWidget(io_page::text(start ? QStringLiteral("开始") : QStringLiteral("结束"),
                                           QStringLiteral("color: #8A8F99; font-size: 12px;")));
        auto *pill = new QPushButton;
        pill->setObjectName(start ? QStringLiteral("inventoryIoDateFrom") : QStringLiteral("inventoryIoDateTo"));
        pill->setStyleSheet(QStringLiteral("QPushButton { background: #F2F3F5; border: none; border-radius: 8px;"
                                           " padding: 5px 12px; }"));
        connect(pill, &QPushButton::clicked, this, [this, start] { pickCustomDate(start); });
        datesLayout->addWidget(pill);
    }
    datesLayout->addStretch(1);
    timeColumn->addWidget(dates);
    addRow(QStringLiteral("时间"), timeColumn);

    auto *sortRow = segments(QStringLiteral("sort"), {{"time", "时间"}, {"type", "分类"}},
                             [this](const QString &v) { setSort(v); });
    m_keyword = new QLineEdit;
    m_keyword->setObjectName(QStringLiteral("inventoryIoKeyword"));
    // Only kept here. The visible hint is set by retranslate when the page is shown and its
    // language is known.
    m_keyword->setProperty("zhPlaceholder", QStringLiteral("搜索名称/IMEI"));
    m_keyword->setClearButtonEnabled(false);
    m_keyword->setMinimumHeight(34);
    m_keyword->setStyleSheet(QStringLiteral("QLineEdit { background: #F2F3F5; border: none; border-radius: 8px;"
                                            " padding: 0 10px; }"));
    // Inserted before the closing stretch: the row holds time, type and stretch, so count() - 1 is
    // 2. The clear button then goes in at 3, which gives time, type, keyword, clear, stretch.
    sortRow->insertWidget(sortRow->count() - 1, m_keyword, 1);
    auto *clearKeywordButton = new QPushButton;
    clearKeywordButton->setIcon(appIcon(QStringLiteral("close"), QColor(0x8A, 0x8F, 0x99)));
    clearKeywordButton->setObjectName(QStringLiteral("inventoryIoKeywordClear"));
    clearKeywordButton->setFixedSize(28, 28);
    clearKeywordButton->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #8A8F99; }"));
    clearKeywordButton->hide();
    sortRow->insertWidget(sortRow->count() - 1, clearKeywordButton);
    connect(clearKeywordButton, &QPushButton::clicked, this, &InventoryIoPage::clearKeyword);
    connect(m_keyword, &QLineEdit::textChanged, this, [this, clearKeywordButton](const QString &value) {
        clearKeywordButton->setVisible(!value.isEmpty());
        // The signal also fires when refreshFilterCard writes the filter's text into the field.
        // The text equals the filter then, and returning here saves a needless request.
        if (m_filters.keyword == value)
            return;
        m_filters.keyword = value;
        scheduleSummary(m_options.typingDelay);
    });
    addRow(QStringLiteral("排序"), sortRow);

    for (const char *line : {"品牌=主分类、型号=子分类；已售含出售时间/销售价", "默认按时间排序，可选按分类（二手\u2192全新\u2192配件）",
                             "无进货价权限不导出进货价；导出可再导入（只新增）"})
        layout->addWidget(io_page::text(QString::fromUtf8(line), QStringLiteral("color: #8A8F99; font-size: 12px;")));
    layout->addStretch(1);
    return m_filterCard;
}

void InventoryIoPage::refreshFilterCard()
{
    if (!m_filterCard)
        return;
    // The segment buttons are found by their properties, so a new segment needs no change here.
    // The category button, its clear button and the two dates carry no group and are skipped.
    for (QPushButton *button : m_filterCard->findChildren<QPushButton *>()) {
        const QString group = button->property("segGroup").toString();
        if (group.isEmpty())
            continue;
        const QString value = button->property("segValue").toString();
        // The last branch takes every group not named above it, at present only "sort". A new
        // group needs a branch of its own, or it would be compared with the sort order.
        const QString current = group == QLatin1String("type")     ? m_filters.productType
                                : group == QLatin1String("status") ? m_filters.status
                                : group == QLatin1String("time")   ? m_filters.timeRange
                                                                   : m_filters.sort;
        button->setChecked(value == current);
    }
    // An empty label and the label 全部分类 both mean "no category": grey text and no clear button.
    const bool chosen = !m_filters.categoryLabel.isEmpty() && m_filters.categoryLabel != QStringLiteral("全部分类");
    auto *label = m_filterCard->findChild<Text *>(QStringLiteral("inventoryIoCategoryLabel"));
    // Loading goes before the chosen label, so the row shows that the category request is still
    // running even when a category was already set.
    label->setText(m_categoryLoading ? QStringLiteral("加载中…")
                                     : (m_filters.categoryLabel.isEmpty() ? QStringLiteral("全部分类") : m_filters.categoryLabel));
    label->setStyleSheet(chosen ? QStringLiteral("color: #111111; font-weight: 700; font-size: 13px;")
                                : QStringLiteral("color: #A0A4AB; font-size: 13px;"));
    auto *path = m_filterCard->findChild<Text *>(QStringLiteral("inventoryIoCategoryPath"));
    path->setText(m_filters.categoryPath);
    path->setVisible(!m_filters.categoryPath.isEmpty());
    m_filterCard->findChild<Text *>(QStringLiteral("inventoryIoCategoryChevron"))
        ->setText(m_categoryLoading ? QStringLiteral("…") : QStringLiteral("›"));
    m_filterCard->findChild<QPushButton *>(QStringLiteral("inventoryIoCategoryClear"))->setVisible(chosen);
    m_filterCard->findChild<QWidget *>(QStringLiteral("inventoryIoCustomDates"))
        ->setVisible(m_filters.timeRange == QLatin1String("custom"));
    const QString pick = AppScope::literal(this, QStringLiteral("选择"));
    m_filterCard->findChild<QPushButton *>(QStringLiteral("inventoryIoDateFrom"))
        ->setText(m_filters.customFrom ? dayText(*m_filters.customFrom) : pick);
    m_filterCard->findChild<QPushButton *>(QStringLiteral("inventoryIoDateTo"))
        ->setText(m_filters.customTo ? dayText(*m_filters.customTo) : pick);
    // Written only when it differs: setText puts the cursor at the end, which would disturb
    // someone typing in the middle of the word at every refresh.
    if (m_keyword->text() != m_filters.keyword)
        m_keyword->setText(m_filters.keyword);
}

QWidget *InventoryIoPage::buildSummaryPanel()
{
    m_summaryPanel = io_page::card(QStringLiteral("inventoryIoSummary"));
    auto *layout = new QVBoxLayout(m_summaryPanel);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->addWidget(io_page::text(QStringLiteral("导出预览"), QStringLiteral("font-size: 17px; font-weight: 700; color: #111111;")));
    layout->addWidget(io_page::text(QStringLiteral("根据左侧筛选实时统计，确认后导出 Excel"),
                                  QStringLiteral("color: #8A8F99; font-size: 12px;")));
    // This stretch and the one after the figures share the free height, which centres the figures
    // in the panel. The layout between them is left empty here and filled by refreshSummary.
    layout->addStretch(1);
    m_summaryFigures = new QVBoxLayout;
    layout->addLayout(m_summaryFigures);
    layout->addStretch(1);
    return m_summaryPanel;
}

void InventoryIoPage::refreshSummary()
{
    if (!m_summaryFigures)
        return;
    clearLayout(m_summaryFigures);
    // An error is shown only while no new count is running. As soon as one starts, the
    // placeholders take the message's place.
    if (!m_summaryError.isEmpty() && !m_summaryLoading) {
        auto *error = io_page::text(m_summaryError, QStringLiteral("color: #E0702B; font-size: 15px; font-weight: 600;"));
        error->setObjectName(QStringLiteral("inventoryIoSummaryError"));
        m_summaryFigures->addWidget(error);
    } else {
        auto *countRow = new QHBoxLayout;
        // During loading a "…" stands where each number will be, so the panel keeps its shape and
        // does not jump when the reply comes.
        auto *count = new Text(m_summaryLoading ? QStringLiteral("…") : QString::number(m_summary.count));
        count->setObjectName(QStringLiteral("inventoryIoSummaryCount"));
        count->setStyleSheet(QStringLiteral("font-size: 44px; font-weight: 800; color: #111111;"));
        countRow->addWidget(count, 0, Qt::AlignBottom);
        // The noun as the count takes it ("1 row", "2 rows"); the binding sets it again after a switch.
        auto *noun = io_page::text(m_summaryLoading ? QStringLiteral("条") : AppScope::countNoun(this, m_summary.count, QStringLiteral("条")),
                                   QStringLiteral("font-size: 15px; color: #5E6673;"));
        noun->setObjectName(QStringLiteral("inventoryIoSummaryNoun"));
        countRow->addWidget(noun, 0, Qt::AlignBottom);
        if (m_summary.truncated) {
            auto *badge = io_page::text(QStringLiteral("已达上限"), QStringLiteral("background: #FFF3CD; color: #8A5A00;"
                                                                          " border-radius: 6px; padding: 2px 6px; font-size: 11px;"));
            badge->setObjectName(QStringLiteral("inventoryIoSummaryLimit"));
            countRow->addWidget(badge, 0, Qt::AlignBottom);
        }
        countRow->addStretch(1);
        m_summaryFigures->addLayout(countRow);
        m_summaryFigures->addSpacing(22);
        auto *stats = new QGridLayout;
        stats->setHorizontalSpacing(28);
        stats->setVerticalSpacing(16);
        // Quantity and retail total are always there; sale and cost follow only when the summary
        // says so. The list fills a grid two wide: four entries take (0,0), (0,1), (1,0) and
        // (1,1), and without the sale total the cost moves up to (1,0).
        QList<std::pair<QString, QString>> figures{{QStringLiteral("数量"), m_summary.quantityText},
                                                   {QStringLiteral("零售合计"), m_summary.retailText}};
        if (m_summary.showSale)
            figures.append({QStringLiteral("销售合计"), m_summary.saleText});
        if (m_summary.showCost)
            figures.append({QStringLiteral("总成本"), m_summary.costText});
        for (int i = 0; i < figures.size(); ++i) {
            auto *cell = new QVBoxLayout;
            cell->addWidget(io_page::text(figures.at(i).first, QStringLiteral("color: #8A8F99; font-size: 12px;")));
            auto *value = new Text(m_summaryLoading ? QStringLiteral("…") : figures.at(i).second);
            value->setObjectName(QStringLiteral("inventoryIoStat_") + figures.at(i).first);
            value->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #111111;"));
            cell->addWidget(value);
            stats->addLayout(cell, i / 2, i % 2);
        }
        m_summaryFigures->addLayout(stats);
    }
    // exportButtonText gives Chinese and this line translates it, so that method needs no
    // knowledge of the scope.
    m_exportButton->setText(AppScope::literal(this, exportButtonText()));
    // exportButtonEnabled judges only the figures; a running export is added here.
    m_exportButton->setEnabled(exportButtonEnabled() && !m_exporting);
}

// The first case that fits wins. 统计中… appears only while no figures are known: during a recount
// the old number stays on the button. After a failed count `loaded` is false and nothing is
// loading, which leaves the plain 导出预览.
QString InventoryIoPage::exportButtonText() const
{
    if (m_exporting)
        return QStringLiteral("导出中…");
    if (m_summaryLoading && !m_summary.loaded)
        return QStringLiteral("统计中…");
    if (m_summary.loaded)
        return countSentence(QStringLiteral("sentence.exportRows"), QStringLiteral("导出 {count} 条"), m_summary.count);
    return QStringLiteral("导出预览");
}

// Only a known count of zero blocks the export. Before the first figures, or after a failed count,
// the user may still try.
bool InventoryIoPage::exportButtonEnabled() const
{
    return !(m_summary.loaded && m_summary.count < 1);
}

// ---- filters and the live summary ----

void InventoryIoPage::setStatus(const QString &status)
{
    // The order is the same in all filter setters: store the value, redraw at once, then schedule
    // the figures. The click is visible immediately while the request waits for the debouncer.
    m_filters.status = status;
    refresh();
    scheduleSummary(m_options.typingDelay);
}

void InventoryIoPage::setProductType(const QString &type)
{
    m_filters.productType = type;
    // Categories are fetched by product type, so one chosen under the old type may not exist under
    // the new one and is dropped with it.
    m_filters.clearCategory();
    refresh();
    scheduleSummary(m_options.typingDelay);
}

void InventoryIoPage::setSort(const QString &sort)
{
    m_filters.sort = sort;
    refresh();
    scheduleSummary(m_options.quickDelay);
}

void InventoryIoPage::setTimeRange(const QString &range)
{
    m_filters.timeRange = range;
    refresh();
    scheduleSummary(m_options.typingDelay);
}

// The conditional expression picks which of the two members is assigned. Each end is stored alone;
// whether the range is complete is decided later, in fetchSummary and exportInventory.
void InventoryIoPage::setCustomDate(bool start, const QDate &date)
{
    (start ? m_filters.customFrom : m_filters.customTo) = date;
    refresh();
    scheduleSummary(m_options.quickDelay);
}

void InventoryIoPage::clearKeyword()
{
    // The filter is emptied before refresh runs. In the other order refreshFilterCard would see a
    // difference and write the old word back into the field.
    m_filters.keyword.clear();
    const QSignalBlocker quiet(m_keyword);
    m_keyword->clear();
    refresh();
    scheduleSummary(m_options.quickDelay);
}

void InventoryIoPage::clearCategory()
{
    m_filters.clearCategory();
    refresh();
    scheduleSummary(m_options.quickDelay);
}

void InventoryIoPage::applyCategorySelection(const json::object &selection)
{
    // The filter object reads the selection itself. This method adds the redraw and the new
    // figures, which every filter change needs.
    m_filters.applyCategorySelection(selection);
    refresh();
    scheduleSummary(m_options.quickDelay);
}

void InventoryIoPage::scheduleSummary(std::chrono::milliseconds delay)
{
    // A blocked page has never made the timer.
    if (m_blocked)
        return;
    // One timer serves all delays, so the delay is set anew on each call: none for the first
    // count, the typing or the quick delay for the filters.
    m_summaryTimer->setDelay(delay);
    m_summaryTimer->call([this] { fetchSummary(); });
}

QCoro::Task<void> InventoryIoPage::pickCustomDate(bool start)
{
    QPointer<InventoryIoPage> self(this);
    const QDate today = QDate::currentDate();
    const std::optional<QDate> current = start ? m_filters.customFrom : m_filters.customTo;
    // A date chosen before is offered again. Otherwise the start begins 30 days before today and
    // the end at today.
    const QDate initial = current ? *current : (start ? today.addDays(-30) : today);
    // The picker ends at 1 January of next year, so dates in the rest of this year can be chosen.
    const QDate last(today.year() + 1, 1, 1);
    const QString title = start ? QStringLiteral("开始") : QStringLiteral("结束");
    auto picking = showDesktopDatePicker(this, title, initial, QDate(2018, 1, 1), last);
    const std::optional<QDate> picked = co_await picking;
    // Closing the picker without a date leaves the filter as it was and asks for no new figures.
    if (self && picked)
        setCustomDate(start, *picked);
}

// Starts a new count and makes all earlier ones worthless. It has no busy guard: several requests
// may be on their way at once, and the generation number decides which of them may write to the
// members.
QCoro::Task<void> InventoryIoPage::fetchSummary()
{
    if (m_blocked)
        co_return;
    QPointer<InventoryIoPage> self(this);
    if (m_filters.customRangeIncomplete()) {
        // Nothing is sent for an incomplete range, but an earlier request may still be running.
        // Invalidating it keeps its reply from replacing the message set here.
        m_summaryGeneration.invalidate();
        m_summaryLoading = false;
        // With `loaded` false the export button stays enabled, so a click reaches exportInventory,
        // which then asks for the missing dates.
        m_summary.loaded = false;
        m_summary.count = 0;
        m_summaryError = AppScope::literal(this, QStringLiteral("请选择自定义起止日期"));
        refresh();
        co_return;
    }
    // Say request 1 is out when a filter changes and request 2 follows. If reply 1 arrives
    // afterwards, isCurrent(1) is false and it is thrown away, so older figures never stand beside
    // newer filters.
    const quint64 generation = m_summaryGeneration.next();
    m_summaryLoading = true;
    m_summaryError.clear();
    refresh();
    json::object extra;
    extra["summary_only"] = 1;
    ApiPostOptions options;
    options.body = m_filters.body(extra);
    try {
        auto posting = ApiClient::instance().post(io_page::exportEndpoint, options);
        const json::object reply = co_await posting;
        // A stale reply leaves without resetting m_summaryLoading, because that flag now belongs
        // to the newer request.
        if (!self || !m_summaryGeneration.isCurrent(generation))
            co_return;
        // A reference into `reply`, which lives to the end of this block; fromReply is done with
        // it before that.
        const json::object &data = io_page::successfulData(reply, QStringLiteral("统计失败"));
        m_summary = inventory_io::ExportSummary::fromReply(data, inventory_io::ExportSummary::Source::summaryReply);
        m_summaryLoading = false;
        m_summaryError.clear();
    } catch (...) {
        // The failure of an overtaken request is ignored in the same way, or it would show an
        // error over a count that is still running.
        if (!self || !m_summaryGeneration.isCurrent(generation))
            co_return;
        m_summaryLoading = false;
        // Takes the old number off the export button, since it no longer fits the filters.
        m_summary.loaded = false;
        m_summaryError = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("统计"));
    }
    refresh();
}

// ---- export ----

QCoro::Task<void> InventoryIoPage::exportInventory()
{
    // The disabled button stops clicks; this stops a second call from anywhere else while an
    // export runs.
    if (m_exporting || m_blocked)
        co_return;
    if (m_filters.customRangeIncomplete()) {
        toast(QStringLiteral("请选择自定义起止日期"));
        co_return;
    }
    // The same rule as exportButtonEnabled, repeated with a message for calls that do not come
    // from the button. Figures not yet loaded let the export through.
    if (m_summary.loaded && m_summary.count < 1) {
        toast(QStringLiteral("当前筛选无数据可导出"));
        co_return;
    }
    QPointer<InventoryIoPage> self(this);
    // Set before the first wait, so no second call can slip in between the checks above and the
    // request.
    m_exporting = true;
    refresh();
    try {
        json::object extra;
        extra["as_json"] = 1;
        extra["format"] = "xlsx";
        // Asks for up to 100 rows for the preview table. The spreadsheet itself comes in the same
        // reply as Base64 text.
        extra["preview_limit"] = 100;
        ApiPostOptions options;
        options.body = m_filters.body(extra);
        auto posting = ApiClient::instance().post(io_page::exportEndpoint, options);
        const json::object reply = co_await posting;
        if (!self)
            co_return;
        // A copy and not a reference, because keys are added to it below and it is moved into the
        // preview at the end.
        json::object data = io_page::successfulData(reply, QStringLiteral("导出失败"));
        const bool custom = m_filters.timeRange == QLatin1String("custom");
        data["time_range"] = toJsonString(m_filters.timeRange);
        // The dates are filled only for the custom range. Dates left over from an earlier custom
        // choice stay empty texts here and cannot reach the preview's time phrase.
        data["date_from"] = toJsonString(custom && m_filters.customFrom ? dayText(*m_filters.customFrom) : QString());
        data["date_to"] = toJsonString(custom && m_filters.customTo ? dayText(*m_filters.customTo) : QString());
        const json::value *content = data.if_contains("content_base64");
        // Tested before m_summary is replaced, so a reply without a file leaves the figures on the
        // page as they were.
        if (!content || valueText(*content).isEmpty())
            throw ApiException(QStringLiteral("导出内容为空"));
        // The export's own figures take the place of the live ones, so panel and preview describe
        // the same reply.
        m_summary = inventory_io::ExportSummary::fromReply(data, inventory_io::ExportSummary::Source::exportReply);
        m_summaryLoading = false;
        m_summaryError.clear();
        refresh();
        // Has to come before the next statement, which moves `data` away: exportLimitOf still
        // reads it here.
        if (m_summary.truncated)
            AppToast::show(this, AppScope::literal(this, QStringLiteral("已截断至前 %1 条（上限 %2）"))
                                     .arg(m_summary.count)
                                     .arg(inventory_io::exportLimitOf(data)));
        auto preview = showExportPreviewDialog(this, QStringLiteral("大屏表格预览 · 下载 Excel 或导出图片"), std::move(data));
        // m_exporting stays set until the preview's task ends, so the button keeps showing 导出中…
        // and no second export can begin.
        co_await preview;
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("导出库存")));
    }
    // Runs after success and failure, because the catch above ends every error in a message.
    if (self) {
        m_exporting = false;
        refresh();
    }
}

// ---- category picker ----

QCoro::Task<void> InventoryIoPage::openCategoryPicker()
{
    // The loading flag is also the guard: while one round of requests runs, further clicks on the
    // row do nothing.
    if (m_categoryLoading || m_blocked)
        co_return;
    // Without a store there is nothing to ask the backend for, so this is settled before the flag
    // is set and needs no clean-up.
    const QString storeId = inventory_io::storeIdOf(AppStorage::storeId(), AppStorage::userInfo());
    if (storeId.isEmpty()) {
        toast(QStringLiteral("请先登录"));
        co_return;
    }
    QPointer<InventoryIoPage> self(this);
    m_categoryLoading = true;
    refresh();
    try {
        // The facets of every type are asked for at once; a type whose request fails adds nothing.
        const QStringList types = inventory_io::facetTypesFor(m_filters.productType);
        const QString status = m_filters.facetStatus();
        // Everything is captured by value and `this` is left out, so the function can be called
        // even after the page has gone; `owner` tells fetchFacets about that. The lambda is no
        // coroutine itself: it passes copies on to one, so `type` need not outlive the call.
        std::function<QCoro::Task<json::object>(const QString &, int)> fetch = [storeId, status, owner = ApiReadOwner::of(this)](const QString &type, int) {
            return io_page::fetchFacets(storeId, status, type, owner);
        };
        auto fetching = runWithConcurrencySettled<QString, json::object>(types, std::move(fetch));
        const QList<AsyncTaskOutcome<json::object>> replies = co_await fetching;
        if (!self)
            co_return;
        json::array items;
        // The outcomes stand in the order of `types`, and that is how each reply finds its product
        // type again.
        for (qsizetype i = 0; i < replies.size(); ++i) {
            if (!replies.at(i).succeeded())
                continue;
            for (json::value &entry : inventory_io::facetProductsOf(*replies.at(i).value, types.at(i)))
                items.push_back(std::move(entry));
        }
        inventory_io::CategoryTree tree = inventory_io::buildCategoryTree(items);
        // With no category from any type, the plain category list is tried as a second source.
        if (tree.isEmpty()) {
            ApiGetOptions options;
            options.owner = this;
            options.query["store_id"] = toJsonString(storeId);
            options.dedupe = false;
            json::object reply;
            try {
                auto reading = ApiClient::instance().get(QStringLiteral("/api/get-categories.php"), options);
                reply = co_await reading;
            } catch (...) {
                // A failure of this second source counts as an empty answer: the user then reads
                // 暂无分类数据 and not an error.
                reply = {};
            }
            if (!self)
                co_return;
            tree = inventory_io::buildCategoryTree(inventory_io::fallbackCategoriesOf(reply));
        }
        // Loading ends before the sheet opens, so the row behind it shows its normal label again
        // while the user chooses.
        m_categoryLoading = false;
        refresh();
        if (tree.isEmpty()) {
            toast(QStringLiteral("暂无分类数据"));
            co_return;
        }
        auto sheet = showInventoryIoCategorySheet(this, std::move(tree));
        const std::optional<json::object> selection = co_await sheet;
        // Closing the sheet without a choice keeps the category that was set before.
        if (self && selection)
            applyCategorySelection(*selection);
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("加载分类")));
    }
    // The flag is still set here only when an exception skipped the reset above; on the normal way
    // no extra redraw is needed.
    if (self && m_categoryLoading) {
        m_categoryLoading = false;
        refresh();
    }
}

// ---- import ----

QWidget *InventoryIoPage::buildImportTab()
{
    auto *tab = new QWidget;
    auto *layout = new QHBoxLayout(tab);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(14);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_importLeft = new QWidget;
    m_importLeft->setObjectName(QStringLiteral("inventoryIoImportLeft"));
    m_importLeft->setStyleSheet(QStringLiteral("#inventoryIoImportLeft { background: #F5F6F8; }"));
    // The layout stays for the life of the page, while refreshImport empties it and fills it
    // again. The right column below is built once and only updated.
    m_importLeftLayout = new QVBoxLayout(m_importLeft);
    m_importLeftLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_importLeft);
    layout->addWidget(scroll, 11);

    // Made once and kept outside the rebuilding, so the pasted text and the cursor survive each
    // refresh.
    m_paste = new QPlainTextEdit;
    m_paste->setObjectName(QStringLiteral("inventoryIoPaste"));
    m_paste->setProperty("zhPlaceholder", QStringLiteral("粘贴完整 CSV（第一行须为表头）"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    m_paste->setFont(mono);
    // The field is between 108 and 180 pixels high, counted as 6 and 10 lines of 18.
    m_paste->setMinimumHeight(6 * 18);
    m_paste->setMaximumHeight(10 * 18);
    m_paste->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #F2F3F5; border: none; border-radius: 12px;"
                                          " padding: 10px; }"));
    connect(m_paste, &QPlainTextEdit::textChanged, this, [this] {
        // Set while the page itself empties the field. Without this test, clearing it after a file
        // was picked would count as typing and throw that file away again.
        if (m_settingPaste)
            return;
        // Typing replaces a picked file as the import source, and the preview made from that file goes with it.
        if (m_pickedBase64) {
            m_pickedBase64.reset();
            m_pickedName.reset();
            m_preview.reset();
            refresh();
        }
    });
    // The field is not in the layout until the user asks for it, so it needs its parent set by
    // hand: a widget without one would open as a window of its own when shown.
    m_paste->setParent(m_importLeft);
    m_paste->hide();

    auto *steps = io_page::card(QStringLiteral("inventoryIoImportSteps"));
    auto *stepsLayout = new QVBoxLayout(steps);
    stepsLayout->setContentsMargins(20, 22, 20, 20);
    stepsLayout->addWidget(io_page::text(QStringLiteral("导入步骤"), QStringLiteral("font-size: 16px; font-weight: 700;")));
    stepsLayout->addSpacing(14);
    for (const char *line : {"1. 下载模板（可选）或自备 xlsx/csv", "2. 左侧选择文件", "3. 先预览校验，通过后再确认导入",
                             "4. 只新增不覆盖 · 最多 500 行 · 无分类自动创建"})
        stepsLayout->addWidget(io_page::text(QString::fromUtf8(line), QStringLiteral("color: #8A8F99; font-size: 13px;")));
    stepsLayout->addStretch(1);
    m_pickedLine = io_page::text(QString(), QStringLiteral("font-weight: 700; color: #111111;"));
    m_pickedLine->setObjectName(QStringLiteral("inventoryIoPickedLine"));
    stepsLayout->addWidget(m_pickedLine);
    stepsLayout->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // The captions of this button and the next come from refreshImport, because they change while
    // a request runs.
    m_previewButton = new QPushButton;
    m_previewButton->setObjectName(QStringLiteral("inventoryIoRunPreview"));
    m_previewButton->setMinimumHeight(46);
    m_previewButton->setStyleSheet(io_page::ghostStyle());
    connect(m_previewButton, &QPushButton::clicked, this, [this] { runPreview(); });
    m_commitButton = new QPushButton;
    m_commitButton->setObjectName(QStringLiteral("inventoryIoCommit"));
    m_commitButton->setMinimumHeight(46);
    m_commitButton->setStyleSheet(io_page::primaryStyle());
    connect(m_commitButton, &QPushButton::clicked, this, [this] { commit(); });
    buttons->addWidget(m_previewButton, 1);
    buttons->addWidget(m_commitButton, 1);
    stepsLayout->addLayout(buttons);
    layout->addWidget(steps, 9);
    return tab;
}

void InventoryIoPage::refreshImport()
{
    if (!m_importLeftLayout)
        return;
    // The paste field is taken out before the layout is cleared, so it is not thrown away with the
    // widgets that are rebuilt. Keep this order.
    m_importLeftLayout->removeWidget(m_paste);
    clearLayout(m_importLeftLayout);

    auto *drop = new QPushButton;
    drop->setObjectName(QStringLiteral("inventoryIoDropzone"));
    drop->setMinimumHeight(280);
    drop->setCursor(Qt::PointingHandCursor);
    // A dark border marks that a file is chosen.
    drop->setStyleSheet(m_pickedName ? QStringLiteral("QPushButton { background: white; border: 1.2px solid #111111; border-radius: 14px; }")
                                     : QStringLiteral("QPushButton { background: white; border: 1.5px solid #DADDE2; border-radius: 14px; }"));
    auto *dropLayout = new QVBoxLayout(drop);
    dropLayout->setContentsMargins(20, 36, 20, 36);
    dropLayout->setSpacing(8);
    dropLayout->setAlignment(Qt::AlignCenter);
    // The lines lie on the button, so they let the mouse through and a click anywhere opens the
    // file dialog. The label is returned so that a caller can still name or size it.
    const auto centred = [&](const QString &chinese, const QString &style) {
        Text *shown = io_page::text(chinese, style, drop);
        shown->setWordWrap(false);
        shown->setAlignment(Qt::AlignCenter);
        shown->setAttribute(Qt::WA_TransparentForMouseEvents);
        dropLayout->addWidget(shown);
        return shown;
    };
    // An open file dialog goes before a picked name, so choosing a second file shows the waiting
    // state and not the first file.
    if (m_picking) {
        centred(QStringLiteral("…"), QStringLiteral("font-size: 24px; color: #8A8F99;"));
    } else if (m_pickedName) {
        auto *picture = new QLabel(drop);
        picture->setPixmap(appIcon(QStringLiteral("document")).pixmap(40, 40));
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        dropLayout->addWidget(picture, 0, Qt::AlignHCenter);
        centred(*m_pickedName, QStringLiteral("font-weight: 700; font-size: 15px;"))->setObjectName(QStringLiteral("inventoryIoDropName"));
        centred(QStringLiteral("点击可重新选择"), QStringLiteral("color: #8A8F99; font-size: 12px;"));
        // A real button on top of the large one: it takes its own clicks, so removing the file
        // does not open the file dialog as well.
        auto *remove = new QPushButton(AppScope::literal(this, QStringLiteral("移除文件")), drop);
        remove->setObjectName(QStringLiteral("inventoryIoRemoveFile"));
        remove->setStyleSheet(QStringLiteral("QPushButton { background: #EEF0F3; border: none; border-radius: 12px;"
                                             " padding: 4px 14px; color: #5E6673; }"));
        connect(remove, &QPushButton::clicked, this, &InventoryIoPage::clearPicked);
        dropLayout->addWidget(remove, 0, Qt::AlignCenter);
    } else {
        Text *badge = centred(QStringLiteral("＋"), QStringLiteral("font-size: 26px; color: #5E6673; background: #F2F3F5;"
                                                                   " border-radius: 26px;"));
        // 52 by 52 with a radius of 26 makes the plus sign's background a circle.
        badge->setFixedSize(52, 52);
        dropLayout->setAlignment(badge, Qt::AlignHCenter);
        centred(QStringLiteral("选择文件"), QStringLiteral("font-size: 18px; font-weight: 700;"));
        centred(QStringLiteral("Excel（xlsx）或 CSV 都可"), QStringLiteral("color: #5E6673; font-size: 13px;"));
        centred(QStringLiteral("选择本地或分享文件"), QStringLiteral("color: #A0A4AB; font-size: 12px;"));
    }
    connect(drop, &QPushButton::clicked, this, [this] { pickImportFile(); });
    m_importLeftLayout->addWidget(drop);
    m_importLeftLayout->addSpacing(14);

    auto *links = new QHBoxLayout;
    links->addStretch(1);
    // Rebuilt at each refresh, so caption and enabled state simply follow m_templateLoading.
    auto *templateLink = new QPushButton(AppScope::literal(this, m_templateLoading ? QStringLiteral("模板下载中…")
                                                                                   : QStringLiteral("下载模板")));
    templateLink->setObjectName(QStringLiteral("inventoryIoTemplateLink"));
    templateLink->setEnabled(!m_templateLoading);
    templateLink->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #111111; text-decoration: underline; }"));
    connect(templateLink, &QPushButton::clicked, this, [this] { downloadTemplate(); });
    links->addWidget(templateLink);
    links->addWidget(io_page::text(QStringLiteral("|"), QStringLiteral("color: #CCCCCC;")));
    auto *pasteLink = new QPushButton(AppScope::literal(this, m_showPaste ? QStringLiteral("收起粘贴") : QStringLiteral("粘贴 CSV")));
    pasteLink->setObjectName(QStringLiteral("inventoryIoPasteLink"));
    pasteLink->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #111111; }"));
    connect(pasteLink, &QPushButton::clicked, this, [this] {
        // Only the flag changes here; refresh then puts the field into the layout or leaves it
        // out. Text already typed is kept while the field is folded away.
        m_showPaste = !m_showPaste;
        refresh();
    });
    links->addWidget(pasteLink);
    links->addStretch(1);
    m_importLeftLayout->addLayout(links);
    if (m_showPaste) {
        m_importLeftLayout->addSpacing(12);
        m_importLeftLayout->addWidget(m_paste);
    }
    // Set in both cases, since a field taken out of the layout would otherwise stay visible at its
    // old place.
    m_paste->setVisible(m_showPaste);

    if (m_preview) {
        m_importLeftLayout->addSpacing(14);
        // One invalid row is enough for the red box, the same limit at which commit refuses. A
        // missing or unreadable number counts as 0.
        const bool failing = inventory_io::wholeNumberOf(m_preview->if_contains("invalid")).value_or(0) > 0;
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("inventoryIoPreviewBox"));
        box->setProperty("failing", failing);
        box->setStyleSheet(failing ? QStringLiteral("#inventoryIoPreviewBox { background: #FDECEC; border: 1px solid #F5C2C2; border-radius: 12px; }")
                                   : QStringLiteral("#inventoryIoPreviewBox { background: #EAF7EE; border: 1px solid #BFE5CB; border-radius: 12px; }"));
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(14, 14, 14, 14);
        boxLayout->setSpacing(3);
        auto *head = new QHBoxLayout;
        const QString colour = failing ? QStringLiteral("#D64545") : QStringLiteral("#2E9A57");
        head->addWidget(io_page::text(failing ? QStringLiteral("需修改") : QStringLiteral("可导入"),
                                    QStringLiteral("background: %1; color: white; border-radius: 6px; padding: 2px 6px;"
                                                   " font-size: 11px;").arg(colour)));
        // The three values go in with one arg call, so a percent sign inside one of them is not
        // taken for a place holder of the next. With 12 rows of which 2 fail it reads 共 12 行，有效
        // 10，失败 2.
        auto *headline = new Text(AppScope::literal(this, QStringLiteral("共 %1 行，有效 %2，失败 %3"))
                                      .arg(io_page::sentText(*m_preview, "total"), io_page::sentText(*m_preview, "valid"),
                                           io_page::sentText(*m_preview, "invalid")));
        headline->setObjectName(QStringLiteral("inventoryIoPreviewHeadline"));
        headline->setStyleSheet(QStringLiteral("font-weight: 700; color: %1;").arg(colour));
        head->addWidget(headline, 1);
        boxLayout->addLayout(head);
        const QStringList lines = failingRowLines(*m_preview);
        if (!lines.isEmpty())
            boxLayout->addSpacing(8);
        for (const QString &line : lines) {
            auto *shown = io_page::text(line, QStringLiteral("color: #D64545; font-size: 12px;"));
            shown->setObjectName(QStringLiteral("inventoryIoFailingRow"));
            boxLayout->addWidget(shown);
        }
        m_importLeftLayout->addWidget(box);
    }
    m_importLeftLayout->addStretch(1);

    // From here on the lasting widgets of the right column are updated, not rebuilt.
    m_pickedLine->setText(m_pickedName ? composeSentence(QStringLiteral("sentence.fileChosen"), QStringLiteral("已选：{name}"),
                                                         {{.name = QStringLiteral("name"), .text = *m_pickedName}})
                                       : QString());
    m_pickedLine->setVisible(m_pickedName.has_value());
    m_previewButton->setText(AppScope::literal(this, m_previewing ? QStringLiteral("校验中…") : QStringLiteral("预览校验")));
    m_previewButton->setEnabled(!m_previewing);
    m_commitButton->setText(AppScope::literal(this, m_committing ? QStringLiteral("导入中…") : QStringLiteral("确认导入")));
    m_commitButton->setEnabled(!m_committing);
}

// Both checks throw before any member changes, so a refused file leaves the earlier choice and its
// preview in place. The caller has to catch the exception; pickImportFile does so.
void InventoryIoPage::takeImportFile(const QString &name, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        throw ApiException(QStringLiteral("读取文件失败"));
    if (bytes.size() > inventory_io::importFileByteLimit)
        throw ApiException(QStringLiteral("文件过大，请控制在 5MB 以内或拆分导入"));
    m_pickedName = name;
    // The file travels inside a JSON body, so its bytes are turned into Base64 text here once and
    // used for both preview and commit.
    m_pickedBase64 = QString::fromLatin1(bytes.toBase64());
    // A preview describes the source it was made from. Dropping it forces a new one before commit
    // accepts the new file.
    m_preview.reset();
    // Clearing the field fires textChanged, whose handler would reset the file stored just above.
    // The flag holds it back.
    m_settingPaste = true;
    m_paste->clear();
    m_settingPaste = false;
    refresh();
}

void InventoryIoPage::clearPicked()
{
    // Name, content and preview go together; a preview left behind would let commit pass its check
    // without a file.
    m_pickedName.reset();
    m_pickedBase64.reset();
    m_preview.reset();
    refresh();
}

void InventoryIoPage::setPastedText(const QString &text)
{
    // m_settingPaste is not set here, so this acts like typing: a picked file and its preview are
    // dropped.
    m_paste->setPlainText(text);
}

// Builds the body for preview and commit alike, so both read the source by the same rules. A
// picked file wins over pasted text; with neither, or with only blanks pasted, there is no body
// and the caller asks for a source.
std::optional<json::object> InventoryIoPage::importBody(const QString &action) const
{
    json::object body;
    body["action"] = toJsonString(action);
    if (m_pickedBase64 && !m_pickedBase64->isEmpty()) {
        body["content_base64"] = toJsonString(*m_pickedBase64);
        // A file name goes along with the content; without one a neutral xlsx name is sent.
        body["filename"] = toJsonString(m_pickedName ? *m_pickedName : QStringLiteral("import.xlsx"));
        return body;
    }
    const QString pasted = m_paste ? m_paste->toPlainText().trimmed() : QString();
    if (pasted.isEmpty())
        return std::nullopt;
    body["csv_text"] = toJsonString(pasted);
    return body;
}

QCoro::Task<void> InventoryIoPage::pickImportFile()
{
    if (m_picking || m_blocked)
        co_return;
    QPointer<InventoryIoPage> self(this);
    // Shows the waiting state in the drop area and keeps a second dialog from opening.
    m_picking = true;
    refresh();
    try {
        FileOpenOptions options;
        options.title = AppScope::literal(this, QStringLiteral("选择文件"));
        options.extensions = {QStringLiteral("xlsx"), QStringLiteral("xls"), QStringLiteral("csv"), QStringLiteral("txt")};
        std::shared_ptr<FileDialogs> dialogs = FileDialogs::shared();
        auto choosing = dialogs->chooseFilesToOpen(this, options);
        const QStringList files = co_await choosing;
        if (self && !files.isEmpty()) {
            // Only the first file is used, even when the dialog returns several.
            QFile file(files.first());
            // takeImportFile tests the same limit, but only on bytes already read. Testing the
            // size here keeps a huge file from being loaded into memory first.
            if (file.size() > inventory_io::importFileByteLimit)
                throw ApiException(QStringLiteral("文件过大，请控制在 5MB 以内或拆分导入"));
            if (!file.open(QIODevice::ReadOnly))
                throw ApiException(QStringLiteral("读取文件失败"));
            // Only the last part of the path is kept, so folders of the user's machine are neither
            // shown nor sent.
            const QString name = QFileInfo(file.fileName()).fileName();
            takeImportFile(name, file.readAll());
            AppToast::show(this, composeSentence(QStringLiteral("sentence.fileChosenToast"), QStringLiteral("已选择：{name}"),
                                                 {{.name = QStringLiteral("name"), .text = name}}));
        }
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("选择文件")));
    }
    // Also reached when the dialog was cancelled, in which case an earlier file is still chosen.
    if (self) {
        m_picking = false;
        refresh();
    }
}

QCoro::Task<void> InventoryIoPage::runPreview()
{
    // The body is built before the first wait, so the request carries the source as it was at the
    // click.
    const std::optional<json::object> body = importBody(QStringLiteral("preview"));
    if (!body) {
        toast(QStringLiteral("请先选择 Excel/CSV 文件"));
        co_return;
    }
    if (m_previewing)
        co_return;
    QPointer<InventoryIoPage> self(this);
    m_previewing = true;
    // The old result goes before the request is sent. If the request fails, no preview is left and
    // commit will ask for one.
    m_preview.reset();
    refresh();
    try {
        ApiPostOptions options;
        options.body = *body;
        auto posting = ApiClient::instance().post(io_page::importEndpoint, options);
        const json::object reply = co_await posting;
        if (self) {
            // successfulData throws on a refused reply before the assignment, so m_preview only
            // ever holds a successful answer. It is a copy, because `reply` ends with this block.
            m_preview = io_page::successfulData(reply, QStringLiteral("预览失败"));
            AppToast::show(this, AppScope::literal(this, QStringLiteral("预览完成：有效 %1 / 失败 %2"))
                                     .arg(io_page::sentText(*m_preview, "valid"), io_page::sentText(*m_preview, "invalid")));
        }
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("预览导入")));
    }
    if (self) {
        m_previewing = false;
        refresh();
    }
}

// Static and free of page state: the text follows from the preview alone. With `valid` at 12 it
// begins 将新增 12 条在库商品; a missing number reads as 0.
QString InventoryIoPage::commitConfirmation(const json::object &preview, const QObject *context)
{
    const qint64 valid = inventory_io::wholeNumberOf(preview.if_contains("valid")).value_or(0);
    return io_page::tr(context, countSentence(QStringLiteral("sentence.importConfirm"),
                                              QStringLiteral("将新增 {count} 条在库商品（只新增，不覆盖已有 IMEI）。确定吗？"), valid));
}

// Puts the report together line by line: the inserted rows always, new categories and failed rows
// only when there are any. Each line is translated by itself and then joined.
QString InventoryIoPage::commitReport(const json::object &data, const QObject *context)
{
    QString report = io_page::tr(context, composeSentence(QStringLiteral("sentence.importDone"),
                                                          QStringLiteral("成功新增 {count} 条，请回库存列表下拉刷新。"),
                                                          {{.name = QStringLiteral("count"),
                                                            .text = io_page::sentText(data, "inserted_count")}}));
    QStringList created;
    // Anything but an array counts as no new categories, and blank names are left out, so they do
    // not enter the count below either.
    if (const json::value *list = data.if_contains("created_categories"); list && list->is_array()) {
        for (const json::value &entry : list->get_array()) {
            const QString name = valueText(entry).trimmed();
            if (!name.isEmpty())
                created << name;
        }
    }
    if (!created.isEmpty()) {
        // At most six names are listed. With nine new categories the line shows six and ends in
        // 等9个: the number is the total, not the remaining three.
        const ComposedSentence::Part names{.name = QStringLiteral("names"), .text = listSentence(created.mid(0, 6), false),
                                           .clientWords = true};
        const QString line =
            created.size() > 6
                ? composeSentence(QStringLiteral("sentence.importNewCategoriesMore"), QStringLiteral("新建分类：{names} 等{count}个"),
                                  {names, {.name = QStringLiteral("count"), .text = QString::number(created.size())}})
                : composeSentence(QStringLiteral("sentence.importNewCategories"), QStringLiteral("新建分类：{names}"), {names});
        report += QLatin1Char('\n') + io_page::tr(context, line); // joined-text: ok (lines of a report)
    }
    // A missing count is 0 and adds no line.
    const qint64 failed = inventory_io::wholeNumberOf(data.if_contains("failed_count")).value_or(0);
    if (failed > 0)
        report += QLatin1Char('\n') // joined-text: ok (lines of a report)
                  + io_page::tr(context, countSentence(QStringLiteral("sentence.importFailedRows"), QStringLiteral("失败 {count} 条"), failed));
    return report;
}

// Turns the rows of a preview that did not pass into lines of text, no more than eight, in the
// order of the reply. A reply without a list of rows gives no lines.
QStringList InventoryIoPage::failingRowLines(const json::object &preview)
{
    QStringList lines;
    const json::value *rows = preview.if_contains("rows");
    if (!rows || !rows->is_array())
        return lines;
    for (const json::value &entry : rows->get_array()) {
        // Entries that are no objects are skipped like the good rows, because they have no fields
        // to report.
        if (!entry.is_object() || inventory_io::isTrue(entry.get_object().if_contains("ok")))
            continue;
        const json::object &row = entry.get_object();
        QStringList errors;
        if (const json::value *list = row.if_contains("errors"); list && list->is_array())
            for (const json::value &error : list->get_array())
                errors << valueText(error);
        // The reasons are the backend's, each kept as it came.
        const QString reasons = clausesSentence(errors, false);
        // A field that was not sent leaves an empty place in the sentence, not the "0" that counts
        // fall back to. The reasons count as the client's words only when there are several, since
        // then the client has joined them; a single one is passed on as the backend's text.
        lines << composeSentence(QStringLiteral("sentence.importRowErrors"), QStringLiteral("第{line}行 {name} {imei}：{errors}"),
                                 {{.name = QStringLiteral("line"), .text = io_page::sentText(row, "line", {})},
                                  {.name = QStringLiteral("name"), .text = io_page::sentText(row, "name", {})},
                                  {.name = QStringLiteral("imei"), .text = io_page::sentText(row, "imei", {})},
                                  {.name = QStringLiteral("errors"), .text = reasons, .clientWords = errors.size() > 1}});
        // Counted after the line is added, so the eighth line is still shown and the preview box
        // stays short.
        if (lines.size() == 8)
            break;
    }
    return lines;
}

QCoro::Task<void> InventoryIoPage::commit()
{
    // Built before the confirmation opens, so what is sent is the source as it stood at the click.
    std::optional<json::object> body = importBody(QStringLiteral("commit"));
    if (!body) {
        toast(QStringLiteral("请先选择 Excel/CSV 文件"));
        co_return;
    }
    // The tests run from the general to the particular, source, preview, failed rows, valid rows,
    // so the user is told the first step that is missing.
    if (!m_preview) {
        toast(QStringLiteral("请先预览校验"));
        co_return;
    }
    // A single failed row stops the whole import here, before the user is asked to confirm.
    if (inventory_io::wholeNumberOf(m_preview->if_contains("invalid")).value_or(0) >= 1) {
        toast(QStringLiteral("存在失败行，请先修正后再导入"));
        co_return;
    }
    // A preview without a `valid` number reads as 0 and is refused too.
    if (inventory_io::wholeNumberOf(m_preview->if_contains("valid")).value_or(0) <= 0) {
        toast(QStringLiteral("没有可导入的有效行"));
        co_return;
    }
    QPointer<InventoryIoPage> self(this);
    AppConfirmDialogOptions confirmOptions;
    confirmOptions.title = QStringLiteral("确认导入");
    confirmOptions.message = commitConfirmation(*m_preview, this);
    confirmOptions.confirmText = QStringLiteral("确认导入");
    auto asking = showAppConfirmDialog(this, confirmOptions);
    const bool confirmed = co_await asking;
    // The flag is tested only here, after the question: two confirmations could be open at once,
    // and the second one to be accepted must not send the import again.
    if (!self || !confirmed || m_committing)
        co_return;
    m_committing = true;
    refresh();
    try {
        (*body)["allow_partial"] = 0;
        ApiPostOptions options;
        options.body = *body;
        auto posting = ApiClient::instance().post(io_page::importEndpoint, options);
        const json::object reply = co_await posting;
        if (self) {
            // The report is complete before the alert opens, so nothing of the reply is needed
            // during that wait.
            const QString report = commitReport(io_page::successfulData(reply, QStringLiteral("导入失败")), this);
            auto telling = showAppAlertDialog(this, QStringLiteral("好的"), report, QStringLiteral("导入完成"));
            co_await telling;
            // The alert is a second wait in which the page can disappear, so the pointer is tested
            // again.
            if (self) {
                // The source is cleared only after a successful import. After a failure file and
                // preview remain, and the user can try again without choosing anew.
                m_pickedName.reset();
                m_pickedBase64.reset();
                m_preview.reset();
                // Keeps the textChanged handler out of this reset; the refresh at the end of the
                // method redraws everything in one go.
                m_settingPaste = true;
                m_paste->clear();
                m_settingPaste = false;
            }
        }
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("确认导入")));
    }
    if (self) {
        m_committing = false;
        refresh();
    }
}

// Asks for the format and leaves the rest to downloadTemplateAs. The loading flag is not set while
// the choice is open, so cancelling leaves nothing to undo.
QCoro::Task<void> InventoryIoPage::downloadTemplate()
{
    if (m_templateLoading || m_blocked)
        co_return;
    QPointer<InventoryIoPage> self(this);
    auto choosing = io_page::chooseTemplateFormat(this);
    const std::optional<QString> format = co_await choosing;
    if (self && format)
        co_await downloadTemplateAs(*format);
}

// Can be called without the format dialog. `format` is taken by value because it is needed again
// after the request, when the caller's string may be gone.
QCoro::Task<void> InventoryIoPage::downloadTemplateAs(QString format)
{
    // Tested again although downloadTemplate has done so: the flag was still free while the format
    // was being chosen, and another download may have started since.
    if (m_templateLoading)
        co_return;
    QPointer<InventoryIoPage> self(this);
    m_templateLoading = true;
    refresh();
    try {
        ApiPostOptions options;
        options.body["action"] = "template";
        options.body["as_json"] = 1;
        options.body["format"] = toJsonString(format);
        auto posting = ApiClient::instance().post(io_page::importEndpoint, options);
        const json::object reply = co_await posting;
        if (self) {
            const json::object data = io_page::successfulData(reply, QStringLiteral("获取模板失败"));
            // The empty fallback matters: the usual "0" would hide a missing file behind a text
            // that is not empty.
            const QString content = io_page::sentText(data, "content_base64", {});
            if (content.isEmpty())
                throw ApiException(QStringLiteral("模板内容为空"));
            // Strict decoding: a broken character ends in an error, where the lenient way would
            // skip it and yield a damaged file. Content that decodes to nothing gives the same
            // message.
            const auto decoded = QByteArray::fromBase64Encoding(content.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || decoded.decoded.isEmpty())
                throw ApiException(QStringLiteral("模板内容为空"));
            // Used twice: as the file's name when the reply sends none, and as the fallback when
            // cleaning the sent name leaves nothing.
            const QString defaultName = QStringLiteral("quindaroz_inventory_import_template.") + format;
            SaveOrShareRequest request;
            request.bytes = decoded.decoded;
            request.fileName = io_page::sentText(data, "filename", defaultName);
            request.fallbackName = defaultName;
            // The reply's type wins; otherwise csv gets a text type and every other format the
            // spreadsheet type.
            request.mime = io_page::sentText(data, "mime", format == QLatin1String("csv") ? QStringLiteral("text/csv; charset=utf-8")
                                                                                         : io_page::xlsxMime);
            // Judged by the cleaned name, the one the save dialog will suggest, so the filter and
            // the suggestion agree.
            request.extensions = inventory_io::saveExtensionsFor(inventory_io::safeFileName(request.fileName, defaultName));
            // saveOrShareBytes cleans the name by the same call, so the message names the file as
            // it was really written.
            const QString shownName = inventory_io::safeFileName(request.fileName, defaultName);
            auto saving = saveOrShareBytes(this, request, m_options.shareDesktop);
            const std::optional<QString> saved = co_await saving;
            // A path means the user saved the file; without one it went to the share road, and the
            // message gives its name instead of a place.
            if (self)
                AppToast::show(this, saved ? composeSentence(QStringLiteral("sentence.savedTo"), QStringLiteral("已保存：{path}"),
                                                             {{.name = QStringLiteral("path"), .text = *saved}})
                                           : composeSentence(QStringLiteral("sentence.templateReady"),
                                                             QStringLiteral("模板已准备好：{name}"),
                                                             {{.name = QStringLiteral("name"), .text = shownName}}));
        }
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("获取模板")));
    }
    // On every way out, errors included, the link becomes usable again.
    if (self) {
        m_templateLoading = false;
        refresh();
    }
}

// ---- guide ----

QWidget *InventoryIoPage::buildGuideTab()
{
    auto *tab = new QWidget;
    auto *grid = new QGridLayout(tab);
    grid->setContentsMargins(20, 16, 20, 20);
    grid->setSpacing(14);
    // The texts are fixed and stand in Chinese as the source for translation. The loop below
    // counts to four by hand, so a new card also needs a higher limit there.
    const struct {
        const char *title;
        QList<const char *> lines;
    } cards[] = {
        {"导出说明", {"· 可按在库/已售/全部 + 全新/二手/配件 + 分类导出", "· 支持名称 / IMEI / 品牌 / 型号筛选",
                     "· 排序：默认时间，可选按分类（二手\u2192全新\u2192配件）", "· 品牌=主分类、型号=子分类；无进货价权限不含进货价"}},
        {"导入流程", {"· 1. 下载官方模板（含示例行，xlsx/csv 可选）", "· 2. 用 WPS / Excel 按表头填写", "· 3. 选择文件上传",
                     "· 4. 先预览校验，通过后再确认导入"}},
        {"导入规则", {"· 只新增，不覆盖已有 IMEI / 商品", "· 支持 xlsx / csv；单次最多 500 行",
                     "· 品牌/型号没有时会自动创建分类；类型勿留空", "· 预览有失败行时，请先修正表格再导入",
                     "· 导入成功后，请回库存列表下拉刷新"}},
        {"小提示", {"· 仅店主可用导入导出", "· 没有文件时可使用「粘贴 CSV」", "· 建议先导出一份当前库存作对照",
                   "· 大批量数据可拆成多次导入"}},
    };
    for (int i = 0; i < 4; ++i) {
        // The last card is set apart by a yellow fill; this goes by position, so the tips must
        // stay the fourth entry.
        const bool tip = i == 3;
        const QString name = QStringLiteral("inventoryIoGuide%1").arg(i);
        auto *frame = new QFrame;
        frame->setObjectName(name);
        frame->setStyleSheet(tip ? QStringLiteral("#%1 { background: #FFF8E1; border: 1px solid #F5D27A; border-radius: 14px; }").arg(name)
                                 : QStringLiteral("#%1 { background: white; border: 1px solid #EEEEEE; border-radius: 14px; }").arg(name));
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(18, 16, 18, 16);
        layout->addWidget(io_page::text(QString::fromUtf8(cards[i].title), QStringLiteral("font-size: 15px; font-weight: 700;")));
        layout->addSpacing(6);
        // Each line opens with its dot: in Uyghur the line is a right-to-left paragraph, so the dot stands on the
        // right also where the line's first word is Latin ("WPS", "IMEI") or a number.
        for (const char *line : cards[i].lines) {
            Text *shown = io_page::text(QString::fromUtf8(line), QStringLiteral("color: #6B7280; font-size: 12px;"));
            shown->setParagraphFollowsLayout(true);
            layout->addWidget(shown);
        }
        layout->addStretch(1);
        // Two cards to a row: 0 and 1 on top, 2 and 3 below.
        grid->addWidget(frame, i / 2, i % 2);
    }
    return tab;
}
