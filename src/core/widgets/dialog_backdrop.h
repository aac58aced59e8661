// The dimmed window behind a modal dialog. The app's dialogs are frameless top-level windows laid over their
// parent's window, dimming it. Where windows can be see-through the dialog is translucent and paints only the
// dim. An X11 desktop without a compositor shows a see-through window as black and so hides the window below:
// there the dialog is opaque and paints a copy of the window below, taken when the dialog shows, dimmed.
#pragma once

#include <QColor>
#include <QPixmap>

#include <optional>

class QPainter;
class QWidget;

class DialogBackdrop
{
public:
    // Makes `dialog` translucent where windows can be; call from the dialog's constructor.
    explicit DialogBackdrop(QWidget *dialog);

    // Takes the copy of the window below when the dialog has to be opaque; call when the dialog shows, after
    // it has been laid over the window.
    void capture();
    // The dim over the copy (opaque) or over nothing (translucent).
    void paint(QPainter &painter, const QColor &dim) const;
    bool isOpaque() const { return m_opaque; }

    // False on X11 when no compositing manager runs (and on X11 when that cannot be asked).
    static bool translucentWindowsShow();
    // Tests force either answer; nullopt asks the window system again.
    static void setTranslucentWindowsShowForTesting(std::optional<bool> show);

private:
    QWidget *m_dialog;
    bool m_opaque;
    QPixmap m_copy;
};
