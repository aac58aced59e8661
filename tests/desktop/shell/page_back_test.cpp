// Every full page the desktop opens by route can be left: pushed above the main window on the sample shop, it
// shows exactly one back control, and Escape, that control, the mouse's back button and Alt+Left each bring the
// main window back and complete the push with null. Where the page's own back does something else first
// (a stock-in form on its second step, a recognised IMEI form), Escape does that and the page stays. The store
// page's location field opens the picker; leaving the picker changes nothing and brings the store settings
// dialog back.
#include "app/app_registrations.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_page_back.h"
#include "core/routing/app_page_frame.h"
#include "core/routing/app_route_registry.h"
#include "core/routing/app_router.h"
#include "core/routing/desktop_module_request.h"
#include "core/routing/miniapp_route_manifest.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/auth_page_background.h"
#include "desktop/settings/desktop_store_settings_dialog.h"
#include "features/auth/data/auth_service.h"
#include "features/imei/presentation/imei_entry_page.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/shop/shop_sample_fixture.h"
#include "features/store/presentation/store_page.h"
#include "support/test_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <tuple>

namespace {
namespace page_back_test {

// The back controls a user sees on the route's screen: the bar's and the page's own.
int shownBackControls(const AppRoute *route)
{
    int count = 0;
    QWidget *frame = route->frame();
    for (QAbstractButton *button : frame->findChildren<QAbstractButton *>()) {
        const bool isBack = qobject_cast<AuthPageNavBar *>(button->parentWidget())
                                ? button == static_cast<AuthPageNavBar *>(button->parentWidget())->backButton()
                                : AppPageBack::backControl(route->page()) == button;
        if (isBack && button->isVisibleTo(frame))
            ++count;
    }
    return count;
}

// Where a key typed now lands on the route's screen: the focused widget when it is on that screen.
QWidget *keyTarget(const AppRoute *route)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && route->frame()->isAncestorOf(focus) ? focus : route->frame();
}

class Fixture : public SampleShopWidgetFixture
{
protected:
    void SetUp() override
    {
        SampleShopWidgetFixture::SetUp();
        DesktopModuleRequest::resetForTesting();
        registerAppRoutes(routes);
        router = std::make_unique<AppRouter>(&auth, routes);
        navigator = std::make_unique<AppNavigator>(
            [this](const AppRouteSettings &settings) { return router->onGenerateRoute(settings); });
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator->host());
        shell = navigator->pushNamed(QStringLiteral("/pages/index/index"));
        pumpEvents(50);
    }
    void TearDown() override
    {
        AppToast::dismiss();
        navigator.reset();
        pumpEvents(20);
        DesktopModuleRequest::resetForTesting();
        SampleShopWidgetFixture::TearDown();
    }

    // Every route name the desktop answers: the mini program's manifest and the table's own rows.
    QStringList allRouteNames() const
    {
        QSet<QString> names;
        for (const MiniappRouteSpec &entry : miniappRouteManifest())
            names.insert(QLatin1Char('/') + entry.route);
        for (const QString &path : routes.paths())
            names.insert(path);
        QStringList sorted(names.cbegin(), names.cend());
        sorted.sort();
        return sorted;
    }

    // Pushes `name` above the main window; `result` is set when this push completes.
    AppRoute *push(const QString &name)
    {
        result.reset();
        AppRoute *route = navigator->pushNamed(name);
        lastPushed = route;
        QObject::connect(route, &AppRoute::completed, window.get(), [this, route](const QVariant &value) {
            if (route == lastPushed)
                result = value;
        });
        pumpEvents(30);
        return route;
    }

    AuthService auth{&ApiClient::instance()};
    AppRouteRegistry routes;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<AppNavigator> navigator;
    AppRoute *shell = nullptr;
    AppRoute *lastPushed = nullptr;
    std::optional<QVariant> result;
};

enum class Leave { escape, backControl, mouseBack, altLeft };

const char *nameOf(Leave leave)
{
    switch (leave) {
    case Leave::escape: return "Escape";
    case Leave::backControl: return "back control";
    case Leave::mouseBack: return "mouse back button";
    case Leave::altLeft: return "Alt+Left";
    }
    return "";
}

void leaveBy(Leave leave, AppRoute *route)
{
    switch (leave) {
    case Leave::escape:
        QTest::keyClick(keyTarget(route), Qt::Key_Escape);
        break;
    case Leave::altLeft:
        QTest::keyClick(keyTarget(route), Qt::Key_Left, Qt::AltModifier);
        break;
    case Leave::mouseBack: {
        // Pressed on whatever the page shows there: the frame takes the press the page leaves.
        QWidget *frame = route->frame();
        const QPoint at(frame->width() / 2, frame->height() / 2);
        QWidget *under = frame->childAt(at);
        QWidget *target = under ? under : frame;
        QTest::mouseClick(target, Qt::BackButton, {}, target->mapFrom(frame, at));
        break;
    }
    case Leave::backControl: {
        auto *frame = static_cast<AppPageFrame *>(route->frame());
        QAbstractButton *control = frame->navBar() ? frame->navBar()->backButton() : AppPageBack::backControl(route->page());
        ASSERT_NE(control, nullptr);
        QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        break;
    }
    }
}

} // namespace page_back_test
} // namespace

using PageBack = page_back_test::Fixture;
using page_back_test::Leave;

TEST_F(PageBack, EveryFullPageShowsOneBackControlAndEachWayBackReturnsNull)
{
    QStringList framed;
    int index = 0;
    for (const QString &name : allRouteNames()) {
        // Only full pages: module and tool switches, dialog hosts and the main window itself are no pages above it.
        const AppRouteSpec spec = router->onGenerateRoute(AppRouteSettings{name, {}});
        if ((spec.kind != AppRouteKind::page && spec.kind != AppRouteKind::instant) || spec.mainWindow)
            continue;
        framed << name;
        const Leave second[] = {Leave::mouseBack, Leave::altLeft};
        for (Leave leave : {Leave::escape, Leave::backControl, second[index % 2]}) {
            SCOPED_TRACE(name.toStdString() + " left by " + page_back_test::nameOf(leave));
            AppRoute *route = push(name);
            if (!navigator->routes().contains(route)) {
                // The page took the whole stack on opening (the sign-in page, signed in, goes home): nothing to
                // go back to.
                EXPECT_EQ(navigator->routes().size(), 1);
                framed.removeAll(name);
                shell = navigator->pushNamedAndRemoveUntil(QStringLiteral("/pages/index/index"), nullptr);
                pumpEvents(50);
                break;
            }
            ASSERT_EQ(navigator->routes().size(), 2);
            ASSERT_EQ(navigator->host()->currentWidget(), route->frame());
            auto *frame = qobject_cast<AppPageFrame *>(route->frame());
            ASSERT_NE(frame, nullptr) << "a full page above the main window is framed";
            EXPECT_EQ(frame->navBar() == nullptr, AppPageBack::hasBackControl(route->page()));
            EXPECT_EQ(page_back_test::shownBackControls(route), 1) << route->pageName().toStdString();

            page_back_test::leaveBy(leave, route);
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000)) << route->pageName().toStdString();
            EXPECT_TRUE(result->isNull());
            EXPECT_EQ(navigator->routes(), QList<AppRoute *>{shell});
            EXPECT_EQ(navigator->host()->currentWidget(), shell->frame());
            AppToast::dismiss();
        }
        ++index;
    }
    // The table reached the pages this change is about.
    for (const char *page : {"/pkg-tools/store/store", "/pkg-tools/store/location-picker", "/pkg-tools/poster-template/poster-template",
                             "/pkg-tools/product-share/product-share", "/pkg-tools/imei-trace/imei-trace",
                             "/pkg-tools/imei-entry/imei-entry", "/pages/inventory-entry/inventory-entry"})
        EXPECT_TRUE(framed.contains(QString::fromLatin1(page))) << page;
}

TEST_F(PageBack, WhereThePageOwnBackStepsBackEscapeStepsBackFirst)
{
    struct Case {
        const char *route;
        std::function<void(AppRoute *)> moveOn;     // into the state the page's back undoes
        std::function<bool(AppRoute *)> steppedBack; // the page's own back has done its part
    };
    const Case cases[] = {
        {"/pages/inventory-entry/inventory-entry",
         [](AppRoute *route) {
             auto *page = qobject_cast<InventoryOperationPage *>(route->page());
             ASSERT_NE(page, nullptr);
             page->state().update([page] { page->state().entryStep = 2; });
         },
         [](AppRoute *route) { return qobject_cast<InventoryOperationPage *>(route->page())->state().entryStep == 1; }},
        {"/pkg-tools/imei-entry/imei-entry",
         [](AppRoute *route) {
             auto *page = qobject_cast<ImeiEntryPage *>(route->page());
             ASSERT_NE(page, nullptr);
             page->setFieldText(QStringLiteral("identifier"), QStringLiteral("356789012345678"));
             startDetached(page->lookup());
             ASSERT_TRUE(QTest::qWaitFor([page] { return !page->lookingUp() && !page->loadingSpecs(); }, 30000));
             ASSERT_TRUE(page->hasRecognized());
         },
         [](AppRoute *route) { return !qobject_cast<ImeiEntryPage *>(route->page())->hasRecognized(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.route);
        AppRoute *route = push(QString::fromLatin1(c.route));
        c.moveOn(route);
        if (::testing::Test::HasFatalFailure())
            return;
        QTest::keyClick(page_back_test::keyTarget(route), Qt::Key_Escape);
        pumpEvents(30);
        EXPECT_TRUE(c.steppedBack(route));
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(navigator->currentRoute(), route);

        QTest::keyClick(page_back_test::keyTarget(route), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        EXPECT_TRUE(result->isNull());
        EXPECT_EQ(navigator->currentRoute(), shell);
    }
}

TEST_F(PageBack, TheBarShowsThePageTitleInChineseAndEnglish)
{
    for (const QString &code : {QStringLiteral("zh"), QStringLiteral("en")}) {
        setEnglish(code == QLatin1String("en"));
        AppRoute *route = push(QStringLiteral("/pkg-tools/store/store"));
        auto *frame = qobject_cast<AppPageFrame *>(route->frame());
        ASSERT_TRUE(frame && frame->navBar());
        auto *title = qobject_cast<QLabel *>(frame->navBar()->title());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), code == QLatin1String("zh") ? QStringLiteral("门店设置") : QStringLiteral("Store Settings"));
        // Shown once: the page's own header gave its title to the bar.
        int shownTitles = 0;
        for (QLabel *label : frame->findChildren<QLabel *>())
            shownTitles += label->isVisibleTo(frame) && label->text() == title->text();
        EXPECT_EQ(shownTitles, 1);
        pumpEvents(200);
        test_shots::keep(window.get(), QStringLiteral("page_back_bar_store_") + code);
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));

        route = push(QStringLiteral("/pkg-tools/imei-trace/imei-trace"));
        pumpEvents(200);
        test_shots::keep(window.get(), QStringLiteral("page_back_bar_imei_trace_") + code);
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    }
}

namespace {
namespace page_back_test {

// What leaving the picker must not change.
auto placeFields(const StoreProfileForm &form)
{
    return std::make_tuple(form.address, form.location, form.city, form.latitude, form.longitude);
}

} // namespace page_back_test
} // namespace

TEST_F(PageBack, TheStoreLocationFieldOpensThePickerAndLeavingItChangesNothing)
{
    AppRoute *route = push(QStringLiteral("/pkg-tools/store/store"));
    auto *page = qobject_cast<StorePage *>(route->page());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading() && !page->form().name.isEmpty(); }, 20000));
    pumpEvents(100);
    const auto before = page_back_test::placeFields(page->form());

    // A click on the read-only field itself, not its icon.
    auto *field = page->findChild<QLineEdit *>(QStringLiteral("storeLocation"));
    ASSERT_NE(field, nullptr);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, field->height() / 2));
    ASSERT_TRUE(waitUntil([&] { return navigator->currentRoute()->pageName() == QLatin1String("StoreLocationPickerPage"); }));
    AppRoute *picker = navigator->currentRoute();
    EXPECT_EQ(picker->pageArguments().value(QStringLiteral("query")).toString(), page->form().address.trimmed());
    pumpEvents(100);
    QTest::keyClick(page_back_test::keyTarget(picker), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return navigator->currentRoute() == route; }));
    pumpEvents(100);
    EXPECT_EQ(page_back_test::placeFields(page->form()), before);
    EXPECT_EQ(navigator->host()->currentWidget(), route->frame());
}

TEST_F(PageBack, TheStoreSettingsDialogComesBackWhenThePickerIsLeft)
{
    std::optional<std::optional<bool>> answer;
    // Opened from a screen inside the main window, as the settings workbench opens it.
    auto opening = [](QWidget *parent, std::optional<std::optional<bool>> *answer) -> QCoro::Task<void> {
        *answer = co_await showDesktopStoreSettingsDialog(parent);
    }(shell->page(), &answer);
    DesktopStoreSettingsDialog *dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if ((dialog = qobject_cast<DesktopStoreSettingsDialog *>(widget)) && dialog->isVisible())
                return true;
        return false;
    }));
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->isLoading() && !dialog->form().name.isEmpty(); }, 20000));
    const auto before = page_back_test::placeFields(dialog->form());

    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("storeSettingsPickPlace")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->currentRoute()->pageName() == QLatin1String("StoreLocationPickerPage"); }));
    EXPECT_FALSE(dialog->isVisible()) << "the dialog steps aside while the picker is open";
    AppRoute *picker = navigator->currentRoute();
    auto *frame = qobject_cast<AppPageFrame *>(picker->frame());
    ASSERT_TRUE(frame && frame->navBar());
    QTest::mouseClick(frame->navBar()->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
    EXPECT_EQ(navigator->currentRoute(), shell);
    EXPECT_EQ(page_back_test::placeFields(dialog->form()), before);
    EXPECT_FALSE(answer.has_value()) << "the dialog is still open";
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
}
