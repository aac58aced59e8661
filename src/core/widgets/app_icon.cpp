#include "core/widgets/app_icon.h"

#include "core/widgets/asset_icon.h"

#include <QFile>
#include <QHash>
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
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image = AssetIcon::render(path, QSize(pixels, pixels), Qt::KeepAspectRatio, color);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

QIcon appIcon(const QString &name, const QColor &color)
{
    // Rendered once per name and colour: buttons and rows ask for the same few icons again and again.
    static QHash<QString, QIcon> cache;
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb);
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    if (appIconPath(name).isEmpty()) {
        qCWarning(lcAppIcon) << "no icon named" << name;
        return {};
    }
    QIcon icon;
    for (const int size : {16, 20, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(appIconImage(name, size, color)));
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
    painter.drawImage(QRect(topLeft, QSize(size, size)), image);
}
