#include "support/test_shots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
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
    // A change just made (a language, a tab) has posted its layouts, which the screen runs before it paints; a
    // grab does not, and would show the lines at their old heights over each other.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return keep(widget->grab().toImage(), name);
}

QImage screenOf(QWidget *window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QList<QWidget *> over;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible())
            continue;
        for (QWidget *up = top->parentWidget(); up; up = up->parentWidget()) {
            if (up == window) {
                over << top;
                break;
            }
        }
    }
    if (QWidget *modal = QApplication::activeModalWidget(); over.removeOne(modal))
        over << modal;
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    for (QWidget *top : over)
        painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - area.topLeft(), top->grab());
    return picture;
}

} // namespace test_shots
