// Small pictures for lists that paint their rows (no widget per cell): a painter asks for the picture of a
// reference and gets it at once when it is decoded in the shared ImageMemoryCache or sits in the disk cache;
// otherwise it gets a null image (it paints a placeholder) and the loader fetches the picture through the disk
// cache and announces it with imageReady(), after which the painter asks again. The fetches a paint asks for
// start together once the paint is over (one zero-time batch), so a frame never pays for starting them.
//
// References resolve like AppNetworkImage's (a stored key or an address, the CDN thumbnail style), under the
// same disk-cache bindings, so a picture shown elsewhere is found on disk in the first frame. Each reference
// is fetched once per loader; one that cannot be had stays `failed` (no retries while the list scrolls).
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

class ThumbnailImageLoader : public QObject
{
    Q_OBJECT
public:
    enum class State { none, loading, ready, failed };

    // `decodeSize`: the size pictures are decoded at (the largest box they are drawn in, device pixels).
    explicit ThumbnailImageLoader(QSize decodeSize, QObject *parent = nullptr);

    // The decoded picture, or a null image while it loads or when it cannot be had; queues the load the first
    // time a reference is asked for (its state is `loading` from then on).
    QImage image(const QString &reference);
    State state(const QString &reference) const;
    // How many loads are queued and not yet started.
    int queuedLoads() const { return int(m_queued.size()); }
    QSize decodeSize() const { return m_decodeSize; }

Q_SIGNALS:
    void imageReady(const QString &reference);

private:
    QString memoryKey(const QString &address) const;
    QCoro::Task<void> load(QString reference, QString address);
    void finish(const QString &reference, const QImage &image);
    void startQueuedLoads();

    struct QueuedLoad {
        QString reference;
        QString address;
    };

    QSize m_decodeSize;
    QHash<QString, State> m_states;
    QList<QueuedLoad> m_queued;
};
