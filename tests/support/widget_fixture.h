// A shown 1280 x 800 window under an application scope (Chinese, the shared services) over a fresh session
// store and the test backend, for the tests of screens, dialogs and desktop widgets. Build the widget under
// `window`, drive it with Qt Test and read what it shows with the lookups below.
#pragma once

#include "core/auth/session_fixture.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "core/widgets/i18n_text.h"
#include "features/dashboard/data/dashboard_service.h"
#include "features/inventory/inventory_service.h"
#include "features/profile/data/profile_service.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

class WidgetFixture : public SessionFixture
{
protected:
    static constexpr QSize windowSize{1280, 800};

    void SetUp() override
    {
        SessionFixture::SetUp();
        dashboardService = std::make_unique<DashboardService>(&ApiClient::instance());
        profileService = std::make_unique<ProfileService>(&ApiClient::instance());
        window = std::make_unique<QWidget>();
        window->resize(windowSize);
        languages = new LanguageController(std::make_shared<FakeLanguageStore>(),
                                           [] { return QLocale(QLocale::Chinese); }, window.get());
        inventoryService = new InventoryService(ApiClient::instance(), window.get());
        scope = new AppScope(languages,
                             AppScopeServices{dashboardService.get(), inventoryService, profileService.get()});
        scope->attachTo(window.get());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        SessionFixture::TearDown();
    }

    // The first visible child of the window named `name`, waited for (null when none shows in time).
    template<typename T>
    T *waitFor(const QString &name, int timeoutMs = 20000)
    {
        T *found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                for (T *candidate : window->findChildren<T *>(name))
                    if (candidate->isVisible())
                        return (found = candidate) != nullptr;
                return false;
            },
            timeoutMs);
        return found;
    }

    // The child of the window named `name`, now; a test failure when there is none.
    template<typename T>
    T *child(const QString &name) const
    {
        T *found = window->findChild<T *>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    // The source texts of the Text elements (a span's runs joined) and the texts of the plain labels under `root`.
    static QStringList textsOf(const QWidget *root)
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>()) {
            if (auto *text = qobject_cast<Text *>(label))
                texts << (text->span() ? text->span()->plainText() : text->sourceText());
            else
                texts << label->text();
        }
        return texts;
    }

    static json::object bodyOf(const TestBackend::Request &request) { return jsonObj(request.body); }

    std::unique_ptr<DashboardService> dashboardService;
    std::unique_ptr<ProfileService> profileService;
    std::unique_ptr<QWidget> window;
    LanguageController *languages = nullptr;
    InventoryService *inventoryService = nullptr;
    AppScope *scope = nullptr;
};
