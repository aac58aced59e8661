/*
 * Makes pictures of widgets and windows and writes them as PNG files below one folder. Both `keep`
 * functions end in `pathOf`, which builds on `folder`; a failure there travels back as an empty
 * path and ends in a log line and false. The pictures of widgets and screens run posted layouts
 * first, so that they show settled geometry.
 */
#include "support/test_shots.h"

#include "support/async_test.h"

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

#include <cstdlib>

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
    // `QDir::filePath` returns an absolute path unchanged, so a leading slash would take the
    // picture out of the folder. "/pos/cart" becomes <folder>/pos/cart.png.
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
    runPostedLayouts();
    return keep(widget->grab().toImage(), name);
}

void runPostedLayouts()
{
    // Each nested layout that runs asks for its parent's only then: a text that changed inside a button inside a
    // header needs a pass per level before the header gives the button its new width.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QImage screenOf(QWidget *window)
{
    runPostedLayouts();
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        return window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    QList<QWidget *> over;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top == window || !top->isVisible())
            continue;
        // Only windows with `window` among their ancestors are painted in; an unrelated top-level
        // window is left out.
        for (QWidget *up = top->parentWidget(); up; up = up->parentWidget()) {
            if (up == window) {
                over << top;
                break;
            }
        }
    }
    // `removeOne` is false when there is no modal or it does not belong to `window`, so nothing
    // foreign is added.
    if (QWidget *modal = QApplication::activeModalWidget(); over.removeOne(modal))
        over << modal;
    QImage picture = window->grab().toImage();
    QPainter painter(&picture);
    for (QWidget *top : over)
        painter.drawPixmap(top->mapToGlobal(QPoint(0, 0)) - area.topLeft(), top->grab());
    return picture;
}

QImage screenOnceDrawn(QWidget *window)
{
    QImage screen;
    waitUntil([&] {
        screen = screenOf(window).convertToFormat(QImage::Format_RGB32);
        const QImage drawn = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (screen.size() != drawn.size())
            return false;
        // Small differences are tolerated: a pixel counts when its grey value is off by more than
        // 24, and fewer than 1 in 200 may count. At 800 x 600 that is at most 2399 pixels.
        qsizetype differ = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                differ += std::abs(qGray(screen.pixel(x, y)) - qGray(drawn.pixel(x, y))) > 24;
        return differ * 200 < qsizetype(screen.width()) * screen.height();
    });
    return screen;
}

} // namespace test_shots
