#include "core/scope/app_scope.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/i18n_fixture.h"
#include "core/theme/app_theme.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {
namespace language_switch_test {

// The families that draw text[from, from + length) in `font`, lower-cased (a substituted family reads so).
QSet<QString> drawnBy(const QFont &font, const QString &text, int from, int length)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QSet<QString> families;
    for (const QGlyphRun &run : layout.glyphRuns(from, length))
        families.insert(run.rawFont().familyName().toLower());
    return families;
}

} // namespace language_switch_test
} // namespace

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
    EXPECT_EQ(QFontInfo(first->font()).family().toLower(), "quindaroz uyghur");
    EXPECT_EQ(first->text(), "بىكار قىلىش");
    // Uyghur letters in the bundled face, digits and Latin in the sans face the Chinese and English UI draw them in.
    const QString sans = uyghurFontFamilies({}).value(1).toLower();
    ASSERT_FALSE(sans.isEmpty());
    const QString mixed = QStringLiteral("سېتىش 2026 iPhone");
    EXPECT_EQ(language_switch_test::drawnBy(first->font(), mixed, 0, 5), QSet<QString>{"quindaroz uyghur"});
    EXPECT_EQ(language_switch_test::drawnBy(first->font(), mixed, 6, 4), QSet<QString>{sans});
    EXPECT_EQ(language_switch_test::drawnBy(first->font(), mixed, 11, 6), QSet<QString>{sans});

    runTask(controller.setLanguage("zh"));
    pumpEvents(10);
    EXPECT_EQ(window.layoutDirection(), Qt::LeftToRight);
    EXPECT_LT(first->x(), second->x());
    EXPECT_NE(QFontInfo(first->font()).family().toLower(), "quindaroz uyghur");
    EXPECT_EQ(first->text(), "取消");
}
