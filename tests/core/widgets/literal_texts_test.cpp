// Captions handed to Qt's own widgets follow the scope's language: applied on bind, again on every switch, and
// widgets that are gone are forgotten.
#include "core/localization/fake_language_store.h"
#include "core/localization/i18n_fixture.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "core/widgets/literal_texts.h"
#include "support/async_test.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

// Runs one page through its whole life: built without a scope, moved under the window that carries
// one, bound, then switched between three languages with one registered button already deleted.
TEST(LiteralTexts, FollowTheScopeFromBindOnAndDropGoneWidgets)
{
    LanguageController controller(std::make_shared<FakeLanguageStore>(),
                                  [] { return QLocale(QLocale::Chinese, QLocale::China); });
    // Declared after the controller, so it is destroyed first, along with the page later placed
    // under it, while the controller the scope points to still exists.
    QWidget window;
    (new AppScope(&controller, {}, fixtureCatalog()))->attachTo(&window);
    runTask(controller.setLanguage("en"));

    auto *page = new QWidget; // built before the route places it under the scope
    auto *literals = new LiteralTexts(page);
    auto *button = new QPushButton(page);
    auto *line = new QLineEdit(page);
    auto *plain = new QPlainTextEdit(page);
    auto *gone = new QPushButton(page);
    literals->addButton(button, QStringLiteral("取消"));
    literals->addPlaceholder(line, QStringLiteral("确认"));
    literals->addPlaceholder(plain, QStringLiteral("取消"));
    literals->addToolTip(button, QStringLiteral("确认"));
    literals->addButton(gone, QStringLiteral("取消"));
    EXPECT_EQ(button->text(), QStringLiteral("取消")); // no scope yet: as written

    page->setParent(&window);
    literals->bind();
    // Deleted while still registered, so every switch below has to pass over an entry whose widget
    // no longer exists.
    delete gone;
    // The first row asks for the language set before bind. In the "ug" row one caption is
    // translated while the other stays as written, and "zh" must bring back the source texts.
    const struct {
        const char *language;
        const char *cancel;
        const char *confirm;
    } cases[] = {{"en", "Cancel", "Confirm"}, {"ug", "بىكار قىلىش", "确认"}, {"zh", "取消", "确认"}};
    for (const auto &c : cases) {
        runTask(controller.setLanguage(QString::fromLatin1(c.language)));
        EXPECT_EQ(button->text(), QString::fromUtf8(c.cancel)) << c.language;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.confirm)) << c.language;
        EXPECT_EQ(line->placeholderText(), QString::fromUtf8(c.confirm)) << c.language;
        EXPECT_EQ(plain->placeholderText(), QString::fromUtf8(c.cancel)) << c.language;
    }
}
