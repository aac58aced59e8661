/*
 * Shows the shop settings form and keeps it in step with the cache and the server. Input goes into
 * m_form, and refresh() is the one way back from m_form and the busy flags to the widgets, so code
 * that changes either calls it afterwards. Opening the page checks the login, shows the cached
 * form and then lays the server's record over it; the save button sends the whole form. City,
 * location and pictures are filled in by coroutines that can outlive the page, so they hold a
 * QPointer to it and test it after an await before they touch members again.
 */
#include "features/store/presentation/store_page.h"

#include "features/store/data/store_profile_service.h"

#include "core/widgets/i18n_text.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/auth/auth_context_resolver.h"
#include "core/images/file_dialog_image_picker.h"
#include "core/images/upload_image_pipeline.h"
#include "core/network/api_client.h"
#include "core/network/image_upload_client.h"
#include "core/network/response_parser.h"
#include "core/product/community_city_helper.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_page_back.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_crop_page.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/menu_anchor.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QCoroTimer>

namespace json = boost::json;
using namespace std::chrono_literals;

namespace store_page {

// A function-local static, so one hook serves all pages of the process. It starts out empty, and
// then openLocationPicker() uses the navigator's route.
StorePage::PickPlace &pickHook()
{
    static StorePage::PickPlace pick;
    return pick;
}

// Process-wide like the hook above. Saving closes the page unless this was switched off.
bool &closeAfterSave()
{
    static bool close = true;
    return close;
}

// Milliseconds since the epoch, used for the stored change time and for the "t" parameter of the
// network city request.
qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// One picture slot of the form. kind is the key that imageOf() understands and is also sent as the
// upload's "type", so it has to match on both sides. label, hint, empty and question are Chinese
// UTF-8 texts that go through tr() when shown. ratio is width to height.
struct Slot {
    const char *kind;
    const char *label;
    const char *hint;
    const char *empty;
    const char *icon;
    double ratio;
    bool cover;
    const char *question;
};

// The order here is the order on the page. A further kind also needs its own branch in imageOf(),
// which otherwise hands out the licence field for it.
const Slot slots[] = {
    {"storefront", "店铺门牌", "建议上传清晰的门头/门牌图", "点击上传门牌照片", "store", 1.8, true, "确定要删除店铺门牌吗？"},
    {"service_qrcode", "客服二维码", "可在微信素材中保存后上传", "点击上传客服二维码", "qr_code", 1.0, false, "确定要删除客服二维码吗？"},
    {"license", "营业执照", "仅用于门店资料展示", "点击上传营业执照", "document", 1.4, false, "确定要删除营业执照吗？"},
};

QString fieldStyle()
{
    return QStringLiteral("QLineEdit { background: #F7F8FA; border: 1px solid #EEF0F3; border-radius: 10px; padding: 0 14px;"
                          " min-height: 44px; font-size: 15px; }");
}

} // namespace store_page

// Builds the widgets once and leaves nearly all wording out: refresh() at the end supplies the
// texts, and does so again when the language changes.
StorePage::StorePage(QWidget *parent)
    : QWidget(parent)
    , m_picker(std::make_shared<FileDialogImagePicker>(this))
{
    setObjectName(QStringLiteral("storePage"));
    setStyleSheet(QStringLiteral("#storePage { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("storePageTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedHeight(48);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; background: white;"));
    AppPageBack::markTitle(m_title);
    column->addWidget(m_title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("storePageBody"));
    auto *form = new QVBoxLayout(body);
    form->setContentsMargins(14, 10, 14, 24);
    form->setSpacing(0);
    // The caption keeps its Chinese source in a property instead of showing it, so refresh() can
    // find it by the shared object name and translate it afresh from the source for each language.
    const auto section = [&](const char *label, QWidget *content, QWidget *below = nullptr) {
        auto *caption = new QLabel(body);
        caption->setProperty("chinese", QString::fromUtf8(label));
        caption->setObjectName(QStringLiteral("storeSection"));
        caption->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500; color: #202124;"));
        form->addWidget(caption);
        form->addSpacing(8);
        form->addWidget(content);
        if (below) {
            form->addSpacing(8);
            form->addWidget(below);
        }
        form->addSpacing(16);
    };
    const auto line = [&](const char *name) {
        auto *edit = new QLineEdit(body);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setStyleSheet(store_page::fieldStyle());
        return edit;
    };
    m_name = line("storeName");
    // textEdited fires for the user's typing but not for setText(), so refresh() can write into
    // the fields without being called back through this connection.
    connect(m_name, &QLineEdit::textEdited, this, [this] { readFields(); });
    section("门店名称", m_name);
    m_address = line("storeAddress");
    // The address has its own handler because it may also bring a new city.
    connect(m_address, &QLineEdit::textEdited, this, &StorePage::onAddressInput);
    section("门店地址", m_address);
    m_city = new QPushButton(body);
    m_city->setObjectName(QStringLiteral("storeCity"));
    m_city->setMinimumHeight(48);
    connect(m_city, &QPushButton::clicked, this, &StorePage::showCityActions);
    auto *cityNote = new QLabel(body);
    cityNote->setObjectName(QStringLiteral("storeCityNote"));
    cityNote->setWordWrap(true);
    cityNote->setStyleSheet(QStringLiteral("font-size: 12px; color: #9CA3AF;"));
    section("门店市分", m_city, cityNote);
    m_location = line("storeLocation");
    m_location->setReadOnly(true);
    // Keeps 34 pixels free on the right, so a long place name does not run under the locate button
    // that lies inside the field.
    m_location->setTextMargins(0, 0, 34, 0);
    auto *locate = new QPushButton(m_location);
    locate->setObjectName(QStringLiteral("storeLocate"));
    locate->setIcon(appIcon(QStringLiteral("smart_entry")));
    locate->setFlat(true);
    locate->setCursor(Qt::PointingHandCursor);
    auto *locationRow = new QHBoxLayout(m_location);
    locationRow->setContentsMargins(0, 0, 6, 0);
    locationRow->addStretch();
    locationRow->addWidget(locate);
    connect(locate, &QPushButton::clicked, this, [this] { startDetached(openLocationPicker(), QStringLiteral("store location")); });
    // The field is read-only: a click on it asks for a place as its icon does.
    m_location->installEventFilter(this);
    m_location->setCursor(Qt::PointingHandCursor);
    section("门店定位", m_location);
    m_phone = line("storePhone");
    // Lets the user type at most 11 digits, or none. setText() is not checked by a validator, so a
    // longer number from the cache or the server is still shown as it is.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,11}")), m_phone));
    connect(m_phone, &QLineEdit::textEdited, this, [this] { readFields(); });
    section("客服电话", m_phone);
    m_images = new QWidget(body);
    m_imagesLayout = new QVBoxLayout(m_images);
    m_imagesLayout->setContentsMargins(0, 0, 0, 0);
    m_imagesLayout->setSpacing(0);
    // Added without section(), because rebuildImages() gives each picture its own caption.
    form->addWidget(m_images);
    m_noticeLabel = new QLabel(body);
    m_noticeLabel->setObjectName(QStringLiteral("storeNotice"));
    m_noticeLabel->setWordWrap(true);
    m_noticeLabel->setStyleSheet(QStringLiteral("background: #FFF8E6; border: 1px solid #F5C26B; border-radius: 16px; padding: 12px;"
                                                " color: #92400E; font-size: 13px;"));
    form->addSpacing(14);
    form->addWidget(m_noticeLabel);
    form->addStretch();
    scroll->setWidget(body);
    // The stretch factor gives the form all height that is left, so the save bar below stays in
    // view while the form scrolls.
    column->addWidget(scroll, 1);

    auto *bar = new QWidget(this);
    bar->setStyleSheet(QStringLiteral("background: rgba(255,255,255,245);"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(14, 8, 14, 8);
    m_save = new QPushButton(bar);
    m_save->setObjectName(QStringLiteral("storeSave"));
    m_save->setFixedHeight(50);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: #FFDF18; color: #202124; border: none; border-radius: 25px;"
                                         " font-size: 16px; font-weight: 700; } QPushButton:disabled { background: #F3E9A0; }"));
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(saveStoreInfo(), QStringLiteral("store save")); });
    barLayout->addWidget(m_save);
    column->addWidget(bar);

    // Lies outside the layout, so refresh() has to give it its size. Mouse events pass through: it
    // only dims the page, and it is the busy flags that hold actions back.
    m_veil = new QFrame(this);
    m_veil->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_veil->setStyleSheet(QStringLiteral("background: rgba(0,0,0,21);"));
    m_veil->hide();

    // The cache goes in before the first refresh(), so the page can open with the stored content
    // instead of empty fields.
    hydrateCacheForUser(resolvedUserId());
    // Started detached because a constructor cannot await; nothing on the page depends on the
    // outcome.
    startDetached(AppStorage::remove(QStringLiteral("cache_store_page_v2")), QStringLiteral("store legacy cache"));
    refresh();
}

StorePage::~StorePage() = default;

// The hook outlasts the page that used it, so a test has to put an empty one back to get the
// navigator's route again.
void StorePage::setPickPlaceForTesting(PickPlace pick)
{
    store_page::pickHook() = std::move(pick);
}

void StorePage::setCloseAfterSaveForTesting(bool close)
{
    store_page::closeAfterSave() = close;
}

// Hides QObject::tr(): texts of this page go through AppScope with the Chinese wording as input,
// not through Qt's translation files.
QString StorePage::tr(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

void StorePage::toast(const QString &text)
{
    AppToast::show(this, text, 2000);
}

QString StorePage::resolvedUserId() const
{
    return StoreProfileService::resolvedUserId();
}

// Returns a reference into m_form, so callers read, set and clear the picture address through it.
// Everything that is neither of the two tested kinds ends at the licence.
QString &StorePage::imageOf(const QString &kind)
{
    if (kind == QLatin1String("storefront"))
        return m_form.storefront;
    if (kind == QLatin1String("service_qrcode"))
        return m_form.serviceQrCode;
    return m_form.license;
}

void StorePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_boundScope remembers which scope is connected, so showing the page again under the same
    // one does not connect a second time and refresh twice per language change.
    if (const AppScope *scope = AppScope::maybeOf(this); scope && scope != m_boundScope && scope->languageController()) {
        m_boundScope = scope;
        connect(scope->languageController(), &LanguageController::languageChanged, this, [this] { refresh(); });
    }
    refresh();
    // The first load and the navigator connection belong to the first show only; a later show just
    // redraws.
    if (!m_started) {
        m_started = true;
        QPointer<StorePage> self(this);
        // Queued, so the load, which may push the login page, starts from the event loop and not
        // in the middle of the show event.
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                startDetached(self->handlePageShow(true), QStringLiteral("store page show"));
        }, Qt::QueuedConnection);
        if (AppNavigator *navigator = AppNavigator::of(this)) {
            // Back on top after a page above it closed: reload unless name, location and city are filled.
            connect(navigator, &AppNavigator::didPop, this, [self](AppRoute *, AppRoute *) {
                // didPop reports other pages' pops too; the visibility test ignores those that
                // leave this page hidden.
                if (self && self->isVisible())
                    startDetached(self->handlePageShow(false), QStringLiteral("store page show again"));
            });
        }
    }
}

// Copies all four fields whichever one was edited. This works because the untouched widgets match
// the form; a change of m_form without a refresh() after it would be undone here at the next
// keystroke.
void StorePage::readFields()
{
    m_form.name = m_name->text();
    m_form.address = m_address->text();
    m_form.phone = m_phone->text();
    m_form.location = m_location->text();
}

// Can run at any time and as often as needed: it derives everything from m_form, the flags and the
// language, and skips costly work when nothing changed. onAddressInput() calls it on each
// keystroke.
void StorePage::refresh()
{
    m_title->setText(tr(QStringLiteral("门店设置")));
    // A save that has gone out cannot be called back: leaving waits for its answer, as the save button does.
    AppPageBack::setBusy(this, m_saving);
    for (QLabel *caption : findChildren<QLabel *>(QStringLiteral("storeSection")))
        caption->setText(tr(caption->property("chinese").toString()));
    // setText() moves the cursor to the end, so a field is written only when its text differs.
    // Without the test, typing in the middle of the address would throw the cursor to the end
    // after each character.
    if (m_name->text() != m_form.name)
        m_name->setText(m_form.name);
    if (m_address->text() != m_form.address)
        m_address->setText(m_form.address);
    if (m_phone->text() != m_form.phone)
        m_phone->setText(m_form.phone);
    if (m_location->text() != m_form.location)
        m_location->setText(m_form.location);
    m_name->setPlaceholderText(tr(QStringLiteral("请输入门店名称")));
    m_address->setPlaceholderText(tr(QStringLiteral("请输入门店地址")));
    m_location->setPlaceholderText(tr(QStringLiteral("点击右侧图标获取定位")));
    m_phone->setPlaceholderText(tr(QStringLiteral("请输入客服电话")));
    // A city of blanks counts as no city, here as in the other tests of this field.
    const QString city = m_form.city.trimmed();
    m_city->setText(city.isEmpty() ? tr(QStringLiteral("请选择门店市分")) : city);
    markShopText(m_city, !city.isEmpty());
    // The tile's look follows whether a city is set; its sheet is set when that changes, not on every redraw.
    if (m_cityShownEmpty != int(city.isEmpty())) {
        m_cityShownEmpty = int(city.isEmpty());
        m_city->setStyleSheet(QStringLiteral("QPushButton { text-align: left; background: #F7F8FA; border: 1px solid #EEF0F3;"
                                             " border-radius: 10px; padding: 0 14px; font-size: 15px; color: %1; }")
                                  .arg(city.isEmpty() ? QStringLiteral("#9CA3AF") : QStringLiteral("#202124")));
    }
    if (auto *note = findChild<QLabel *>(QStringLiteral("storeCityNote")))
        note->setText(tr(QStringLiteral("默认按当前网络城市填充，可手动修改；同行圈同城按这里筛选")));
    m_noticeLabel->setVisible(!m_notice.isEmpty());
    m_noticeLabel->setText(m_notice);
    // saveStoreInfo() does not test m_saving itself; the disabled button is what keeps a second
    // save from starting.
    m_save->setEnabled(!m_saving);
    m_save->setText(m_saving ? QStringLiteral("…") : tr(QStringLiteral("保存设置")));
    // One veil for three kinds of work: it goes only when the last of them has ended. Its size is
    // taken from the page anew at each refresh.
    m_veil->setVisible(m_loading || m_uploading || m_saving);
    m_veil->setGeometry(rect());
    m_veil->raise();
    rebuildImages();
}

// The signature joins the three addresses with one translated caption that stands for the
// language. Typing a shop name changes none of the four, so the pictures stay; a new licence
// address changes the third entry and all slots are built again.
void StorePage::rebuildImages()
{
    // Rebuilt only when a picture or the language changed: refresh() runs on every change of the form.
    const QString signature = QStringList{m_form.storefront, m_form.serviceQrCode, m_form.license,
                                          tr(QStringLiteral("店铺门牌"))}.join(QLatin1Char('\n'));
    if (signature == m_imagesSignature && m_imagesLayout->count() > 0)
        return;
    m_imagesSignature = signature;
    // takeAt() hands over the layout item but not its widget, which belongs to m_images, so both
    // are released separately; spacers have no widget. deleteLater() is used because the work that
    // leads here is started by clicks on these same buttons.
    while (QLayoutItem *item = m_imagesLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    QPointer<StorePage> self(this);
    for (const store_page::Slot &slot : store_page::slots) {
        const QString kind = QString::fromLatin1(slot.kind);
        auto *caption = new QLabel(tr(QString::fromUtf8(slot.label)), m_images);
        caption->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500; color: #202124;"));
        m_imagesLayout->addWidget(caption);
        m_imagesLayout->addSpacing(8);
        // The converted address decides, not the stored one: a value that httpsImageUrl() turns
        // into an empty string gets the upload tile.
        const QString address = StoreProfile::httpsImageUrl(imageOf(kind));
        if (address.isEmpty()) {
            auto *tile = new QPushButton(m_images);
            tile->setObjectName(QStringLiteral("storeUpload_") + kind);
            tile->setMinimumHeight(140);
            tile->setIcon(appIcon(QString::fromLatin1(slot.icon), QColor(0x9C, 0xA3, 0xAF)));
            tile->setIconSize(QSize(40, 40));
            tile->setText(tr(QString::fromUtf8(slot.empty)) + QLatin1Char('\n') + tr(QString::fromUtf8(slot.hint)));
            tile->setStyleSheet(QStringLiteral("QPushButton { background: #F7F8FA; border: 1px dashed #D1D5DB; border-radius: 12px;"
                                               " color: #4B5563; font-size: 13px; }"));
            // kind is captured by value because the click comes long after this loop has ended.
            connect(tile, &QPushButton::clicked, this, [self, kind] {
                if (self)
                    startDetached(self->pickUploadImage(kind), QStringLiteral("store upload"));
            });
            m_imagesLayout->addWidget(tile);
        } else {
            auto *frame = new QWidget(m_images);
            frame->setObjectName(QStringLiteral("storeImage_") + kind);
            // The picture is laid out 360 wide, and the height follows from the ratio: 1.8 gives
            // 200, 1.0 gives 360, and 1.4 gives 257.14, rounded to 257.
            frame->setFixedHeight(qRound(360 / slot.ratio));
            AppNetworkImageOptions options;
            // The shop sign may lose its edges to fill the frame. The QR code and the licence are
            // shown whole, since a cut would take away part of what they have to show.
            options.fit = slot.cover ? AppImageFit::cover : AppImageFit::contain;
            options.borderRadius = 12;
            options.cacheWidth = 900;
            options.cacheNamespace = QStringLiteral("store_upload_preview");
            options.filterQuality = Qt::FastTransformation;
            auto *image = new AppNetworkImage(address, options, frame);
            image->setGeometry(0, 0, 360, frame->height());
            auto *replace = new QPushButton(tr(QStringLiteral("更换")), frame);
            replace->setStyleSheet(QStringLiteral("background: rgba(0,0,0,140); color: white; border-radius: 10px; padding: 3px 10px;"));
            replace->move(10, frame->height() - 34);
            auto *remove = new QPushButton(frame);
            remove->setObjectName(QStringLiteral("storeDelete_") + kind);
            remove->setIcon(appIcon(QStringLiteral("close"), Qt::white));
            remove->setFixedSize(28, 28);
            remove->setStyleSheet(QStringLiteral("background: rgba(0,0,0,140); border-radius: 14px;"));
            // Puts the 28-pixel button at x = 322, so it ends at 350 and leaves a margin of 10 to
            // the right edge, as at the top.
            remove->move(360 - 38, 10);
            auto *open = new QPushButton(frame);
            open->setFlat(true);
            open->setGeometry(0, 0, 360, frame->height());
            open->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
            // The order of the two calls matters. lower() sends a widget to the very bottom, so
            // the picture, lowered last, ends up below the transparent button, and both stay below
            // the replace and delete buttons. The other way round the picture would lie over the
            // button that opens the preview.
            open->lower();
            image->lower();
            // The address can be captured as it is now, because a changed address builds the frame
            // and this connection anew.
            connect(open, &QPushButton::clicked, this, [self, address] {
                if (self)
                    startDetached(showAppImagePreview(self, {address}), QStringLiteral("store preview"));
            });
            connect(replace, &QPushButton::clicked, this, [self, kind] {
                if (self)
                    startDetached(self->pickUploadImage(kind), QStringLiteral("store upload"));
            });
            connect(remove, &QPushButton::clicked, this, [self, kind] {
                if (self)
                    startDetached(self->deleteImage(kind, false), QStringLiteral("store delete image"));
            });
            m_imagesLayout->addWidget(frame);
        }
        m_imagesLayout->addSpacing(16);
    }
}

// Ends the loading state only when a cached form was found; without one m_loading stays as it was.
void StorePage::hydrateCacheForUser(const QString &userId)
{
    if (StoreProfileService::applyCachedStore(m_form, userId))
        m_loading = false;
}

// True only if the token, the user record and a user id are all there. Otherwise it leads to the
// login page and returns false even if the user then logs in: the caller's work is dropped, and
// closing the login page makes the didPop handler start again.
QCoro::Task<bool> StorePage::ensureLogin()
{
    QPointer<StorePage> self(this);
    if (!AppStorage::token().value_or(QString()).trimmed().isEmpty() && AppStorage::userInfo() && !resolvedUserId().isEmpty())
        co_return true;
    // What is left of a session without its token, user record or user ends the way every session ends.
    const bool cleared = co_await AuthSessionCleanup::performLocalLogout();
    // Several callers can wait for the logout at once. The first to resume sets the flag and opens
    // the login page; the others see it here and stop, so the page is not pushed twice.
    if (!self || m_redirectingToLogin)
        co_return false;
    // A logout that could not clear everything is reported, but the way to the login page goes on.
    if (!cleared)
        toast(AppScope::literal(this, AuthSessionCleanup::storeNotClearedMessage()));
    m_redirectingToLogin = true;
    if (AppNavigator *navigator = AppNavigator::of(this)) {
        try {
            // Resumes when the login page is closed, so the flag covers the whole time it is open.
            // An exception has to reset it as well, or no later call could open the login page.
            co_await navigator->push(QStringLiteral("/pages/login/login"));
        } catch (...) {
            if (self)
                m_redirectingToLogin = false;
            throw;
        }
    }
    if (self)
        m_redirectingToLogin = false;
    co_return false;
}

// force marks the first show, which always loads once logged in. After that the record is read
// again only while name, location or city is blank, so coming back from another page does not
// overwrite edits that are not saved yet.
QCoro::Task<void> StorePage::handlePageShow(bool force)
{
    QPointer<StorePage> self(this);
    const bool loggedIn = co_await ensureLogin();
    if (!self || !loggedIn)
        co_return;
    if (!force && !m_form.name.trimmed().isEmpty() && !m_form.location.trimmed().isEmpty() && !m_form.city.trimmed().isEmpty())
        co_return;
    co_await loadStoreInfo();
}

// Shows what is cached, then asks the server. An empty record or an error leaves the local content
// in place and explains itself in the notice.
QCoro::Task<void> StorePage::loadStoreInfo()
{
    QPointer<StorePage> self(this);
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve();
    if (!self)
        co_return;
    // The resolved context has precedence, and the stored session fills in when its id is blank.
    // With neither, nothing is loaded and loadFinished is not emitted.
    const QString userId = firstNonEmptyText({context.userId, resolvedUserId()}, EmptyTexts::blankOrNull);
    if (userId.isEmpty())
        co_return;
    // Has to come before m_loading is set, because a cache hit clears that flag and the veil would
    // be missing during the request.
    hydrateCacheForUser(userId);
    m_loading = true;
    m_notice.clear();
    refresh();
    try {
        const ApiReadOwner owner(this);
        const json::object store = co_await StoreProfileService::fetchStoreRecord(userId, owner);
        if (!self)
            co_return;
        if (!store.empty()) {
            // Whether the form already has a location is worked out before the call, so it
            // describes the form as it was before the record went in.
            StoreProfile::applyStoreMap(m_form, store, !m_form.location.trimmed().isEmpty());
            co_await saveCache();
            // saveCache() suspends, so the page is tested again before the form is read. The city
            // lookup runs detached: the load ends without waiting for it, and the lookup redraws
            // the page itself.
            if (self && m_form.city.trimmed().isEmpty())
                startDetached(fillDefaultCityByIp(), QStringLiteral("store default city"));
        } else {
            m_notice = tr(QStringLiteral("未读取到门店信息，已保留本地内容"));
            if (m_form.city.trimmed().isEmpty())
                startDetached(fillDefaultCityByIp(), QStringLiteral("store default city"));
        }
    } catch (...) {
        if (self) {
            const QString reason = userFacingErrorMessage(std::current_exception(), tr(QStringLiteral("门店信息加载失败，请重试")));
            // The sentence about local content is put in front only if there is some to show; an
            // empty form gets the reason alone.
            m_notice = m_form.hasMeaningfulContent() ? tr(QStringLiteral("数据更新失败，当前显示本地内容。")) + reason // joined-text: ok
                                                     : reason; // (two whole sentences, each read through its row)
            if (m_form.city.trimmed().isEmpty())
                startDetached(fillDefaultCityByIp(), QStringLiteral("store default city"));
        }
    }
    if (!self)
        co_return;
    // Success, an empty record and an error all meet here, so each of them lifts the veil and
    // reports loadFinished.
    m_loading = false;
    refresh();
    Q_EMIT loadFinished();
}

QCoro::Task<void> StorePage::saveCache()
{
    const auto cacheUserId = resolvedUserId();
    co_await StoreProfileService::saveCache(m_form, cacheUserId);
}

// Tests the city twice: before the request to spare it, and after the answer because the user may
// have chosen a city meanwhile, which must win over the guess from the network. Unlike a choice
// from the city menu, it leaves an empty location empty.
QCoro::Task<void> StorePage::fillDefaultCityByIp()
{
    QPointer<StorePage> self(this);
    if (!m_form.city.trimmed().isEmpty())
        co_return;
    const ApiReadOwner owner(this);
    const QString city = co_await StoreProfileService::defaultCityByIp(owner);
    if (self && !city.isEmpty() && m_form.city.trimmed().isEmpty()) {
        m_form.city = city;
        refresh();
        co_await saveCache();
    }
}

QCoro::Task<void> StorePage::saveStoreInfo()
{
    QPointer<StorePage> self(this);
    const QString userId = resolvedUserId();
    // Without a user the save ends at the login page. It is not repeated after the login; the user
    // presses the button again.
    if (userId.isEmpty()) {
        co_await ensureLogin();
        co_return;
    }
    // An empty text means the form can be saved. A problem is reported before m_saving is set, so
    // there is no flag to take back.
    if (const QString problem = StoreProfileService::saveProblem(m_form); !problem.isEmpty()) {
        toast(tr(problem));
        co_return;
    }
    m_saving = true;
    refresh();
    bool saved = false;
    try {
        const StoreProfileForm savedForm = co_await StoreProfileService::save(m_form, userId);
        if (!self)
            co_return;
        // Only the city and the coordinates are taken over from the form the service returns.
        // Name, address and phone stay, so text typed while the request was under way is not lost.
        m_form.city = savedForm.city;
        m_form.latitude = savedForm.latitude;
        m_form.longitude = savedForm.longitude;
        saved = true;
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存")));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike: the button is enabled again and saveFinished is
    // emitted either way, so that signal alone does not tell that the save worked.
    m_saving = false;
    if (saved) {
        m_notice.clear();
        toast(tr(QStringLiteral("保存成功")));
    }
    refresh();
    Q_EMIT saveFinished();
    if (saved && store_page::closeAfterSave()) {
        // The delay leaves the success message readable before the page closes. The timer is bound
        // to the page and ends with it, and canPop() keeps the page open when there is nothing
        // beneath it.
        QTimer::singleShot(900, this, [self] {
            if (!self)
                return;
            if (AppNavigator *navigator = AppNavigator::of(self); navigator && navigator->canPop())
                navigator->pop();
        });
    }
}

// The reason is taken by value: the callers start this detached with a temporary, which is gone
// before the coroutine has finished.
QCoro::Task<void> StorePage::clearPosterCache(QString reason)
{
    const auto posterUserId = resolvedUserId();
    co_await StoreProfileService::clearPosterCache(posterUserId, reason);
}

// Records when the shop sign changed and to what, then drops the two cached displays, each under
// its plain and its per-user key. An empty url stands for a deleted picture. After the first line
// it uses only locals and static calls, so it does not need the page while it waits.
QCoro::Task<void> StorePage::markStorefrontChanged(QString url)
{
    const QString userId = resolvedUserId().trimmed();
    if (userId.isEmpty())
        co_return;
    const auto shopStorefrontChangedAtKey = StoreProfile::perUserKey(QStringLiteral("shop_storefront_changed_at_v1"), userId);
    const auto changedAt = QString::number(store_page::now());
    co_await AppStorage::setString(shopStorefrontChangedAtKey,
                                   changedAt);
    const auto shopStorefrontChangedUrlKey = StoreProfile::perUserKey(QStringLiteral("shop_storefront_changed_url_v1"), userId);
    const auto changedUrl = StoreProfile::httpsImageUrl(url);
    co_await AppStorage::setString(shopStorefrontChangedUrlKey,
                                   changedUrl);
    co_await AppStorage::setBool(QStringLiteral("storeInfoUpdated"), true);
    for (const QString &key : {QStringLiteral("cache_shop_display_v2"), StoreProfile::perUserKey(QStringLiteral("cache_shop_display_v2"), userId),
                               QStringLiteral("cache_dashboard_v1"), StoreProfile::perUserKey(QStringLiteral("cache_dashboard_v1"), userId)})
        co_await AppStorage::remove(key);
}

// The city follows the address as it is typed. A text from which no city can be read leaves the
// current one alone, so a half-written address does not empty it. The form is set first, so
// refresh() finds the field equal and the cursor stays put.
void StorePage::onAddressInput(const QString &text)
{
    m_form.address = text;
    const QString extracted = extractCommunityCityFromAddress(text, true);
    if (!extracted.isEmpty())
        m_form.city = StoreProfile::nextStoreCity(m_form.city, extracted);
    refresh();
}

void StorePage::showCityActions()
{
    // The menu pops up and this returns: an entry's triggered() runs its action, "取消" and a dismissal do
    // nothing. The menu deletes itself once closed, or goes with the page first.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("storeCityMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The inner lambda keeps its own copy of the code, since the menu fires after this function
    // has returned; only the outer one may capture by reference.
    const auto add = [&](const char *text, const char *icon, const char *code) {
        QAction *action = menu->addAction(appIcon(QString::fromLatin1(icon)), tr(QString::fromUtf8(text)));
        connect(action, &QAction::triggered, this, [this, code = QString::fromLatin1(code)] {
            startDetached(applyCityAction(code), QStringLiteral("store city action"));
        });
    };
    add("手动输入门店市分", "edit", "manual");
    add("使用当前网络城市", "language", "ip");
    add("从门店地址提取", "store", "address");
    add("从门店定位提取", "smart_entry", "location");
    // Clearing is offered only when there is a city to clear.
    if (!m_form.city.trimmed().isEmpty())
        add("清空门店市分", "clear_data", "clear");
    menu->addSeparator();
    menu->addAction(tr(QStringLiteral("取消")));
    menu->popup(menuPointUnder(m_city));
}

// Runs one entry of the city menu. The first four codes try to find a city and leave the form as
// it was if they get none; an unknown code does nothing.
QCoro::Task<void> StorePage::applyCityAction(QString code)
{
    QPointer<StorePage> self(this);
    // Also puts the city into a location that is still blank: choosing 乌鲁木齐市 with no location sets
    // both fields to that text, while an existing location is kept. It uses the page directly, so
    // callers that have awaited test self first.
    const auto setCity = [this](const QString &city) {
        m_form.city = city;
        if (m_form.location.trimmed().isEmpty())
            m_form.location = city;
        refresh();
    };
    if (code == QLatin1String("manual")) {
        // The dialog deletes itself after closing, hence the QPointer and the test before its text
        // is read.
        QPointer<QInputDialog> dialog = new QInputDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(tr(QStringLiteral("输入门店市分")));
        dialog->setLabelText(tr(QStringLiteral("输入门店市分")));
        dialog->setTextValue(m_form.city);
        // QInputDialog has no setter for a placeholder, so its inner line edit is looked up.
        if (auto *edit = dialog->findChild<QLineEdit *>())
            edit->setPlaceholderText(tr(QStringLiteral("例如：乌鲁木齐市")));
        dialog->setOkButtonText(tr(QStringLiteral("确定")));
        dialog->setCancelButtonText(tr(QStringLiteral("取消")));
        // Made before the dialog opens, so it is in place when the dialog finishes. open() returns
        // at once, and waiting is left to the coroutine instead of a nested event loop.
        DialogFinished finished(dialog.data());
        dialog->open();
        const int result = co_await finished;
        if (!self || !dialog || result != QDialog::Accepted)
            co_return;
        const QString city = formatCommunityCityName(dialog->textValue().trimmed());
        if (city.isEmpty()) {
            toast(tr(QStringLiteral("请输入正确的门店市分")));
            co_return;
        }
        setCity(city);
        co_await saveCache();
    } else if (code == QLatin1String("ip")) {
        try {
            json::object query;
            query["t"] = store_page::now();
            const ApiReadOwner owner(this);
            const json::object reply = co_await StoreProfileService::getWithRetry(QStringLiteral("/api/ip-location.php"), query, false, owner);
            if (!self)
                co_return;
            const json::value data = ResponseParser::unwrapDataMap(reply);
            // Looks for the city at the top of the reply first and then in its data part; a blank
            // one counts as missing, so the second place gets its turn.
            const QString city = formatCommunityCityName(firstNonEmptyText(
                {firstNonEmptyText(reply, {"city"}, EmptyTexts::blankOrNull), firstNonEmptyText(data, {"city"}, EmptyTexts::blankOrNull)},
                EmptyTexts::blankOrNull));
            if (city.isEmpty()) {
                toast(tr(QStringLiteral("IP定位失败，请手动输入地址")));
                co_return;
            }
            setCity(city);
            co_await saveCache();
            if (self)
                toast(AppScope::t(this, QStringLiteral("sentence.locatedCity"), QStringLiteral("定位成功: {city}"),
                                  {{QStringLiteral("city"), city}}));
        } catch (...) {
            if (self)
                toast(tr(QStringLiteral("定位失败，请检查网络")));
        }
    } else if (code == QLatin1String("address") || code == QLatin1String("location")) {
        // Both sources share one path; only the text searched and the wording of the messages
        // differ.
        const bool fromAddress = code == QLatin1String("address");
        const QString city = extractCommunityCityFromAddress(fromAddress ? m_form.address : m_form.location, true);
        if (city.isEmpty()) {
            toast(fromAddress ? tr(QStringLiteral("无法从门店地址提取城市，请先填写详细地址"))
                              : tr(QStringLiteral("无法从门店定位提取城市，请先选择门店定位")));
            co_return;
        }
        setCity(formatCommunityCityName(city));
        // Not awaited, unlike in the other branches, so the message appears at once. It names
        // m_form.city, the formatted name, not the raw extracted one.
        startDetached(saveCache(), QStringLiteral("store cache"));
        toast(fromAddress ? AppScope::t(this, QStringLiteral("sentence.cityFromAddress"), QStringLiteral("已从门店地址提取城市: {city}"),
                                        {{QStringLiteral("city"), m_form.city}})
                          : AppScope::t(this, QStringLiteral("sentence.cityFromLocation"), QStringLiteral("已从门店定位提取城市: {city}"),
                                        {{QStringLiteral("city"), m_form.city}}));
    } else if (code == QLatin1String("clear")) {
        // Only the city goes; the location and its coordinates stay.
        m_form.city.clear();
        refresh();
        co_await saveCache();
    }
}

bool StorePage::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button and only inside the field, so a press can be taken
    // back by dragging out, as with a button. The type is tested before the cast, which is valid
    // for mouse events only.
    if (watched == m_location && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_location->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        startDetached(openLocationPicker(), QStringLiteral("store location"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Asks the location service first; if that yields no place, the test hook or the picker page is
// asked. The place is then completed and written into the form, and giving up leaves the form as
// it was.
QCoro::Task<void> StorePage::openLocationPicker()
{
    QPointer<StorePage> self(this);
    // One picker at a time: a second click while one is open or opening does nothing.
    if (m_picking)
        co_return;
    m_picking = true;
    // Frees the flag on every way out, exceptions included. It holds its own QPointer because the
    // page may be gone by the time it runs.
    const auto release = qScopeGuard([self] {
        if (self)
            self->m_picking = false;
    });
    std::optional<GeoPoint> start;
    // A start point needs both coordinates; one alone is treated as none.
    if (m_form.latitude && m_form.longitude)
        start = GeoPoint{*m_form.latitude, *m_form.longitude};
    std::optional<AddressResult> place;
    try {
        place = co_await m_locationService.pickLocation(start);
        if (!self)
            co_return;
        if (!place) {
            // No map picker on the desktop: the store location picker, as the store settings dialog does.
            const QString query = m_form.address.trimmed();
            // Works on a copy, so replacing the hook while the pick is still open does not destroy
            // the function that is running.
            if (const PickPlace pick = store_page::pickHook()) {
                place = co_await pick(this, query, start);
            } else if (AppNavigator *navigator = AppNavigator::of(this)) {
                QVariantMap arguments{{QStringLiteral("query"), query}};
                if (start) {
                    arguments.insert(QStringLiteral("latitude"), start->latitude);
                    arguments.insert(QStringLiteral("longitude"), start->longitude);
                }
                const QVariant result = co_await navigator->push(QStringLiteral("/pkg-tools/store/location-picker"),
                                                                 arguments);
                // A page closed without a choice gives a map without entries, and place stays
                // unset.
                const QVariantMap map = result.toMap();
                if (!map.isEmpty()) {
                    AddressResult picked;
                    picked.name = map.value(QStringLiteral("name")).toString();
                    picked.address = map.value(QStringLiteral("address")).toString();
                    picked.city = map.value(QStringLiteral("city")).toString();
                    // Set only when the picker sent it, so a missing distance is not taken for one
                    // of 0 metres.
                    if (map.contains(QStringLiteral("distanceMeters")))
                        picked.distanceMeters = map.value(QStringLiteral("distanceMeters")).toDouble();
                    picked.point = GeoPoint{map.value(QStringLiteral("latitude")).toDouble(), map.value(QStringLiteral("longitude")).toDouble()};
                    place = picked;
                }
            }
        }
    } catch (const LocationServiceException &error) {
        // An error of the location service can bring its own reason for the user; for other errors
        // only the general sentence is shown.
        if (self)
            toast(userFacingErrorMessage(error, tr(QStringLiteral("定位选择器打开失败，请稍后重试"))));
        co_return;
    } catch (...) {
        if (self)
            toast(tr(QStringLiteral("定位选择器打开失败，请稍后重试")));
        co_return;
    }
    if (!self || !place)
        co_return;
    // Waits before anything is written, so the form goes from the old place to the completed new
    // one in a single step. m_picking is still set during this time.
    const AddressResult completed = co_await completePlace(*place);
    if (!self)
        co_return;
    m_form.location = StoreProfile::locationDisplay(completed);
    m_form.latitude = completed.point.latitude;
    m_form.longitude = completed.point.longitude;
    // A place without a usable city keeps the one already chosen.
    const QString city = formatCommunityCityName(completed.city);
    if (!city.isEmpty())
        m_form.city = city;
    refresh();
}

// Awaits here instead of handing the inner task back, so the owner object lives until the answer
// has come.
QCoro::Task<AddressResult> StorePage::completePlace(AddressResult place)
{
    const ApiReadOwner owner(this);
    co_return co_await StoreProfileService::completePlace(std::move(place), owner);
}

// Picks a picture, has a shop sign cropped, uploads it and puts the returned address into the
// form. kind is a copy because the coroutine outlives the click that started it.
QCoro::Task<void> StorePage::pickUploadImage(QString kind)
{
    QPointer<StorePage> self(this);
    // Holds back a new pick while an upload is being sent; the flag is set only after picking and
    // cropping.
    if (m_uploading)
        co_return;
    std::optional<AppPickedImage> picked;
    try {
        // The local copy keeps the picker alive during the await even if the page and its own
        // reference are gone.
        const std::shared_ptr<AppImagePicker> picker = m_picker;
        picked = co_await AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::gallery);
    } catch (...) {
        if (self)
            toast(tr(QStringLiteral("选择图片失败")));
        co_return;
    }
    // A cancelled choice ends without a message.
    if (!self || !picked)
        co_return;
    QString path = picked->file.path;
    QString name = picked->file.name;
    // Stays empty unless a cropped file was made, which is how the end of the method knows whether
    // there is a file to delete.
    QString crop;
    if (kind == QLatin1String("storefront")) {
        const auto titleText = tr(QStringLiteral("调整门牌图"));
        const std::optional<QString> cropped = co_await showAppImageCropPage(this, path, titleText, 1.1);
        if (!self || !cropped || cropped->isEmpty())
            co_return;
        crop = *cropped;
        path = crop;
        name = QFileInfo(crop).fileName();
    }
    const QString userId = resolvedUserId();
    // These are branches and not early returns so that each of them reaches the removal of the
    // cropped file at the end. storeId, declared in the second condition, is also in scope in the
    // last branch.
    if (userId.isEmpty()) {
        co_await ensureLogin();
    } else if (const QString storeId = AppStorage::resolveStoreIdByUserId(userId); storeId.isEmpty()) {
        toast(tr(QStringLiteral("店铺信息错误，无法上传")));
    } else {
        m_uploading = true;
        refresh();
        try {
            const PreparedUploadImage prepared = co_await AppImageUploadPipeline::preparePath(name, path,
                                                                                              picked->sourceType);
            json::object fields;
            fields["type"] = toJsonString(kind);
            fields["store_id"] = toJsonString(storeId);
            const AppImageUploadResult result = co_await AppImageUploadClient::upload(prepared, fields);
            // A refusal by the server becomes an exception, so it is reported by the same handler
            // as a network error. An empty message is replaced by a fixed sentence.
            if (!result.isSuccess())
                throw AppImageUploadException(result.message().isEmpty() ? QStringLiteral("服务器未接受该图片") : result.message());
            if (self) {
                const QString url = StoreProfile::httpsImageUrl(firstNonEmptyText(
                    {firstNonEmptyText(result.data(), {"url", "wechat_permanent_url"}, EmptyTexts::blankOrNull),
                     firstNonEmptyText(result.payload(), {"url"}, EmptyTexts::blankOrNull)},
                    EmptyTexts::blankOrNull));
                if (url.isEmpty()) {
                    toast(tr(QStringLiteral("服务器未返回图片地址，请重试")));
                } else {
                    // The form and the screen come first, then the cache, and success is reported
                    // only after the writes are done. A changed shop sign also leaves its change
                    // marks and has the poster cache cleared, the latter without making the user
                    // wait.
                    imageOf(kind) = url;
                    refresh();
                    co_await saveCache();
                    if (kind == QLatin1String("storefront"))
                        co_await markStorefrontChanged(url);
                    if (self) {
                        toast(tr(QStringLiteral("上传成功")));
                        if (kind == QLatin1String("storefront"))
                            startDetached(clearPosterCache(QStringLiteral("storefront_image_updated")), QStringLiteral("store poster cache"));
                    }
                }
            }
        } catch (...) {
            if (self)
                toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("上传"), tr(QStringLiteral("上传失败，请检查网络后重试"))));
        }
        // Resets the flag after success, refusal and error alike; left set, it would block all
        // further picks and keep the veil up.
        if (self) {
            m_uploading = false;
            refresh();
        }
    }
    // Deletes only the file the crop page made. For the other kinds crop is empty, so the picture
    // the user picked is never touched.
    if (!crop.isEmpty())
        QFile::remove(crop);
}

// Asks first unless confirmed is already true. No delete request goes out from here: the address
// is emptied in the form and the cache, and the server gets the form at the next save.
QCoro::Task<void> StorePage::deleteImage(QString kind, bool confirmed)
{
    QPointer<StorePage> self(this);
    if (!confirmed) {
        QString question;
        for (const store_page::Slot &slot : store_page::slots)
            if (kind == QLatin1String(slot.kind))
                question = tr(QString::fromUtf8(slot.question));
        AppConfirmDialogOptions options;
        options.title = tr(QStringLiteral("确认删除"));
        options.message = question;
        options.confirmText = tr(QStringLiteral("删除"));
        options.cancelText = tr(QStringLiteral("取消"));
        options.confirmTextColor = QColor(0xEF, 0x44, 0x44);
        options.barrierDismissible = true;
        confirmed = co_await showAppConfirmDialog(this, options);
    }
    if (!self || !confirmed)
        co_return;
    // The emptied address changes the signature in rebuildImages(), so the upload tile takes the
    // picture's place at once.
    imageOf(kind).clear();
    refresh();
    co_await saveCache();
    if (self && kind == QLatin1String("storefront")) {
        // The empty address tells readers of the change mark that the sign was removed, not
        // replaced.
        co_await markStorefrontChanged(QString());
        if (self)
            startDetached(clearPosterCache(QStringLiteral("storefront_image_deleted")), QStringLiteral("store poster cache"));
    }
}
