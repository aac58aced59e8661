/*
 * Shows a picture from an address, trying a cached file first, then bytes from the cache, then a
 * direct download. syncDiskCacheState() starts over whenever the address or a cache argument
 * changes; rebuild() then turns the stored path, bytes and resolving flag into what is displayed.
 * Slow steps run as detached tasks that carry the generation they started in and drop their result
 * if it is outdated. A decoded picture lands in acceptPicture() and a failed one in
 * pictureFailed(), which falls back to the direct road once before giving up. Decoded pictures and
 * the paths found are shared between instances.
 */
#include "core/widgets/app_network_image.h"

#include "core/auth/session_generation.h"
#include "core/utils/fire_and_forget.h"
#include "core/images/image_download_bound.h"
#include "core/images/image_decoding.h"
#include "core/images/image_memory_cache.h"
#include "core/network/process_network_manager.h"
#include "core/network/reply_wait.h"
#include "core/utils/stable_hash.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>
#include <QUrlQuery>
#include <QVariantAnimation>

#include <cmath>

Q_LOGGING_CATEGORY(lcNetworkImage, "qnz.widgets.network_image")

namespace {

const QString kDefaultNamespace = QStringLiteral("app_network_image");

// Identity -> the file last shown for it; shared by every instance, never cleared. An entry whose file has
// gone is skipped.
QHash<QString, QString> &cachedPathsByIdentity()
{
    static QHash<QString, QString> paths;
    return paths;
}

bool localFileExists(const QString &path)
{
    // A blank path is refused before the file system is asked, and a directory does not count as a
    // file.
    const QString trimmed = path.trimmed();
    return !trimmed.isEmpty() && QFileInfo(trimmed).isFile();
}

bool isRemoteUrl(const QString &address)
{
    return address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"));
}

// The toolkit-side loader of the direct road (not the disk cache).
QNetworkAccessManager &directLoader()
{
    // The guarded pointer turns null if the manager is destroyed, and the next call then makes a
    // new one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = newProcessNetworkManager();
    return *manager;
}

QString sizeSuffix(QSize size)
{
    // Part of every picture key, so decodes of one source at different sizes stay apart: a width
    // of 200 with a free height gives "|200x0".
    return QStringLiteral("|%1x%2").arg(size.width()).arg(size.height());
}

// Where the picture goes in `box` for a fit and an alignment; it may overflow the box (the caller clips).
QRectF fittedRect(QSizeF image, const QRectF &box, AppImageFit fit, Qt::Alignment alignment)
{
    if (image.isEmpty() || box.isEmpty())
        return {};
    // A 400x200 picture in a 100x100 box has sx = 0.25 and sy = 0.5: cover takes 0.5 and gives
    // 200x100, contain takes 0.25 and gives 100x50. The empty check above keeps these divisions
    // from dividing by zero.
    const qreal sx = box.width() / image.width();
    const qreal sy = box.height() / image.height();
    QSizeF size;
    switch (fit) {
    case AppImageFit::fill:
        return box;
    case AppImageFit::cover:
        size = image * std::max(sx, sy);
        break;
    case AppImageFit::contain:
        size = image * std::min(sx, sy);
        break;
    case AppImageFit::fitWidth:
        size = image * sx;
        break;
    case AppImageFit::fitHeight:
        size = image * sy;
        break;
    case AppImageFit::none:
        size = image;
        break;
    case AppImageFit::scaleDown:
        // The factor is capped at 1, so a picture smaller than the box keeps its size.
        size = image * std::min<qreal>(1, std::min(sx, sy));
        break;
    }
    // Centred unless a flag below moves it. An overflowing picture gets a negative offset: 200
    // wide in a box of 100 starts 50 to the left of it.
    qreal x = box.left() + (box.width() - size.width()) / 2;
    qreal y = box.top() + (box.height() - size.height()) / 2;
    if (alignment & Qt::AlignLeft)
        x = box.left();
    else if (alignment & Qt::AlignRight)
        x = box.right() - size.width();
    if (alignment & Qt::AlignTop)
        y = box.top();
    else if (alignment & Qt::AlignBottom)
        y = box.bottom() - size.height();
    return QRectF(QPointF(x, y), size);
}

bool sameCacheArguments(const AppNetworkImageOptions &a, const AppNetworkImageOptions &b)
{
    // Holds the options that decide the address, the cache entry, the decode size or the load
    // priority. A new option of that kind must be added here, or setOptions() will merely repaint
    // and keep the old picture. The remaining options are read when painting, fading or failing.
    return a.cacheKey == b.cacheKey && a.cacheVersion == b.cacheVersion && a.cacheNamespace == b.cacheNamespace
           && a.cacheWidth == b.cacheWidth && a.cacheHeight == b.cacheHeight && a.qiniuVariant == b.qiniuVariant
           && a.priority == b.priority;
}

} // namespace

// Resolution starts right here, before a placeholder or fallback can be set; their setters apply
// the current display state again to catch up.
AppNetworkImage::AppNetworkImage(QString url, AppNetworkImageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_url(std::move(url))
    , m_options(std::move(options))
{
    syncDiskCacheState();
}

AppNetworkImage::~AppNetworkImage() = default;

void AppNetworkImage::setPlaceholder(QWidget *placeholder)
{
    // The widget held so far is owned and deleted first, so the argument must not be that same
    // widget. Null just removes it.
    delete m_placeholder;
    m_placeholder = placeholder;
    if (placeholder)
        placeholder->setParent(this);
    // Reparenting hides a widget and brings no resize event for this one, so both the geometry and
    // the visibility must be applied by hand.
    layoutChildren();
    setDisplay(m_display);
}

void AppNetworkImage::setFallback(QWidget *fallback)
{
    delete m_fallback;
    m_fallback = fallback;
    if (fallback)
        fallback->setParent(this);
    layoutChildren();
    setDisplay(m_display);
}

void AppNetworkImage::setUrl(const QString &url)
{
    // Setting the same address again is not a retry: a failed direct load stays failed until the
    // address or a cache argument changes.
    if (url == m_url)
        return;
    m_url = url;
    syncDiskCacheState();
}

void AppNetworkImage::setOptions(const AppNetworkImageOptions &options)
{
    // Must be compared before m_options is overwritten.
    const bool resync = !sameCacheArguments(options, m_options);
    m_options = options;
    if (resync)
        syncDiskCacheState();
    else
        update();
}

AppQiniuImageVariant AppNetworkImage::variantFor(std::optional<AppQiniuImageVariant> variant,
                                                 std::optional<int> cacheWidth, std::optional<int> cacheHeight)
{
    if (variant)
        return *variant;
    if (!cacheWidth && !cacheHeight)
        return AppQiniuImageVariant::thumb;
    // A missing side counts as 0, so the larger given side decides: 480 still takes the thumb
    // variant, while 300x600 takes medium.
    const int larger = std::max(cacheWidth.value_or(0), cacheHeight.value_or(0));
    return larger <= 480 ? AppQiniuImageVariant::thumb : AppQiniuImageVariant::medium;
}

QString AppNetworkImage::imageUrl() const
{
    // Worked out anew on each call from the address and the options, so a result kept from before
    // a wait may differ from the present one.
    const QString resolved = AppImageUrl::resolveMediaUrl(m_url);
    if (resolved.isEmpty())
        return {};
    return AppImageUrl::displayUrl(resolved,
                                   variantFor(m_options.qiniuVariant, m_options.cacheWidth, m_options.cacheHeight));
}

// Removes parameters that merely defeat caches, so that addresses differing in those alone share
// one cache entry. For example "b=1&t=5&a=2&b=3" becomes "b=1&b=3&a=2": "t" goes, and repeated
// names are gathered where the name first appeared. Names are compared decoded and with their
// case.
QString AppNetworkImage::canonicalCacheUrl(const QString &address)
{
    static const QStringList dropped = {
        QStringLiteral("_"),      QStringLiteral("_t"),     QStringLiteral("cache"),     QStringLiteral("cache_bust"),
        QStringLiteral("cacheBust"), QStringLiteral("nonce"), QStringLiteral("r"),       QStringLiteral("rand"),
        QStringLiteral("random"), QStringLiteral("timestamp"), QStringLiteral("ts"),     QStringLiteral("t"),
    };
    const QString trimmed = address.trimmed();
    QUrl url(trimmed);
    if (!url.isValid() || !url.hasQuery())
        return trimmed;

    // Parameters grouped by name in the order of first appearance, each with all its values.
    QList<std::pair<QString, QStringList>> groups;
    // Split while still encoded; decoding first would turn an escaped "&" or "=" inside a value
    // into a separator.
    for (const QString &piece : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        QString name = eq < 0 ? piece : piece.left(eq);
        QString value = eq < 0 ? QString() : piece.mid(eq + 1);
        // "+" becomes a space before the percent escapes are undone, so that an escaped plus (%2B)
        // survives as a real plus.
        name = QUrl::fromPercentEncoding(name.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        value = QUrl::fromPercentEncoding(value.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == name; });
        if (group == groups.end())
            groups.append({name, {value}});
        else
            group->second.append(value);
    }
    bool droppedAny = false;
    QStringList kept;
    const auto formEncode = [](const QString &text) {
        // A real plus has already become %2B at this point, so each "+" put in here stands for a
        // space.
        return QString::fromLatin1(text.toUtf8().toPercentEncoding("*-._")).replace(QStringLiteral("%20"),
                                                                                      QStringLiteral("+"));
    };
    for (const auto &[name, values] : groups) {
        if (dropped.contains(name)) {
            droppedAny = true;
            continue;
        }
        for (const QString &value : values)
            kept << formEncode(name) + QLatin1Char('=') + formEncode(value);
    }
    // With nothing dropped, the address is returned as it came apart from trimming, so regrouping
    // and re-encoding cannot alter it.
    if (!droppedAny)
        return trimmed;
    // A null query also removes the "?", whereas an empty but non-null one would leave it.
    if (kept.isEmpty())
        url.setQuery(QString()); // no parameter left: no query at all
    else
        url.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

QString AppNetworkImage::effectiveCacheKey(const QString &canonical) const
{
    const QString key = m_options.cacheKey.trimmed();
    return key.isEmpty() ? stableHash(canonical) : key;
}

QString AppNetworkImage::effectiveCacheVersion(const QString &canonical) const
{
    // Without a given version the address itself serves as one, so a fixed cache key still gets a
    // new version when the address changes.
    const QString version = m_options.cacheVersion.trimmed();
    return version.isEmpty() ? canonical : version;
}

QString AppNetworkImage::cacheNamespaceForCache() const
{
    const QString ns = m_options.cacheNamespace.trimmed();
    return ns.isEmpty() ? kDefaultNamespace : ns;
}

QString AppNetworkImage::cacheIdentity(const QString &address) const
{
    const QString canonical = canonicalCacheUrl(address);
    // The address hash is included even when key and version are given, so two addresses under the
    // same key and version do not share a remembered file.
    return QStringList{m_options.cacheNamespace.trimmed(), effectiveCacheKey(canonical),
                       effectiveCacheVersion(canonical), stableHash(canonical)}
        .join(QLatin1Char('|'));
}

QSize AppNetworkImage::decodeSize() const
{
    return QSize(m_options.cacheWidth.value_or(0), m_options.cacheHeight.value_or(0));
}

void AppNetworkImage::syncDiskCacheState()
{
    // Comes first, so that every task started for the earlier state finds itself outdated when it
    // resumes.
    m_generation.next();
    // A new request may try the direct road again.
    m_directFailed = false;
    const QString address = imageUrl();
    // An empty or non-remote address has nothing to fetch: any earlier source is dropped and
    // rebuild() decides what to show.
    if (!isRemoteUrl(address)) {
        m_localPath.clear();
        m_memoryBytes.reset();
        m_resolving = false;
        rebuild();
        return;
    }
    const QString identity = cacheIdentity(address);
    const QString canonical = canonicalCacheUrl(address);
    QString winner;
    // Both lookups answer without waiting, so a picture seen before can appear without a
    // placeholder in between. The path last shown for this identity comes before the one the cache
    // remembers, and a path whose file has gone is passed over.
    for (const QString &candidate :
         {cachedPathsByIdentity().value(identity),
          NetworkImageFileCache::rememberedCachedPathSync(effectiveCacheKey(canonical), address,
                                                          cacheNamespaceForCache(), effectiveCacheVersion(canonical))}) {
        if (localFileExists(candidate)) {
            winner = candidate.trimmed();
            break;
        }
    }
    if (!winner.isEmpty()) {
        cachedPathsByIdentity().insert(identity, winner);
        m_localPath = winner;
        m_memoryBytes.reset();
        m_resolving = false;
        NetworkImageFileCache::markFileUsed(winner);
        rebuild();
        return;
    }
    m_localPath.clear();
    m_memoryBytes.reset();
    // Must be set before rebuild(): with no path, no bytes and no resolving flag, rebuild() would
    // start a direct download next to the cache lookup.
    m_resolving = true;
    rebuild();
    startDetached(resolveDiskCache(m_generation.current(), identity, address), QStringLiteral("network image resolution"));
}

QCoro::Task<void> AppNetworkImage::resolveDiskCache(quint64 generation, QString identity, QString address)
{
    QPointer<AppNetworkImage> self(this);
    // The cache arguments are read before the wait, while the options still belong to this
    // request.
    const QString canonical = canonicalCacheUrl(address);
    const QString key = effectiveCacheKey(canonical);
    const QString cacheNamespace = cacheNamespaceForCache();
    const QString version = effectiveCacheVersion(canonical);
    // Noted before the wait so that it can be compared afterwards.
    const quint64 session = SessionGeneration::current();
    const NetworkImageCacheDisplayData data
        = co_await NetworkImageFileCache::loadForDisplay(key, address, cacheNamespace, m_options.priority, version);
    // The pointer is tested first, since the second test reads members. An outdated answer is
    // dropped without being remembered.
    if (!self || !self->isCurrentCacheRequest(address, generation))
        co_return;
    // A file is preferred to bytes, and its path is remembered so that the next instance with this
    // identity finds it at once.
    if (localFileExists(data.path)) {
        cachedPathsByIdentity().insert(identity, data.path.trimmed());
        completeImageSource(address, generation, data.path.trimmed(), std::nullopt);
        co_return;
    }
    if (data.bytes && !data.bytes->isEmpty()) {
        completeImageSource(address, generation, QString(), data.bytes);
        co_return;
    }
    // The session ended while the cache was at it (its end drops the downloads of its screens): the screen is
    // on its way out, so the placeholder stays rather than the picture going out again on the direct road.
    if (SessionGeneration::current() != session)
        co_return;
    // Nothing from the cache: the build loads the address directly.
    if (m_resolving) {
        // With the flag down and neither path nor bytes stored, rebuild() ends in
        // startDirectLoad().
        m_resolving = false;
        rebuild();
    }
}

bool AppNetworkImage::isCurrentCacheRequest(const QString &address, quint64 generation) const
{
    // The address is compared as well as the generation, because imageUrl() is worked out afresh
    // and can change without a new generation.
    return m_generation.isCurrent(generation) && imageUrl() == address;
}

void AppNetworkImage::completeImageSource(const QString &address, quint64 generation, const QString &localPath,
                                          std::optional<QByteArray> memoryBytes)
{
    if (!isCurrentCacheRequest(address, generation))
        return;
    m_localPath = localPath;
    m_memoryBytes = std::move(memoryBytes);
    m_resolving = false;
    rebuild();
}

// Derives the display from the stored state in a fixed order: no image, file, bytes, still
// resolving, direct load. It can be called again at any time; the state has to be up to date
// before the call.
void AppNetworkImage::rebuild()
{
    if (!hasImage()) {
        // An empty wanted key matches no pending decode or download, so none of them can bring a
        // picture back.
        m_wantedKey.clear();
        m_image = QImage();
        m_imageKey.clear();
        setDisplay(Display::fallback);
        return;
    }
    if (localFileExists(m_localPath)) {
        NetworkImageFileCache::markFileUsed(m_localPath);
        const QString path = m_localPath.trimmed();
        // The "file|", "bytes|" and "net|" prefixes keep the roads apart in the memory cache, so a
        // picture obtained one way is not taken for another.
        showPicture(Display::file, QStringLiteral("file|") + path + sizeSuffix(decodeSize()), path, {});
        return;
    }
    if (!m_memoryBytes || m_memoryBytes->isEmpty()) {
        if (m_resolving) {
            // The placeholder, never the picture of an older address or version.
            m_wantedKey.clear();
            m_image = QImage();
            m_imageKey.clear();
            setDisplay(Display::placeholder);
            return;
        }
        startDirectLoad();
        return;
    }
    showPicture(Display::bytes,
                QStringLiteral("bytes|") + canonicalCacheUrl(imageUrl()) + sizeSuffix(decodeSize()), QString(),
                *m_memoryBytes);
}

void AppNetworkImage::showPicture(Display display, const QString &key, const QString &path, const QByteArray &bytes)
{
    // This very picture is already held, so the display state is all that may need changing: no
    // decoding, no fade and no imageShown().
    if (key == m_imageKey && !m_image.isNull()) {
        m_wantedKey = key;
        setDisplay(display);
        return;
    }
    // Set before any decoding starts, because a background decode compares its key with this one
    // when it resumes.
    m_wantedKey = key;
    if (std::optional<QImage> cached = ImageMemoryCache::instance().find(key)) {
        acceptPicture(display, key, *cached);
        return;
    }
    const bool large = path.isEmpty() ? isLargeImageBytes(bytes) : isLargeImageFile(path);
    if (!large) {
        // Small pictures are decoded here on the calling thread, which spares them a placeholder.
        const QImage image = path.isEmpty() ? decodeImageBytes(bytes, decodeSize()) : decodeImageFile(path, decodeSize());
        if (image.isNull())
            pictureFailed(display);
        else
            acceptPicture(display, key, image);
        return;
    }
    // Gapless: the previous picture stays while this one decodes.
    if (m_image.isNull())
        setDisplay(Display::placeholder);
    startDetached(decodeInBackground(m_generation.current(), key, path, bytes, decodeSize(), display),
                  QStringLiteral("network image decoding"));
}

QCoro::Task<void> AppNetworkImage::decodeInBackground(quint64 generation, QString key, QString path, QByteArray bytes,
                                                      QSize size, Display display)
{
    QPointer<AppNetworkImage> self(this);
    const QImage image = co_await decodeImageOffThread(path, bytes, size);
    // Three ways to be too late: the widget is gone, a new request has begun, or the same request
    // now wants another picture. The last happens without a new generation, for instance after a
    // switch to the direct road.
    if (!self || !m_generation.isCurrent(generation) || key != m_wantedKey)
        co_return;
    if (image.isNull())
        pictureFailed(display);
    else
        acceptPicture(display, key, image);
}

void AppNetworkImage::acceptPicture(Display display, const QString &key, const QImage &image, bool fade)
{
    // Also done for a picture that came from the cache, under the same key.
    ImageMemoryCache::instance().insert(key, image);
    m_image = image;
    m_imageKey = key;
    if (fade && m_options.fadeInDurationMs > 0) {
        startFadeIn();
    } else {
        // A fade still running from an earlier picture would go on writing m_opacity, so it is
        // stopped before full opacity is set.
        if (m_fade)
            m_fade->stop();
        m_opacity = 1;
    }
    setDisplay(display);
    Q_EMIT imageShown();
}

void AppNetworkImage::startFadeIn()
{
    // Made once and reused; the duration is set on every start because the options may have
    // changed.
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            update();
        });
    }
    // Starting a running animation does nothing, so it is stopped first and the fade begins again
    // from zero.
    m_fade->stop();
    m_fade->setDuration(m_options.fadeInDurationMs);
    // Set by hand so that a paint before the first animation step does not flash the picture at
    // full strength.
    m_opacity = 0;
    m_fade->start();
}

void AppNetworkImage::pictureFailed(Display display)
{
    // The direct road is the last one. The flag makes later rebuilds show the fallback instead of
    // downloading again, and onError is called last, when the state is already settled.
    if (display == Display::direct) {
        m_directFailed = true;
        m_wantedKey.clear();
        m_image = QImage();
        m_imageKey.clear();
        setDisplay(Display::fallback);
        if (m_options.onError)
            m_options.onError();
        return;
    }
    // A cached file or downloaded bytes that do not decode: load the address directly.
    qCInfo(lcNetworkImage) << "cached picture not decodable, loading directly";
    // Both sources are cleared, or the next rebuild() would choose the undecodable one again.
    m_localPath.clear();
    m_memoryBytes.reset();
    startDirectLoad();
}

void AppNetworkImage::startDirectLoad()
{
    if (m_directFailed) {
        setDisplay(Display::fallback);
        return;
    }
    const QString address = imageUrl();
    const QString key = QStringLiteral("net|") + address + sizeSuffix(decodeSize());
    // Repeated rebuilds while the placeholder waits for this address must not start a second
    // download.
    if (key == m_wantedKey && m_display == Display::placeholder)
        return; // already on its way
    if (key == m_imageKey && !m_image.isNull()) {
        m_wantedKey = key;
        setDisplay(Display::direct);
        return;
    }
    // loadDirect() copies m_wantedKey when it starts, so the key has to be in place before that
    // call.
    m_wantedKey = key;
    if (std::optional<QImage> cached = ImageMemoryCache::instance().find(key)) {
        acceptPicture(Display::direct, key, *cached);
        return;
    }
    // An earlier picture stays visible during the download; the placeholder is for when there is
    // none.
    if (m_image.isNull())
        setDisplay(Display::placeholder);
    startDetached(loadDirect(m_generation.current(), address), QStringLiteral("network image direct load"));
}

QCoro::Task<void> AppNetworkImage::loadDirect(quint64 generation, QString address)
{
    QPointer<AppNetworkImage> self(this);
    // Copied before the wait, since the member may name another picture by the time the reply
    // ends.
    const QString key = m_wantedKey;
    QNetworkRequest request{QUrl(address)};
    // In milliseconds: a transfer that stalls for 20 seconds ends with an error and takes the
    // failure path below.
    request.setTransferTimeout(20'000);
    QNetworkReply *reply = directLoader().get(request);
    boundImageDownload(reply);
    // Deleted later once this load is over, unless it was ended (deleted) already.
    const QPointer<QNetworkReply> heldReply(reply);
    const auto releaseReply = qScopeGuard([heldReply] {
        if (heldReply)
            heldReply->deleteLater();
    });
    // The download is this picture's alone: once the picture is gone it is ended, and this task ends at once
    // (the guard is already cleared when `destroyed` comes). Left running, it would download for no one. Ended,
    // not aborted: a failure the network thread has queued for it (a refused status as the picture goes) would
    // reach a reply already failed as cancelled, which Qt reports as its own fault (endUnfinished).
    QObject::connect(this, &QObject::destroyed, reply, [reply] { endUnfinished(reply); });
    // Also resumes when the reply goes unfinished (the picture gone, its loader deleted at exit).
    ReplyFinished replyWait(reply);
    const bool finished = co_await replyWait;
    // The order matters: an unfinished reply may already be deleted and the widget may be gone, so
    // neither is used before these tests pass.
    if (!finished || !self || !m_generation.isCurrent(generation) || key != m_wantedKey)
        co_return;
    if (reply->error() != QNetworkReply::NoError) {
        qCInfo(lcNetworkImage) << "direct load failed:" << reply->error();
        pictureFailed(Display::direct);
        co_return;
    }
    const QByteArray bytes = reply->readAll();
    QImage image;
    if (isLargeImageBytes(bytes)) {
        const auto wantedSize = decodeSize();
        image = co_await decodeImageOffThread(QString(), bytes, wantedSize);
        // Checked a second time, because the widget, the request or the wanted key may have
        // changed during the decoding as well.
        if (!self || !m_generation.isCurrent(generation) || key != m_wantedKey)
            co_return;
    } else {
        image = decodeImageBytes(bytes, decodeSize());
    }
    // Empty or undecodable bytes give a null image and count as a failed load. The last argument
    // asks for the fade, which pictures from the cache do not get.
    if (image.isNull())
        pictureFailed(Display::direct);
    else
        acceptPicture(Display::direct, key, image, true);
}

// Keeps the two child widgets in step with the state: the placeholder and the fallback are never
// visible together, and both are hidden while a picture shows. Setting m_display directly would
// leave them behind.
void AppNetworkImage::setDisplay(Display display)
{
    m_display = display;
    if (m_placeholder)
        m_placeholder->setVisible(display == Display::placeholder);
    if (m_fallback)
        m_fallback->setVisible(display == Display::fallback);
    update();
}

void AppNetworkImage::layoutChildren()
{
    if (m_placeholder)
        m_placeholder->setGeometry(rect());
    if (m_fallback)
        m_fallback->setGeometry(rect());
}

void AppNetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void AppNetworkImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, bool(m_options.borderRadius));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_options.filterQuality == Qt::SmoothTransformation);
    const QRectF box = rect();
    // The clip is needed in both cases, because cover and some other fits return a rectangle
    // larger than the box.
    if (m_options.borderRadius && *m_options.borderRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, *m_options.borderRadius, *m_options.borderRadius);
        painter.setClipPath(clip);
    } else {
        painter.setClipRect(box);
    }
    painter.fillRect(box, m_options.backgroundColor);
    const bool showsPicture = m_display == Display::file || m_display == Display::bytes || m_display == Display::direct;
    if (!showsPicture || m_image.isNull())
        return;
    // Set after the background is filled, so the picture alone fades in, over a background at full
    // strength.
    painter.setOpacity(m_opacity);
    painter.drawImage(fittedRect(m_image.size(), box, m_options.fit, m_options.alignment), m_image);
}
