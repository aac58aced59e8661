#include "support/test_shots.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

namespace test_shots {

QString folder()
{
    QString path = qEnvironmentVariable("QNZ_SHOTS_DIR").trimmed();
    if (path.isEmpty())
        path = QDir::temp().filePath(QStringLiteral("shots"));
    if (!QDir().mkpath(path)) {
        qWarning().noquote() << "pictures of this run cannot be kept in" << path;
        return {};
    }
    return QDir(path).absolutePath();
}

QString pathOf(const QString &name)
{
    const QString base = folder();
    if (base.isEmpty())
        return {};
    QString relative = name;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (!relative.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        relative += QStringLiteral(".png");
    const QString path = QDir(base).filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

bool keep(const QImage &picture, const QString &name)
{
    const QString path = pathOf(name);
    if (path.isEmpty() || picture.isNull() || !picture.save(path)) {
        qWarning().noquote() << "picture not kept:" << name;
        return false;
    }
    return true;
}

bool keep(QWidget *widget, const QString &name)
{
    if (!widget) {
        qWarning().noquote() << "picture not kept (no widget):" << name;
        return false;
    }
    return keep(widget->grab().toImage(), name);
}

} // namespace test_shots
