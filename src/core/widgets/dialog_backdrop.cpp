#include "core/widgets/dialog_backdrop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#ifdef QNZ_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace dialog_backdrop {

std::optional<bool> forcedTranslucency;

#ifdef QNZ_HAVE_XCB
// A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
bool compositorRuns()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owned = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return owned;
}
#else
bool compositorRuns()
{
    return false;
}
#endif

} // namespace dialog_backdrop

DialogBackdrop::DialogBackdrop(QWidget *dialog)
    : m_dialog(dialog)
    , m_opaque(!translucentWindowsShow())
{
    if (!m_opaque)
        m_dialog->setAttribute(Qt::WA_TranslucentBackground);
}

bool DialogBackdrop::translucentWindowsShow()
{
    if (dialog_backdrop::forcedTranslucency)
        return *dialog_backdrop::forcedTranslucency;
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return dialog_backdrop::compositorRuns();
}

void DialogBackdrop::setTranslucentWindowsShowForTesting(std::optional<bool> show)
{
    dialog_backdrop::forcedTranslucency = show;
}

void DialogBackdrop::capture()
{
    m_copy = QPixmap();
    if (!m_opaque)
        return;
    QWidget *parent = m_dialog->parentWidget();
    QWidget *below = parent ? parent->window() : nullptr;
    if (!below || below == m_dialog || !below->isVisible())
        return;
    // Texts that changed just before (a live switch of the language, then this dialog at once) have asked for
    // new layouts that have not run yet; the screen runs them before it paints, the copy must too, or it keeps
    // the old sizes with the new words ("Add Cu" in a button sized for "添加客户"). Each nested layout asks for
    // its parent's only when it runs, hence a pass per level.
    for (int pass = 0; pass < 8; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    m_copy = below->grab();
}

void DialogBackdrop::paint(QPainter &painter, const QColor &dim) const
{
    const QRect area = m_dialog->rect();
    if (m_opaque) {
        // Whatever the copy does not cover (no window below, or the dialog grew) stays a plain grey.
        painter.fillRect(area, QColor(0x80, 0x80, 0x80));
        if (!m_copy.isNull())
            painter.drawPixmap(QPoint(0, 0), m_copy);
    }
    painter.fillRect(area, dim);
}
