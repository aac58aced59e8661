// The warm background and the top bar of the account pages.
#include "core/scope/app_scope.h"
#include "core/localization/fake_language_store.h"
#include "core/widgets/auth_page_background.h"
#include "support/async_test.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(AuthPageBackground, CreamPageWithCornerGlowsAndTheChildOnTop)
{
    auto *child = new QWidget;
    AuthPageBackground page(child);
    page.resize(400, 800);
    page.show();
    pumpEvents(10);
    EXPECT_EQ(child->geometry(), page.rect());

    // A glow is a square hung over a corner. At 400x800 the top one spans x 180 to 580 and y -220
    // to 180, so its centre (380, -20) lies just above the page; the lower one is centred at (5,
    // 830), 30 below the page.
    EXPECT_EQ(AuthPageBackground::topGlowRect(page.size()), QRect(180, -220, 400, 400));
    EXPECT_EQ(AuthPageBackground::bottomGlowRect(page.size()), QRect(-145, 680, 300, 300));

    child->hide(); // only the background is painted
    const QImage image = page.grab().toImage();
    // This point is below the top glow, which ends at y 180, and above the lower one, which starts
    // at 680, so it shows the plain page colour.
    EXPECT_EQ(image.pixelColor(200, 400), QColor(0xFF, 0xFD, 0xF8));
    // Near the centres of the glows: strong yellow, not the page colour.
    const QColor topRight = image.pixelColor(399, 0);
    const QColor bottomLeft = image.pixelColor(0, 799);
    EXPECT_LT(topRight.blue(), 0x90) << topRight.name().toStdString();
    EXPECT_LT(bottomLeft.blue(), 0xC0) << bottomLeft.name().toStdString();
    EXPECT_GT(bottomLeft.blue(), topRight.blue()); // the lower glow is paler
}

TEST(AuthPageNavBar, BackButtonAtTheStartEdgeTitleCentredTooltipTranslated)
{
    // Declared before the window so that it is destroyed after it, since the scope attached to the
    // window is built on this controller.
    LanguageController controller(std::make_shared<FakeLanguageStore>());
    runTask(controller.setLanguage(QStringLiteral("en")));
    QWidget window;
    (new AppScope(&controller))->attachTo(&window);
    auto *title = new QLabel(QStringLiteral("Edit profile"));
    auto *bar = new AuthPageNavBar(title, &window);
    bar->setSafeAreaTop(24);
    // The inset is set first because the height is taken from the size hint: 24 of inset plus 56
    // of bar gives 80.
    bar->resize(390, bar->sizeHint().height());
    window.resize(390, 200);
    window.show();
    pumpEvents(10);

    QToolButton *back = bar->backButton();
    EXPECT_EQ(bar->height(), 80);
    EXPECT_EQ(back->geometry(), QRect(8, 24, 48, 56));
    EXPECT_NEAR(title->geometry().center().x(), 195, 1); // centred
    EXPECT_NEAR(title->geometry().center().y(), 24 + 28, 1);
    EXPECT_EQ(back->toolTip(), QStringLiteral("Back"));

    QSignalSpy backs(bar, &AuthPageNavBar::backRequested);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(backs.count(), 1);

    window.setLayoutDirection(Qt::RightToLeft); // Uyghur mirrors the page
    pumpEvents(10);
    EXPECT_EQ(back->geometry(), QRect(390 - 8 - 48, 24, 48, 56));
    EXPECT_NEAR(title->geometry().center().x(), 195, 1);
}

TEST(AuthPageNavBar, LongTitleStopsShortOfTheBackButton)
{
    auto *title = new QLabel(QString(200, QLatin1Char('x')));
    AuthPageNavBar bar(title);
    bar.resize(300, AuthPageNavBar::barHeight);
    bar.show();
    pumpEvents(10);
    // The title has to keep clear of 56 on both sides, 8 of margin plus 48 of button, though only
    // one side has a button; that leaves it 188 of the 300.
    EXPECT_GE(title->x(), bar.backButton()->geometry().right());
    EXPECT_LE(title->geometry().right(), 300 - 56);
}
