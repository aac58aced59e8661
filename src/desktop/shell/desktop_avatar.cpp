/*
 * Turns an avatar source into a pixmap once and paints from that stored result. setAvatar finds
 * the file and decodes it; paintEvent reads only the members and touches no disk. A null pixmap is
 * the one sign of failure, and it selects the tile with the initial.
 */
#include "desktop/shell/desktop_avatar.h"

#include "core/images/app_image_url.h"
#include "core/images/network_image_file_cache.h"
#include "desktop/shell/desktop_shell_rules.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap loadPicture(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    // Applies the orientation stored in the image, without which many phone photos would appear
    // turned.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

} // namespace

DesktopAvatar::DesktopAvatar(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_initial(QStringLiteral("店"))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

QString DesktopAvatar::cacheNamespace()
{
    return QStringLiteral("profile_avatar");
}

void DesktopAvatar::setAvatar(const QString &source, const QString &name)
{
    const QString initial = desktopAvatarInitial(name);
    // An unchanged source is skipped only once its picture is loaded. While there is none, a
    // repeated call tries again, so a remote picture cached in the meantime appears then.
    if (source == m_source && initial == m_initial && (!m_picture.isNull() || source.isEmpty()))
        return;
    m_source = source;
    m_initial = initial;
    // Cleared first, so a source that fails to load does not leave the previous picture on show.
    m_picture = QPixmap();
    if (source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"))) {
        // Only what the warm-up already put on disk: the frame never waits for the network.
        const QString display = AppImageUrl::displayUrl(source);
        m_picture = loadPicture(NetworkImageFileCache::rememberedCachedPathSync(source, display, cacheNamespace(), display));
    } else if (!source.isEmpty()) {
        m_picture = loadPicture(source);
    }
    update();
}

void DesktopAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, m_size, m_size));
    painter.setClipPath(circle);
    if (!m_picture.isNull()) {
        painter.fillRect(rect(), QColor(0xF8, 0xF9, 0xFA));
        // Fills the circle and crops the excess evenly: a 200x100 picture at size 40 scales to
        // 80x40 and is drawn at x = -20.
        const QPixmap scaled = m_picture.scaled(m_size, m_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap((m_size - scaled.width()) / 2, (m_size - scaled.height()) / 2, scaled);
        return;
    }
    painter.fillRect(rect(), QColor(0x3A, 0x41, 0x54));
    QFont font = painter.font();
    font.setBold(true);
    // Size 40 gives 16.8, rounded to 17. The lower bound is there because Qt wants a pixel size
    // above zero.
    font.setPixelSize(qMax(1, qRound(m_size * 0.42)));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_initial);
}
