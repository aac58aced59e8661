/*
 * Shows a store's partners as clickable rows and completes with the one that was picked or newly
 * added. load() fetches a page through the loader, sorts a copy of the rows and indexes it;
 * rebuildRows() then draws the rows the search lets through, and refresh() writes the footer from
 * the count it left. The search text is matched against loaded rows and is not part of the
 * request. Coroutines share the dialog's members across waits, so each checks afterwards that the
 * dialog still exists, and load() also that no newer load has begun and no row was chosen.
 */
#include "desktop/finance/partner_picker_dialog.h"

#include "core/localization/composed_sentence.h"
#include "core/auth/auth_context_resolver.h"
#include "core/lists/paged_list_loader.h"
#include "core/network/api_client.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
namespace partner_picker_dialog {

// The values of `keys` in a row (null for a missing one), for its search text.
PartnerSearchIndex::Values membersOf(std::vector<std::string_view> keys)
{
    // The function owns the vector but not the characters its views point to, so the keys must be
    // string literals or other text that outlives the index.
    return [keys = std::move(keys)](const json::object &row) {
        json::array values;
        for (std::string_view key : keys) {
            const json::value *value = row.if_contains(key);
            // A missing member still takes a place, so the array has one value per key, in key
            // order.
            values.push_back(value ? *value : json::value());
        }
        return values;
    };
}

// A 700 by 500 window gives 580 by 420: the width is 700 - 120, while 500 - 120 = 380 is raised to
// the lower bound. In a very small window the card can therefore be larger than the window less
// its margin.
QSize pickerSize(const QSize &window, int)
{
    return {std::clamp(window.width() - 120, 420, 640), std::clamp(window.height() - 120, 420, 640)};
}

// A whole row that reports a click.
class RowButton : public QFrame
{
public:
    RowButton(std::function<void()> onClick, QWidget *parent)
        : QFrame(parent)
        , m_onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("partnerPickerRow"));
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("#partnerPickerRow { background: white; border: 1px solid #EEF0F3;"
                                     " border-radius: 12px; } #partnerPickerRow:hover { background: #FFFBEB; }"));
    }

protected:
    // Releasing outside the row cancels the click. The callback runs inside the row's own event
    // handler, so it must not delete the row on the spot; select() just accepts the dialog.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()) && m_onClick)
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

} // namespace partner_picker_dialog
} // namespace

// ---- search index -----------------------------------------------------------------------------------------------

PartnerSearchIndex::PartnerSearchIndex(Values values, Key key)
    : m_values(std::move(values))
    , m_key(std::move(key))
{
}

SearchHaystack PartnerSearchIndex::haystackOf(const json::object &row)
{
    // A row without an id is cached under its whole JSON text, so two such rows share a haystack
    // only if their content is the same. The "#" sets these keys apart from plain ids.
    QString key = m_key ? m_key(row) : QString();
    if (key.isEmpty())
        key = QStringLiteral("#") + toJsonText(row);
    const auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd())
        return *found;
    SearchHaystack haystack = SearchMatcher::prepareHaystack(m_values(row));
    // The size is checked before the insert, so the cache can reach 4001 entries; the next new row
    // empties it and starts again at 1. The rows in use are unaffected, as m_rows holds its own
    // haystacks.
    if (m_cache.size() > 4000)
        m_cache.clear();
    m_cache.insert(key, haystack);
    return haystack;
}

// Keeps one haystack per row at the same position, with an empty object standing in for a value
// that is not one. filter() returns these positions, so skipping a row here would shift every
// later match onto the wrong record.
void PartnerSearchIndex::setRows(const json::array &rows)
{
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const json::value &row : rows)
        m_rows.push_back(haystackOf(objectOrEmpty(row)));
}

// Returns positions in the list given to setRows(), in rising order: if the first and third of
// three rows match, the result is {0, 2}.
std::vector<int> PartnerSearchIndex::filter(const QString &query) const
{
    std::vector<int> visible;
    visible.reserve(m_rows.size());
    const QString keyword = query.trimmed();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (keyword.isEmpty() || SearchMatcher::matchesPreparedHaystack(keyword, m_rows[i]))
            visible.push_back(int(i));
    return visible;
}

// ---- the dialog -------------------------------------------------------------------------------------------------

PartnerPickerDialog::PartnerPickerDialog(QWidget *parent, PartnerPickerConfig config)
    : DesktopBarrierDialog(parent, config.title, QString(),
                           config.size ? config.size : DesktopBarrierDialog::SizeRule(&partner_picker_dialog::pickerSize))
    , m_config(std::move(config))
    , m_index(partner_picker_dialog::membersOf(m_config.searchKeys), m_config.idOf)
{
    // The base class reads `config` before the member initialiser moves it away, and m_index is
    // built from m_config. The class must therefore keep m_config declared ahead of m_index.
    setObjectName(m_config.objectName);
    translateDialogClose(this, parent);
    m_searchDebounce = new Debouncer(220ms, this);
    PagedListLoader::Options options;
    options.pageSize = m_config.pageSize;
    options.idKeys = m_config.idKeys;
    options.listKeys = m_config.listKeys;
    // Pages are asked for with the store resolved by the load that asks.
    m_loader = new PagedListLoader(
        [this](int page, int) {
            ApiGetOptions get;
            get.owner = this;
            get.query = json::object{{"store_id", toJsonString(m_storeId)},
                                     {"status", "active"},
                                     {"page", page},
                                     {"limit", m_config.pageSize}};
            // The first page has no cache time, and may join a running read only if
            // `shareFirstPage` is set. Later pages may always join one and use the configured
            // cache time.
            get.cacheTtl = page == 1 ? 0ms : m_config.laterPagesCache;
            get.dedupe = page != 1 || m_config.shareFirstPage;
            return ApiClient::instance().get(m_config.endpoint, get);
        },
        options, this);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 0);
    top->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("partnerPickerSearch"));
    desktopFieldDecoration(m_search, tr(m_config.searchHint), desktopIcon(DesktopIcon::search, QColor(0x9CA3AF)));
    m_search->setFixedHeight(38);
    // A child of the field itself and in no layout, so refresh() has to place it by hand.
    m_clear = new QToolButton(m_search);
    m_clear->setObjectName(QStringLiteral("partnerPickerClear"));
    m_clear->setIcon(appIcon(QStringLiteral("close"), QColor(0x9CA3AF)));
    m_clear->setAutoRaise(true);
    m_clear->setToolTip(tr(QStringLiteral("清除")));
    m_clear->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_search, 1);
    m_addButton = new QPushButton(appIcon(QStringLiteral("customers"), QColor(0x92400E)), tr(QStringLiteral("新增并选择")), this);
    m_addButton->setObjectName(QStringLiteral("partnerPickerAdd"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setStyleSheet(QStringLiteral("QPushButton { background: #FFF8D6; color: #92400E; border: none;"
                                              " border-radius: 8px; padding: 8px 12px; font-weight: 700; }"));
    top->addWidget(m_addButton);
    bodyLayout()->addLayout(top);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("partnerPickerScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 10, 16, 10);
    m_listLayout->setSpacing(8);
    m_scroll->setWidget(m_list);
    bodyLayout()->addWidget(m_scroll, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 6, 16, 14);
    m_footer = new Text(this);
    m_footer->setObjectName(QStringLiteral("partnerPickerFooter"));
    styleDesktopLabel(m_footer, QColor(0x6B7280), 12.5, 500);
    footer->addWidget(m_footer, 1);
    auto *cancel = new QPushButton(tr(QStringLiteral("取消")), this);
    cancel->setObjectName(QStringLiteral("partnerPickerCancel"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F3F4F6; border: none; border-radius: 8px;"
                                         " padding: 7px 18px; color: #374151; }"));
    footer->addWidget(cancel);
    bodyLayout()->addLayout(footer);

    connect(m_search, &QLineEdit::textEdited, this, [this](const QString &text) { setSearchText(text); });
    // QLineEdit emits textEdited for the user's typing but not for clear(), so the new text has to
    // be passed on here.
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_search->clear();
        setSearchText(QString());
    });
    connect(m_addButton, &QPushButton::clicked, this, [this] { startDetached(addAndSelect()); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PartnerPickerDialog::onScroll);
    // m_loading starts out true, so these two calls put up the loading footer and the spinner
    // before the first request is made. load() itself does not redraw the rows until it has a
    // result.
    refresh();
    rebuildRows();
    startDetached(load(true), QStringLiteral("partner picker load"));
}

PartnerPickerDialog::~PartnerPickerDialog() = default;

// Hides QObject::tr inside this class and takes the Chinese text as its key. The lookup starts
// from the dialog's parent.
QString PartnerPickerDialog::tr(const QString &zh) const
{
    return AppScope::literal(parentWidget(), zh);
}

// Loads the first page afresh (`reset`) or the next one. A request for the next page is dropped
// while any load runs or when no page is left; a reset always goes ahead and makes the running
// load stale.
QCoro::Task<void> PartnerPickerDialog::load(bool reset)
{
    QPointer<PartnerPickerDialog> self(this);
    if (!reset && (m_loading || m_loadingMore || !m_hasMore))
        co_return;
    // Each load remembers its own number. If a reset starts as number 5 while page load 4 is
    // waiting, load 4 finds 5 on waking and leaves without touching the rows.
    const quint64 generation = ++m_generation;
    if (reset) {
        m_loading = true;
        m_error.reset();
    } else {
        m_loadingMore = true;
    }
    refresh();
    AuthResolveOptions options;
    options.requireStoreId = true;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(options);
    // `self` has to be tested first, since the other two members belong to a dialog that may have
    // been destroyed during the wait. After a choice the rows no longer matter, so the load stops
    // there too.
    if (!self || generation != m_generation || m_selecting)
        co_return;
    if (context.userId.isEmpty() || context.storeId.isEmpty()) {
        m_loading = false;
        m_loadingMore = false;
        m_error = QStringLiteral("请先登录");
        // Only a reset empties the list; a failed request for a further page leaves the rows
        // already shown.
        if (reset) {
            m_items = json::array();
            m_index.setRows(m_items);
            rebuildRows();
        }
        refresh();
        co_return;
    }
    // Must be set before the loader is started, because its fetch function reads m_storeId when it
    // builds the request.
    m_storeId = context.storeId;
    // The exception is kept rather than handled in the catch block, so that the check below runs
    // before either outcome touches a member.
    std::exception_ptr failure;
    bool landed = false;
    try {
        QCoro::Task<bool> pending = reset ? m_loader->reload() : m_loader->loadMore();
        landed = co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != m_generation || m_selecting)
        co_return;
    // Both flags are cleared, whichever kind of load this was: a page load overtaken by a reset
    // returns early and leaves m_loadingMore set for the reset to clear.
    m_loading = false;
    m_loadingMore = false;
    // Rows and m_hasMore stay as they were, so after a failed further page the list remains and
    // scrolling near the end asks again. rebuildRows() shows the message only when there are no
    // rows.
    if (failure) {
        m_error = userFacingActionErrorMessage(failure, m_config.loadAction);
    } else if (landed) {
        m_error.reset();
        // The loader's own rows keep their order; only this copy is sorted. Indexing has to come
        // after the sort, since the index refers to rows by their position in m_items.
        m_items = m_loader->rows();
        if (m_config.sort)
            m_config.sort(m_items);
        m_index.setRows(m_items);
        m_hasMore = m_loader->hasMore();
    }
    // The rows come first because refresh() prints the count that rebuildRows() sets.
    rebuildRows();
    refresh();
}

// Works in two steps: m_typed changes at once, so the clear button reacts to the first character,
// while m_query and the rows follow after the 220 ms debounce.
void PartnerPickerDialog::setSearchText(const QString &text)
{
    m_typed = text;
    refresh();
    QPointer<PartnerPickerDialog> self(this);
    m_searchDebounce->call([self] {
        if (!self)
            return;
        self->m_query = self->m_typed.trimmed();
        self->rebuildRows();
        self->refresh();
        // With nothing loaded there is nothing to filter, so a change of text also tries the list
        // again, for instance after the first load failed.
        if (self->m_items.empty() && !self->m_loading)
            startDetached(self->load(true), QStringLiteral("partner picker reload"));
    });
}

// Valid only while the index was built from the present m_items; whoever replaces the list must
// call setRows() before this runs.
json::array PartnerPickerDialog::visibleItems()
{
    json::array rows;
    for (int index : m_index.filter(m_query))
        rows.push_back(m_items[std::size_t(index)]);
    return rows;
}

void PartnerPickerDialog::select(const json::object &row)
{
    if (m_selecting)
        return;
    if (m_config.nameOf(row).isEmpty()) {
        AppToast::show(this, tr(m_config.invalidToast));
        return;
    }
    // Set before closing, so a second click is ignored and a load still waiting does not redraw a
    // dialog that is on its way out.
    m_selecting = true;
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    // Stored before accept(), as runPartnerPicker() reads it once the dialog has finished. Without
    // a `result` function the row itself is handed back.
    m_chosen = m_config.result ? m_config.result(row) : row;
    accept();
}

QCoro::Task<void> PartnerPickerDialog::addAndSelect()
{
    if (m_selecting || !m_config.addAndSelect)
        co_return;
    QPointer<PartnerPickerDialog> self(this);
    const std::optional<json::object> added = co_await m_config.addAndSelect(this);
    // The new record takes the same path as a clicked row, so one without a name is refused with
    // the toast and the picker stays open.
    if (self && added)
        select(*added);
}

void PartnerPickerDialog::onScroll(int value)
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // A maximum of 0 means there is nothing to scroll. Without this test a value of 0 would pass
    // the comparison below (0 >= 0 - 120) and ask for a page.
    if (m_loading || m_loadingMore || !m_hasMore || bar->maximum() <= 0)
        return;
    // Asks for the next page 120 pixels before the end: with a maximum of 900, a value of 780 does
    // and 779 does not.
    if (value >= bar->maximum() - 120)
        startDetached(load(false), QStringLiteral("partner picker page"));
}

// Throws away all that is in the list and draws one of four states: a spinner, an error with a
// retry, the empty text, or the rows. The spinner and the error need an empty m_items, so a reload
// or a failure leaves rows already loaded on screen.
void PartnerPickerDialog::rebuildRows()
{
    // Reset first, so the states that return early leave a count of 0 for the footer.
    m_visibleCount = 0;
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        // A stretch has no widget; deleting the null pointer is harmless.
        delete item->widget();
        delete item;
    }
    if (m_loading && m_items.empty()) {
        m_listLayout->addStretch(1);
        m_listLayout->addWidget(new DesktopSpinner(28, 3, QColor(0xD97706), m_list), 0, Qt::AlignCenter);
        m_listLayout->addStretch(1);
        return;
    }
    if (m_error && m_items.empty()) {
        m_listLayout->addStretch(1);
        auto *message = new Text(*m_error, m_list);
        message->setObjectName(QStringLiteral("partnerPickerError"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        styleDesktopLabel(message, QColor(0x6B7280), 13, 500);
        m_listLayout->addWidget(message);
        auto *retry = new QPushButton(tr(QStringLiteral("重新加载")), m_list);
        retry->setObjectName(QStringLiteral("partnerPickerRetry"));
        retry->setStyleSheet(QStringLiteral("QPushButton { background: #FFEB3B; border: none; border-radius: 8px;"
                                            " padding: 7px 18px; font-weight: 700; }"));
        connect(retry, &QPushButton::clicked, this, [this] { startDetached(load(true)); });
        m_listLayout->addWidget(retry, 0, Qt::AlignHCenter);
        m_listLayout->addStretch(1);
        return;
    }
    const json::array visible = visibleItems();
    m_visibleCount = int(visible.size());
    if (visible.empty()) {
        auto *empty = new Text(m_config.emptyText, m_list);
        empty->setObjectName(QStringLiteral("partnerPickerEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        styleDesktopLabel(empty, QColor(0x9CA3AF), 13, 500);
        m_listLayout->addStretch(1);
        m_listLayout->addWidget(empty);
        m_listLayout->addStretch(1);
        return;
    }
    for (const json::value &value : visible) {
        const json::object row = value.as_object();
        // The handler carries its own copy of the row, as `visible` ends with this call and
        // m_items may be replaced by a later page.
        auto *button = new partner_picker_dialog::RowButton([this, row] { select(row); }, m_list);
        auto *inner = new QHBoxLayout(button);
        inner->setContentsMargins(12, 10, 12, 10);
        inner->addWidget(m_config.buildRow(row, button), 1);
        auto *chevron = new QLabel(button);
        chevron->setPixmap(appIcon(QStringLiteral("arrow_forward"), QColor(0xC0C4CC)).pixmap(16, 16));
        inner->addWidget(chevron);
        m_listLayout->addWidget(button);
    }
    // Appears when the rows are redrawn while a further page is on its way, as after a change of
    // the search text.
    if (m_loadingMore)
        m_listLayout->addWidget(new DesktopSpinner(18, 2, QColor(0xD97706), m_list), 0, Qt::AlignCenter);
    m_listLayout->addStretch(1);
}

void PartnerPickerDialog::refresh()
{
    m_clear->setVisible(!m_typed.isEmpty());
    // A 24 pixel square kept 6 pixels from the right edge; in the 38 pixel high field it sits (38
    // - 24) / 2 = 7 pixels from the top.
    m_clear->setGeometry(m_search->width() - 30, (m_search->height() - 24) / 2, 24, 24);
    m_addButton->setEnabled(!m_selecting);
    if (m_loading) {
        m_footer->setText(tr(QStringLiteral("加载中…")));
        return;
    }
    QString text = tr(countSentence(m_config.footerKey, m_config.footerPattern, m_visibleCount));
    // The hint to scroll on is left out during a search, where the count is of matches and not of
    // loaded rows.
    if (m_hasMore && m_query.isEmpty())
        text += tr(QStringLiteral("（可继续下拉加载）")); // joined-text: ok (a whole phrase after the sentence)
    m_footer->setText(text);
}

QCoro::Task<std::optional<json::object>> runPartnerPicker(QWidget *parent, PartnerPickerConfig config)
{
    // The dialog may be destroyed along with its parent during the wait; the guarded pointer then
    // turns null and the result is none.
    QPointer<PartnerPickerDialog> dialog = new PartnerPickerDialog(parent, std::move(config));
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    std::optional<json::object> chosen;
    if (dialog) {
        if (result == QDialog::Accepted)
            chosen = dialog->chosen();
        // The choice has been copied out by now, and deletion waits for the event loop so the
        // dialog is not destroyed inside its own finishing.
        dialog->deleteLater();
    }
    co_return chosen;
}

// ---- "新增并选择" ----------------------------------------------------------------------------------------------

json::value savedOrSent(const json::object &saved, const json::object &sent, std::string_view key)
{
    // The result is a JSON string whatever the type of the source. If "name" was sent as "A" and
    // the reply holds an empty one, the result is "A"; a filled one in the reply wins.
    const QString stored = finance::firstOf(saved, {key});
    return stored.isEmpty() ? json::value(toJsonString(valueText(sent.if_contains(key)))) : json::value(toJsonString(stored));
}

QCoro::Task<std::optional<json::object>> addPartnerAndSelect(QWidget *parent, PartnerAddConfig config)
{
    const PartnerForm form = buildPartnerForm(config.form, parent);
    // The picker can go away while the form is saving, so the steps that outlast a wait hold it
    // through a guarded pointer.
    QPointer<QWidget> context(parent);
    DesktopFormDialogOptions options;
    options.confirmLabel = QStringLiteral("保存并选择");
    options.maxWidth = 520;
    options.maxHeight = 560;
    options.barrierDismissible = true;
    if (config.extraActions)
        options.extraActions = config.extraActions(form);
    auto validate = [form, context, nameMissing = config.nameMissing]() {
        return checkPartnerForm(form, context, nameMissing);
    };
    // Moves from `config`, so the form, the extra buttons and `nameMissing` had to be taken from
    // it above. Sharing it lets copies of `submit` use one configuration.
    auto add = std::make_shared<const PartnerAddConfig>(std::move(config));
    std::function<QCoro::Task<std::optional<json::object>>()> submit =
        [form, context, add]() -> QCoro::Task<std::optional<json::object>> {
        try {
            QCoro::Task<std::optional<ResolvedAuthContext>> resolving = partnerSaveAccount(context);
            const std::optional<ResolvedAuthContext> account = co_await std::move(resolving);
            if (!account)
                co_return std::nullopt;
            // Kept in a variable of its own because it is needed twice: as the request's body, and
            // in `chosen` to fill what the reply leaves out.
            json::object body = partnerFormBody(form, *account, add->body);
            if (add->blankImages)
                body["images"] = json::array();
            ApiPostOptions post;
            post.body = body;
            const json::object reply = co_await ApiClient::instance().post(add->endpoint, post);
            // Reached only when the post did not throw, so a failed save does not mark the lists
            // for a refresh.
            QCoro::Task<void> flag = AppStorage::setBool(QString(add->refreshFlag), true);
            co_await std::move(flag);
            co_return add->chosen(reply, body);
        } catch (...) {
            // The toast needs a living widget; if the picker is gone, the failure ends quietly as
            // no record.
            if (context)
                AppToast::show(context, userFacingActionErrorMessage(std::current_exception(), add->failureAction));
        }
        co_return std::nullopt;
    };
    QCoro::Task<std::optional<json::object>> dialog = showKeepOpenFormDialog<json::object>(
        parent, AppScope::literal(parent, QStringLiteral("新增并选择")), form.body, validate, submit, options);
    // Waiting here keeps `submit` and its captures alive in this coroutine's frame until the
    // dialog is done.
    co_return co_await std::move(dialog);
}
