// The sign-in screen in a window with an application scope (language, inventory service), a fresh session
// store and the test backend; the route stack is a recorder that does what a navigator would do to the screen.
#pragma once

#include "core/auth/session_fixture.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "desktop/auth/desktop_auth_page.h"
#include "features/auth/data/auth_service.h"
#include "features/inventory/inventory_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class AuthPageFixture : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1100, 720);
        languages = new LanguageController(std::make_shared<FakeLanguageStore>(), [] { return QLocale(QLocale::Chinese); },
                                           window.get());
        inventory = new InventoryService(ApiClient::instance(), window.get());
        auto *scope = new AppScope(languages, AppScopeServices{nullptr, inventory, nullptr});
        scope->attachTo(window.get());
    }
    void TearDown() override
    {
        window.reset();
        SessionFixture::TearDown();
    }

    DesktopAuthPage *open(DesktopAuthMode mode, DesktopAuthPageOptions options = {})
    {
        options.navigation.replaceStack = [this](const QString &route) {
            stack.append(QStringLiteral("replace ") + route);
            delete page.data(); // the navigator removes the screen's route with the rest of the stack
        };
        options.navigation.push = [this](const QString &route) { stack.append(QStringLiteral("push ") + route); };
        options.navigation.close = [this] { stack.append(QStringLiteral("close")); };
        if (options.countdownTickMs == 1000)
            options.countdownTickMs = 5;
        page = new DesktopAuthPage(&auth, mode, std::move(options), window.get());
        page->resize(window->size());
        window->show();
        page->show();
        pumpEvents(3);
        return page;
    }

    template<typename T = QLineEdit>
    T *child(const char *name) const
    {
        T *found = page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void type(const char *field, const QString &text) { child(field)->setText(text); }
    void press(const char *button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // Waits (bounded) until `done` holds, letting the event loop run.
    bool waitUntil(const std::function<bool()> &done, int ms = 20000)
    {
        return QTest::qWaitFor(done, ms);
    }
    QString shownError() const { return page && page->errorMessage().size() ? page->errorMessage() : QString(); }

    AuthService auth;
    std::unique_ptr<QWidget> window;
    LanguageController *languages = nullptr;
    InventoryService *inventory = nullptr;
    QPointer<DesktopAuthPage> page;
    QStringList stack;
};
