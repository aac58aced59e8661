/*
 * Shows one deletion record and lets the user restore or purge it. Loading, failure and content
 * are all drawn by rebuild(), which reads the shared state (loading flag, error text, record,
 * acting flag) and replaces the whole body, so a change of that state shows only after calling it.
 * An action button leads through a confirmation to the service call, after which the page reloads
 * or, when the log itself is gone, signals that and closes. The page can be destroyed while a
 * coroutine waits, so a guard pointer is checked after an await before members are used.
 */
#include "features/account/presentation/deletion_log_detail_page.h"

#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/auth_page_background.h"
#include "core/widgets/i18n_text.h"
#include "features/account/data/deletion_log_service.h"
#include "features/account/presentation/account_page_kit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
namespace deletion_log_detail_page {

namespace R = DeletionLogRecords;

QLabel *pill(const QString &text, const QString &bg, const QString &fg, QWidget *parent)
{
    auto *label = new Text(text, parent);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 2px 8px;"
                                        " font-size: 12px; font-weight: 600;")
                             .arg(bg, fg));
    return label;
}

// Blank parts are dropped, so a missing time or name leaves no stray separator: {"staff", " "}
// gives "staff". If all parts are blank the result is empty, and infoCard then skips the row.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    return kept.join(QStringLiteral(" · "));
}

QWidget *thumbnail(const QString &address, int side, int decode, QWidget *parent)
{
    AppNetworkImageOptions options;
    options.cacheWidth = decode;
    options.cacheHeight = decode;
    options.borderRadius = 10;
    options.cacheNamespace = QStringLiteral("deletion_log_detail");
    auto *image = new AppNetworkImage(R::displayImageUrl(address), options, parent);
    image->setFixedSize(side, side);
    image->setCursor(Qt::PointingHandCursor);
    return image;
}

} // namespace deletion_log_detail_page
} // namespace

DeletionLogDetailPage::DeletionLogDetailPage(QString logId, QWidget *parent)
    : QWidget(parent)
    , m_logId(std::move(logId))
    , m_service(std::make_unique<DeletionLogService>())
{
    setObjectName(QStringLiteral("deletionLogDetailPage"));
    auto *title = new Text(QStringLiteral("删除详情"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumWidth(280); // room for the title in every language
    auto *bar = new AuthPageNavBar(title);
    connect(bar, &AuthPageNavBar::backRequested, this, [this] { closeAccountPage(this, {}); });
    auto *inner = new QWidget;
    // rebuild() adds its widget to m_body, so this layout has to exist before the scope binding
    // and the first rebuild() below.
    m_body = new QVBoxLayout(inner);
    m_body->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(bar);
    columnLayout->addWidget(inner, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthPageBackground(column, this));
    // Button captions and the photo count are resolved through AppScope while the content is
    // built, so renewing them takes a full rebuild and not just a repaint.
    new AppScopeBinding(this, [this] { rebuild(); });
    rebuild();
    // A QCoro task starts at once and runs up to its first wait, so with a blank id the error
    // state is already in place when the constructor returns.
    startDetached(load(), QStringLiteral("deletion log detail"));
}

// Defined where DeletionLogService is a complete type, which the unique_ptr needs to delete it.
DeletionLogDetailPage::~DeletionLogDetailPage() = default;

// Serves the first load, the retry button and the refresh after an action.
QCoro::Task<void> DeletionLogDetailPage::load()
{
    const QString id = m_logId.trimmed();
    // Without an id there is nothing to ask for, so the page goes straight to the error state and
    // sends no request.
    if (id.isEmpty()) {
        m_loading = false;
        m_error = QStringLiteral("缺少记录ID");
        rebuild();
        co_return;
    }
    QPointer<DeletionLogDetailPage> self(this);
    m_loading = true;
    m_error.clear();
    rebuild();
    // The exception is carried out of the try block so that success and failure both pass the
    // check on self before a member is written.
    std::exception_ptr error;
    json::object record;
    try {
        record = co_await m_service->fetchDetail(id);
    } catch (...) {
        error = std::current_exception();
    }
    // When the page was destroyed during the request, self is null and writing m_loading would
    // touch freed memory.
    if (!self)
        co_return;
    m_loading = false;
    if (error) {
        m_error = userFacingActionErrorMessage(error, QStringLiteral("加载"));
    } else {
        m_detail = std::move(record);
        m_error.clear();
    }
    rebuild();
}

QCoro::Task<void> DeletionLogDetailPage::confirmAndRun(bool restore)
{
    // There is nothing to act on without a record, and a new action must not start while another
    // one is running.
    if (!m_detail || m_acting)
        co_return;
    // Asks the record again instead of relying on the clicked button, with the same tests
    // buildContent uses to decide which buttons to show.
    if (restore ? !DeletionLogRecords::canRestore(*m_detail) : !DeletionLogRecords::canPurge(*m_detail))
        co_return;
    QPointer<DeletionLogDetailPage> self(this);
    AppConfirmDialogOptions options;
    if (restore) {
        options.title = QStringLiteral("恢复");
        options.message = QStringLiteral("将根据删除时的快照恢复这条数据，确定继续？");
        options.confirmText = QStringLiteral("确认恢复");
    } else {
        options.title = QStringLiteral("清理");
        options.message = QStringLiteral("将物理删除快照和图片，并从最近删除列表中移除，无法再恢复。确定继续？");
        options.confirmText = QStringLiteral("彻底清理");
        options.confirmTextColor = QColor(0xF5, 0x3F, 0x3F);
    }
    const bool confirmed = co_await showAppConfirmDialog(this, options);
    // The page can go away while the dialog is open, and runAction needs a living object.
    if (confirmed && self)
        co_await runAction(restore);
}

// Sends the restore or purge and handles three results: an error keeps the record and frees the
// buttons, a purge that removed the log closes the page, and anything else reloads the record so
// that its status and permitted actions are current.
QCoro::Task<void> DeletionLogDetailPage::runAction(bool restore)
{
    const QString id = m_logId.trimmed();
    if (id.isEmpty())
        co_return;
    QPointer<DeletionLogDetailPage> self(this);
    // The flag is set before rebuild(), which reads it to disable the buttons and show the busy
    // caption.
    m_acting = true;
    rebuild();
    std::exception_ptr error;
    json::object reply;
    try {
        // Both calls give the same task type, so one await and one catch serve restore and purge.
        QCoro::Task<json::object> action = restore ? m_service->restore(id) : m_service->purge(id);
        reply = co_await std::move(action);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared ahead of both branches so that the next rebuild() yields usable buttons. After an
    // error that rebuild follows directly; after a success it comes from load().
    m_acting = false;
    if (error) {
        rebuild();
        AppToast::show(this, userFacingActionErrorMessage(error, restore ? QStringLiteral("恢复") : QStringLiteral("清理")));
        co_return;
    }
    // A purge can succeed while the log entry remains, and the reply tells which case it is. The
    // test on restore keeps a restore reply from being taken for a removal.
    const bool removed = !restore && DeletionLogService::purgeRemovedLog(reply);
    const QString fallback = restore ? QStringLiteral("恢复成功")
                                     : (removed ? QStringLiteral("已彻底清理并移除") : QStringLiteral("已清理"));
    AppToast::show(this, AppScope::literal(this, DeletionLogRecords::messageOf(reply, fallback)));
    if (removed) {
        // The signal goes out before the page closes, while the sender still exists. The return
        // skips load(), since the log it would fetch has been removed.
        Q_EMIT logRemoved();
        closeAccountPage(this, {}, true);
        co_return;
    }
    co_await load();
}

void DeletionLogDetailPage::rebuild()
{
    // The call can come from a button inside m_current, as when a click on retry runs load(), and
    // a plain delete would destroy that button during its own signal. deleteLater() waits for the
    // event loop, and hide() frees the old widget's place in the layout until then.
    if (m_current) {
        m_current->hide();
        m_current->deleteLater();
    }
    // Loading wins over an error and an error over a record. After a failed reload m_detail still
    // holds the older record, but the message is shown instead of it.
    if (m_loading || !m_error.isEmpty() || !m_detail) {
        auto *state = new QWidget;
        auto *layout = new QVBoxLayout(state);
        layout->addStretch(1);
        auto *text = new Text(m_loading ? QStringLiteral("加载中...")
                              : !m_error.isEmpty() ? m_error
                                                   : QStringLiteral("暂无数据"),
                              state);
        text->setObjectName(QStringLiteral("deletionDetailState"));
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 14px; color: #86909C;"));
        layout->addWidget(text);
        // Only the error state offers a retry. load() clears m_error and rebuilds, so a click
        // normally replaces this view, button included, with the loading text.
        if (!m_loading && !m_error.isEmpty()) {
            auto *retry = new QPushButton(AppScope::literal(this, QStringLiteral("重试")), state);
            retry->setObjectName(QStringLiteral("deletionDetailRetry"));
            connect(retry, &QPushButton::clicked, this, [this] { startDetached(load(), QStringLiteral("deletion log detail")); });
            layout->addWidget(retry, 0, Qt::AlignCenter);
        }
        layout->addStretch(1);
        m_current = state;
    } else {
        m_current = buildContent();
    }
    m_body->addWidget(m_current);
    m_current->show();
}

// rebuild() calls this only when m_detail holds a record, which is why it is dereferenced without
// a test. The widgets are built from scratch each time, and root has no parent until rebuild()
// adds it to m_body.
QWidget *DeletionLogDetailPage::buildContent()
{
    using namespace deletion_log_detail_page;
    const json::object &record = *m_detail;
    const QStringList photos = R::extractPhotos(record);
    auto *root = new QWidget;
    auto *rootLayout = new QVBoxLayout(root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->setSpacing(0);
    auto *scroll = new QScrollArea(root);
    // The content follows the viewport's width, so with the horizontal bar switched off long texts
    // wrap instead of running out sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget"
                                         " { background: transparent; }"));
    auto *content = new QWidget(scroll);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);

    // Summary: cover, type, title, summary, pills.
    auto *summary = new QWidget;
    auto *summaryLayout = new QVBoxLayout(summary);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    // The cover is the first photo and therefore opens the preview at index 0. Without photos both
    // the cover and the strip further down are left out.
    if (!photos.isEmpty()) {
        QWidget *cover = thumbnail(photos.first(), 72, 180, summary);
        cover->setObjectName(QStringLiteral("deletionDetailCover"));
        cover->installEventFilter(this);
        cover->setProperty("previewIndex", 0);
        top->addWidget(cover, 0, Qt::AlignTop);
    }
    auto *heading = new QVBoxLayout;
    // The label sent with the record takes precedence; the one derived from the entity type is the
    // fallback.
    const QString typeText = firstNonEmptyText({R::pick(record, {"entity_type_label"}),
                                                R::detailTypeLabel(R::entityTypeOf(record))},
                                               EmptyTexts::blank);
    heading->addWidget(pill(typeText, QStringLiteral("#FFF3C4"), QStringLiteral("#8A5A00"), summary), 0, Qt::AlignLeft);
    auto *title = new Text(R::pick(record, {"entity_title", "entity_name", "title", "name"}, QStringLiteral("删除详情")),
                           summary);
    title->setObjectName(QStringLiteral("deletionDetailTitle"));
    title->setWordWrap(true);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: #1F2329;"));
    heading->addWidget(title);
    const QString summaryText = R::pick(record, {"entity_summary", "summary", "remark"});
    if (!summaryText.isEmpty()) {
        auto *text = new Text(summaryText, summary);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
        heading->addWidget(text);
    }
    top->addLayout(heading, 1);
    summaryLayout->addLayout(top);
    auto *pills = new QHBoxLayout;
    const QString status = R::detailStatusLabel(record);
    // The colours depend on the exact Chinese label, so a new wording in detailStatusLabel has to
    // be repeated here. A label other than these two gets the red pill.
    const bool restorable = status == QStringLiteral("可恢复");
    const bool restored = status == QStringLiteral("已恢复");
    QLabel *statusPill = pill(status, restorable ? QStringLiteral("#FFF3E0") : restored ? QStringLiteral("#E8FFEA") : QStringLiteral("#FFECE8"),
                              restorable ? QStringLiteral("#D25F00") : restored ? QStringLiteral("#00B42A") : QStringLiteral("#F53F3F"),
                              summary);
    statusPill->setObjectName(QStringLiteral("deletionDetailStatus"));
    pills->addWidget(statusPill);
    if (const QString time = R::pick(record, {"created_at", "deleted_at"}); !time.isEmpty())
        pills->addWidget(pill(time, QStringLiteral("#F2F3F5"), QStringLiteral("#4E5969"), summary));
    if (const QString name = R::pick(record, {"operator_name", "operator"}); !name.isEmpty()) {
        const QString type = R::pick(record, {"operator_type_label", "operator_type"});
        pills->addWidget(pill(joined({type, name}), QStringLiteral("#F2F3F5"), QStringLiteral("#4E5969"), summary));
    }
    pills->addStretch(1);
    summaryLayout->addLayout(pills);
    layout->addWidget(accountCard(QString(), summary, content));

    // Basic information.
    const auto infoCard = [content](const QList<std::pair<QString, QString>> &rows, const QString &empty,
                                    const QString &note, const QString &name) {
        auto *body = new QWidget;
        body->setObjectName(name);
        auto *grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(12);
        grid->setColumnMinimumWidth(0, 78);
        grid->setColumnStretch(1, 1);
        // Advances only for rows that are placed, so blank values leave no gap: with the second of
        // three values blank, the third lands in grid row 1. The empty text appears only when no
        // row was placed, and the note goes below whatever came before it.
        int row = 0;
        for (const auto &[label, value] : rows) {
            if (value.trimmed().isEmpty())
                continue;
            auto *key = new Text(label, body);
            key->setStyleSheet(QStringLiteral("font-size: 13px; color: #86909C;"));
            // Values can be selected with the mouse, so that an id can be copied.
            auto *text = new QLabel(value, body);
            text->setWordWrap(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            text->setStyleSheet(QStringLiteral("font-size: 13px; color: #1F2329;"));
            grid->addWidget(key, row, 0, Qt::AlignTop);
            grid->addWidget(text, row, 1);
            ++row;
        }
        if (row == 0 && !empty.isEmpty()) {
            auto *text = new Text(empty, body);
            text->setStyleSheet(QStringLiteral("font-size: 13px; color: #86909C;"));
            // The increment moves the note to the next grid row; without it both texts would share
            // one cell.
            grid->addWidget(text, row++, 0, 1, 2);
        }
        if (!note.isEmpty()) {
            auto *text = new Text(note, body);
            text->setStyleSheet(QStringLiteral("font-size: 12px; color: #A9AEB8;"));
            grid->addWidget(text, row, 0, 1, 2);
        }
        return accountCard(QString(), body, content);
    };
    const auto section = [content, layout](const QString &text) {
        auto *heading = new Text(text, content);
        heading->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #4E5969;"));
        layout->addWidget(heading);
    };
    // The restore and purge rows disappear for a record that has no such data, since blank values
    // are skipped. This card passes no empty text because its note is shown in any case.
    section(QStringLiteral("基础信息"));
    layout->addWidget(infoCard(
        {{QStringLiteral("记录ID"), R::pick(record, {"entity_id", "target_id", "biz_id"})},
         {QStringLiteral("日志ID"), R::pick(record, {"id", "log_id"})},
         {QStringLiteral("来源"), R::pick(record, {"client_source_label", "client_source", "source"})},
         {QStringLiteral("恢复时间"), joined({R::pick(record, {"restored_at"}), R::pick(record, {"restored_by_name"})})},
         {QStringLiteral("恢复后ID"), R::pick(record, {"restored_entity_id"})},
         {QStringLiteral("清理时间"), joined({R::pick(record, {"purged_at"}), R::pick(record, {"purged_by_name"})})}},
        QString(), QStringLiteral("默认保留约30天，超时可能被自动清理。"), QStringLiteral("deletionDetailInfo")));
    section(QStringLiteral("删除快照"));
    layout->addWidget(infoCard(R::snapshotFields(record), QStringLiteral("暂无快照字段"), QString(),
                               QStringLiteral("deletionDetailSnapshot")));

    if (!photos.isEmpty()) {
        auto *stripHead = new QHBoxLayout;
        auto *stripTitle = new Text(QStringLiteral("商品图片"), content);
        stripTitle->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 700; color: #4E5969;"));
        auto *count = new QLabel(AppScope::counted(this, photos.size(), QStringLiteral("张")), content);
        count->setObjectName(QStringLiteral("deletionDetailPhotoCount"));
        stripHead->addWidget(stripTitle);
        stripHead->addStretch(1);
        stripHead->addWidget(count);
        layout->addLayout(stripHead);
        auto *stripScroll = new QScrollArea(content);
        stripScroll->setFrameShape(QFrame::NoFrame);
        // The thumbnails take 88 px, which leaves 20 px for the horizontal scroll bar.
        stripScroll->setFixedHeight(108);
        stripScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *strip = new QWidget(stripScroll);
        strip->setObjectName(QStringLiteral("deletionDetailStrip"));
        auto *stripLayout = new QHBoxLayout(strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        stripLayout->setSpacing(10);
        for (int i = 0; i < photos.size(); ++i) {
            QWidget *thumb = thumbnail(photos.at(i), 88, 220, strip);
            thumb->setObjectName(QStringLiteral("deletionDetailThumb"));
            // The index is a position in the extractPhotos list. eventFilter builds its list from
            // the same call, so leaving out or reordering photos in one place would open the wrong
            // picture.
            thumb->setProperty("previewIndex", i);
            thumb->installEventFilter(this);
            auto *badge = new QLabel(QString::number(i + 1), thumb);
            badge->setStyleSheet(QStringLiteral("background: rgba(0,0,0,160); color: white; border-radius: 7px;"
                                                " padding: 0 5px; font-size: 11px;"));
            // The position below needs the final size, which adjustSize() sets: a badge 24 px wide
            // lands at x 88 - 24 - 4 = 60, 4 px from the right edge. The 88 repeats the side given
            // to thumbnail() and has to change with it.
            badge->adjustSize();
            badge->move(88 - badge->width() - 4, 88 - badge->height() - 4);
            stripLayout->addWidget(thumb);
        }
        stripLayout->addStretch(1);
        // This area does not resize its widget, so setWidget() gives the strip its size hint of
        // this moment. The thumbnails must be in the layout by now, or the strip would be too
        // small to show them.
        stripScroll->setWidget(strip);
        layout->addWidget(stripScroll);
    }
    layout->addStretch(1);
    scroll->setWidget(content);
    rootLayout->addWidget(scroll, 1);

    const bool mayRestore = R::canRestore(record);
    const bool mayPurge = R::canPurge(record);
    if (mayRestore || mayPurge) {
        // The bar belongs to root and not to the scrolled content, so it stays in view however
        // long the record is.
        auto *bar = new QWidget(root);
        bar->setObjectName(QStringLiteral("deletionDetailActions"));
        bar->setStyleSheet(QStringLiteral("#deletionDetailActions { background: white; }"));
        auto *barLayout = new QHBoxLayout(bar);
        barLayout->setContentsMargins(16, 10, 16, 12);
        // m_acting does not tell which action is running, so both buttons show this caption and
        // are disabled together.
        const QString busy = AppScope::literal(this, QStringLiteral("处理中..."));
        if (mayPurge) {
            auto *purge = new QPushButton(m_acting ? busy : AppScope::literal(this, QStringLiteral("彻底清理")), bar);
            purge->setObjectName(QStringLiteral("deletionDetailPurge"));
            purge->setMinimumHeight(46);
            purge->setEnabled(!m_acting);
            purge->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #F53F3F; color: #F53F3F;"
                                                " border-radius: 23px; background: white; font-weight: 700; }"));
            connect(purge, &QPushButton::clicked, this, [this] { startDetached(confirmAndRun(false), QStringLiteral("purge")); });
            barLayout->addWidget(purge, 1);
        }
        if (mayRestore) {
            auto *restore = new QPushButton(m_acting ? busy : AppScope::literal(this, QStringLiteral("恢复")), bar);
            restore->setObjectName(QStringLiteral("deletionDetailRestore"));
            restore->setMinimumHeight(46);
            restore->setEnabled(!m_acting);
            restore->setStyleSheet(QStringLiteral("QPushButton { background: #1F2329; color: white; border-radius: 23px;"
                                                  " font-weight: 700; }"));
            connect(restore, &QPushButton::clicked, this, [this] { startDetached(confirmAndRun(true), QStringLiteral("restore")); });
            barLayout->addWidget(restore, 1);
        }
        rootLayout->addWidget(bar);
    }
    return root;
}

// Installed on the cover and the thumbnails. An object without previewIndex yields an invalid
// QVariant and its events pass through. A release over the third thumbnail, whose badge reads 3,
// finds index 2 and opens the preview there.
bool DeletionLogDetailPage::eventFilter(QObject *watched, QEvent *event)
{
    const QVariant index = watched->property("previewIndex");
    if (event->type() == QEvent::MouseButtonRelease && index.isValid() && m_detail) {
        // The addresses go through displayImageUrl just as in thumbnail(), so the preview is given
        // the same addresses as the small pictures.
        QStringList images;
        for (const QString &address : DeletionLogRecords::extractPhotos(*m_detail))
            images << DeletionLogRecords::displayImageUrl(address);
        startDetached(showAppImagePreview(this, images, index.toInt()), QStringLiteral("deletion log preview"));
        // Returning true consumes the release, so the image widget itself does not receive it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
