// A window with the application scope over a fresh session store and the test backend, for the tests of the
// dialogs the settings workbench opens.
#pragma once

#include "core/scope/app_scope.h"
#include "core/auth/session_fixture.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/language_controller.h"
#include "core/widgets/i18n_text.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

class SettingsDialogFixture : public SessionFixture
{
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        window = std::make_unique<QWidget>();
        window->resize(1280, 800);
        languages = new LanguageController(std::make_shared<FakeLanguageStore>(),
                                           [] { return QLocale(QLocale::Chinese); }, window.get());
        (new AppScope(languages))->attachTo(window.get());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        SessionFixture::TearDown();
    }

    // The first visible child of the window named `name`, waited for.
    template<typename T>
    T *waitFor(const QString &name, int timeoutMs = 2000)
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

    // The source texts of the Text elements and the texts of the plain labels under `root`.
    static QStringList textsOf(const QWidget *root)
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>()) {
            if (auto *text = qobject_cast<Text *>(label))
                texts << text->sourceText();
            else
                texts << label->text();
        }
        return texts;
    }

    static json::object bodyOf(const TestBackend::Request &request)
    {
        return jsonObj(request.body);
    }

    std::unique_ptr<QWidget> window;
    LanguageController *languages = nullptr;
};
