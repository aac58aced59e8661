/*
 * Checks how widgets reach the translations through an AppScope attached to a root widget. The
 * scope is searched from a widget up through its parents, it tells its dependants about language
 * changes, and its static t() gives a text even where no scope is found. Each test builds a
 * LanguageController over a fake store, so language changes stay inside the test.
 */
#include "core/scope/app_scope.h"
#include "core/localization/i18n_fixture.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/language_controller.h"
#include "support/async_test.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

TEST(AppScope, IsFoundFromAnyWidgetBelowTheRootAndOnlyThere)
{
    LanguageController controller(std::make_shared<FakeLanguageStore>());
    QWidget root;
    auto *scope = new AppScope(&controller, {}, fixtureCatalog());
    scope->attachTo(&root);
    // Two levels below the root, so the search has to pass a parent that is not the root.
    auto *inner = new QWidget(new QWidget(&root));
    EXPECT_EQ(&AppScope::of(inner), scope);
    // The search starts at the widget itself, so the root finds its own scope.
    EXPECT_EQ(AppScope::maybeOf(&root), scope);

    QWidget outside;
    EXPECT_EQ(AppScope::maybeOf(&outside), nullptr);
    try {
        // maybeOf reports a missing scope as null, while of() returns a reference and has to throw
        // instead. FAIL is reached if it returns.
        AppScope::of(&outside);
        FAIL() << "a missing scope must fail loudly";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "AppScope not found in widget tree");
    }
}

TEST(AppScope, TellsDependantsOnlyWhenTheLanguageChanges)
{
    auto store = std::make_shared<FakeLanguageStore>();
    // The locale is fixed to Chinese so that init() resolves to "zh" whatever the machine's
    // settings are.
    LanguageController controller(store, [] { return QLocale(QLocale::Chinese, QLocale::China); });
    AppScope scope(&controller, {}, fixtureCatalog());
    QSignalSpy spy(&scope, &AppScope::changed);

    runTask(controller.init()); // announces "zh" again: nothing to refresh
    EXPECT_EQ(spy.count(), 0);
    runTask(controller.setLanguage("ug"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(scope.i18n().isRtl());
    runTask(controller.setLanguage("zh"));
    runTask(controller.setLanguage("en"));
    // Two more real changes, from Uyghur to Chinese and on to English, bring the count from 1 to
    // 3.
    EXPECT_EQ(spy.count(), 3);
}

// The caller hands in the Chinese text along with the key. A key found in no table yields that
// text, where AppI18n::t would return the key itself.
TEST(AppScope, KeyTextFallsBackToTheChineseWithoutAScopeOrAKey)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store, [] { return QLocale(QLocale::Chinese, QLocale::China); });
    runTask(controller.setLanguage("ug"));
    QWidget root;
    auto *scope = new AppScope(&controller, {}, fixtureCatalog());
    scope->attachTo(&root);
    auto *inside = new QWidget(&root);
    QWidget outside;

    // The same parameters go into all three cases, so the fallback text must have its {version}
    // filled just like a translation.
    const I18nParams version{{QStringLiteral("version"), QStringLiteral("1.1.80")}};
    const struct {
        const QWidget *context;
        const char *key;
        const char *expected;
    } cases[] = {
        {inside, "about.currentVersion", "نۆۋەتتىكى v1.1.80"}, // translated, placeholders filled
        {inside, "about.missingKey", "当前 v1.1.80"},            // not in any table: the Chinese, filled
        {&outside, "about.currentVersion", "当前 v1.1.80"},      // no scope above
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppScope::t(c.context, QString::fromLatin1(c.key), QStringLiteral("当前 v{version}"), version),
                  QString::fromUtf8(c.expected))
            << c.key;
    }
}
