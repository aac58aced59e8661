#include "core/images/thumbnail_image_loader.h"

#include "core/images/app_image_url.h"
#include "core/images/image_decoding.h"
#include "core/images/image_memory_cache.h"
#include "core/images/network_image_file_cache.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/stable_hash.h"
#include "core/widgets/app_network_image.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace thumbnail_image_loader {

// The disk-cache binding AppNetworkImage uses for the same address, so both find each other's files.
const QString kNamespace = QStringLiteral("app_network_image");

QString displayAddress(const QString &reference)
{
    const QString resolved = AppImageUrl::resolveMediaUrl(reference);
    return resolved.isEmpty() ? QString() : AppImageUrl::displayUrl(resolved, AppQiniuImageVariant::thumb);
}

bool isRemote(const QString &address)
{
    return address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"));
}

bool isFile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace thumbnail_image_loader

ThumbnailImageLoader::ThumbnailImageLoader(QSize decodeSize, QObject *parent)
    : QObject(parent)
    , m_decodeSize(decodeSize)
{
}

QString ThumbnailImageLoader::memoryKey(const QString &address) const
{
    // Joined, not formatted with arg(): every first ask of a picture in a paint builds one.
    return QLatin1String("thumb|") + address + QLatin1Char('|') + QString::number(m_decodeSize.width())
           + QLatin1Char('x') + QString::number(m_decodeSize.height());
}

ThumbnailImageLoader::State ThumbnailImageLoader::state(const QString &reference) const
{
    return m_states.value(reference, State::none);
}

QImage ThumbnailImageLoader::image(const QString &reference)
{
    using namespace thumbnail_image_loader;
    const State known = state(reference);
    if (known == State::failed || known == State::loading)
        return {};
    const QString address = displayAddress(reference);
    if (!isRemote(address)) {
        m_states.insert(reference, State::failed);
        return {};
    }
    if (std::optional<QImage> cached = ImageMemoryCache::instance().find(memoryKey(address))) {
        m_states.insert(reference, State::ready);
        return *cached;
    }
    // A small file already on disk shows in this very frame.
    const QString canonical = AppNetworkImage::canonicalCacheUrl(address);
    const QString path =
        NetworkImageFileCache::rememberedCachedPathSync(stableHash(canonical), address, kNamespace, canonical);
    if (isFile(path) && !isLargeImageFile(path)) {
        const QImage decoded = decodeImageFile(path, m_decodeSize);
        if (!decoded.isNull()) {
            NetworkImageFileCache::markFileUsed(path);
            ImageMemoryCache::instance().insert(memoryKey(address), decoded);
            m_states.insert(reference, State::ready);
            return decoded;
        }
    }
    m_states.insert(reference, State::loading);
    if (m_queued.isEmpty())
        QTimer::singleShot(0, this, &ThumbnailImageLoader::startQueuedLoads);
    m_queued.append({reference, address});
    return {};
}

void ThumbnailImageLoader::startQueuedLoads()
{
    // Taken first: a load that ends at once may lead to a paint that queues the next batch.
    const QList<QueuedLoad> batch = std::exchange(m_queued, {});
    for (const QueuedLoad &queued : batch)
        startDetached(load(queued.reference, queued.address), QStringLiteral("list thumbnail"));
}

QCoro::Task<void> ThumbnailImageLoader::load(QString reference, QString address)
{
    using namespace thumbnail_image_loader;
    QPointer<ThumbnailImageLoader> self(this);
    const QString canonical = AppNetworkImage::canonicalCacheUrl(address);
    const QString key = stableHash(canonical);
    const NetworkImageCacheDisplayData data = co_await NetworkImageFileCache::loadForDisplay(
        key, address, kNamespace, NetworkImageLoadPriority::foreground, canonical);
    if (!self)
        co_return;
    const QString path = data.path.trimmed();
    const QByteArray bytes = data.bytes.value_or(QByteArray());
    if (!isFile(path) && bytes.isEmpty()) {
        finish(reference, QImage());
        co_return;
    }
    // Named first: GCC 12 mishandles temporaries built inside a co_await expression.
    const QString filePath = isFile(path) ? path : QString();
    const QByteArray fileBytes = filePath.isEmpty() ? bytes : QByteArray();
    const QSize size = m_decodeSize;
    const QImage decoded = co_await decodeImageOffThread(filePath, fileBytes, size);
    if (!self)
        co_return;
    if (!decoded.isNull())
        ImageMemoryCache::instance().insert(memoryKey(address), decoded);
    finish(reference, decoded);
}

void ThumbnailImageLoader::finish(const QString &reference, const QImage &image)
{
    m_states.insert(reference, image.isNull() ? State::failed : State::ready);
    if (!image.isNull())
        Q_EMIT imageReady(reference);
}
