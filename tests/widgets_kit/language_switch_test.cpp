#include "core/scope/app_scope.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/i18n_fixture.h"
#include "core/theme/app_theme.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"

#include <QApplication>
#include <QFontInfo>
#include <QHBoxLayout>
#include <gtest/gtest.h>

// Switching the language of a running window: mirrored layout and the Uyghur font for "ug", restored for "zh",
// and the texts change in place.
TEST(LanguageSwitch, MirrorsTheOpenWindowAndSwitchesTheFontInPlace)
{
    LanguageController controller(std::make_shared<FakeLanguageStore>());
    QWidget window;
    (new AppScope(&controller, {}, fixtureCatalog()))->attachTo(&window);
    auto *layout = new QHBoxLayout(&window);
    auto *first = new Text(QStringLiteral("取消"));
    auto *second = new Text(QStringLiteral("关闭"));
    layout->addWidget(first);
    layout->addWidget(second);
    window.resize(400, 80);
    window.show();
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    followAppLanguage(*app, &AppScope::of(&window));
    pumpEvents(10);
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(first->x(), second->x());

    runTask(controller.setLanguage("ug"));
    pumpEvents(10);
    EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
    EXPECT_GT(first->x(), second->x());
    EXPECT_EQ(QFontInfo(first->font()).family(), "UKIJ Tuz");
    EXPECT_EQ(first->text(), "بىكار قىلىش");

    runTask(controller.setLanguage("zh"));
    pumpEvents(10);
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(first->x(), second->x());
    EXPECT_NE(QFontInfo(first->font()).family(), "UKIJ Tuz");
    EXPECT_EQ(first->text(), "取消");
}
