/*
 * Holds decoded images in a list ordered by last use, with a hash from each key to its list node,
 * so that lookup and eviction need no scan. Adding or dropping an entry must change the list, the
 * hash and the byte total together.
 */
#include "core/images/image_memory_cache.h"

ImageMemoryCache &ImageMemoryCache::instance()
{
    static ImageMemoryCache cache;
    return cache;
}

ImageMemoryCache::ImageMemoryCache(int maxImages, qint64 maxBytes)
    : m_maxImages(maxImages)
    , m_maxBytes(maxBytes)
{
}

void ImageMemoryCache::setLimits(int maxImages, qint64 maxBytes)
{
    m_maxImages = maxImages;
    m_maxBytes = maxBytes;
    trimTo(m_maxImages, m_maxBytes);
}

void ImageMemoryCache::insert(const QString &key, const QImage &image)
{
    // The old image leaves first, so its bytes are not counted twice; a replacement that is too
    // large leaves the key empty.
    remove(key);
    const qint64 cost = costOf(image);
    if (m_maxImages <= 0 || cost > m_maxBytes)
        return;
    // Make room first, so that the limits hold at every moment.
    trimTo(m_maxImages - 1, m_maxBytes - cost);
    m_order.push_front(Entry{key, image, cost});
    m_index.insert(key, m_order.begin());
    m_totalBytes += cost;
}

std::optional<QImage> ImageMemoryCache::find(const QString &key)
{
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    // splice relinks the node without copying it, so the iterator in the index stays valid.
    m_order.splice(m_order.begin(), m_order, *it);
    return m_order.front().image;
}

void ImageMemoryCache::remove(const QString &key)
{
    const auto it = m_index.find(key);
    if (it == m_index.end())
        return;
    m_totalBytes -= (*it)->cost;
    m_order.erase(*it);
    m_index.erase(it);
}

void ImageMemoryCache::clear()
{
    m_order.clear();
    m_index.clear();
    m_totalBytes = 0;
}

void ImageMemoryCache::trimTo(int maxImages, qint64 maxBytes)
{
    while (!m_order.empty() && (int(m_order.size()) > maxImages || m_totalBytes > maxBytes)) {
        const Entry &oldest = m_order.back();
        m_totalBytes -= oldest.cost;
        // Must come before pop_back, since `oldest` refers into that node.
        m_index.remove(oldest.key);
        m_order.pop_back();
    }
}
