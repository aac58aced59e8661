// The element every screen shows a remote image with. The stored reference becomes an address of the image CDN
// with a style that fits the decode size (`thumb` up to 480 px, `medium` above). A file of the disk cache shows
// in the very first frame (the lookup is synchronous, and a process-wide map of identities skips even that the
// second time); otherwise a placeholder shows while the cache fetches the image, the downloaded bytes show as
// soon as they arrive, and only when the cache gives nothing is the address loaded directly, with the fallback
// when that fails too.
//
// Decoded pictures live in the shared ImageMemoryCache. Small pictures decode on the spot; camera-size ones
// decode on a worker thread while the previous picture stays on screen (gapless).
//
// Results that arrive after a newer synchronisation, for another address, or after the widget is gone are
// dropped: every asynchronous step carries the request generation and holds a QPointer to the widget.
#pragma once

#include "core/images/app_image_url.h"
#include "core/images/network_image_file_cache.h"
#include "core/lists/load_generation.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

// How a picture fills its box.
enum class AppImageFit {
    cover,
    contain,
    fill,
    fitWidth,
    fitHeight,
    none,
    scaleDown,
};

struct AppNetworkImageOptions {
    AppImageFit fit = AppImageFit::cover;
    std::optional<qreal> borderRadius;              // clip to rounded corners when given
    QColor backgroundColor = QColor(0xF8, 0xF9, 0xFA);
    Qt::Alignment alignment = Qt::AlignCenter;
    Qt::TransformationMode filterQuality = Qt::SmoothTransformation;
    int fadeInDurationMs = 150;                     // fade-in of a directly loaded picture; 0 or less: none
    std::optional<int> cacheWidth;                  // decode size in pixels; also chooses the CDN style
    std::optional<int> cacheHeight;
    std::optional<AppQiniuImageVariant> qiniuVariant; // overrides the choice by size
    QString cacheNamespace = QStringLiteral("app_network_image");
    QString cacheKey;                               // blank: the stable hash of the canonical address
    QString cacheVersion;                           // blank: the canonical address
    NetworkImageLoadPriority priority = NetworkImageLoadPriority::foreground;
    std::function<void()> onError;                  // the direct load failed
};

class QVariantAnimation;

class AppNetworkImage : public QWidget
{
    Q_OBJECT
public:
    // What the widget shows at the moment.
    enum class Display {
        fallback,    // no image, or the direct load failed
        placeholder, // on its way
        file,        // a file of the disk cache
        bytes,       // freshly downloaded bytes
        direct,      // loaded straight from the address
    };
    Q_ENUM(Display)

    explicit AppNetworkImage(QString url, AppNetworkImageOptions options = {}, QWidget *parent = nullptr);
    ~AppNetworkImage() override;

    // Custom placeholder and fallback elements; the widget takes them over.
    void setPlaceholder(QWidget *placeholder);
    void setFallback(QWidget *fallback);

    // A new url or new options: the cache is consulted again only when a cache-relevant argument changed
    // (url, key, version, namespace, decode size, variant, priority).
    void setUrl(const QString &url);
    void setOptions(const AppNetworkImageOptions &options);
    const AppNetworkImageOptions &options() const { return m_options; }

    // The address that is loaded: the resolved reference with the CDN style; "" when there is no image.
    QString imageUrl() const;
    bool hasImage() const { return !imageUrl().isEmpty(); }
    Display display() const { return m_display; }
    // The picture on screen (null while there is none).
    const QImage &currentImage() const { return m_image; }
    // The opacity the picture is painted with: below 1 only while a directly loaded picture fades in.
    qreal pictureOpacity() const { return m_opacity; }

    // The address without query parameters that only defeat caches ("t", "ts", "_", "nonce", ...).
    static QString canonicalCacheUrl(const QString &address);
    static AppQiniuImageVariant variantFor(std::optional<AppQiniuImageVariant> variant, std::optional<int> cacheWidth,
                                           std::optional<int> cacheHeight);

Q_SIGNALS:
    // A picture is on screen (file, bytes or direct).
    void imageShown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString effectiveCacheKey(const QString &canonical) const;
    QString effectiveCacheVersion(const QString &canonical) const;
    QString cacheNamespaceForCache() const;
    QString cacheIdentity(const QString &address) const;
    QSize decodeSize() const;

    void syncDiskCacheState();
    QCoro::Task<void> resolveDiskCache(quint64 generation, QString identity, QString address);
    bool isCurrentCacheRequest(const QString &address, quint64 generation) const;
    void completeImageSource(const QString &address, quint64 generation, const QString &localPath,
                             std::optional<QByteArray> memoryBytes);

    // Shows what the state asks for (the build of a frame).
    void rebuild();
    void showPicture(Display display, const QString &key, const QString &path, const QByteArray &bytes);
    QCoro::Task<void> decodeInBackground(quint64 generation, QString key, QString path, QByteArray bytes, QSize size,
                                         Display display);
    // `fade`: the picture arrived from a direct load that was not answered at once.
    void acceptPicture(Display display, const QString &key, const QImage &image, bool fade = false);
    void startFadeIn();
    void pictureFailed(Display display);
    void startDirectLoad();
    QCoro::Task<void> loadDirect(quint64 generation, QString address);
    void setDisplay(Display display);
    void layoutChildren();

    QString m_url;
    AppNetworkImageOptions m_options;
    QPointer<QWidget> m_placeholder;
    QPointer<QWidget> m_fallback;

    // Synchronisation state.
    LoadGeneration m_generation;
    QString m_localPath;
    std::optional<QByteArray> m_memoryBytes;
    bool m_resolving = false;

    // What is on screen and what is wanted.
    Display m_display = Display::placeholder;
    QImage m_image;
    QString m_imageKey;  // memory-cache key of m_image
    QString m_wantedKey; // memory-cache key being decoded or loaded
    bool m_directFailed = false;
    qreal m_opacity = 1;
    QVariantAnimation *m_fade = nullptr;
};
