/*
 * Shows the shop's poster templates as a list of tiles, where the user picks one, previews a
 * generated poster, or deletes a template of their own. loadTemplates fills m_templates, and
 * rebuild draws the whole list anew from that array, m_selectedId and the loading and preview
 * flags, so a change of state is followed by a rebuild. The choice is kept in AppStorage and read
 * back by the constructor. A preview stores its address in m_previewUrl, which the dialog and the
 * save and share actions read. The coroutines hold a QPointer to the page and test it after a wait
 * before touching members.
 */
#include "features/sharing/presentation/tool_poster_template_page.h"

#include "core/localization/composed_sentence.h"
#include "core/widgets/i18n_text.h"
#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_page_back.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "core/share/share_image_source.h"
#include "core/share/share_media_service.h"
#include "core/share/wechat_share_service.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview_slide.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/menu_anchor.h"

#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace json = boost::json;
using namespace std::chrono_literals;

namespace tool_poster_template_page {

// One function shared by all pages in the process. While it is empty, deleteTemplate asks with the
// app's own dialog.
ToolPosterTemplatePage::Confirm &confirmHook()
{
    static ToolPosterTemplatePage::Confirm confirm;
    return confirm;
}

// When false, previewTemplate stores the address and emits changed() but opens no dialog, so it
// does not wait for one to be closed.
bool &previewDialogOpens()
{
    static bool opens = true;
    return opens;
}

// Must stay equal to the name inside builtInTemplate(): rebuild compares the two to decide whether
// a name is translated.
const QString builtInName = QStringLiteral("系统默认模板");

// The record has the same shape as the server's, so rebuild needs no separate path for it. Its id
// 0 is what marks it as built in: deletion is refused for 0, and 0 is the selection when nothing
// else is stored.
json::object builtInTemplate()
{
    json::object record;
    record["id"] = 0;
    record["template_name"] = "系统默认模板";
    record["background_url"] = "";
    record["is_public"] = 1;
    record["created_at"] = "2024-01-01 00:00:00";
    return record;
}

// Gives trimmed text, and empty text for a missing value or the word "null", so callers need a
// single isEmpty() test before using their fallback.
QString text(const json::value *value)
{
    if (!value)
        return {};
    const QString t = valueText(*value).trimmed();
    return t == QLatin1String("null") ? QString() : t;
}

} // namespace tool_poster_template_page

// Builds the fixed frame once: the bar, the spinner and the scroll area. Later changes touch only
// the contents of m_list, through rebuild(), and the texts are set when the page is shown.
ToolPosterTemplatePage::ToolPosterTemplatePage(QWidget *parent)
    : QWidget(parent)
    , m_downloadClient(std::make_shared<QNetworkAccessManager>())
    , m_share(std::make_unique<StubShareMediaService>())
{
    setObjectName(QStringLiteral("toolPosterTemplatePage"));
    setStyleSheet(QStringLiteral("#toolPosterTemplatePage { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setStyleSheet(QStringLiteral("background: white;"));
    bar->setFixedHeight(48);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(48, 0, 8, 0);
    m_title = new QLabel(bar);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    AppPageBack::markTitle(m_title);
    barLayout->addWidget(m_title, 1);
    auto *designer = new QPushButton(bar);
    designer->setObjectName(QStringLiteral("posterTemplateDesignerAction"));
    designer->setIcon(appIcon(QStringLiteral("edit")));
    designer->setFlat(true);
    connect(designer, &QPushButton::clicked, this, &ToolPosterTemplatePage::openDesigner);
    barLayout->addWidget(designer);
    column->addWidget(bar);

    m_spinner = new QLabel(QStringLiteral("…"), this);
    m_spinner->setAlignment(Qt::AlignCenter);
    column->addWidget(m_spinner, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("posterTemplateList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 14, 16, 14);
    m_listLayout->setSpacing(10);
    scroll->setWidget(m_list);
    column->addWidget(scroll, 1);
    // The spinner and the list share the same stretch of the column. rebuild() shows one and hides
    // the other according to m_loading.
    scroll->hide();
    m_pull = new PullToRefresh(scroll);
    connect(m_pull, &PullToRefresh::refreshRequested, this, [this] { startDetached(reloadByPull(), QStringLiteral("poster templates pull")); });
    // The keyboard's reload, as on the tools hub.
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works only while the focus is in this page or one of its children, so other pages in the
    // same window do not react to it.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] {
        // Without this test a key press during a load would queue another pass through
        // m_loadAgain.
        if (!m_loadRunning)
            startDetached(loadTemplates(), QStringLiteral("poster templates"));
    });

    bool ok = false;
    // Nothing stored reads as "0", and text that is not a number leaves ok false; both select the
    // built-in template. A stored "12" selects 12.
    const std::int64_t stored = AppStorage::getString(QStringLiteral("selected_template_id")).value_or(QStringLiteral("0")).toLongLong(&ok);
    m_selectedId = ok ? stored : 0;
}

ToolPosterTemplatePage::~ToolPosterTemplatePage() = default;

// The hook is static, so it stays in force for pages made later until it is set again. Setting an
// empty function brings the real dialog back.
void ToolPosterTemplatePage::setConfirmForTesting(Confirm confirm)
{
    tool_poster_template_page::confirmHook() = std::move(confirm);
}

void ToolPosterTemplatePage::setPreviewDialogForTesting(bool open)
{
    tool_poster_template_page::previewDialogOpens() = open;
}

// Reads through text, so an id or flag may come as a number or as a string: 12 and " 12 " give 12,
// "12a" and a missing value give 0. Since 0 is also the built-in template's id, callers treat an
// unreadable id as that template.
std::int64_t ToolPosterTemplatePage::toInt(const json::value *value)
{
    if (!value)
        return 0;
    bool ok = false;
    const std::int64_t parsed = valueText(*value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QString ToolPosterTemplatePage::https(const QString &address)
{
    if (address.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + address;
    if (address.startsWith(QLatin1String("http://")))
        return AppImageUrl::normalizeHttps(address); // plain HTTP stays only under a local test image host
    return address;
}

QString ToolPosterTemplatePage::tr(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

void ToolPosterTemplatePage::toast(const QString &text)
{
    AppToast::show(this, text);
}

// Runs again whenever the page is shown, so the one-time work is guarded: m_boundScope keeps the
// language signal from being connected twice to the same scope, and m_started limits the automatic
// load to the first show.
void ToolPosterTemplatePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (const AppScope *scope = AppScope::maybeOf(this); scope && scope != m_boundScope && scope->languageController()) {
        m_boundScope = scope;
        connect(scope->languageController(), &LanguageController::languageChanged, this, [this] { m_title->setText(tr(QStringLiteral("海报模板"))); rebuild(); });
    }
    m_title->setText(tr(QStringLiteral("海报模板")));
    if (!m_started) {
        m_started = true;
        startDetached(loadTemplates(), QStringLiteral("poster templates"));
    }
    // If the load above has begun, m_loading is already set and this draws the spinner. On later
    // shows it draws the tiles from the list already held.
    rebuild();
}

// Only one load runs at a time. A call made meanwhile sets m_loadAgain and returns at once without
// waiting for the result, and the running load then makes another pass. Two calls during one
// request lead to one extra pass, not two.
QCoro::Task<void> ToolPosterTemplatePage::loadTemplates()
{
    // The page can be deleted while the request is out. After the wait, `self` is tested before
    // any member is read.
    QPointer<ToolPosterTemplatePage> self(this);
    const QString userId = AppStorage::userId();
    if (userId.isEmpty()) {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pushNamed(QStringLiteral("/pages/login/login"));
        co_return;
    }
    if (m_loadRunning) {
        m_loadAgain = true;
        co_return;
    }
    m_loadRunning = true;
    m_loading = true;
    rebuild();
    do {
        // Cleared before the request goes out, not after, so that a call arriving while it is out
        // is still seen by the loop condition.
        m_loadAgain = false;
        try {
            ApiGetOptions options;
            options.owner = this;
            options.query["user_id"] = toJsonString(userId);
            options.dedupe = false;
            const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/poster-template-manager.php"), options);
            if (!self)
                co_return;
            const json::value data = ResponseParser::unwrapDataMap(reply);
            // The built-in template heads the list even when the server sends none. Entries that
            // are not objects are dropped here because rebuild() calls as_object() on every entry,
            // which throws for other kinds.
            json::array list{tool_poster_template_page::builtInTemplate()};
            if (const json::array *templates = memberArray(data, "templates"))
                for (const json::value &entry : *templates)
                    if (entry.is_object())
                        list.push_back(entry);
            // Replaced only once the reply has been read completely, so a failed pass leaves the
            // earlier list in place.
            m_templates = std::move(list);
        } catch (...) {
            // The failure is told to the user and goes no further, so callers that wait for this
            // load carry on in the same way whether it worked or not.
            if (self)
                toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("加载模板")));
        }
        if (!self)
            co_return;
    } while (m_loadAgain);
    // Both flags must fall before rebuild(), which returns before drawing any tile while m_loading
    // is set.
    m_loadRunning = false;
    m_loading = false;
    rebuild();
    Q_EMIT changed();
}

// Keeps the pull indicator on until loadTemplates() has finished, its repeated passes included. A
// pull during a running load is ignored, because loadTemplates() would return at once and the
// indicator would go out early.
QCoro::Task<void> ToolPosterTemplatePage::reloadByPull()
{
    QPointer<ToolPosterTemplatePage> self(this);
    QPointer<PullToRefresh> pull(m_pull);
    if (m_loadRunning)
        co_return;
    if (pull)
        pull->setRefreshing(true);
    co_await loadTemplates();
    if (self && pull)
        pull->setRefreshing(false);
}

// The mark moves in the list first and the choice is stored afterwards, so the tap shows without
// waiting for storage. Both writes use only parameters and locals, so they are completed even if
// the page goes between them; only the toast and the signal need the page.
QCoro::Task<void> ToolPosterTemplatePage::selectTemplate(std::int64_t id, QString name)
{
    QPointer<ToolPosterTemplatePage> self(this);
    m_selectedId = id;
    rebuild();
    // Stored as text, the form the constructor parses back: 12 is written as "12".
    const auto templateId = QString::number(id);
    co_await AppStorage::setString(QStringLiteral("selected_template_id"), templateId);
    co_await AppStorage::setString(QStringLiteral("selected_template_name"), name);
    if (self) {
        toast(tr(QStringLiteral("模板已选择")));
        Q_EMIT changed();
    }
}

// The record is taken by value because the reload at the end replaces the tiles, and with them the
// button whose handler holds its own copy. The steps are: refuse the built-in template, ask,
// delete on the server, repair the selection, reload.
QCoro::Task<void> ToolPosterTemplatePage::deleteTemplate(json::object record)
{
    QPointer<ToolPosterTemplatePage> self(this);
    const std::int64_t id = toInt(record.if_contains("id"));
    if (id == 0) {
        toast(tr(QStringLiteral("系统模板不可删除")));
        co_return;
    }
    QString name = tool_poster_template_page::text(record.if_contains("template_name"));
    if (name.isEmpty())
        name = QStringLiteral("模板");
    bool confirmed = false;
    // The hook is copied before it is called, so replacing it during the wait does not touch the
    // one in use.
    if (const Confirm confirm = tool_poster_template_page::confirmHook()) {
        confirmed = co_await confirm(this, name); // coawait-temporary: ok (the hook takes a plain pointer)
    } else {
        AppConfirmDialogOptions options;
        options.title = tr(QStringLiteral("确认删除"));
        options.message = composeSentence(QStringLiteral("sentence.deleteTemplate"), QStringLiteral("确定删除模板「{name}」吗？"),
                                          {{.name = QStringLiteral("name"), .text = name}});
        options.confirmText = tr(QStringLiteral("删除"));
        options.cancelText = tr(QStringLiteral("取消"));
        options.confirmTextColor = QColor(0xEF, 0x44, 0x44);
        options.barrierDismissible = true;
        confirmed = co_await showAppConfirmDialog(this, options);
    }
    // The page may be gone once the question is answered, so it is tested along with the answer.
    if (!self || !confirmed)
        co_return;
    try {
        json::object body;
        body["template_id"] = id;
        body["user_id"] = toJsonString(AppStorage::userId());
        co_await ApiClient::instance().deleteRequest(body);
        if (!self)
            co_return;
        // When the chosen template is the one deleted, the choice falls back to the built-in one,
        // so storage does not keep an id that no longer exists. With 12 selected and 12 deleted,
        // "0" is stored. This comes before the reload so that the new list already marks the right
        // tile.
        if (id == m_selectedId)
            co_await selectTemplate(0, tool_poster_template_page::builtInName);
        if (!self)
            co_return;
        // If another load is already running, this only asks it for one more pass and returns, and
        // the success message then appears before the fresh list does.
        co_await loadTemplates();
        if (self)
            toast(tr(QStringLiteral("删除成功")));
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("删除")));
    }
}

// Asks the server to generate a poster and opens it. m_previewing stays set from here until the
// dialog has been closed, because the dialog is awaited inside, so a second preview cannot be
// started from the tiles meanwhile.
QCoro::Task<void> ToolPosterTemplatePage::previewTemplate(std::int64_t id)
{
    QPointer<ToolPosterTemplatePage> self(this);
    if (AppStorage::userId().isEmpty()) {
        toast(tr(QStringLiteral("请先登录")));
        co_return;
    }
    // The flag belongs to the page, not to one template: the rebuild disables the preview button
    // on all tiles and gives each the "generating" label.
    m_previewing = true;
    rebuild();
    try {
        ApiPostOptions options;
        options.body["user_id"] = toJsonString(AppStorage::userId());
        options.body["template_id"] = id;
        const json::object reply = co_await ApiClient::instance().post(QStringLiteral("/api/generate-shop-poster-fixed.php"), options);
        if (!self)
            co_return;
        const json::value data = ResponseParser::unwrapDataMap(reply);
        const json::object &map = objectOrEmpty(data);
        // The unwrapped data is asked before the outer reply, and `poster_url` before `url`; blank
        // values are passed over. With data {"poster_url": "", "url": "//host/p.jpg"} the result
        // is "//host/p.jpg", which https() then completes.
        QString address = firstNonEmptyText({firstNonEmptyText(map, {"poster_url", "url"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(reply, {"poster_url", "url"}, EmptyTexts::blankOrNull)},
                                            EmptyTexts::blankOrNull);
        address = https(address);
        if (address.isEmpty()) {
            toast(tr(QStringLiteral("未返回预览海报")));
        } else {
            // Set before the signal and the dialog, since the dialog's picture and later downloads
            // take their address from this member.
            m_previewUrl = address;
            Q_EMIT changed();
            if (tool_poster_template_page::previewDialogOpens())
                co_await openPreviewDialog();
        }
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("预览")));
    }
    // Reached after a failure and after an empty address too, so the preview buttons come back in
    // those cases as well.
    if (!self)
        co_return;
    m_previewing = false;
    rebuild();
    Q_EMIT changed();
}

// Returns only when the dialog is closed. The dialog deletes itself on closing, so nothing reads
// it after the wait.
QCoro::Task<void> ToolPosterTemplatePage::openPreviewDialog()
{
    QPointer<QDialog> dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("posterPreviewDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setWindowTitle(tr(QStringLiteral("海报预览")));
    auto *column = new QVBoxLayout(dialog);
    auto *head = new QHBoxLayout;
    auto *heading = new QLabel(tr(QStringLiteral("海报预览")), dialog);
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    head->addWidget(heading, 1);
    auto *close = new QPushButton(dialog);
    close->setIcon(appIcon(QStringLiteral("close")));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    head->addWidget(close);
    column->addLayout(head);
    // The poster zooms (wheel, double click) and pans (drag) as in the image preview; a click does not close
    // the dialog, its close button does.
    auto *image = new AppImagePreviewSlide(m_previewUrl, AppImagePreviewMode::standard, 0, 0, dialog);
    image->setObjectName(QStringLiteral("posterPreviewImage"));
    image->setFixedSize(280, 420);
    column->addWidget(image, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    auto *save = new QPushButton(appIcon(QStringLiteral("download")), tr(QStringLiteral("保存")), dialog);
    auto *share = new QPushButton(appIcon(QStringLiteral("customers")), tr(QStringLiteral("分享")), dialog);
    save->setObjectName(QStringLiteral("posterPreviewSave"));
    share->setObjectName(QStringLiteral("posterPreviewShare"));
    buttons->addWidget(save);
    buttons->addWidget(share);
    column->addLayout(buttons);
    QPointer<ToolPosterTemplatePage> self(this);
    // The handler does not close the dialog, so the picture can be saved and then shared from the
    // same preview. Each press downloads it again.
    connect(save, &QPushButton::clicked, this, [self] {
        if (self)
            startDetached(self->savePreviewImage(), QStringLiteral("poster preview save"));
    });
    connect(share, &QPushButton::clicked, this, [self, share] {
        if (!self)
            return;
        // The menu pops up and the press returns: an entry's triggered() starts its share, a dismissal does
        // nothing. The menu deletes itself once closed, or goes with the preview dialog first.
        auto *menu = new QMenu(share);
        menu->setObjectName(QStringLiteral("posterShareMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        using Start = QCoro::Task<void> (ToolPosterTemplatePage::*)();
        // Captures by reference, which is enough because `add` is only called inside this handler.
        // The action's own handler runs later and so copies `start` and `what`; `what` may stay a
        // bare pointer because the callers pass string literals.
        const auto add = [&](const char *icon, const char *text, Start start, const char *what) {
            QAction *action = menu->addAction(appIcon(QString::fromLatin1(icon)), self->tr(QString::fromUtf8(text)));
            // With the page as context, the connection ends when the page does. data() is needed
            // because QPointer has no ->* operator for calling through a member pointer.
            connect(action, &QAction::triggered, self, [self, start, what] {
                if (self)
                    startDetached((self.data()->*start)(), QString::fromLatin1(what));
            });
        };
        add("customers", "分享给微信好友", &ToolPosterTemplatePage::sharePreviewImage, "poster share");
        add("staff", "分享到朋友圈", &ToolPosterTemplatePage::sharePreviewTimeline, "poster timeline");
        add("copy", "系统分享", &ToolPosterTemplatePage::sharePreviewWithSystem, "poster system share");
        menu->popup(menuPointUnder(share));
    });
    // Made before open(), so the waiter exists by the time the dialog can be closed. open()
    // returns at once and the coroutine waits, with no nested event loop as exec() would run.
    DialogFinished finished(dialog.data());
    dialog->open();
    co_await finished;
}

// Fetches the poster into a temporary file and answers its path. An empty answer means there was
// no address or no bytes came, which callers report as a missing picture; a file that cannot be
// written throws instead and lands in their catch blocks.
QCoro::Task<std::optional<QString>> ToolPosterTemplatePage::downloadPreview()
{
    const QString address = m_previewUrl.trimmed();
    if (address.isEmpty())
        co_return std::nullopt;
    // The millisecond clock in the name keeps one download from overwriting the file of an earlier
    // one that may still be in use by a share.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("poster_") + QString::number(QDateTime::currentMSecsSinceEpoch())
                                                         + QStringLiteral(".jpg"));
    // A shared copy keeps the network manager alive if the page is destroyed during the download.
    // No member is read after the wait, so this coroutine needs no guard on the page.
    const std::shared_ptr<QNetworkAccessManager> http = m_downloadClient;
    const QByteArray bytes = co_await downloadImageBytes(http, address, 20s);
    if (bytes.isEmpty())
        co_return std::nullopt;
    // QSaveFile writes to a temporary file and puts it under `path` only on commit(), so a partly
    // written picture does not appear there. The tests stop at the first failure: a short write
    // skips commit(), and the data is discarded with the object.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("the poster could not be written");
    co_return path;
}

QCoro::Task<void> ToolPosterTemplatePage::savePreviewImage()
{
    QPointer<ToolPosterTemplatePage> self(this);
    try {
        const std::optional<QString> file = co_await downloadPreview();
        if (!self)
            co_return;
        if (!file) {
            toast(tr(QStringLiteral("未获取到海报图片，请检查网络后重试")));
            co_return;
        }
        // m_share belongs to the page, so it is read only after `self` has been tested.
        StubShareMediaService *share = m_share.get();
        co_await share->saveImageToAlbum(*file);
        if (self)
            toast(tr(QStringLiteral("保存成功")));
    } catch (const ShareMediaException &error) {
        // A failed save gets its own sentence, which points to the album permission. Other sharing
        // errors use the general wording, as does any other exception in the handler below.
        if (self)
            toast(error.message() == ShareMediaException::saveFailed ? tr(QStringLiteral("图片保存失败，请检查相册权限后重试"))
                                                                    : userFacingActionErrorMessage(error, QStringLiteral("保存图片")));
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存图片")));
    }
}

// Tries WeChat first and, when that answers false, hands the same file to the system share. An
// exception from WeChat does not lead to the second way; it ends in the error message.
QCoro::Task<void> ToolPosterTemplatePage::sharePreviewImage()
{
    QPointer<ToolPosterTemplatePage> self(this);
    try {
        const std::optional<QString> file = co_await downloadPreview();
        if (!self)
            co_return;
        if (!file) {
            toast(tr(QStringLiteral("未获取到海报图片，请检查网络后重试")));
            co_return;
        }
        const bool shared = co_await WechatShareService::shareImageToSession(*file,
                                                                             QStringLiteral("来自Quindaroz的海报分享"),
                                                                             QStringLiteral("Quindaroz海报"));
        // The page is tested again because it can go during the WeChat call, and the fallback
        // needs its m_share.
        if (!shared && self) {
            StubShareMediaService *share = m_share.get();
            co_await share->shareImage(*file);
        }
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("分享")));
    }
}

// Unlike the share to a friend, this has no second way: when WeChat answers false, the user is
// told that the share did not complete.
QCoro::Task<void> ToolPosterTemplatePage::sharePreviewTimeline()
{
    QPointer<ToolPosterTemplatePage> self(this);
    try {
        const std::optional<QString> file = co_await downloadPreview();
        if (!self)
            co_return;
        if (!file) {
            toast(tr(QStringLiteral("未获取到海报图片，请检查网络后重试")));
            co_return;
        }
        const bool shared = co_await WechatShareService::shareImageToTimeline(*file,
                                                                              QStringLiteral("来自Quindaroz的海报分享"),
                                                                              QStringLiteral("Quindaroz海报"));
        if (!shared && self)
            toast(tr(QStringLiteral("微信朋友圈分享未完成，请确认已安装微信后重试")));
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("分享")));
    }
}

// Goes straight to the system share without trying WeChat, for the menu entry that asks for it.
QCoro::Task<void> ToolPosterTemplatePage::sharePreviewWithSystem()
{
    QPointer<ToolPosterTemplatePage> self(this);
    try {
        const std::optional<QString> file = co_await downloadPreview();
        if (!self)
            co_return;
        if (!file) {
            toast(tr(QStringLiteral("未获取到海报图片，请检查网络后重试")));
            co_return;
        }
        StubShareMediaService *share = m_share.get();
        co_await share->shareImage(*file);
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("分享")));
    }
}

// Opens no page itself: it puts the designer's address on the clipboard for the user to paste into
// a browser. The button in the bar and the one under the list both end here.
void ToolPosterTemplatePage::openDesigner()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(ApiClient::instance().adminUrl(QStringLiteral("/poster-template-designer.html")));
    toast(tr(QStringLiteral("模板设计器链接已复制")));
}

// Throws away all widgets in the list and makes them again from the current state, so no tile is
// updated in place. While a load runs, it stops after clearing and leaves only the spinner
// visible.
void ToolPosterTemplatePage::rebuild()
{
    using tool_poster_template_page::text;
    m_spinner->setVisible(m_loading);
    // Found by the object name given in the constructor and used without a null test, so the two
    // names must change together.
    findChild<QWidget *>(QStringLiteral("posterTemplateList"))->setVisible(!m_loading);
    // A rebuild can run inside the click of a button that it removes, since selectTemplate
    // rebuilds before its first wait. deleteLater() lets that click finish first. The layout item
    // is no QObject and belongs to whoever took it, so it is deleted directly.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (m_loading)
        return;
    QString currentName;
    for (const json::value &entry : m_templates)
        if (toInt(entry.as_object().if_contains("id")) == m_selectedId)
            currentName = text(entry.as_object().if_contains("template_name"));
    // Covers a selection that is not in the list or has no name: id 12 without a record reads as a
    // custom template, id 0 as the built-in one.
    if (currentName.isEmpty())
        currentName = m_selectedId != 0 ? tr(QStringLiteral("自定义模板")) : tr(tool_poster_template_page::builtInName);
    auto *current = new QLabel(AppScope::t(this, QStringLiteral("sentence.currentTemplate"), QStringLiteral("当前模板: {name}"),
                                           {{QStringLiteral("name"), tr(currentName)}}),
                               m_list);
    current->setObjectName(QStringLiteral("posterTemplateCurrent"));
    current->setStyleSheet(QStringLiteral("background: #FFF8D6; border-radius: 12px; padding: 14px; font-size: 15px; font-weight: 700;"));
    m_listLayout->addWidget(current);

    QPointer<ToolPosterTemplatePage> self(this);
    for (const json::value &entry : m_templates) {
        // A copy, because the delete handler keeps the record after m_templates may have been
        // replaced by a reload.
        const json::object record = entry.as_object();
        const std::int64_t id = toInt(record.if_contains("id"));
        const bool selected = id == m_selectedId;
        QString name = text(record.if_contains("template_name"));
        // The built-in template's name is the client's word; every other name is the shop's.
        const bool ownName = name.isEmpty() || (id == 0 && name == tool_poster_template_page::builtInName);
        // Three cases: a record without a name gets the translated fallback, the built-in name is
        // translated, and a shop's own name stays as it is. The result is also what the select
        // handler passes on to be stored as the template's name.
        if (name.isEmpty())
            name = tr(QStringLiteral("未命名模板"));
        else if (ownName)
            name = tr(name);
        auto *tile = new QFrame(m_list);
        // The id makes the name unique, and the style below selects by it, for example
        // "#posterTemplateTile12". The border therefore applies to this frame and is not taken
        // over by the widgets inside it.
        tile->setObjectName(QStringLiteral("posterTemplateTile%1").arg(id));
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(selected ? QStringLiteral("#%1 { background: #FFFBEA; border: 2px solid #F59E0B; border-radius: 12px; }").arg(tile->objectName())
                                     : QStringLiteral("#%1 { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }").arg(tile->objectName()));
        auto *tileLayout = new QVBoxLayout(tile);
        // The upper part of the tile is one large button with the picture and the texts laid out
        // inside, so a click anywhere on it selects the template.
        auto *upper = new QPushButton(tile);
        upper->setObjectName(QStringLiteral("posterTemplateSelect%1").arg(id));
        upper->setFlat(true);
        upper->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; }"));
        upper->setMinimumHeight(80);
        auto *upperLayout = new QHBoxLayout(upper);
        const QString background = https(text(record.if_contains("background_url")));
        if (!background.isEmpty()) {
            AppNetworkImageOptions options;
            options.cacheWidth = 240;
            options.cacheHeight = 240;
            options.borderRadius = 8;
            options.cacheNamespace = QStringLiteral("poster_template");
            auto *thumb = new AppNetworkImage(background, options, upper);
            thumb->setFixedSize(74, 74);
            // Lets clicks on the picture reach the button beneath it.
            thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
            upperLayout->addWidget(thumb);
        } else {
            auto *thumb = new QLabel(upper);
            thumb->setFixedSize(74, 74);
            thumb->setAlignment(Qt::AlignCenter);
            thumb->setPixmap(appIcon(QStringLiteral("gallery"), QColor(0x9C, 0xA3, 0xAF)).pixmap(28, 28));
            thumb->setStyleSheet(QStringLiteral("background: #F3F4F6; border-radius: 8px;"));
            upperLayout->addWidget(thumb);
        }
        auto *texts = new QVBoxLayout;
        // The template's name as the shop gave it; the fallback is translated already.
        auto *nameLabel = new QLabel(name, upper);
        markShopText(nameLabel, !ownName);
        nameLabel->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700; background: transparent; border: none;"));
        const QString created = text(record.if_contains("created_at"));
        auto *createdLabel = new QLabel(created.isEmpty() ? QStringLiteral("-") : created, upper);
        createdLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: #9CA3AF; background: transparent; border: none;"));
        texts->addWidget(nameLabel);
        texts->addWidget(createdLabel);
        upperLayout->addLayout(texts, 1);
        if (selected) {
            auto *check = new QLabel(upper);
            check->setPixmap(appIcon(QStringLiteral("check"), QColor(0xF5, 0x9E, 0x0B)).pixmap(22, 22));
            check->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
            upperLayout->addWidget(check);
        }
        // The texts, the placeholder and the check mark would otherwise take the click themselves.
        // This runs after all labels have been added, because it covers only those that exist at
        // this moment.
        for (QLabel *label : upper->findChildren<QLabel *>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(upper, &QPushButton::clicked, this, [self, id, name] {
            if (self)
                startDetached(self->selectTemplate(id, name), QStringLiteral("poster template select"));
        });
        tileLayout->addWidget(upper);
        auto *lower = new QHBoxLayout;
        lower->addStretch();
        auto *preview = new QPushButton(appIcon(QStringLiteral("visibility")),
                                        m_previewing ? tr(QStringLiteral("生成中...")) : tr(QStringLiteral("预览")), tile);
        preview->setObjectName(QStringLiteral("posterTemplatePreview%1").arg(id));
        preview->setEnabled(!m_previewing);
        connect(preview, &QPushButton::clicked, this, [self, id] {
            // Tested again although the button is disabled during a preview: replaced buttons stay
            // alive until their deferred deletion, and this reads the page's present state.
            if (self && !self->m_previewing)
                startDetached(self->previewTemplate(id), QStringLiteral("poster template preview"));
        });
        lower->addWidget(preview);
        // Deletion is offered only for templates that are neither built in nor public. With id 12,
        // `is_public` 1 or "1" hides the button, while 0 or a missing value shows it.
        if (id != 0 && toInt(record.if_contains("is_public")) != 1) {
            auto *remove = new QPushButton(appIcon(QStringLiteral("deletion"), QColor(0xEF, 0x44, 0x44)), tr(QStringLiteral("删除")), tile);
            remove->setObjectName(QStringLiteral("posterTemplateDelete%1").arg(id));
            remove->setStyleSheet(QStringLiteral("color: #EF4444;"));
            connect(remove, &QPushButton::clicked, this, [self, record] {
                if (self)
                    startDetached(self->deleteTemplate(record), QStringLiteral("poster template delete"));
            });
            lower->addWidget(remove);
        }
        tileLayout->addLayout(lower);
        m_listLayout->addWidget(tile);
    }
    auto *designer = new QPushButton(tr(QStringLiteral("打开海报模板设计器")), m_list);
    designer->setObjectName(QStringLiteral("posterTemplateDesigner"));
    designer->setIcon(appIcon(QStringLiteral("edit")));
    designer->setMinimumHeight(48);
    designer->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #E5E7EB; border-radius: 12px; font-weight: 700; }"));
    connect(designer, &QPushButton::clicked, this, &ToolPosterTemplatePage::openDesigner);
    m_listLayout->addWidget(designer);
    // Takes up the spare height, so a short list stays at the top and its tiles are not stretched.
    m_listLayout->addStretch();
}
