// The dimmed window behind a dialog: translucent where windows can be see-through, an opaque dimmed copy of
// the window where they cannot (X11 without a compositor), and what a user really sees on such a desktop.
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/dialog_backdrop.h"
#include "core/utils/fire_and_forget.h"
#include "support/async_test.h"
#include "support/test_shots.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

const QColor windowColour(200, 220, 240);

std::unique_ptr<QWidget> colouredWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, windowColour);
    window->setPalette(palette);
    window->setGeometry(60, 60, 700, 500);
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    return window;
}

// The session-expiry notice over `window`, once shown.
AppDialogFrame *openNotice(QWidget *window)
{
    startDetached(showAppAlertDialog(window, QStringLiteral("知道了"), QStringLiteral("登录已过期，请重新登录"),
                                     QStringLiteral("需要登录")),
                  QStringLiteral("test notice"));
    AppDialogFrame *frame = nullptr;
    waitUntil([&] { return (frame = window->findChild<AppDialogFrame *>()) && frame->isVisible(); }, 20000);
    return frame;
}

bool darkerButNotBlack(const QColor &seen, const QColor &without)
{
    return seen.red() < without.red() && seen.green() < without.green() && seen.blue() < without.blue()
           && seen.red() + seen.green() + seen.blue() > 60;
}

struct ForceTranslucency {
    explicit ForceTranslucency(std::optional<bool> show) { DialogBackdrop::setTranslucentWindowsShowForTesting(show); }
    ~ForceTranslucency() { DialogBackdrop::setTranslucentWindowsShowForTesting(std::nullopt); }
};

} // namespace

TEST(DialogBackdrop, OpaqueWhereWindowsCannotBeSeeThroughAndThenPaintsTheWindowDimmed)
{
    for (const bool translucent : {true, false}) {
        SCOPED_TRACE(translucent ? "see-through windows" : "no see-through windows");
        ForceTranslucency force(translucent);
        auto window = colouredWindow();
        AppDialogFrame *frame = openNotice(window.get());
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->testAttribute(Qt::WA_TranslucentBackground), translucent);
        const QColor corner = frame->grab().toImage().pixelColor(5, 5);
        if (translucent) {
            // Only the dim: the window system blends it over the window.
            EXPECT_EQ(corner.alpha(), 0x66);
        } else {
            EXPECT_EQ(corner.alpha(), 255);
            EXPECT_TRUE(darkerButNotBlack(corner, windowColour)) << corner.name().toStdString();
        }
        frame->done(QDialog::Rejected);
        pumpEvents(20);
    }
}

// Run by the `core_x11` test under xvfb-run (a real X server with no compositing manager).
TEST(DialogBackdropOnX11, TheWindowStaysVisibleDimmedBehindTheSessionNotice)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (the core_x11 test runs this under xvfb-run)";
    EXPECT_FALSE(DialogBackdrop::translucentWindowsShow()) << "Xvfb runs no compositing manager";
    auto window = colouredWindow();
    QScreen *screen = window->screen();
    const QPoint probe = window->mapToGlobal(QPoint(10, 10));
    pumpEvents(200);
    const QColor without = screen->grabWindow(0, probe.x(), probe.y(), 1, 1).toImage().pixelColor(0, 0);
    ASSERT_EQ(without, windowColour);

    AppDialogFrame *frame = openNotice(window.get());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    QColor seen;
    const bool dimmed = waitUntil(
        [&] {
            seen = screen->grabWindow(0, probe.x(), probe.y(), 1, 1).toImage().pixelColor(0, 0);
            return seen != without;
        },
        20000);
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(darkerButNotBlack(seen, without)) << "seen " << seen.name().toStdString();
    // What the user sees, kept with the run's pictures.
    test_shots::keep(screen->grabWindow(0, window->x(), window->y(), window->width(), window->height()).toImage(),
                     QStringLiteral("x11_session_notice"));
    frame->done(QDialog::Rejected);
    pumpEvents(20);
}
