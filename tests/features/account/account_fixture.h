// The account pages' tests: a shown window under a scope (WidgetFixture) whose test backend answers as the
// sample shop, signed in as the sample owner or staff member. Tests override single endpoints with
// backend.on(...), which wins over the shop's own answer.
#pragma once

#include "core/images/app_image_url.h"
#include "core/routing/app_navigator.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

#include <QDir>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

class AccountFixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        shop = std::make_unique<SampleShop>(QNZ_FIXTURES_DIR "/sample_shop");
        installSampleShop(*shop, backend);
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
    }
    void TearDown() override
    {
        WidgetFixture::TearDown();
        AppImageUrl::setImageHostForTesting(QString());
        backend.clearRoutes();
    }

    const SampleAccount &account(bool staff) const
    {
        for (const SampleAccount &candidate : shop->accounts())
            if (candidate.isStaff() == staff)
                return candidate;
        throw std::logic_error("no sample account");
    }
    // Stores the session a sign-in of the sample owner (or staff member) leaves.
    void signIn(bool staff = false)
    {
        const SampleAccount &chosen = account(staff);
        runTask(AppStorage::saveAuth(QString::fromStdString(chosen.token), chosen.user,
                                     staff ? QStringLiteral("staff") : QStringLiteral("boss")));
    }
    void setEnglish(bool english)
    {
        runTask(languages->setLanguage(english ? QStringLiteral("en") : QStringLiteral("zh")));
        pumpEvents(5);
    }
    // A navigator under the window whose routes are plain pages named after their route, except those `build`
    // answers.
    AppNavigator *makeNavigator(std::function<QWidget *(const QString &name)> build = {})
    {
        auto *navigator = new AppNavigator(
            [build](const AppRouteSettings &settings) {
                AppRouteSpec spec;
                spec.settings = settings;
                spec.pageName = settings.name;
                spec.build = [build, name = settings.name](AppRoute *) -> QWidget * {
                    if (QWidget *page = build ? build(name) : nullptr)
                        return page;
                    auto *page = new QWidget;
                    page->setObjectName(name);
                    return page;
                };
                return spec;
            },
            window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator->host());
        return navigator;
    }
    static QStringList routeNames(const AppNavigator *navigator)
    {
        QStringList names;
        for (const AppRoute *route : navigator->routes())
            names << route->name();
        return names;
    }
    // Keeps a picture of `widget` as account_shots/<name>.png in the run's picture folder.
    static void saveShot(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, QStringLiteral("account_shots/") + name);
    }

    std::unique_ptr<SampleShop> shop;
};
