/*
 * Builds the poster page from an argument map, loads the shop's QR picture and saves or shares the
 * design in view. The constructor reads the arguments once and puts three canvases into a pager;
 * the first show starts the network work. Changes reach the screen through refreshContent, which
 * hands the same content to the three canvases, and refreshTexts, which derives labels and buttons
 * from m_busy and the language. Loads and button actions are detached coroutines that watch the
 * page through a QPointer; m_generation retires an overtaken QR load, and m_busy admits one action
 * at a time. Capturing needs a finished QR load.
 */
#include "features/shop/presentation/shop_poster_page.h"

#include "core/images/network_image_file_cache.h"
#include "core/images/widget_capture.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "core/share/share_image_source.h"
#include "core/share/share_media_service.h"
#include "core/share/wechat_share_service.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/stable_hash.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "features/shop/data/shop_qrcode_service.h"
#include "features/shop/presentation/shop_poster_pager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcShopPoster, "qnz.shop.poster")

namespace json = boost::json;
using namespace std::chrono_literals;

namespace shop_poster_page {

// Built on first use and shared by the pages of the process: a loader set here also serves pages
// that already exist, until another one replaces it.
ShopPosterPage::QrBytesLoader &qrLoader()
{
    static ShopPosterPage::QrBytesLoader loader;
    return loader;
}

// One design's page of the pager: the poster scrolls up and down in it. The page asks for room for the poster,
// its scroll bar beside it and a margin, so that neither the bar nor the next design lies over the poster's edge
// (a scroll area's own hint leaves the bar out while it only shows as needed).
class PosterScroll : public QScrollArea
{
public:
    static constexpr int margin = 12; // half on each side of the poster

    QSize sizeHint() const override { return withBar(QScrollArea::sizeHint()); }

private:
    // The width becomes the poster's present width plus the bar's and the margin: a poster 360
    // wide beside a bar of 15 asks for 360 + 15 + 12 = 387. The height stays the scroll area's own
    // hint. The result follows the poster, so a new poster width needs an updateGeometry on the
    // pager, as showEvent makes.
    QSize withBar(QSize size) const
    {
        if (const QWidget *poster = widget())
            size.setWidth(poster->width() + verticalScrollBar()->sizeHint().width() + margin);
        return size;
    }
};

// A failure of the page whose message is already the sentence's reason.
class PosterError : public std::runtime_error
{
public:
    // toStdString gives UTF-8, so Chinese messages pass through what() intact.
    explicit PosterError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The first value under `keys` whose text, trimmed, is neither empty nor "null".
QString argument(const json::object &map, std::initializer_list<std::string_view> keys)
{
    // The order of the keys is their priority: a `user_id` holding the text "null" is passed over
    // and `userId` is tried next. With no usable key the result is an empty string, which the page
    // treats as "not given".
    for (std::string_view key : keys) {
        const json::value *value = map.if_contains(key);
        if (!value)
            continue;
        const QString text = valueText(*value).trimmed();
        if (!text.isEmpty() && text != QLatin1String("null"))
            return text;
    }
    return {};
}

// Gives the first text that is not empty, so the page's own arguments win over the `store_info`
// values listed after them.
QString firstOf(std::initializer_list<QString> texts)
{
    for (const QString &text : texts)
        if (!text.isEmpty())
            return text;
    return {};
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit. A failed open or a
    // short write ends the chain before commit, so an earlier file at the path stays as it was and
    // no half-written picture appears.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QString buttonStyle()
{
    return QStringLiteral("QPushButton { background: #FFDF18; color: #202124; border: none; border-radius: 21px;"
                          " font-size: 14px; font-weight: 700; padding: 0 10px; }"
                          "QPushButton:disabled { background: #E5E7EB; color: #9CA3AF; }");
}

} // namespace shop_poster_page

ShopPosterPage::ShopPosterPage(json::object arguments, bool dialog, int windowWidth, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_dialog(dialog)
    , m_windowWidth(windowWidth)
    , m_share(std::make_unique<StubShareMediaService>())
{
    using shop_poster_page::argument;
    using shop_poster_page::firstOf;
    setObjectName(QStringLiteral("shopPosterPage"));
    const json::value *infoValue = m_arguments.if_contains("store_info");
    // `storeInfo` is tried not only when `store_info` is absent but also when it is not an object.
    // With neither, an empty object makes the look-ups below find nothing.
    if (!infoValue || !infoValue->is_object())
        infoValue = m_arguments.if_contains("storeInfo");
    const json::object info = infoValue && infoValue->is_object() ? infoValue->as_object() : json::object();

    m_userId = argument(m_arguments, {"user_id", "userId", "targetUserId"});
    // Only the exact text "peer" selects the peer audience; a missing or unknown value ends as
    // "customer", so m_shareType holds one of these two values from here on.
    m_shareType = (valueText(m_arguments.if_contains("share_type")) == QLatin1String("peer")
                   || valueText(m_arguments.if_contains("shareType")) == QLatin1String("peer"))
                      ? QStringLiteral("peer")
                      : QStringLiteral("customer");
    m_shareToken = argument(m_arguments, {"share_token", "shareToken"});
    m_shopName = firstOf({argument(m_arguments, {"shop_name", "shopName"}), argument(info, {"name", "store_name", "shop_name"})});
    m_ownerName = firstOf({argument(m_arguments, {"owner_name", "ownerName"}), argument(info, {"owner_name", "ownerName"})});
    m_phone = firstOf({argument(m_arguments, {"phone", "storePhone"}),
                       argument(info, {"phone", "storePhone", "store_phone", "mobile", "tel"})});
    m_address = firstOf({argument(m_arguments, {"address", "location"}), argument(info, {"address", "location"})});
    m_storefront = ShopQrCodeService::normalizeUrl(
        firstOf({argument(m_arguments, {"storefront", "store_front"}),
                 argument(info, {"storefront", "store_front", "front_image", "shop_image"})}));
    // An address given by the caller goes into the first QR request; a forced load drops it.
    m_qrUrl = argument(m_arguments, {"qrcode_url", "qr_code_url", "qrcodeUrl"});

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(m_dialog ? 16 : 0, 12, m_dialog ? 16 : 0, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    if (m_dialog) {
        auto *icon = new QLabel(this);
        icon->setPixmap(appIcon(QStringLiteral("qr_code")).pixmap(22, 22));
        header->addWidget(icon);
    }
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("shopPosterTitle"));
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #202124;"));
    if (!m_dialog)
        m_title->setAlignment(Qt::AlignCenter);
    header->addWidget(m_title, 1);
    if (m_dialog) {
        m_close = new QPushButton(this);
        m_close->setObjectName(QStringLiteral("shopPosterClose"));
        m_close->setIcon(appIcon(QStringLiteral("close")));
        m_close->setFlat(true);
        m_close->setCursor(Qt::PointingHandCursor);
        connect(m_close, &QPushButton::clicked, this, &ShopPosterPage::closeRequested);
        header->addWidget(m_close);
    }
    column->addLayout(header);

    m_pager = new ShopPosterPager(240, this);
    m_pager->setObjectName(QStringLiteral("shopPosterPager"));
    for (int i = 0; i < 3; ++i) {
        auto *scroll = new shop_poster_page::PosterScroll;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
        // The index picks the design. setWidget gives the canvas to the scroll area and addPage
        // gives that to the pager, so neither needs a parent here. The canvas must be in place
        // before addPage, which installs its event filter only on the children it finds at that
        // moment; a canvas set later would not be watched for drags.
        m_canvases[i] = new ShopPosterCanvas(i);
        connect(m_canvases[i], &ShopPosterCanvas::retryRequested, this, &ShopPosterPage::retryQrCode);
        scroll->setWidget(m_canvases[i]);
        m_pager->addPage(scroll);
    }
    // For drags and animated moves the pager decides the current index, and showIndex follows its
    // report.
    connect(m_pager, &ShopPosterPager::currentChanged, this, &ShopPosterPage::showIndex);
    if (m_dialog) {
        const auto chevron = [this](const char *name, const char *icon) {
            auto *button = new QPushButton(this);
            button->setObjectName(QString::fromLatin1(name));
            button->setIcon(appIcon(QString::fromLatin1(icon)));
            button->setFixedSize(36, 36);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #E5E7EB; border-radius: 18px; }"
                                                 "QPushButton:disabled { background: rgba(243, 244, 246, 150);"
                                                 " border-color: rgba(243, 244, 246, 150); }"));
            return button;
        };
        // Only the dialog has these two buttons, so m_previous and m_next stay null in the page
        // form and showIndex tests them.
        m_previous = chevron("shopPosterPrevious", "arrow_back");
        m_next = chevron("shopPosterNext", "arrow_forward");
        connect(m_previous, &QPushButton::clicked, this, [this] { goToPoster(m_index - 1); });
        connect(m_next, &QPushButton::clicked, this, [this] { goToPoster(m_index + 1); });
        // Reparents both buttons to the pager, which places them at its left and right edges and
        // keeps them above the pages.
        m_pager->setEdgeButtons(m_previous, m_next);
    }
    column->addWidget(m_pager, 1);

    m_dots = new ShopPosterDots(3, 180, this);
    m_dots->setObjectName(QStringLiteral("shopPosterDots"));
    connect(m_dots, &ShopPosterDots::dotClicked, this, &ShopPosterPage::goToPoster);
    column->addWidget(m_dots);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(10);
    // Captures by reference, which holds because the lambda is used within this constructor only.
    // The equal stretch shares the row evenly among the buttons, as far as their minimum sizes
    // allow.
    const auto action = [&](const char *name, const char *icon) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(appIcon(QString::fromLatin1(icon)));
        button->setFixedHeight(42);
        button->setStyleSheet(shop_poster_page::buttonStyle());
        button->setCursor(Qt::PointingHandCursor);
        actions->addWidget(button, 1);
        return button;
    };
    m_friend = action("shopPosterFriend", "customers");
    m_moments = action("shopPosterMoments", "staff");
    m_save = action("shopPosterSave", "download");
    // The slots start coroutines that nobody waits for; each of them turns a failed capture, save
    // or share into a toast by itself.
    connect(m_friend, &QPushButton::clicked, this, [this] { startDetached(sharePosterToFriend(), QStringLiteral("poster share")); });
    connect(m_moments, &QPushButton::clicked, this, [this] { startDetached(sharePosterToTimeline(), QStringLiteral("poster timeline")); });
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(savePoster(), QStringLiteral("poster save")); });
    column->addLayout(actions);

    // Without a given width the posters start at the default of 360, until showEvent can measure
    // the window.
    if (m_windowWidth > 0)
        m_width = previewWidth(m_windowWidth, m_dialog);
    for (ShopPosterCanvas *canvas : m_canvases)
        canvas->setPosterWidth(m_width);
    // These calls come last because they use the labels, buttons, dots and canvases made above.
    // showIndex(0) also disables the previous button, as nothing comes before the first design.
    refreshTexts();
    refreshContent();
    showIndex(0);
}

// Defined here rather than in the header, since destroying m_share needs the complete
// StubShareMediaService, which the header only declares.
ShopPosterPage::~ShopPosterPage() = default;

int ShopPosterPage::previewWidth(int windowWidth, bool dialog)
{
    // For a window 400 wide the dialog gives 312 and the page 328. At 1000 both products pass
    // their upper bounds, giving 360 and 370; at 300 the products 234 and 246 are raised to 280
    // and 300.
    return dialog ? std::clamp(qRound(0.78 * windowWidth), 280, 360) : std::clamp(qRound(0.82 * windowWidth), 300, 370);
}

QString ShopPosterPage::safeFilePart(const QString &text)
{
    // Static, so the pattern is built once. " 12/ab " becomes "12_ab". A text made only of other
    // characters, such as "店铺", becomes "_"; "shop" is used for blank text only.
    static const QRegularExpression runs(QStringLiteral("[^A-Za-z0-9_-]+"));
    QString part = text.trimmed();
    part.replace(runs, QStringLiteral("_"));
    return part.isEmpty() ? QStringLiteral("shop") : part;
}

void ShopPosterPage::setQrBytesLoaderForTesting(QrBytesLoader loader)
{
    shop_poster_page::qrLoader() = std::move(loader);
}

ShopPosterCanvas *ShopPosterPage::canvas(int index) const
{
    // An index out of range gives the nearest design: -1 the first, 7 the last.
    return m_canvases[std::clamp(index, 0, 2)];
}

bool ShopPosterPage::isEnglish() const
{
    // A page without a scope or without a language controller counts as Chinese.
    const AppScope *scope = AppScope::maybeOf(this);
    return scope && scope->languageController() && scope->languageController()->language() == QLatin1String("en");
}

QString ShopPosterPage::shopName() const
{
    // Worked out at each call, so the default name follows a change of language. The QR request
    // and the share title use it too, not only the posters.
    return m_shopName.isEmpty() ? ShopPosterCanvas::standInShopName(isEnglish()) : m_shopName;
}

QString ShopPosterPage::tr2(const char *chinese, const char *english) const
{
    return ShopPosterCanvas::text(isEnglish(), chinese, english);
}

void ShopPosterPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Measured on every show, since the window may have another width by then. A width given to
    // the constructor is kept instead.
    if (m_windowWidth <= 0 && window()) {
        const int width = previewWidth(window()->width(), m_dialog);
        if (width != m_width) {
            m_width = width;
            for (ShopPosterCanvas *canvas : m_canvases)
                canvas->setPosterWidth(m_width);
            m_pager->updateGeometry(); // its pages ask for the new width
        }
    }
    const AppScope *scope = AppScope::maybeOf(this);
    // Connects once for the scope found: showing the page again under the same one adds no second
    // connection, which would refresh everything twice for each change.
    if (scope && scope != m_boundScope) {
        m_boundScope = scope;
        connect(scope, &AppScope::changed, this, [this] { refreshTexts(); refreshContent(); });
        if (LanguageController *languages = scope->languageController())
            connect(languages, &LanguageController::languageChanged, this, [this] { refreshTexts(); refreshContent(); });
    }
    // Refreshes at once as well, as the language may have changed before anything was connected.
    refreshTexts();
    refreshContent();
    // The loads start on the first show only; later QR loads come from a retry.
    if (!m_started) {
        m_started = true;
        // After the first frame, as the page's load starts.
        QPointer<ShopPosterPage> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                startDetached(self->loadQrCode(false), QStringLiteral("shop poster QR code"));
        }, Qt::QueuedConnection);
        if (!m_storefront.isEmpty()) {
            // The lambda captures nothing and takes its data as parameters. Those are copied into
            // the coroutine's frame, whereas captures would live in the lambda object, which is
            // gone when this block ends while the load still waits.
            auto loadStorefront = [](QPointer<ShopPosterPage> page, QString url, QString key) -> QCoro::Task<void> {
                const NetworkImageCacheDisplayData data = co_await NetworkImageFileCache::loadForDisplay(
                    key, url, QStringLiteral("shop_storefront"), NetworkImageLoadPriority::foreground, url);
                if (!page)
                    co_return;
                // Bytes in memory are preferred to the cached file. With neither, or with data Qt
                // cannot decode, the image stays null and the canvases are given a null storefront
                // picture.
                QImage image;
                if (data.bytes)
                    image.loadFromData(*data.bytes);
                else if (!data.path.isEmpty())
                    image.load(data.path);
                page->m_storefrontImage = image;
                page->refreshContent();
            };
            startDetached(loadStorefront(self, m_storefront, QStringLiteral("poster_") + m_userId + QStringLiteral("_storefront")),
                          QStringLiteral("poster storefront"));
        }
    }
}

void ShopPosterPage::refreshTexts()
{
    m_title->setText(tr2("小店海报", "Shop poster"));
    if (m_close)
        m_close->setToolTip(tr2("关闭", "Close"));
    const bool share = m_busy == QLatin1String("friend") || m_busy == QLatin1String("timeline");
    m_friend->setText(m_busy == QLatin1String("friend") ? tr2("分享中...", "Sharing...") : tr2("分享好友", "Friend"));
    m_moments->setText(m_busy == QLatin1String("timeline") ? tr2("分享中...", "Sharing...") : tr2("发朋友圈", "Moments"));
    m_save->setText(m_busy == QLatin1String("save") ? tr2("保存中...", "Saving...") : tr2("保存海报", "Save"));
    Q_UNUSED(share);
    // A running action disables all three buttons, while only its own button shows the progress
    // text.
    const bool idle = m_busy.isEmpty();
    m_friend->setEnabled(idle);
    m_moments->setEnabled(idle);
    m_save->setEnabled(idle);
}

void ShopPosterPage::refreshContent()
{
    ShopPosterContent content;
    const bool english = isEnglish();
    content.shopName = shopName();
    // Without an owner name the shop's name is used, which is itself the default name if the
    // arguments gave none.
    content.ownerName = m_ownerName.isEmpty() ? content.shopName : m_ownerName;
    content.phone = m_phone;
    content.address = m_address;
    content.peer = m_shareType == QLatin1String("peer");
    content.english = english;
    // Loading wins over any result. Ready needs both an empty error text and a picture, so a
    // finished load without a picture counts as an error rather than as an empty code.
    content.qr = m_qrLoading ? ShopPosterContent::Qr::loading
                 : (!m_qrError.isEmpty() || m_qrImage.isNull()) ? ShopPosterContent::Qr::error
                                                                  : ShopPosterContent::Qr::ready;
    content.qrImage = m_qrImage;
    content.storefrontImage = m_storefrontImage;
    // Beside a null storefront image, this flag tells that an address exists but its picture has
    // not arrived or could not be loaded.
    content.hasStorefrontUrl = !m_storefront.isEmpty();
    for (ShopPosterCanvas *canvas : m_canvases)
        canvas->setContent(content);
}

void ShopPosterPage::goToPoster(int index)
{
    // m_index changes only as a move passes half-way, so a second press of the next button before
    // then asks for the same design: from 0, two quick presses both aim at 1.
    const int target = std::clamp(index, 0, 2);
    if (target == m_index)
        return;
    if (m_pager->isVisible()) {
        // The pager reports the page as the move passes half-way (showIndex).
        m_pager->animateTo(target);
    } else {
        // showIndex is called directly because jumpTo emits currentChanged only if the nearest
        // page differs from the one last reported.
        m_pager->jumpTo(target);
        showIndex(target);
    }
}

void ShopPosterPage::showIndex(int index)
{
    m_index = std::clamp(index, 0, 2);
    if (m_previous)
        m_previous->setEnabled(m_index > 0);
    if (m_next)
        m_next->setEnabled(m_index < 2);
    m_dots->setCurrent(m_index);
}

void ShopPosterPage::showToast(const QString &text)
{
    AppToast::show(this, text);
}

QString ShopPosterPage::posterActionError(std::exception_ptr error, const QString &english, const QString &chinese) const
{
    // The two fallbacks differ in kind, as each goes to a different helper: the callers pass a
    // whole English sentence, but in Chinese only the word for the action.
    return isEnglish() ? userFacingErrorMessage(error, english) : userFacingActionErrorMessage(error, chinese);
}

void ShopPosterPage::retryQrCode()
{
    // A retry by hand gets its own automatic second try, so one tap can lead to two loads before
    // the error shows again.
    m_autoRetryUsed = false;
    startDetached(loadQrCode(true), QStringLiteral("shop poster QR retry"));
}

QCoro::Task<void> ShopPosterPage::loadQrCode(bool forceRefresh)
{
    using shop_poster_page::PosterError;
    QPointer<ShopPosterPage> self(this);
    // Each load takes the next number. If load 1 still waits when a retry starts load 2, load 1
    // later finds 2 instead of its own number and ends without touching the page.
    const int generation = ++m_generation;
    m_qrImage = QImage();
    m_qrLoading = true;
    m_qrReady = false;
    m_qrBytes.clear();
    m_qrFile.clear();
    m_qrError.clear();
    // A forced load must not hand the service the address used before or the one the caller gave.
    if (forceRefresh)
        m_qrUrl.clear();
    refreshContent();
    // `self` is tested first because m_generation belongs to the page, which may be gone after a
    // co_await.
    const auto stale = [&] { return !self || m_generation != generation; };
    std::exception_ptr failure;
    try {
        // Failures are thrown, even this one found before any request, so that the catch below
        // treats them in one place: first the automatic retry, then the error text.
        if (m_userId.isEmpty())
            throw PosterError(tr2("店铺信息无效", "Invalid shop user"));
        qCInfo(lcShopPoster).noquote() << "[ShopPoster] resolve type" << m_shareType << "force" << forceRefresh;
        ShopQrCodeService service;
        const ShopQrCodeRequest request{m_userId, m_shareType, m_shareToken, shopName(), m_qrUrl, forceRefresh, 20s};
        const ShopQrCodeResult result = co_await service.resolve(request);
        const QString address = result.url.trimmed();
        if (address.isEmpty())
            throw PosterError(tr2("二维码地址为空", "QR code url is empty"));
        if (stale())
            co_return;
        qCInfo(lcShopPoster).noquote() << "[ShopPoster] address" << address << "cached" << result.cached;
        // Set before the picture arrives, so a filled m_qrUrl does not yet mean a usable code;
        // captureCurrentPosterFile therefore checks m_qrReady too.
        m_qrUrl = address;
        const QByteArray bytes = co_await downloadQrImageBytes(address);
        if (stale())
            co_return;
        if (bytes.isEmpty())
            throw PosterError(tr2("二维码图片加载失败", "QR code image load failed"));
        QImage decoded;
        // Bytes that are no picture, such as an error page sent in its place, leave a null image
        // of 0 x 0.
        decoded.loadFromData(bytes);
        if (decoded.width() < 1 || decoded.height() < 1)
            throw PosterError(tr2("二维码图片解码失败", "QR code image decode failed"));
        qCInfo(lcShopPoster).noquote() << "[ShopPoster] decoded" << decoded.size() << bytes.size() << "bytes";
        // The user and the hash of the address name the file, so a new address for the same shop
        // gets a new file and the same address writes over its own.
        const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("shop_mp_qr_") + safeFilePart(m_userId) + QLatin1Char('_')
                                                             + QString::number(stableHashValue(address)) + QStringLiteral(".jpg"));
        // A failed write does not fail the load, as the posters draw from m_qrImage.
        const bool written = shop_poster_page::writeFile(file, bytes);
        if (!written)
            qCInfo(lcShopPoster) << "[ShopPoster] the QR file could not be written; the code stays in memory";
        // No co_await stands between the last stale test and these lines, so the page and the
        // generation cannot change while the result is stored. qrSettled follows refreshContent,
        // when the canvases already have the picture.
        m_qrBytes = bytes;
        m_qrImage = decoded;
        m_qrFile = written ? file : QString();
        m_qrLoading = false;
        m_qrReady = true;
        m_qrError.clear();
        qCInfo(lcShopPoster) << "[ShopPoster] ready";
        refreshContent();
        Q_EMIT qrSettled();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // An overtaken load must neither use up the automatic retry nor overwrite the state of the
    // newer one.
    if (stale())
        co_return;
    qCInfo(lcShopPoster).noquote() << "[ShopPoster] load failed:" << userFacingErrorMessage(failure);
    // The loading state lasts through the second try, so the QR box shows no error in between, and
    // qrSettled waits for that try's result.
    if (!m_autoRetryUsed) {
        m_autoRetryUsed = true;
        startDetached(loadQrCode(true), QStringLiteral("shop poster QR retry"));
        co_return;
    }
    m_qrImage = QImage();
    m_qrLoading = false;
    m_qrReady = false;
    m_qrBytes.clear();
    m_qrFile.clear();
    m_qrError = isEnglish() ? userFacingErrorMessage(failure, QStringLiteral("QR code load failed. Please try again."))
                            : userFacingErrorMessage(failure, QStringLiteral("二维码加载失败，请重试"));
    refreshContent();
    Q_EMIT qrSettled();
}

QCoro::Task<QByteArray> ShopPosterPage::downloadQrImageBytes(QString url)
{
    if (url.trimmed().isEmpty())
        co_return QByteArray();
    // The copy keeps the function and its captures alive through the co_await, even if the loader
    // is replaced meanwhile. A loader that is set is the only source, and its exceptions reach
    // loadQrCode, unlike those of the two sources below.
    if (const ShopPosterPage::QrBytesLoader loader = shop_poster_page::qrLoader())
        co_return co_await loader(url);
    const QString hash = QString::number(stableHashValue(url));
    try {
        const QString shopQrText = QStringLiteral("shop_qr_") + hash;
        // Bytes in memory come first, then the cached file. An empty or unreadable file leads on
        // to the direct download, just as an exception does.
        const NetworkImageCacheDisplayData cached = co_await NetworkImageFileCache::loadForDisplay(
            shopQrText, url, QStringLiteral("shop_poster_qr"), NetworkImageLoadPriority::critical);
        if (cached.bytes && !cached.bytes->isEmpty())
            co_return *cached.bytes;
        if (!cached.path.isEmpty()) {
            QFile file(cached.path);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = file.readAll();
                if (!bytes.isEmpty())
                    co_return bytes;
            }
        }
    } catch (...) {
        qCInfo(lcShopPoster) << "[ShopPoster] the disk cache gave no QR picture";
    }
    try {
        // The coroutine's frame holds the manager until the download ends; destroyed earlier, it
        // would take its replies with it.
        auto http = std::make_shared<QNetworkAccessManager>();
        const QByteArray bytes = co_await downloadImageBytes(http, url, 20s);
        co_return bytes;
    } catch (...) {
        qCInfo(lcShopPoster) << "[ShopPoster] the direct QR download failed";
    }
    // Empty means that both sources failed; loadQrCode turns this into its own error.
    co_return QByteArray();
}

QCoro::Task<QString> ShopPosterPage::captureCurrentPosterFile()
{
    using shop_poster_page::PosterError;
    // Throws unless the QR load has finished with a picture, so that no poster is made with an
    // empty code box. The three actions show the exception as a toast.
    if (m_qrUrl.isEmpty() || m_qrLoading || !m_qrReady)
        throw PosterError(tr2("二维码还没有加载完成", "QR code is still loading"));
    if (!m_qrError.isEmpty())
        throw PosterError(tr2("二维码加载失败", "QR code load failed"));
    QPointer<ShopPosterPage> self(this);
    // What is needed after the capture is taken from the page before it, so the code after the
    // co_await reads no member.
    const QString userPart = safeFilePart(m_userId);
    const QString failed = tr2("生成海报失败", "Poster generation failed");
    ShopPosterCanvas *canvas = m_canvases[std::clamp(m_index, 0, 2)];
    // The last argument makes the picture 1500 pixels wide at any preview width: 1500 / 360 is
    // about 4.17, 1500 / 300 is 5. The canvas is chosen before the wait, so paging meanwhile does
    // not change the design.
    const std::optional<QByteArray> png = co_await captureWidgetPngBytes(canvas, 8'000'000, 2400ms, 1500.0 / m_width);
    if (!png || png->isEmpty())
        throw PosterError(failed);
    // The time in milliseconds gives a later capture its own file, so it does not replace one that
    // is still being shared.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("shop_poster_") + userPart + QLatin1Char('_')
                                                         + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".png"));
    if (!shop_poster_page::writeFile(path, *png))
        throw PosterError(failed);
    co_return path;
}

void ShopPosterPage::setBusy(const QString &action)
{
    m_busy = action;
    refreshTexts();
}

QCoro::Task<void> ShopPosterPage::savePoster()
{
    // Tested here and set below with no co_await between, so a second action cannot slip in even
    // if it is started other than by its disabled button.
    if (!m_busy.isEmpty())
        co_return;
    QPointer<ShopPosterPage> self(this);
    setBusy(QStringLiteral("save"));
    QString message;
    try {
        const QString file = co_await captureCurrentPosterFile();
        // `self` is tested after each co_await before a member is used; if the page has closed,
        // the action ends without a toast.
        if (!self)
            co_return;
        StubShareMediaService *share = m_share.get();
        co_await share->saveImageToAlbum(file);
        if (self)
            message = tr2("已保存到相册", "Saved to album");
    } catch (...) {
        if (self)
            message = posterActionError(std::current_exception(), QStringLiteral("Save failed. Please try again."),
                                        QStringLiteral("保存"));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so the buttons come back in both cases.
    showToast(message);
    setBusy(QString());
}

QCoro::Task<void> ShopPosterPage::sharePosterToFriend()
{
    if (!m_busy.isEmpty())
        co_return;
    QPointer<ShopPosterPage> self(this);
    setBusy(QStringLiteral("friend"));
    QString message;
    try {
        const QString file = co_await captureCurrentPosterFile();
        const QString description = tr2("扫码进入小店，查看精选手机与数码商品",
                                        "Scan to enter the shop and view selected phones and digital products");
        const QString text = tr2("小店海报", "Shop poster");
        const QString title = shopName();
        const bool shared = co_await WechatShareService::shareImageToSession(file, description, title);
        if (!self)
            co_return;
        // Only a false result goes on to the ordinary share of the same file. An exception from
        // shareImageToSession skips it and ends in the failure message.
        if (!shared) {
            StubShareMediaService *share = m_share.get();
            co_await share->shareImage(file, text);
        }
        if (self)
            message = tr2("已拉起分享", "Sharing opened");
    } catch (...) {
        if (self)
            message = posterActionError(std::current_exception(), QStringLiteral("Share failed. Please try again."),
                                        QStringLiteral("分享"));
    }
    if (!self)
        co_return;
    showToast(message);
    setBusy(QString());
}

QCoro::Task<void> ShopPosterPage::sharePosterToTimeline()
{
    if (!m_busy.isEmpty())
        co_return;
    QPointer<ShopPosterPage> self(this);
    setBusy(QStringLiteral("timeline"));
    QString message;
    try {
        const QString file = co_await captureCurrentPosterFile();
        const QString description = tr2("扫码进入小店，查看精选手机与数码商品",
                                        "Scan to enter the shop and view selected phones and digital products");
        const QString title = shopName();
        const bool shared = co_await WechatShareService::shareImageToTimeline(file, description, title);
        // Unlike the share to a friend, this one tries no second way: false becomes the failure
        // message, and an exception goes to the catch below.
        if (self)
            message = shared ? tr2("已拉起朋友圈", "WeChat Moments opened")
                             : tr2("微信朋友圈分享失败", "WeChat Moments share failed");
    } catch (...) {
        if (self)
            message = posterActionError(std::current_exception(), QStringLiteral("Share failed. Please try again."),
                                        QStringLiteral("分享"));
    }
    if (!self)
        co_return;
    showToast(message);
    setBusy(QString());
}
