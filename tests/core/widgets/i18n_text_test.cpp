#include "core/scope/app_scope.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/i18n_fixture.h"
#include "core/localization/language_controller.h"
#include "core/localization/left_to_right_runs.h"
#include "core/widgets/app_tip_line.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"
#include "support/shown_texts.h"

#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct ScopedWindow {
    std::shared_ptr<FakeLanguageStore> store = std::make_shared<FakeLanguageStore>();
    LanguageController controller{store};
    QWidget window;
    ScopedWindow() { (new AppScope(&controller, {}, fixtureCatalog()))->attachTo(&window); }
    void use(const char *code) { runTask(controller.setLanguage(QString::fromUtf8(code))); }
};

} // namespace

TEST(Text, TranslatesPlainTextsAndMarksTheLocale)
{
    const struct {
        const char *lang;
        const char *source;
        const char *shown;
        std::optional<QLocale::Language> locale;
    } cases[] = {
        {"en", "取消", "Cancel", QLocale::English},
        {"zh", "取消", "取消", std::nullopt},
        {"ug", "关闭", "تاقاش", QLocale::Uyghur},
        {"en", "没有的文字", "没有的文字", QLocale::English},
    };
    for (const auto &c : cases) {
        ScopedWindow w;
        w.use(c.lang);
        Text text(QString::fromUtf8(c.source), &w.window);
        EXPECT_EQ(text.text(), QString::fromUtf8(c.shown)) << c.lang << " " << c.source;
        EXPECT_EQ(text.testAttribute(Qt::WA_SetLocale), c.locale.has_value()) << c.lang;
        if (c.locale) {
            EXPECT_EQ(text.locale().language(), *c.locale);
        }
    }
}

TEST(Text, AbsentTextAndNoScopeShowTheTextAsGiven)
{
    ScopedWindow w;
    w.use("en");
    Text absent(QString(), &w.window);
    EXPECT_EQ(absent.text(), "");

    Text loose(QStringLiteral("取消"));
    EXPECT_EQ(loose.text(), "取消");
    EXPECT_FALSE(loose.testAttribute(Qt::WA_SetLocale));
}

TEST(Text, TranslatesEachRunOfARichSpanByItself)
{
    TextSpan span;
    span.color = QColor(0x11, 0x11, 0x11);
    TextSpan stock{QStringLiteral("在库")};
    stock.weight = 700;
    span.children = {stock, TextSpan{QStringLiteral(" ")}, TextSpan{QStringLiteral("3")},
                     TextSpan::embedded(QStringLiteral("<img src=\":/x.png\" alt=\"取消\">"))};

    ScopedWindow w;
    w.use("en");
    Text text(span, &w.window);
    ASSERT_TRUE(text.span());
    const TextSpan shown = Text::translateSpan(&AppScope::of(&text).i18n(), span);
    ASSERT_EQ(shown.children.size(), 4);
    EXPECT_EQ(shown.children[0].text, "In Stock");
    EXPECT_EQ(shown.children[0].weight, 700);
    EXPECT_EQ(shown.children[1].text, " ");
    EXPECT_EQ(shown.children[2].text, "3");
    EXPECT_EQ(shown.children[3].embeddedMarkup, span.children[3].embeddedMarkup); // passed on untouched
    EXPECT_TRUE(shown.text.isNull());
    EXPECT_TRUE(text.text().contains("In Stock"));
    EXPECT_FALSE(text.text().contains("在库"));
}

TEST(Text, RefreshesInPlaceWhenTheLanguageChanges)
{
    ScopedWindow w;
    auto *layout = new QVBoxLayout(&w.window);
    auto *cancel = new Text(QStringLiteral("取消"));
    auto *close = new Text(QStringLiteral("关闭"));
    layout->addWidget(cancel);
    layout->addWidget(close);
    w.window.show();
    EXPECT_EQ(cancel->text(), "取消");

    w.use("en");
    EXPECT_EQ(cancel->text(), "Cancel");
    w.use("ug");
    EXPECT_EQ(cancel->text(), "بىكار قىلىش");
    EXPECT_EQ(close->text(), "تاقاش");
    w.use("zh");
    EXPECT_EQ(close->text(), "关闭");
    EXPECT_FALSE(close->testAttribute(Qt::WA_SetLocale));
}

TEST(Text, FindsTheScopeOnceItsSubtreeIsPlacedUnderTheWindow)
{
    ScopedWindow w;
    w.use("en");
    auto *panel = new QWidget;
    auto *text = new Text(QStringLiteral("取消"), panel);
    EXPECT_EQ(text->text(), "取消");
    panel->setParent(&w.window);
    w.window.show();
    panel->show();
    EXPECT_EQ(text->text(), "Cancel");
    w.use("zh");
    EXPECT_EQ(text->text(), "取消");
}

// A tip line in Uyghur opening with a printer brand: mirrored, the bullet stands right of the text and the text
// is a right-to-left paragraph (so it starts at the bullet); back left to right, both return and the text is the
// translation as it is. A Uyghur text that opens with its own letters needs no mark.
// A customer or a remark that happens to be a dictionary row reads as the shop wrote it, in every language.
TEST(Text, ShowsTheShopsTextAsItStands)
{
    ScopedWindow w;
    w.use("en");
    Text name(&w.window);
    name.setShopText(QStringLiteral("取消"));
    EXPECT_EQ(name.text(), "取消");
    EXPECT_TRUE(showsShopText(&name));
    w.use("ug");
    EXPECT_EQ(name.text(), "取消");

    name.setText(QStringLiteral("关闭"));
    EXPECT_EQ(name.text(), "تاقاش");
    EXPECT_FALSE(showsShopText(&name));

    TextSpan span;
    TextSpan remark{QStringLiteral("取消")};
    remark.shop = true;
    span.children = {TextSpan{QStringLiteral("取消")}, TextSpan{QStringLiteral(" ")}, remark};
    const TextSpan shown = Text::translateSpan(&AppScope::of(&name).i18n(), span);
    EXPECT_EQ(shown.children[0].text, "بىكار قىلىش");
    EXPECT_EQ(shown.children[2].text, "取消");
}

// A plain label marked as the shop's lays its Chinese or digits out from the layout's side, not from its text's
// script: at the right under a right-to-left layout, back at the left after a switch to left-to-right. A centred
// or absolute alignment, and the owner's own alignment once unmarked, stay as the owner set them.
TEST(MarkShopText, APlainLabelStandsOnTheLayoutsSide)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    QLabel leading(QStringLiteral("我的店铺 13800001111"), &window);
    QLabel trailing(QStringLiteral("保留 30 天"), &window);
    trailing.setAlignment(Qt::AlignRight | Qt::AlignTop);
    QLabel centred(QStringLiteral("我的店铺"), &window);
    centred.setAlignment(Qt::AlignCenter);
    for (QLabel *label : {&leading, &trailing, &centred})
        markShopText(label);
    EXPECT_EQ(leading.alignment(), Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(trailing.alignment(), Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(centred.alignment(), Qt::AlignCenter);

    window.setLayoutDirection(Qt::LeftToRight);
    EXPECT_EQ(leading.alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(trailing.alignment(), Qt::AlignRight | Qt::AlignTop);
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(leading.alignment(), Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);

    // An alignment the owner sets after marking is its own from the next change of direction on.
    leading.setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    window.setLayoutDirection(Qt::LeftToRight);
    window.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(leading.alignment(), Qt::AlignHCenter | Qt::AlignBottom);

    markShopText(&trailing, false);
    EXPECT_EQ(trailing.alignment(), Qt::AlignRight | Qt::AlignTop);
}

TEST(AppTipLine, TheBulletAndTheParagraphFollowTheLayoutDirection)
{
    const QString brandFirst = QStringLiteral("Supvan پرىنتېرى ئالدىن قوللىنىدۇ");
    const QString uyghurFirst = QStringLiteral("باشقا ماركىدىكى پرىنتېرلار");
    QWidget window;
    window.resize(320, 120);
    auto *column = new QVBoxLayout(&window);
    auto *brand = new AppTipLine(brandFirst, QStringLiteral("#78350F"));
    auto *own = new AppTipLine(uyghurFirst, QStringLiteral("#78350F"));
    column->addWidget(brand);
    column->addWidget(own);
    window.show();
    const struct {
        Qt::LayoutDirection direction;
        bool bulletOnTheRight;
    } cases[] = {{Qt::RightToLeft, true}, {Qt::LeftToRight, false}, {Qt::RightToLeft, true}};
    for (const auto &c : cases) {
        window.setLayoutDirection(c.direction);
        column->activate();
        for (AppTipLine *line : {brand, own}) {
            line->layout()->invalidate();
            line->layout()->activate();
        }
        const bool rtl = c.direction == Qt::RightToLeft;
        for (AppTipLine *line : {brand, own}) {
            EXPECT_EQ(line->bullet()->geometry().center().x() > line->label()->geometry().center().x(),
                      c.bulletOnTheRight) << rtl;
            EXPECT_EQ(line->label()->text().isRightToLeft(), rtl || line == own) << rtl;
        }
        // Under right to left the brand is a left-to-right run of the paragraph (leftToRightRuns).
        EXPECT_EQ(brand->label()->text(), rtl ? leftToRightRuns(brandFirst, Qt::RightToLeft) : brandFirst);
        EXPECT_EQ(own->label()->text(), uyghurFirst);
    }
}

// Under right to left a value (a phone, a signed amount, a date) stands where the page's texts do, at the right,
// as the shop's texts do; under left to right at the left.
TEST(Text, AValueStandsOnTheLayoutsSide)
{
    QWidget window;
    window.resize(400, 120);
    auto *column = new QVBoxLayout(&window);
    QList<Text *> values;
    for (const QString &value : {QStringLiteral("13800000000"), QStringLiteral("-¥4,086.00"), QStringLiteral("2026-12-30 10:20")}) {
        values << new Text(value);
        column->addWidget(values.last());
    }
    window.show();
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        window.setLayoutDirection(direction);
        column->activate();
        for (Text *value : values) {
            QRectF ink;
            for (const QRectF &item : paintedTextInk(value))
                ink |= item;
            ASSERT_FALSE(ink.isEmpty());
            const qreal right = value->contentsRect().right() + 1 - ink.right();
            const qreal left = ink.left() - value->contentsRect().left();
            EXPECT_EQ(right < left, direction == Qt::RightToLeft) << value->sourceText().toStdString();
        }
    }
}
