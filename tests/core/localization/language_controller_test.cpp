/*
 * Checks how the controller reduces language codes to "zh", "en" or "ug", picks one at start, and
 * stores and announces a change. Most tests hand it an in-memory store and a function returning a
 * fixed locale, so neither the disk nor the machine's settings matter. Its operations are
 * coroutines, which runTask drives to their end before the expectations run. The last test uses
 * the real preferences store, whose state is global and has to be set up and reset around it.
 */
#include "core/localization/language_controller.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "fake_language_store.h"
#include "support/async_test.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LanguageController, NormalizesCodes)
{
    // Case, surrounding spaces and, for the listed forms, the separator don't matter, but an
    // unlisted region isn't cut off: "en-AU" becomes "zh" here, although detection from an
    // Australian locale gives "en".
    const struct {
        const char *code;
        const char *expected;
    } cases[] = {
        {"en_US", "en"}, {"EN_us", "en"}, {"en-GB", "en"}, {"En", "en"}, {" ug_CN ", "ug"}, {"UG", "ug"},
        {"en-AU", "zh"}, {"", "zh"}, {"fr", "zh"}, {"zh_CN", "zh"}, {"ug-Arab", "zh"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageController::normalize(QString::fromUtf8(c.code)), c.expected) << c.code;
}

TEST(LanguageController, DetectsTheDefaultFromThePlatformLocale)
{
    const struct {
        QLocale locale;
        const char *expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::Australia), "en"}, // en-AU passes over to plain "en"
        {QLocale(QLocale::English, QLocale::UnitedStates), "en"},
        {QLocale(QLocale::Uyghur, QLocale::China), "ug"},
        {QLocale(QLocale::French, QLocale::France), "zh"},
        {QLocale(QLocale::Chinese, QLocale::China), "zh"},
        {QLocale::c(), "zh"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LanguageController::detectDefaultLanguage(c.locale), c.expected) << c.locale.name().toStdString();
}

TEST(LanguageController, InitPrefersTheStoredChoiceAndNeverStoresADetectedOne)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController detected(store, [] { return QLocale(QLocale::English, QLocale::Australia); });
    // Before init the language is "zh", whatever the locale says; detection takes place in init.
    EXPECT_EQ(detected.language(), "zh");
    runTask(detected.init());
    EXPECT_EQ(detected.language(), "en");
    EXPECT_EQ(store->writes, 0);
    EXPECT_FALSE(store->hasLanguage());

    // The stored value wins over the English locale and is normalized when read: " UG_cn" becomes
    // "ug".
    store->stored = QStringLiteral(" UG_cn");
    LanguageController stored(store, [] { return QLocale(QLocale::English, QLocale::Australia); });
    runTask(stored.init());
    EXPECT_EQ(stored.language(), "ug");
}

TEST(LanguageController, InitAnnouncesEvenAnUnchangedLanguage)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store, [] { return QLocale(QLocale::Chinese, QLocale::China); });
    // The spy has to exist before init runs, or the one signal expected here would be missed.
    QSignalSpy spy(&controller, &LanguageController::languageChanged);
    runTask(controller.init());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "zh");
}

TEST(LanguageController, SetLanguageStoresAndAnnouncesOnlyRealChanges)
{
    auto store = std::make_shared<FakeLanguageStore>();
    LanguageController controller(store);
    QSignalSpy spy(&controller, &LanguageController::languageChanged);

    runTask(controller.setLanguage("en_us"));
    EXPECT_EQ(controller.language(), "en");
    EXPECT_EQ(store->stored, QString("en"));
    EXPECT_EQ(spy.count(), 1);

    // "EN" normalizes to the current "en", so there is neither a second write nor a second signal.
    runTask(controller.setLanguage("EN"));
    EXPECT_EQ(store->writes, 1);
    EXPECT_EQ(spy.count(), 1);
}

TEST(LanguageController, AFailedStoreWriteReachesTheCallerWithoutAnnouncing)
{
    auto store = std::make_shared<FakeLanguageStore>();
    store->failWrites = true;
    LanguageController controller(store);
    QSignalSpy spy(&controller, &LanguageController::languageChanged);
    EXPECT_THROW(runTask(controller.setLanguage("ug")), std::runtime_error);
    // The new language is already set when the write throws, so the controller keeps "ug" in
    // memory while the signal is left out.
    EXPECT_EQ(controller.language(), "ug");
    EXPECT_EQ(spy.count(), 0);
}

TEST(LanguageController, KeepsTheChoiceInThePreferencesStore)
{
    QTemporaryDir dir;
    runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
    {
        // The scope destroys the first controller, so the next one can learn the choice from the
        // store alone. Its English locale makes a wrongly detected language visible.
        LanguageController controller;
        runTask(controller.setLanguage("ug_CN"));
    }
    EXPECT_EQ(AppStorage::getString("app_lang"), QString("ug"));
    LanguageController next(std::make_shared<AppStorageLanguageStore>(),
                            [] { return QLocale(QLocale::English, QLocale::UnitedStates); });
    runTask(next.init());
    EXPECT_EQ(next.language(), "ug");
    AppStorage::resetForTesting();
}
