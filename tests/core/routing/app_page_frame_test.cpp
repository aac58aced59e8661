// The navigator's way back from a pushed page, page by page alike: the frame and its bar, the page's own back
// control, a busy page, the page's title and what is never framed.
#include "core/routing/app_navigator.h"
#include "core/routing/app_page_back.h"
#include "core/routing/app_page_frame.h"
#include "core/widgets/auth_page_background.h"
#include "support/async_test.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

namespace {
namespace app_page_frame_test {

// "/own" has a back control of its own that counts its presses; "/titled" marks its header label as its title;
// "/main" is the main window's page; any other name is a plain page titled by its name.
AppRouteSpec testRoute(const AppRouteSettings &settings)
{
    AppRouteSpec spec;
    spec.settings = settings;
    spec.pageName = settings.name;
    spec.mainWindow = settings.name == QLatin1String("/main");
    spec.build = [name = settings.name](AppRoute *) -> QWidget * {
        auto *page = new QWidget;
        page->setWindowTitle(name);
        auto *column = new QVBoxLayout(page);
        if (name == QLatin1String("/own")) {
            auto *back = new QPushButton(QStringLiteral("<"), page);
            back->setObjectName(QStringLiteral("ownBack"));
            QObject::connect(back, &QPushButton::clicked, page, [page] {
                page->setProperty("presses", page->property("presses").toInt() + 1);
            });
            AppPageBack::markBackControl(back);
            column->addWidget(back);
        } else if (name == QLatin1String("/titled")) {
            auto *title = new QLabel(QStringLiteral("标题"), page);
            title->setObjectName(QStringLiteral("pageTitle"));
            AppPageBack::markTitle(title);
            column->addWidget(title);
        }
        column->addWidget(new QLabel(QStringLiteral("body"), page));
        return page;
    };
    return spec;
}

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(640, 480);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(navigator.host());
        window.show();
        first = navigator.pushNamed(QStringLiteral("/first"));
    }

    AppRoute *push(const QString &name)
    {
        result.reset();
        AppRoute *route = navigator.pushNamed(name);
        QObject::connect(route, &AppRoute::completed, &window, [this](const QVariant &value) { result = value; });
        return route;
    }
    static AppPageFrame *frameOf(AppRoute *route) { return qobject_cast<AppPageFrame *>(route->frame()); }
    void escape(AppRoute *route) { QTest::keyClick(route->page()->findChildren<QLabel *>().constLast(), Qt::Key_Escape); }
    bool left()
    {
        return waitUntil([this] { return result.has_value(); }, 20000) && result->isNull() && navigator.currentRoute() == first;
    }

    QWidget window;
    AppNavigator navigator{testRoute};
    AppRoute *first = nullptr;
    std::optional<QVariant> result;
};

} // namespace app_page_frame_test
} // namespace

using AppPageFrameTest = app_page_frame_test::Fixture;

TEST_F(AppPageFrameTest, OnlyFullPagesAboveAnotherRouteAreFramedAndTheBarFollowsTheTitle)
{
    EXPECT_EQ(first->frame(), first->page()) << "nothing to go back to";
    AppRoute *main = push(QStringLiteral("/main"));
    EXPECT_EQ(main->frame(), main->page()) << "the main window's page";
    navigator.pop();

    AppRoute *route = push(QStringLiteral("/plain"));
    AppPageFrame *frame = frameOf(route);
    ASSERT_TRUE(frame && frame->navBar());
    EXPECT_EQ(navigator.host()->currentWidget(), frame);
    auto *title = qobject_cast<QLabel *>(frame->navBar()->title());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("/plain"));
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    route->page()->setWindowTitle(QStringLiteral("<b>新标题</b>"));
    EXPECT_EQ(title->text(), QStringLiteral("<b>新标题</b>"));
    QTest::mouseClick(frame->navBar()->backButton(), Qt::LeftButton);
    EXPECT_TRUE(left());

    // A marked header label becomes the bar's title: shown once, and still the page's to update.
    route = push(QStringLiteral("/titled"));
    auto *marked = route->page()->window()->findChild<QLabel *>(QStringLiteral("pageTitle"));
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(frameOf(route)->navBar()->title(), marked);
    EXPECT_FALSE(route->page()->isAncestorOf(marked));
    QTest::mouseClick(route->page(), Qt::BackButton);
    EXPECT_TRUE(left());
}

TEST_F(AppPageFrameTest, ThePageOwnBackControlIsTheOnlyOneAndTheKeysPressIt)
{
    AppRoute *route = push(QStringLiteral("/own"));
    EXPECT_EQ(frameOf(route)->navBar(), nullptr);
    auto *own = route->page()->findChild<QPushButton *>(QStringLiteral("ownBack"));
    escape(route);
    QTest::keyClick(route->page()->findChildren<QLabel *>().constLast(), Qt::Key_Left, Qt::AltModifier);
    QTest::mouseClick(route->page(), Qt::BackButton);
    EXPECT_EQ(route->page()->property("presses").toInt(), 3);
    EXPECT_EQ(navigator.currentRoute(), route) << "the control decides; this one stays";
    // A control the page disabled is the page saying "not now".
    own->setEnabled(false);
    escape(route);
    EXPECT_EQ(route->page()->property("presses").toInt(), 3);
    // A control the page hid leaves the way back to the navigator.
    own->setEnabled(true);
    own->hide();
    escape(route);
    EXPECT_TRUE(left());
}

TEST_F(AppPageFrameTest, ABusyPageIgnoresEveryBackRequestUntilItsSaveEnds)
{
    AppRoute *route = push(QStringLiteral("/saving"));
    AppPageBack::setBusy(route->page(), true);
    escape(route);
    QTest::mouseClick(frameOf(route)->navBar()->backButton(), Qt::LeftButton);
    QTest::mouseClick(route->page(), Qt::BackButton);
    pumpEvents(20);
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(navigator.currentRoute(), route);
    AppPageBack::setBusy(route->page(), false);
    escape(route);
    EXPECT_TRUE(left());
}

// Keys typed with no focus go to the window and no further: the frame takes the focus as the page comes on
// screen, and again when the page deletes the widget that held it (a body rebuilt after a load), so Escape
// still leaves.
TEST_F(AppPageFrameTest, EscapeStillLeavesAfterThePageDeletedTheFocusedWidget)
{
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto typeEscape = [this] {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &window, Qt::Key_Escape);
    };
    AppRoute *route = push(QStringLiteral("/rebuilt"));
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == route->frame(); }, 20000))
        << "the focus on the screen below moves in";

    auto *field = new QLineEdit(route->page());
    route->page()->layout()->addWidget(field);
    field->show();
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    delete field;
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; }, 20000));
    typeEscape();
    EXPECT_TRUE(left());
}
