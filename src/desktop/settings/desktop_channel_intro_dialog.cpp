#include "desktop/settings/desktop_channel_intro_dialog.h"

#include "core/scope/app_scope.h"
#include "core/images/barcode_images.h"
#include "core/images/image_download_bound.h"
#include "build_config.h"
#include "core/widgets/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "core/widgets/dialog_finished.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <qcoro/qcoronetworkreply.h>


// The switch has no default, so compilers that check enum switches can report a kind added later.
// Customer service shares the final return, which also answers for a value outside the enum.
QString desktopChannelIntroKindName(DesktopChannelIntroKind kind)
{
    switch (kind) {
    case DesktopChannelIntroKind::web:
        return QStringLiteral("DesktopChannelIntroKind.web");
    case DesktopChannelIntroKind::miniProgram:
        return QStringLiteral("DesktopChannelIntroKind.miniProgram");
    case DesktopChannelIntroKind::customerService:
        break;
    }
    return QStringLiteral("DesktopChannelIntroKind.customerService");
}

// Width and height are decided independently, and the kind matters only for the height of a tall
// window. A 1000 x 800 window gives 720 x 640, or 720 x 520 for customer service; a 600 x 600
// window gives 560 x 564 for every kind.
QSize desktopChannelIntroDialogSize(const QSize &windowSize, DesktopChannelIntroKind kind)
{
    const int width = windowSize.width() >= 880 ? 720 : windowSize.width() - 40;
    const int height = windowSize.height() >= 780 ? (kind == DesktopChannelIntroKind::customerService ? 520 : 640)
                                                  : windowSize.height() - 36;
    return {width, height};
}

// Guarantees a trailing slash, whether or not the configured address has one, and strips blanks
// around it first so that the slash test sees the real last character.
QString DesktopChannelSettings::webVersionUrl()
{
    QString url = QString::fromUtf8(BuildConfig::webUrl).trimmed();
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

// The short form for reading: only host and path are kept, so scheme, port and query are dropped.
// The loop removes every trailing slash, including the one webVersionUrl adds; a path of "/app/"
// is shown as the host followed by "/app". It is not meant for opening, since the scheme is
// missing.
QString DesktopChannelSettings::webVersionDisplay()
{
    const QUrl url(webVersionUrl());
    QString display = url.host() + url.path();
    while (display.endsWith(QLatin1Char('/')))
        display.chop(1);
    return display;
}

QString DesktopChannelSettings::siteHomeUrl()
{
    return QString::fromUtf8(BuildConfig::siteHomeUrl);
}

QString DesktopChannelSettings::miniProgramName()
{
    return QString::fromUtf8(BuildConfig::miniProgramName);
}

QString DesktopChannelSettings::customerServiceQrUrl()
{
    return QString::fromUtf8(BuildConfig::customerServiceQrUrl);
}

namespace {
namespace desktop_channel_intro_dialog {

// Adapts the dialog's size callback to the public rule. The int must be a DesktopChannelIntroKind
// value, which is what showIntroDialog passes when it constructs the dialog.
QSize channelSizeRule(const QSize &windowSize, int variant)
{
    return desktopChannelIntroDialogSize(windowSize, static_cast<DesktopChannelIntroKind>(variant));
}

// The style is bound to the object name by an id selector, so the border and background stay on
// the card and don't spread to the labels and buttons inside it. The name therefore has to be one
// that works as a style sheet id.
QWidget *card(QWidget *parent, const QString &objectName)
{
    auto *w = new QWidget(parent);
    w->setObjectName(objectName);
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(QStringLiteral("#%1 { background: #F8F9FB; border: 1px solid #ECEEF2; border-radius: 12px; }")
                         .arg(objectName));
    return w;
}

QLabel *symbol(QWidget *parent, const QString &icon, const QString &tile)
{
    auto *label = new QLabel(parent);
    // The 24-pixel icon is centred in a 44-pixel tile, leaving 10 pixels of the tile colour on
    // each side.
    label->setPixmap(appIcon(icon).pixmap(24, 24));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(44, 44);
    label->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tile));
    return label;
}

// Puts `text` on the clipboard; toasts `toast` while `body` is still shown.
void copyText(QWidget *body, const QString &text, const QString &toast)
{
    QGuiApplication::clipboard()->setText(text);
    if (body && body->isVisible())
        AppToast::show(body, toast);
}

// The mini program's code: a QR picture drawn from the build's mini-program link; an unencodable setting leaves
// a white tile.
QPixmap miniProgramCode(int side)
{
    QImage image = BarcodeImages::qrCode(QString::fromUtf8(BuildConfig::miniProgramCodeText), side, 1);
    if (image.isNull()) {
        image = QImage(side, side, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    return QPixmap::fromImage(image);
}

// The full-size view of one picture, opened over the dialog.
void previewPicture(QWidget *context, const QPixmap &picture)
{
    // Nobody waits for this dialog: open() returns at once, and WA_DeleteOnClose frees it when it
    // is closed. Its size is capped by the window, so a 500 x 900 window gives 460 x 620.
    auto *preview = new DesktopBarrierDialog(
        context, QStringLiteral("预览"), QString(),
        [](const QSize &window, int) { return QSize(qMin(560, window.width() - 40), qMin(620, window.height() - 36)); });
    preview->setObjectName(QStringLiteral("desktopPicturePreview"));
    preview->setAttribute(Qt::WA_DeleteOnClose);
    auto *label = new QLabel(preview->card());
    label->setAlignment(Qt::AlignCenter);
    // The picture is fitted into 460 x 460 with its proportions kept; a smaller one is enlarged.
    // The caller's pixmap is not changed.
    label->setPixmap(picture.scaled(460, 460, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    preview->bodyLayout()->addWidget(label, 1);
    preview->open();
}

// Stacks two cards: the address with its two actions, and below it the feature tiles, which take
// the remaining height. The texts are resolved through the parent while the body is being built.
QWidget *buildWebBody(QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("channelWebBody"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QWidget *hero = card(body, QStringLiteral("channelWebHero"));
    auto *heroRow = new QHBoxLayout(hero);
    heroRow->addWidget(symbol(hero, QStringLiteral("language"), QStringLiteral("#FFF6C7")));
    auto *heroTexts = new QVBoxLayout;
    auto *heroTitle = new Text(AppScope::t(parent, QStringLiteral("webIntro.heroTitle"), QStringLiteral("Quindaroz电脑版")), hero);
    heroTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    heroTexts->addWidget(heroTitle);
    heroTexts->addWidget(new Text(AppScope::t(parent, QStringLiteral("webIntro.heroSubtitle"), QStringLiteral("大屏操作，效率翻倍")), hero));
    auto *address = new QLabel(DesktopChannelSettings::webVersionDisplay(), hero);
    address->setObjectName(QStringLiteral("channelWebAddress"));
    // Plain text keeps the label from reading the configured address as rich text.
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address->setStyleSheet(QStringLiteral("color: #1677FF;"));
    heroTexts->addWidget(address);
    heroRow->addLayout(heroTexts, 1);
    auto *actions = new QVBoxLayout;
    auto *open = new QPushButton(AppScope::t(parent, QStringLiteral("webIntro.openInBrowser"), QStringLiteral("在电脑浏览器中打开")), hero);
    open->setObjectName(QStringLiteral("channelWebOpen"));
    open->setStyleSheet(QStringLiteral("background: #FFE34D; border-radius: 8px; padding: 8px 14px; font-weight: 700;"));
    auto *copy = new QPushButton(AppScope::t(parent, QStringLiteral("webIntro.tapToCopy"), QStringLiteral("点击复制网址")), hero);
    copy->setObjectName(QStringLiteral("channelWebCopy"));
    copy->setFlat(true);
    actions->addWidget(open);
    actions->addWidget(copy);
    heroRow->addLayout(actions);
    layout->addWidget(hero);

    // Looked up once here and captured by value, so the click handler needs only the body. The
    // body is also the connection's context, which drops the handler when the body is destroyed.
    const QString copiedText = AppScope::t(parent, QStringLiteral("common.copied"), QStringLiteral("已复制"));
    QObject::connect(copy, &QPushButton::clicked, body, [body, copiedText] {
        copyText(body, DesktopChannelSettings::siteHomeUrl(), copiedText);
    });
    QObject::connect(open, &QPushButton::clicked, body, [body] {
        // Without a browser the address goes to the clipboard instead.
        if (!QDesktopServices::openUrl(QUrl(DesktopChannelSettings::webVersionUrl())))
            copyText(body, DesktopChannelSettings::webVersionUrl(), QStringLiteral("链接已复制"));
    });

    QWidget *features = card(body, QStringLiteral("channelWebFeatures"));
    auto *featuresLayout = new QVBoxLayout(features);
    auto *heading = new Text(AppScope::t(parent, QStringLiteral("webIntro.featuresTitle"), QStringLiteral("电脑版特色")), features);
    heading->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    featuresLayout->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setSpacing(10);
    struct Tile {
        const char *icon, *titleKey, *title, *descKey, *desc;
    };
    // The table holds plain C strings. Icons and keys are ASCII and are read as Latin-1, but
    // titles and descriptions contain Chinese and must go through fromUtf8, or they would be
    // garbled.
    const Tile tiles[] = {
        {"computer", "webIntro.featureScreenTitle", "大屏管理", "webIntro.featureScreenDesc", "电脑大屏幕操作，入库、查库存更方便"},
        {"keyboard", "webIntro.featureKeyboardTitle", "键盘录入", "webIntro.featureKeyboardDesc", "用键盘快速录入商品信息，效率更高"},
        {"statistics", "webIntro.featureReportsTitle", "数据报表", "webIntro.featureReportsDesc", "销售统计、库存报表一目了然"},
        {"sync", "webIntro.featureSyncTitle", "数据同步", "webIntro.featureSyncDesc", "与小程序实时同步，随时切换使用"},
    };
    // Two columns where the card is at least 520 wide (the web dialog is 720 wide at most, 680 inside).
    const int columns = desktopChannelIntroDialogSize(parent->window()->size(), DesktopChannelIntroKind::web).width() - 40 >= 520 ? 2 : 1;
    // The bound is the number of entries in the table and has to change with it. The index also
    // makes each tile's object name unique, which card() uses to scope its style.
    for (int i = 0; i < 4; ++i) {
        auto *tile = card(features, QStringLiteral("channelWebTile%1").arg(i));
        auto *row = new QHBoxLayout(tile);
        row->addWidget(symbol(tile, QString::fromLatin1(tiles[i].icon), QStringLiteral("#FFF6C7")));
        auto *texts = new QVBoxLayout;
        auto *title = new Text(AppScope::t(parent, QLatin1String(tiles[i].titleKey), QString::fromUtf8(tiles[i].title)), tile);
        title->setStyleSheet(QStringLiteral("font-weight: 700;"));
        auto *desc = new Text(AppScope::t(parent, QLatin1String(tiles[i].descKey), QString::fromUtf8(tiles[i].desc)), tile);
        desc->setWordWrap(true);
        desc->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px;"));
        texts->addWidget(title);
        texts->addWidget(desc);
        row->addLayout(texts, 1);
        // Fills the grid row by row: with two columns the tile at index 3 lands in row 1, column
        // 1, and with one column in row 3. The column count is fixed while the body is built, so
        // resizing the window later does not rearrange the tiles.
        grid->addWidget(tile, i / columns, i % columns);
    }
    featuresLayout->addLayout(grid, 1);
    auto *footer = new Text(AppScope::t(parent, QStringLiteral("webIntro.footerTip"), QStringLiteral("电脑版与小程序数据实时同步，同一账号登录即可")), features);
    footer->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 12px;"));
    featuresLayout->addWidget(footer);
    layout->addWidget(features, 1);
    return body;
}

// Places the instructions and the code side by side with stretch factors 5 and 4, so the
// instructions get about five ninths of the width where the minimum sizes allow it.
QWidget *buildMiniBody(QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("channelMiniBody"));
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    QWidget *left = card(body, QStringLiteral("channelMiniSteps"));
    auto *leftLayout = new QVBoxLayout(left);
    auto *heroRow = new QHBoxLayout;
    heroRow->addWidget(symbol(left, QStringLiteral("qr_code"), QStringLiteral("#E5F8EC")));
    auto *heroTexts = new QVBoxLayout;
    auto *heroTitle = new Text(AppScope::t(parent, QStringLiteral("miniProgramIntroPage.hero.title"), QStringLiteral("Quindaroz 小程序版")), left);
    heroTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    auto *heroSubtitle = new Text(AppScope::t(parent, QStringLiteral("miniProgramIntroPage.hero.subtitle"),
                                          QStringLiteral("微信内直接使用，和 APP、电脑版数据实时同步")), left);
    heroSubtitle->setWordWrap(true);
    heroTexts->addWidget(heroTitle);
    heroTexts->addWidget(heroSubtitle);
    heroRow->addLayout(heroTexts, 1);
    leftLayout->addLayout(heroRow);
    auto *how = new Text(QStringLiteral("使用方式"), left);
    how->setStyleSheet(QStringLiteral("font-weight: 700;"));
    leftLayout->addWidget(how);
    const QString steps[] = {QStringLiteral("打开微信，点击右上角「+」扫一扫"), QStringLiteral("扫描右侧小程序码，进入「Quindaroz」"),
                             QStringLiteral("也可在微信搜索小程序名称「Quindaroz」")};
    // The loop bound matches the three steps above; a step added to the array needs a higher bound
    // to be shown.
    for (int i = 0; i < 3; ++i) {
        auto *row = new QHBoxLayout;
        auto *number = new QLabel(QString::number(i + 1), left);
        number->setAlignment(Qt::AlignCenter);
        number->setFixedSize(22, 22);
        number->setStyleSheet(QStringLiteral("background: #FFE34D; border-radius: 5px; font-weight: 700;"));
        auto *text = new Text(steps[i], left);
        text->setWordWrap(true);
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        leftLayout->addLayout(row);
    }
    leftLayout->addStretch(1);
    auto *copyName = new QPushButton(appIcon(QStringLiteral("copy")), AppScope::literal(parent, QStringLiteral("复制小程序名称")), left);
    copyName->setObjectName(QStringLiteral("channelMiniCopyName"));
    leftLayout->addWidget(copyName);
    const QString copiedText = AppScope::t(parent, QStringLiteral("common.copied"), QStringLiteral("已复制"));
    QObject::connect(copyName, &QPushButton::clicked, body, [body, copiedText] {
        copyText(body, DesktopChannelSettings::miniProgramName(), copiedText);
    });
    layout->addWidget(left, 5);

    QWidget *right = card(body, QStringLiteral("channelMiniCode"));
    auto *rightLayout = new QVBoxLayout(right);
    auto *codeHeading = new Text(QStringLiteral("小程序码"), right);
    codeHeading->setStyleSheet(QStringLiteral("font-weight: 700;"));
    rightLayout->addWidget(codeHeading);
    rightLayout->addStretch(1);
    // The button shows a 186-pixel code inside a 210-pixel square, which leaves a white margin of
    // 12 pixels all round.
    const QPixmap code = miniProgramCode(186);
    auto *codeButton = new QPushButton(right);
    codeButton->setObjectName(QStringLiteral("channelMiniQr"));
    codeButton->setFixedSize(210, 210);
    codeButton->setIcon(code);
    codeButton->setIconSize(QSize(186, 186));
    codeButton->setStyleSheet(QStringLiteral("background: white; border: 1px solid #E5E7EB; border-radius: 12px;"));
    // The preview draws the code again at 460 pixels instead of enlarging the small one, so its
    // edges stay sharp.
    QObject::connect(codeButton, &QPushButton::clicked, body, [body] { previewPicture(body, miniProgramCode(460)); });
    rightLayout->addWidget(codeButton, 0, Qt::AlignHCenter);
    auto *hint = new Text(QStringLiteral("点击可放大查看"), right);
    hint->setAlignment(Qt::AlignCenter);
    rightLayout->addWidget(hint);
    rightLayout->addStretch(1);
    layout->addWidget(right, 4);
    return body;
}

// Wakes when the reply finishes or is deleted (with the dialog that owns it), through the application object:
// a reply deleted while awaited never finishes, and its waiter would stay suspended for ever.
class ReplyFinishedOrGone
{
public:
    explicit ReplyFinishedOrGone(QNetworkReply *reply)
        : m_reply(reply)
    {
    }
    // The connections have the application object as receiver, so they would outlast this awaiter
    // while the reply lives. Dropping them here keeps a later signal from scheduling another wake.
    ~ReplyFinishedOrGone()
    {
        QObject::disconnect(m_finished);
        QObject::disconnect(m_gone);
    }
    // A missing or already finished reply must not suspend: its signals won't come again, and
    // await_suspend connects to the reply without a null check.
    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Both signals may already be queued; only the first wakes (the awaiter may be gone by the second).
        const auto wake = [woken = std::make_shared<bool>(false), waiting] {
            // The functor is copied into both connections, so the flag is shared through a
            // pointer; separate flags would let each copy resume the coroutine once. It is set
            // before resuming because the coroutine may run on and destroy the awaiter during that
            // call.
            if (std::exchange(*woken, true))
                return;
            waiting.resume();
        };
        // Queued delivery resumes the coroutine from the event loop, not from inside the reply's
        // signal or its destructor, so the code after the wait sees a reply that is either intact
        // or fully gone.
        m_finished = QObject::connect(m_reply, &QNetworkReply::finished, QCoreApplication::instance(), wake,
                                      Qt::QueuedConnection);
        m_gone = QObject::connect(m_reply, &QObject::destroyed, QCoreApplication::instance(), wake,
                                  Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> m_reply;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_gone;
};

// Loads the customer-service code straight from its address (not through the image disk cache); a large QR
// symbol stands in while it loads and when it cannot be loaded. The request belongs to the tile: closing the
// dialog deletes it, and the task ends.
QCoro::Task<void> loadCustomerServiceCode(QPointer<QPushButton> tile, std::shared_ptr<QPixmap> loaded, QUrl address)
{
    // The button owns the manager and the manager owns its replies. Destroying the dialog
    // therefore destroys the reply, whose destroyed signal wakes the wait below.
    auto *network = new QNetworkAccessManager(tile.data());
    QNetworkRequest request{address};
    request.setTransferTimeout(15000);
    QPointer<QNetworkReply> reply = network->get(request);
    boundImageDownload(reply);
    co_await ReplyFinishedOrGone(reply.data());
    // The wait also ends when the reply was destroyed, so both pointers are checked before either
    // is used.
    if (!tile || !reply)
        co_return;
    reply->deleteLater();
    QPixmap picture;
    // A completed transfer is not enough, since the data might not be an image. The full picture
    // goes to the shared pixmap for the preview, while the button gets only a cropped copy.
    if (reply->error() == QNetworkReply::NoError && picture.loadFromData(reply->readAll()) && !picture.isNull()) {
        *loaded = picture;
        // Cover fit: fill the square, cut what overflows.
        const QPixmap cover = picture.scaled(QSize(200, 200), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        tile->setText(QString());
        // Takes the centre square of the scaled picture. A 300 x 150 picture is scaled to 400 x
        // 200, so the copy starts at x = 100 and cuts 100 pixels from each side.
        tile->setIcon(cover.copy((cover.width() - 200) / 2, (cover.height() - 200) / 2, 200, 200));
        tile->setIconSize(QSize(200, 200));
    }
}

QWidget *buildCustomerServiceBody(QWidget *parent, const QString &codeAddress)
{
    auto *body = new QWidget(parent);
    body->setObjectName(QStringLiteral("channelCustomerServiceBody"));
    auto *outer = new QHBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget *box = card(body, QStringLiteral("channelCustomerServiceCard"));
    box->setMaximumWidth(420);
    auto *layout = new QVBoxLayout(box);
    layout->setAlignment(Qt::AlignHCenter);
    layout->addWidget(symbol(box, QStringLiteral("headphones"), QStringLiteral("#E6F0FF")), 0, Qt::AlignHCenter);
    auto *title = new Text(QStringLiteral("扫码添加客服微信"), box);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    layout->addWidget(title, 0, Qt::AlignHCenter);
    auto *note = new Text(QStringLiteral("账号问题、使用指导，都可以找客服"), box);
    note->setStyleSheet(QStringLiteral("color: #6B7280;"));
    layout->addWidget(note, 0, Qt::AlignHCenter);
    auto *tile = new QPushButton(appIcon(QStringLiteral("qr_code")), QString(), box);
    tile->setObjectName(QStringLiteral("channelCustomerServiceQr"));
    tile->setFixedSize(220, 220);
    tile->setIconSize(QSize(120, 120));
    tile->setStyleSheet(QStringLiteral("background: white; border: 1px solid #E5E7EB; border-radius: 12px;"));
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    auto *hint = new Text(QStringLiteral("点击二维码可放大"), box);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    outer->addWidget(box);
    outer->addStretch(1);

    // Shared by the click handler and the download task, which may end in either order. It stays
    // null until a picture has been decoded.
    auto loaded = std::make_shared<QPixmap>();
    QObject::connect(tile, &QPushButton::clicked, body, [body, loaded] {
        // A click before the picture has arrived, or after its download failed, previews a white
        // square instead of an empty pixmap.
        QPixmap picture = *loaded;
        if (picture.isNull()) {
            picture = QPixmap(220, 220);
            picture.fill(Qt::white);
        }
        previewPicture(body, picture);
    });
    const QUrl address(codeAddress);
    if (address.isValid() && address.scheme() == QLatin1String("https"))
        startDetached(loadCustomerServiceCode(tile, loaded, address), QStringLiteral("customer service code"));
    return body;
}

// Parameters are taken by value because the coroutine goes on after the caller's expression has
// ended. The address is used only for the customer-service kind.
QCoro::Task<void> showIntroDialog(QWidget *parent, DesktopChannelIntroKind kind, QString customerServiceCodeAddress)
{
    // The customer-service wording is the default, and the two branches below replace it for the
    // other kinds.
    QString title = QStringLiteral("联系客服");
    QString caption = QStringLiteral("扫码添加客服微信，工作日更快回复");
    if (kind == DesktopChannelIntroKind::web) {
        title = AppScope::t(parent, QStringLiteral("webIntro.title"), QStringLiteral("电脑版"));
        caption = QStringLiteral("浏览器访问与大屏操作说明");
    } else if (kind == DesktopChannelIntroKind::miniProgram) {
        title = AppScope::t(parent, QStringLiteral("miniProgramIntroPage.title"), QStringLiteral("小程序版"));
        caption = QStringLiteral("微信小程序入口与使用说明");
    }
    // A QPointer, because the parent may destroy the dialog during the wait; the check at the end
    // then skips the deletion. The kind travels as an int and reaches channelSizeRule in that
    // form.
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(parent, title, caption, &desktop_channel_intro_dialog::channelSizeRule, static_cast<int>(kind));
    dialog->setObjectName(QStringLiteral("desktopChannelIntroDialog"));
    // Just one body is built. Its builder gets the dialog as parent, so the body is destroyed with
    // it, and so is whatever the body's widgets own.
    QWidget *body = kind == DesktopChannelIntroKind::web           ? desktop_channel_intro_dialog::buildWebBody(dialog)
                    : kind == DesktopChannelIntroKind::miniProgram ? desktop_channel_intro_dialog::buildMiniBody(dialog)
                                                                   : desktop_channel_intro_dialog::buildCustomerServiceBody(
                                                                         dialog, customerServiceCodeAddress);
    dialog->bodyLayout()->addWidget(body, 1);
    dialog->open();
    // Ends also when the dialog goes with its page (a route closed, a sign-out) without finishing.
    DialogFinished finished(dialog.data());
    co_await finished;
    if (dialog)
        dialog->deleteLater();
}

} // namespace desktop_channel_intro_dialog
} // namespace

// Always hands over the configured customer-service address, whatever the kind; showIntroDialog
// ignores it for the other two.
QCoro::Task<void> showDesktopChannelIntroDialog(QWidget *parent, DesktopChannelIntroKind kind)
{
    const QString codeAddress = DesktopChannelSettings::customerServiceQrUrl();
    co_await desktop_channel_intro_dialog::showIntroDialog(parent, kind, codeAddress);
}

QCoro::Task<void> showDesktopCustomerServiceDialog(QWidget *parent)
{
    co_await showDesktopChannelIntroDialog(parent, DesktopChannelIntroKind::customerService);
}

QCoro::Task<void> showDesktopCustomerServiceDialog(QWidget *parent, QString codeAddress)
{
    co_await desktop_channel_intro_dialog::showIntroDialog(parent, DesktopChannelIntroKind::customerService,
                                                           std::move(codeAddress));
}
