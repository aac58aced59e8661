// The bottom bar that keeps clear of the system inset and the keyboard, and the slide of bottom panels.
#include "core/widgets/app_bottom_dock.h"
#include "core/widgets/app_bottom_slide_transition.h"
#include "support/async_test.h"
#include "support/step_animation_driver.h"

#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

AppBottomDock::Options dockOptions(bool lift)
{
    AppBottomDock::Options options;
    options.padding = QMargins(16, 8, 16, 10);
    options.background = QColor(0x12, 0x34, 0x56);
    options.border = AppBorder{QColor(0xEE, 0x00, 0x00), QMargins(0, 2, 0, 0)};
    options.liftWithKeyboard = lift;
    return options;
}

} // namespace

TEST(AppBottomDock, BottomSpaceFollowsSafeAreaOrKeyboard)
{
    const struct {
        bool lift;
        int safeArea;
        int keyboard;
        int bottom;
    } cases[] = {
        {false, 0, 0, 10},    // a desktop: exactly the own padding
        {false, 34, 0, 44},   // the safe area is added
        {false, 34, 300, 44}, // no lifting: the keyboard is ignored
        {true, 34, 0, 44},    // lifting, but no keyboard
        {true, 34, 300, 310}, // on top of the keyboard, which replaces the safe area
    };
    for (const auto &c : cases) {
        AppBottomDock dock(new QPushButton(QStringLiteral("OK")), dockOptions(c.lift));
        dock.setSafeAreaBottom(c.safeArea);
        dock.setKeyboardInset(c.keyboard);
        EXPECT_EQ(dock.targetBottomPadding(), c.bottom) << c.lift << " " << c.safeArea << " " << c.keyboard;
        ASSERT_TRUE(QTest::qWaitFor([&] { return dock.currentBottomPadding() == c.bottom; }, 20000));
        EXPECT_EQ(dock.layout()->contentsMargins(), QMargins(16, 8, 16, c.bottom));
    }
}

TEST(AppBottomDock, FirstLayoutIsImmediateAndPaintsBoxAndBorder)
{
    AppBottomDock dock(new QWidget, dockOptions(false));
    EXPECT_EQ(dock.currentBottomPadding(), 10); // no slide on creation
    dock.resize(200, 60);
    const QImage image = dock.grab().toImage();
    EXPECT_EQ(image.pixelColor(100, 0), QColor(0xEE, 0x00, 0x00));
    EXPECT_EQ(image.pixelColor(100, 1), QColor(0xEE, 0x00, 0x00));
    EXPECT_EQ(image.pixelColor(100, 30), QColor(0x12, 0x34, 0x56));
}

// The keyboard opening lifts the bar over 180 ms (not at once), and closing it brings the bar back.
TEST(AppBottomDock, KeyboardLiftAnimatesUpAndBack)
{
    StepAnimationDriver clock;
    AppBottomDock dock(new QPushButton(QStringLiteral("OK")), dockOptions(true));
    dock.resize(300, 80);
    dock.show();
    dock.setKeyboardInset(300);
    EXPECT_LT(dock.currentBottomPadding(), 100);
    clock.step(AppBottomDock::animationMs / 2);
    const int halfway = dock.currentBottomPadding();
    EXPECT_GT(halfway, 20);
    EXPECT_LT(halfway, 300);
    clock.step(AppBottomDock::animationMs * 9 / 10 - AppBottomDock::animationMs / 2);
    EXPECT_GT(dock.currentBottomPadding(), halfway);
    EXPECT_LT(dock.currentBottomPadding(), 310) << "arrived before its time";
    clock.step(AppBottomDock::animationMs / 10);
    EXPECT_EQ(dock.currentBottomPadding(), 310);
    EXPECT_EQ(dock.layout()->contentsMargins().bottom(), 310);

    dock.setKeyboardInset(0);
    EXPECT_GT(dock.currentBottomPadding(), 200);
    clock.step(AppBottomDock::animationMs / 2);
    EXPECT_GT(dock.currentBottomPadding(), 20);
    EXPECT_LT(dock.currentBottomPadding(), 300);
    clock.step(AppBottomDock::animationMs / 2);
    EXPECT_EQ(dock.currentBottomPadding(), 10);
}

TEST(AppBottomSlideTransition, TimingPerPlatform)
{
    const auto desktopIn = AppBottomSlideTransition::motion(true, false);
    const auto desktopOut = AppBottomSlideTransition::motion(false, false);
    EXPECT_EQ(desktopIn.durationMs, 200);
    EXPECT_EQ(desktopIn.curve.type(), QEasingCurve::OutCubic);
    EXPECT_EQ(desktopOut.durationMs, 200);
    EXPECT_EQ(desktopOut.curve.type(), QEasingCurve::InCubic);

    const auto androidIn = AppBottomSlideTransition::motion(true, true);
    const auto androidOut = AppBottomSlideTransition::motion(false, true);
    EXPECT_EQ(androidIn.durationMs, 160);
    EXPECT_EQ(androidOut.durationMs, 160);
    // Cubic(0.32, 0.72, 0, 1) is most of the way at mid-time; Cubic(0.4, 0, 1, 1) has barely started.
    EXPECT_GT(androidIn.curve.valueForProgress(0.5), 0.85);
    EXPECT_LT(androidOut.curve.valueForProgress(0.5), 0.35);
    EXPECT_NEAR(androidIn.curve.valueForProgress(1.0), 1.0, 1e-6);
}

TEST(AppBottomSlideTransition, CreatedShownSlidesInAtFirstAppearanceCreatedHiddenStaysPut)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *shownPanel = new QWidget;
    auto *hiddenPanel = new QWidget;
    auto *shown = new AppBottomSlideTransition(shownPanel, true);
    auto *hidden = new AppBottomSlideTransition(hiddenPanel, false);
    shown->setFixedHeight(100);
    hidden->setFixedHeight(100);
    column->addWidget(shown);
    column->addWidget(hidden);
    QSignalSpy hiddenMoves(hidden, &AppBottomSlideTransition::positionChanged);
    EXPECT_EQ(shown->position(), 0.0); // waits for the first appearance

    window.resize(200, 240);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->position() == 1.0; }, 20000));
    EXPECT_EQ(shownPanel->y(), 0);
    EXPECT_EQ(hidden->position(), 0.0);
    EXPECT_EQ(hiddenPanel->y(), 100); // entirely below its place
    EXPECT_EQ(hiddenMoves.count(), 0);
}

// A quick switch back turns around from where the panel is, and a tap during the slide out does nothing.
TEST(AppBottomSlideTransition, TurnsBackWithoutJumpAndIgnoresTapsWhileLeaving)
{
    StepAnimationDriver clock;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(QStringLiteral("panel"));
    auto *slide = new AppBottomSlideTransition(button, false);
    column->addWidget(slide);
    window.resize(200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    slide->setShown(true);
    clock.step(60); // of 200 ms
    const double turnedAt = slide->position();
    ASSERT_GT(turnedAt, 0.2);
    ASSERT_LT(turnedAt, 1.0);
    QList<double> positions{turnedAt};
    QObject::connect(slide, &AppBottomSlideTransition::positionChanged, [&](double p) { positions << p; });
    slide->setShown(false);
    EXPECT_EQ(slide->position(), turnedAt); // no jump at the switch
    for (int frame = 0; frame < 14; ++frame) // 16 ms frames, past the 200 ms of the way back
        clock.step(16);
    EXPECT_EQ(slide->position(), 0.0);
    ASSERT_GT(positions.size(), 10);
    for (int i = 1; i < positions.size(); ++i)
        EXPECT_LT(std::abs(positions[i] - positions[i - 1]), 0.5) << i << ": " << positions[i - 1] << " to " << positions[i];

    // Shown fully, the panel takes taps (through the window, as a real press arrives).
    QSignalSpy clicked(button, &QPushButton::clicked);
    slide->setShown(true);
    clock.step(200);
    ASSERT_EQ(slide->position(), 1.0);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_EQ(clicked.count(), 1);

    slide->setShown(false);
    clock.step(20);
    ASSERT_GT(slide->position(), 0.5); // still mostly in place, sliding out
    ASSERT_LT(slide->position(), 1.0);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 10 + button->y()));
    EXPECT_EQ(clicked.count(), 1);
}

// The test clock itself: an animation started under it moves by exactly the clock's steps, also when another
// animation was already running on the real clock when the test clock came (a spinner a page left running): the
// real time that passed since that animation's last tick does not reach the new one.
TEST(StepAnimationDriver, AnAnimationMovesByTheStepsAloneWhenAnotherWasRunning)
{
    QVariantAnimation running;
    running.setDuration(1000);
    running.setLoopCount(-1);
    running.setStartValue(0.0);
    running.setEndValue(1.0);
    running.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return running.currentTime() > 0; }, 20000));
    // Real time passes after the running animation's last tick, as on a busy machine.
    QThread::msleep(40);

    StepAnimationDriver clock;
    QVariantAnimation moved;
    moved.setDuration(100);
    moved.setStartValue(0.0);
    moved.setEndValue(100.0);
    moved.start();
    clock.step(30);
    EXPECT_EQ(moved.currentTime(), 30);
    clock.step(30);
    EXPECT_EQ(moved.currentTime(), 60);
}
