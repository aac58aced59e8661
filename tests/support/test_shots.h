// The pictures tests keep of the screens they drive, for a person to look at. They all go to one folder:
// QNZ_SHOTS_DIR (CTest sets it to shots/ under the build folder for every test binary), or, for a binary run
// by hand without it, shots/ in the temporary folder. Keeping a picture never fails a test: a picture that
// cannot be written is logged and the test goes on.
//
//   test_shots::keep(dialog, QStringLiteral("receipt_thermal_zh"));   // <folder>/receipt_thermal_zh.png
#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace test_shots {

// The folder, created when missing (an empty text when it cannot be made).
QString folder();
// Where the picture `name` goes: `name` may hold subfolders and may end in ".png" or not.
QString pathOf(const QString &name);
// Writes the picture; false (and a log line) when it could not be kept.
bool keep(const QImage &picture, const QString &name);
// A widget's picture, after the layouts a change posted have run (as the screen runs them before it paints).
bool keep(QWidget *widget, const QString &name);
// Runs the layouts posted so far, and those they post in turn (a change deep inside asks for each level's).
void runPostedLayouts();
// Waits (at most 20 s, without failing) until no network picture under `root` is still on its way, so that a
// picture kept next shows them rather than their placeholders.
void waitForPictures(QWidget *root);

// What the user sees of `window`'s area of the screen: on a real window system (the X11 checks under xvfb-run)
// the screen's own picture; offscreen, where windows are not put together, the window's picture with every
// window shown over it (its dialogs) painted in, the topmost modal one last.
QImage screenOf(QWidget *window);
// `screenOf(window)` once the screen shows what the window draws now (at most 20 s, then the last picture): a
// real X server shows a window switched to another language a few turns of the loop later.
QImage screenOnceDrawn(QWidget *window);

} // namespace test_shots
