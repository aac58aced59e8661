// Sharing to WeChat: an image to a chat or to the timeline, and a mini-program card to a chat, through a small
// SDK seam (WechatSdk). This client registers no SDK, so isAvailable() is false: every share answers false at
// once, sends nothing and downloads nothing, and each caller takes its own fallback (the share media service,
// the album, the clipboard). The steps behind a registered SDK still hold the card's format and the image size
// limits; tests register a fake SDK to exercise them. resolveImageBytes does real work either way: it turns an
// image address or an allowed local path into bytes (the product detail loads its card thumbnail with it).
//
// Everything runs on the UI thread. One card share waits at a time for the SDK's response.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

enum class WechatScene {
    session,  // a chat
    timeline, // the WeChat timeline ("Moments")
};

struct WechatImageShare {
    QByteArray image;
    WechatScene scene = WechatScene::session;
    QString title;
    QString description;
};

// A mini-program card; the mini-program type is always the release type.
struct WechatMiniProgramCard {
    QString webPageUrl;  // opened by WeChat clients without mini-program support
    QString userName;    // the mini program's account id
    QString path;        // the page path with its query
    bool withShareTicket = false;
    std::optional<QByteArray> hdImageData;
    WechatScene scene = WechatScene::session;
    QString title;
    QString description;
    std::optional<QByteArray> thumbData;
};

struct WechatShareResponse {
    int errCode = 0;
    QString errStr;
    int type = 0;
};

// What the service needs of a WeChat client SDK. The SDK reports share responses through respond(), which
// hands them to the listener the service attached.
class WechatSdk
{
public:
    virtual ~WechatSdk() = default;
    virtual bool isInstalled() const = 0;
    // Whether the SDK accepted the request.
    virtual QCoro::Task<bool> shareImage(WechatImageShare share) = 0;
    virtual QCoro::Task<bool> shareMiniProgram(WechatMiniProgramCard card) = 0;

    void respond(const WechatShareResponse &response)
    {
        if (m_listener)
            m_listener(response);
    }
    void setListener(std::function<void(const WechatShareResponse &)> listener) { m_listener = std::move(listener); }

private:
    std::function<void(const WechatShareResponse &)> m_listener;
};

// The two build settings a card needs (the mini program's web page address and its account id).
struct WechatCardSettings {
    QString webPageUrl;
    QString accountId;
};

class WechatShareService
{
public:
    WechatShareService() = delete;

    // True only when an SDK is registered and reports WeChat installed; never in this client.
    static bool isAvailable();

    // None of the shares throws; false when the share did not happen (always, in this client).
    static QCoro::Task<bool> shareImageToSession(QString source, QString description, QString title);
    static QCoro::Task<bool> shareImageToTimeline(QString source, QString description, QString title);
    // True when the card was accepted and WeChat answered errCode 0, or gave no answer within the wait (5 s).
    static QCoro::Task<bool> shareMiniProgramToSession(QString description, QString path,
                                                       std::optional<QByteArray> thumbnail, QString title);

    // The bytes of a web address (downloaded within 20 s; "http://" or "https://" in exact case) or of a local
    // file inside the application's cache and temporary folders; nullopt when nothing was found (any other
    // local path counts as not found). Download and read failures pass to the caller.
    static QCoro::Task<std::optional<QByteArray>> resolveImageBytes(QString source);

    // A card thumbnail within 32 KiB: unchanged when it fits, else re-encoded as PNG down the ladder 200, 160,
    // 128, 96, 72 px (longest side) until one fits; nullopt when none does or the bytes are empty.
    static std::optional<QByteArray> normalizeThumbData(const QByteArray &bytes);
    // The card's large picture within 128 KiB, by the ladder 512, 384, 320, 256, 200 px.
    static std::optional<QByteArray> normalizeHdImageData(const QByteArray &bytes);
    // The first frame re-encoded as PNG with its longest side at most `maxSide` (never enlarged).
    static std::optional<QByteArray> resizeImageToPng(const QByteArray &bytes, int maxSide);

    // The SDK (null: none, as in this client) and the card settings; the build's settings unless replaced.
    static void registerSdk(std::shared_ptr<WechatSdk> sdk);
    static void setCardSettings(WechatCardSettings settings);
    static WechatCardSettings cardSettings();
    // How long a card share waits for the SDK's response (5 s); tests shorten it.
    static void setResponseWaitForTesting(std::chrono::milliseconds wait);
};
