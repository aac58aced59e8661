/*
 * Renders named one-colour pictures in a requested colour and wraps them in icons that draw
 * themselves on demand. Names are checked against one table in appIconPath(), and appIconImage()
 * does the rendering in device pixels for the icon engine and for direct painting alike. appIcon()
 * shares one QIcon per name and colour, and each engine keeps the pixmaps it has already made.
 * Neither cache has a lock or drops entries, and pixmaps belong to the GUI thread, so icons must
 * be requested and drawn there.
 */
#include "core/widgets/app_icon.h"

#include "core/widgets/asset_icon.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>

Q_LOGGING_CATEGORY(lcAppIcon, "qnz.icons")

namespace app_icon {

// The names the code uses and the shipped picture of each (resources/icons/<name>.svg). A new icon is a new
// row here and a picture in resources/icons.qrc.
const char *const kNames[] = {
    "arrow_back", "arrow_forward", "barcode", "bolt", "calendar", "camera", "check", "chevron_down", "clear_data",
    "close", "computer", "copy", "customers", "dashboard", "deletion", "document", "download", "edit", "gallery",
    "headphones", "import_export", "info", "inventory", "keyboard", "language", "lock", "logout", "mail",
    "password", "phone", "profile", "qr_code", "recycle", "repairs", "sale", "security", "settings", "smart_entry",
    "staff", "statistics", "store", "suppliers", "sync", "torch_off", "torch_on", "visibility", "visibility_off",
    "warning",
};

// Renders the picture only at the sizes it is drawn at, on first use (a QIcon of ready pixmaps would render
// every size of every icon a screen builds, on the way to its first frame).
class TintedIconEngine : public QIconEngine
{
public:
    TintedIconEngine(QString name, QColor color)
        : m_name(std::move(name))
        , m_color(color)
    {
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Icons are square, so the shorter side counts: 30 x 24 gives 24. The minimum of 1 keeps
        // an empty size from asking for an empty picture.
        const int side = qMax(1, qMin(size.width(), size.height()));
        // The on/off state is left out because both look the same, and the colour because it is
        // fixed for the engine's lifetime.
        const QString key = QStringLiteral("%1|%2|%3").arg(side).arg(scale).arg(int(mode));
        if (auto found = m_pixmaps.constFind(key); found != m_pixmaps.constEnd())
            return *found;
        QColor color = m_color;
        // Disabled icons keep 40 % of their own opacity, so a colour at alpha 0.5 is drawn at 0.2.
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4);
        QPixmap pixmap = QPixmap::fromImage(appIconImage(m_name, side, color, scale));
        m_pixmaps.insert(key, pixmap);
        return pixmap;
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The ratio comes from the device being painted on, so the same icon stays sharp on
        // screens of different density; each ratio gets its own cached pixmap.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int side = qMin(rect.width(), rect.height());
        const QPixmap picture = scaledPixmap(QSize(side, side), mode, state, scale);
        // Centres the square: in a 40 x 24 rectangle the side is 24 and the picture starts 8 px
        // from the left.
        const QPoint topLeft(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2);
        painter->drawPixmap(QRect(topLeft, QSize(side, side)), picture);
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return {side, side};
    }
    // The copy starts with an empty pixmap cache and renders again when drawn.
    QIconEngine *clone() const override { return new TintedIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("qnz_tinted"); }

private:
    QString m_name;
    QColor m_color;
    QHash<QString, QPixmap> m_pixmaps;
};

// The match is exact and case-sensitive.
bool isKnown(const QString &name)
{
    for (const char *known : kNames)
        if (name == QLatin1String(known))
            return true;
    return false;
}

} // namespace app_icon

QStringList appIconNames()
{
    QStringList names;
    for (const char *name : app_icon::kNames)
        names << QString::fromLatin1(name);
    return names;
}

QString appIconPath(const QString &name)
{
    if (!app_icon::isKnown(name))
        return {};
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

QImage appIconImage(const QString &name, int size, const QColor &color, qreal devicePixelRatio)
{
    const QString path = appIconPath(name);
    if (path.isEmpty()) {
        qCWarning(lcAppIcon) << "no icon named" << name;
        return {};
    }
    // Logical size to device pixels: 17 at ratio 1.5 is 25.5, rounded to 26.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image = AssetIcon::render(path, QSize(pixels, pixels), Qt::KeepAspectRatio, color);
    // Tells Qt that these are dense pixels, so the image is laid out at its logical size and not
    // enlarged.
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QIcon appIcon(const QString &name, const QColor &color)
{
    // One icon per name and colour: buttons and rows ask for the same few icons again and again.
    static QHash<QString, QIcon> cache;
    // HexArgb includes the alpha, so a translucent variant of a colour does not share the opaque
    // one's entry. A key looks like "close|#ff232629".
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb);
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    // Checked before an engine exists, so the caller gets a null icon at once. The miss is not
    // cached, and each further request warns again.
    if (appIconPath(name).isEmpty()) {
        qCWarning(lcAppIcon) << "no icon named" << name;
        return {};
    }
    // QIcon takes ownership of the engine; cached copies share it and its pixmaps.
    const QIcon icon(new app_icon::TintedIconEngine(name, color));
    cache.insert(key, icon);
    return icon;
}

void paintAppIcon(QPainter &painter, const QRect &rect, const QString &name, const QColor &color, int size)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage image = appIconImage(name, size, color, ratio);
    if (image.isNull())
        return;
    const QPoint topLeft(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2);
    // The explicit target keeps the drawn size exact even where rounding made the image a fraction
    // larger, as 26 pixels at ratio 1.5 are 17.3 logical ones.
    painter.drawImage(QRect(topLeft, QSize(size, size)), image);
}
