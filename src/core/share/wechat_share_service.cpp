/*
 * Sends pictures and mini program cards through a registered WechatSdk and turns each outcome into
 * true or false. One process-wide State holds the SDK, the card settings and the slot for an
 * awaited response. A picture is resolved to bytes and handed over whole, while a card's thumbnail
 * is first shrunk to fit two byte limits. After the SDK accepts a card, the share puts a
 * PendingResponse into the slot, which the SDK's listener fills, and waits a limited time for it.
 * registerSdk has to come first, as every share answers false without an SDK.
 */
#include "core/share/wechat_share_service.h"

#include "build_config.h"
#include "core/network/process_network_manager.h"
#include "core/share/share_image_source.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QCoroSignal>

#include <cmath>

Q_LOGGING_CATEGORY(lcWechat, "QNZ_WECHAT")

namespace wechat_share_service {

// Both limits are inclusive: data of exactly 32,768 bytes passes as a thumbnail unchanged.
constexpr qsizetype thumbLimit = 32 * 1024;
constexpr qsizetype hdImageLimit = 128 * 1024;

// The share response a card share is waiting for: at most one at a time.
class PendingResponse : public QObject
{
    Q_OBJECT
public:
    // Empty until an answer comes, which is how the waiter tells a time-out from a response.
    std::optional<WechatShareResponse> response;

    // The first answer wins and later ones are dropped. The value is stored before the signal
    // because the signal may resume the waiter, which reads it.
    void fill(const WechatShareResponse &value)
    {
        if (response)
            return;
        response = value;
        Q_EMIT arrived();
    }

Q_SIGNALS:
    void arrived();
};

struct State {
    // Null until registerSdk is called, and again after it is called with null.
    std::shared_ptr<WechatSdk> sdk;
    // Unset means the values from BuildConfig; see cardSettings().
    std::optional<WechatCardSettings> settings;
    std::chrono::milliseconds responseWait{5000};
    // Shared by the waiting coroutine and the listener; null while no card waits for an answer.
    std::shared_ptr<PendingResponse> pending;
};

// No lock guards this state, so its users have to stay on one thread.
State &state()
{
    static State s;
    return s;
}

// The download client: made on first use and ended as the application object goes (newProcessNetworkManager;
// the handle owns nothing).
std::shared_ptr<QNetworkAccessManager> downloadClient()
{
    static QPointer<QNetworkAccessManager> client;
    // The QPointer turns null when the client is destroyed, so a later call makes a new one and
    // does not hand out a dangling pointer.
    if (!client)
        client = newProcessNetworkManager();
    return std::shared_ptr<QNetworkAccessManager>(client.data(), [](QNetworkAccessManager *) {});
}

void log(const QString &message)
{
    qCInfo(lcWechat).noquote() << QStringLiteral("QNZ_WECHAT ") + message;
}

// The size a picture of `size` takes with its longest side at most `maxSide` (never enlarged, at least 1 px).
QSize targetSize(QSize size, int maxSide)
{
    // `size` must be at least 1 x 1, since std::clamp needs its lower bound not above its upper.
    // 4000 x 3000 at 200 scales by 0.05 to 200 x 150; a 5000 x 10 strip scales by 0.04 to 200 x
    // 0.4, and the clamp lifts the rounded 0 to 1.
    const int longest = std::max(size.width(), size.height());
    const double scale = longest > maxSide ? double(maxSide) / longest : 1.0;
    return QSize(std::clamp(int(std::lround(size.width() * scale)), 1, size.width()),
                 std::clamp(int(std::lround(size.height() * scale)), 1, size.height()));
}

std::optional<QByteArray> encodePng(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return std::nullopt;
    return png;
}

// The first frame of `bytes` decoded at most `maxSide` on its longest side (the decoder scales while it reads
// where it can), with the picture's own size; a null image when the bytes are no picture.
QImage decodeAt(const QByteArray &bytes, int maxSide, QSize *original)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // On this way out `original` is left unset, so callers must check for a null image before
    // using it.
    if (!size.isValid() || size.isEmpty())
        return {};
    *original = size;
    // Has to be set before read(), so that a large photo need not be held at full size where the
    // decoder can scale.
    reader.setScaledSize(targetSize(size, maxSide));
    return reader.read();
}

// `ladder` must not be empty and must run from large to small: its first step sets the size of the
// single decode, and the first result within the limit wins, which is then the largest that fits.
std::optional<QByteArray> fitWithin(const QByteArray &bytes, qsizetype limit, std::initializer_list<int> ladder)
{
    if (bytes.isEmpty())
        return std::nullopt;
    // Small data is returned as it is, in its own format and without a check that it is a picture.
    if (bytes.size() <= limit)
        return bytes;
    // One decode at the first step; the smaller steps scale that picture down instead of decoding again.
    QSize original;
    const QImage first = decodeAt(bytes, *ladder.begin(), &original);
    if (first.isNull())
        return std::nullopt;
    for (int side : ladder) {
        // Computed from the original size, not from the previous step, so rounding does not add
        // up. A 150 x 100 picture stays 150 x 100 at 200 and at 160 and first shrinks at 128, to
        // 128 x 85.
        const QSize target = targetSize(original, side);
        const QImage step = target == first.size() ? first : first.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const std::optional<QByteArray> png = encodePng(step);
        if (png && png->size() <= limit)
            return png;
    }
    // Even the smallest step was too large or could not be encoded.
    return std::nullopt;
}

QCoro::Task<bool> shareImage(QString source, QString description, WechatScene scene, QString title)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty() || !WechatShareService::isAvailable())
        co_return false;
    try {
        // A failed download throws here, and the catch below makes it a plain false.
        const std::optional<QByteArray> bytes = co_await WechatShareService::resolveImageBytes(trimmed);
        if (!bytes || bytes->isEmpty())
            co_return false;
        // Read again after the wait, because the SDK may have been replaced or removed during the
        // download; the local pointer keeps it alive through the next one.
        const std::shared_ptr<WechatSdk> sdk = state().sdk;
        if (!sdk)
            co_return false;
        WechatImageShare share{*bytes, scene, title, description};
        co_return co_await sdk->shareImage(std::move(share));
    } catch (...) {
        co_return false;
    }
}

// The first response within the wait, or nullopt; the pending slot is cleared on every way out.
QCoro::Task<std::optional<WechatShareResponse>> waitForShareResponse()
{
    auto pending = std::make_shared<PendingResponse>();
    state().pending = pending;
    // A destructor does the clearing, so it also happens when the coroutine is destroyed while
    // waiting. The comparison spares the slot of a later card share that has replaced this one.
    struct Clear {
        std::shared_ptr<PendingResponse> mine;
        ~Clear()
        {
            if (state().pending == mine)
                state().pending.reset();
        }
    } clear{pending};
    if (!pending->response) {
        const auto responseWait = state().responseWait;
        // The awaited result is not used: after a time-out `response` is still empty, and that is
        // what the caller gets.
        co_await qCoro(pending.get(), &PendingResponse::arrived, responseWait);
    }
    const std::optional<WechatShareResponse> &response = pending->response;
    co_return response;
}

void attachListener(WechatSdk &sdk)
{
    // The slot is looked up at each response, so one listener serves every later wait, and a
    // response that comes while nobody waits is dropped. The local pointer keeps the object alive
    // while fill() signals, since the resumed waiter may clear the slot.
    sdk.setListener([](const WechatShareResponse &response) {
        if (const std::shared_ptr<PendingResponse> pending = state().pending)
            pending->fill(response);
    });
}

} // namespace wechat_share_service

bool WechatShareService::isAvailable()
{
    const std::shared_ptr<WechatSdk> &sdk = wechat_share_service::state().sdk;
    return sdk && sdk->isInstalled();
}

void WechatShareService::registerSdk(std::shared_ptr<WechatSdk> sdk)
{
    // Attached before the pointer is moved away below, after which `sdk` is empty.
    if (sdk)
        wechat_share_service::attachListener(*sdk);
    wechat_share_service::state().sdk = std::move(sdk);
}

void WechatShareService::setCardSettings(WechatCardSettings settings)
{
    wechat_share_service::state().settings = std::move(settings);
}

WechatCardSettings WechatShareService::cardSettings()
{
    const std::optional<WechatCardSettings> &set = wechat_share_service::state().settings;
    if (set)
        return *set;
    return {QString::fromUtf8(BuildConfig::miniProgramCardWebUrl), QString::fromUtf8(BuildConfig::miniProgramAccountId)};
}

void WechatShareService::setResponseWaitForTesting(std::chrono::milliseconds wait)
{
    wechat_share_service::state().responseWait = wait;
}

QCoro::Task<bool> WechatShareService::shareImageToSession(QString source, QString description, QString title)
{
    // Not a coroutine itself: the arguments move into the inner coroutine, whose task is passed
    // straight on.
    return wechat_share_service::shareImage(std::move(source), std::move(description), WechatScene::session,
                                            std::move(title));
}

QCoro::Task<bool> WechatShareService::shareImageToTimeline(QString source, QString description, QString title)
{
    return wechat_share_service::shareImage(std::move(source), std::move(description), WechatScene::timeline,
                                            std::move(title));
}

QCoro::Task<bool> WechatShareService::shareMiniProgramToSession(QString description, QString path,
                                                                std::optional<QByteArray> thumbnail, QString title)
{
    using namespace wechat_share_service;
    const WechatCardSettings settings = cardSettings();
    const QString webPageUrl = settings.webPageUrl.trimmed();
    const QString accountId = settings.accountId.trimmed();
    const QString trimmedPath = path.trimmed();
    const QString trimmedTitle = title.trimmed();
    // A card lacking its web address, account, path or title is turned down before the SDK is
    // asked; blanks alone count as missing.
    if (webPageUrl.isEmpty() || accountId.isEmpty() || trimmedPath.isEmpty() || trimmedTitle.isEmpty())
        co_return false;
    if (!isAvailable())
        co_return false;
    try {
        const std::shared_ptr<WechatSdk> sdk = state().sdk;
        WechatMiniProgramCard card;
        card.webPageUrl = webPageUrl;
        card.userName = accountId;
        card.path = trimmedPath;
        // A thumbnail that cannot be made to fit is left out and the card still goes. Both sizes
        // are made from the same input, each with its own limit.
        card.thumbData = thumbnail ? normalizeThumbData(*thumbnail) : std::nullopt;
        card.hdImageData = thumbnail ? normalizeHdImageData(*thumbnail) : std::nullopt;
        card.title = trimmedTitle;
        card.description = description.trimmed();
        const bool accepted = co_await sdk->shareMiniProgram(std::move(card));
        log(QStringLiteral("share_mini_program_result ok=%1 path=%2")
                .arg(accepted ? QStringLiteral("true") : QStringLiteral("false"), trimmedPath));
        if (!accepted)
            co_return false;
        const std::optional<WechatShareResponse> response = co_await waitForShareResponse();
        // No answer within the wait (5 s by default) counts as success, because the SDK has
        // already accepted the card.
        if (!response)
            co_return true;
        log(QStringLiteral("share_mini_program_response errCode=%1 errStr=%2 type=%3")
                .arg(response->errCode)
                .arg(response->errStr)
                .arg(response->type));
        // Any code other than 0 makes an accepted card a failed share.
        co_return response->errCode == 0;
    } catch (...) {
        co_return false;
    }
}

// Expects a trimmed source: with a leading blank a web address would not be recognised and would
// be taken for a local path.
QCoro::Task<std::optional<QByteArray>> WechatShareService::resolveImageBytes(QString source)
{
    if (isWebImageSource(source)) {
        const std::shared_ptr<QNetworkAccessManager> http = wechat_share_service::downloadClient();
        const QByteArray bytes = co_await downloadImageBytes(http, source);
        co_return bytes.isEmpty() ? std::nullopt : std::optional<QByteArray>(bytes);
    }
    const std::optional<QString> file = allowedLocalImageFile(source);
    if (!file || !QFile::exists(*file))
        co_return std::nullopt;
    QFile local(*file);
    // A file that exists but cannot be opened throws, unlike a missing one, which gives nullopt.
    if (!local.open(QIODevice::ReadOnly))
        throw std::runtime_error("the image file could not be read");
    // An empty file gives an empty array and not nullopt, so callers have to test for both.
    co_return local.readAll();
}

std::optional<QByteArray> WechatShareService::normalizeThumbData(const QByteArray &bytes)
{
    return wechat_share_service::fitWithin(bytes, wechat_share_service::thumbLimit, {200, 160, 128, 96, 72});
}

std::optional<QByteArray> WechatShareService::normalizeHdImageData(const QByteArray &bytes)
{
    return wechat_share_service::fitWithin(bytes, wechat_share_service::hdImageLimit, {512, 384, 320, 256, 200});
}

std::optional<QByteArray> WechatShareService::resizeImageToPng(const QByteArray &bytes, int maxSide)
{
    // Unlike the two functions above, this one encodes anew even when the data is small. 1000 x
    // 500 at 100 gives a PNG of 100 x 50, while a picture already within `maxSide` keeps its size.
    if (bytes.isEmpty() || maxSide < 1)
        return std::nullopt;
    QSize original;
    return wechat_share_service::encodePng(wechat_share_service::decodeAt(bytes, maxSide, &original));
}

#include "wechat_share_service.moc"
