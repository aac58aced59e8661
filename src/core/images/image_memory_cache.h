// The in-memory cache of decoded images that every image element shares: least recently used images go
// first once either limit, the number of images or their bytes, would be passed.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>
#include <optional>

class ImageMemoryCache
{
public:
    // The process-wide cache (limits set once at start-up).
    static ImageMemoryCache &instance();

    ImageMemoryCache(int maxImages = 0, qint64 maxBytes = 0);

    void setLimits(int maxImages, qint64 maxBytes);
    int maxImages() const { return m_maxImages; }
    qint64 maxBytes() const { return m_maxBytes; }

    // Keeps `image` under `key` (replacing what was there); an image larger than the byte limit is not kept.
    void insert(const QString &key, const QImage &image);
    // The image, which becomes the most recently used one.
    std::optional<QImage> find(const QString &key);
    bool contains(const QString &key) const { return m_index.contains(key); }
    void remove(const QString &key);
    void clear();

    int count() const { return int(m_index.size()); }
    qint64 totalBytes() const { return m_totalBytes; }

    static qint64 costOf(const QImage &image) { return image.sizeInBytes(); }

private:
    struct Entry {
        QString key;
        QImage image;
        qint64 cost;
    };
    using Order = std::list<Entry>;  // most recently used first

    void trimTo(int maxImages, qint64 maxBytes);

    Order m_order;
    QHash<QString, Order::iterator> m_index;
    int m_maxImages = 0;
    qint64 m_maxBytes = 0;
    qint64 m_totalBytes = 0;
};
