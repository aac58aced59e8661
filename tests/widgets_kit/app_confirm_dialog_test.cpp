/*
 * Opens the confirm and alert dialogs over a real window, drives them with simulated clicks and
 * keys, and checks what the awaited task yields and how the card looks. Each test starts a dialog
 * through a small coroutine that stores the outcome in a local of the test, waits for the dialog's
 * frame, acts on it and then waits for the outcome. That last wait matters, because the coroutine
 * writes through a pointer and must finish before the local goes. The dialogs are told apart by
 * the window they are looked up under.
 */
#include "core/scope/app_scope.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/i18n_fixture.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// `out` stays empty until the dialog resolves, which lets a test tell "still open" from an answer
// of false. It must outlive the task.
QCoro::Task<void> capture(QCoro::Task<bool> task, std::optional<bool> *out)
{
    *out = co_await std::move(task);
}

// The same for a dialog without an answer: the flag turns true only once the awaited task has
// finished.
QCoro::Task<void> captureDone(QCoro::Task<void> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// Looks again on each try, for up to 20 seconds, since the frame may appear only after the call
// that asks for it. Null means the window had no frame at the last look, so callers assert before
// using it.
AppDialogFrame *openFrame(QWidget *window)
{
    AppDialogFrame *frame = nullptr;
    waitUntil([&] { return (frame = window->findChild<AppDialogFrame *>()) && frame->isVisible(); }, 20000);
    return frame;
}

// The order of the members matters: the store must exist before the controller that takes it, and
// the window, declared last, is destroyed first, while the controller its scope points to is still
// alive.
struct DialogWindow {
    std::shared_ptr<FakeLanguageStore> store = std::make_shared<FakeLanguageStore>();
    LanguageController controller{store};
    QWidget window;
    explicit DialogWindow(std::shared_ptr<TranslationCatalog> catalog = fixtureCatalog())
    {
        (new AppScope(&controller, {}, std::move(catalog)))->attachTo(&window);
        window.resize(420, 720);
        window.show();
    }
    void use(const char *code) { runTask(controller.setLanguage(QString::fromUtf8(code))); }
};

} // namespace

// Both buttons are tried, each in a fresh window, so a dialog that gave the same answer for either
// would fail one of the rounds.
TEST(AppConfirmDialog, ResolvesTrueOnlyForConfirmWithoutANestedLoop)
{
    for (const char *button : {"appDialogConfirm", "appDialogCancel"}) {
        DialogWindow w;
        std::optional<bool> result;
        auto running = capture(showAppConfirmDialog(&w.window, {.title = "确认删除商品", .message = "删除后无法恢复",
                                                                .confirmText = "删除"}),
                               &result);
        // The call came back while the dialog is still open: nothing spun a loop of its own.
        EXPECT_FALSE(result.has_value());
        AppDialogFrame *frame = openFrame(&w.window);
        ASSERT_TRUE(frame);
        QTest::mouseClick(frame->findChild<QPushButton *>(button), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, QString(button) == "appDialogConfirm") << button;
    }
}

// Covers the default first, then a dialog that allows dismissal by its barrier.
TEST(AppConfirmDialog, TheBarrierClosesOnlyWhenAllowed)
{
    DialogWindow w;
    std::optional<bool> kept;
    auto first = capture(showAppConfirmDialog(&w.window, {.title = "t", .message = "m", .confirmText = "好"}), &kept);
    AppDialogFrame *frame = openFrame(&w.window);
    ASSERT_TRUE(frame);
    // The point (5, 5) is in the corner of the frame, clear of the card, so the click lands on the
    // barrier.
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(frame, Qt::Key_Escape);
    // There is no event to wait for when nothing should happen, so the test gives a wrong close a
    // short time to show itself.
    pumpEvents(30);
    EXPECT_FALSE(kept.has_value());
    EXPECT_TRUE(frame->isVisible());
    // Proves the dialog still answers after the ignored click and key, and ends its task.
    QTest::mouseClick(frame->findChild<QPushButton *>("appDialogCancel"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return kept.has_value(); }));
    pumpEvents(10);

    DialogWindow w2;
    std::optional<bool> dismissed;
    auto second = capture(showAppConfirmDialog(&w2.window, {.title = "t", .message = "m", .confirmText = "好",
                                                            .barrierDismissible = true}),
                          &dismissed);
    // The first window still exists, but the search starts from the second one and can't find the
    // first one's frame.
    frame = openFrame(&w2.window);
    ASSERT_TRUE(frame);
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return dismissed.has_value(); }));
    // Dismissal counts as an answer of false, the same as the cancel button.
    EXPECT_FALSE(*dismissed);
}

TEST(AppConfirmDialog, AWindowClosedUnderTheDialogResolvesFalse)
{
    // Held by pointer so that the window can be destroyed in the middle of the test, with the
    // dialog still open.
    auto w = std::make_unique<DialogWindow>();
    std::optional<bool> result;
    auto running = capture(showAppConfirmDialog(&w->window, {.title = "t", .message = "m", .confirmText = "好"}),
                           &result);
    ASSERT_TRUE(openFrame(&w->window));
    w.reset();
    // The waiting coroutine must be resumed although its window is gone; otherwise a caller would
    // wait for ever.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
}

TEST(AppConfirmDialog, ButtonsAreTranslatedColouredAndFollowTheDirection)
{
    const struct {
        const char *lang;
        const char *cancel;
    } cases[] = {{"zh", "取消"}, {"en", "Cancel"}, {"ug", "بىكار قىلىش"}};
    for (const auto &c : cases) {
        DialogWindow w;
        w.use(c.lang);
        // Set by hand, because this test doesn't make the application follow the language.
        w.window.setLayoutDirection(QString(c.lang) == "ug" ? Qt::RightToLeft : Qt::LeftToRight);
        std::optional<bool> result;
        auto running = capture(showAppConfirmDialog(&w.window, {.title = "t", .message = "m", .confirmText = "好"}),
                               &result);
        AppDialogFrame *frame = openFrame(&w.window);
        ASSERT_TRUE(frame);
        // The frame is given the direction explicitly too, so the check is about how the buttons
        // are laid out, not about how a direction reaches the dialog.
        frame->setLayoutDirection(w.window.layoutDirection());
        // Lets the changed direction reach the layout before positions are read.
        pumpEvents(10);
        auto *cancel = frame->findChild<Text *>("appDialogCancelText");
        auto *confirm = frame->findChild<Text *>("appDialogConfirmText");
        EXPECT_EQ(cancel->text(), QString::fromUtf8(c.cancel)) << c.lang;
        EXPECT_TRUE(cancel->styleSheet().contains("#191919"));
        EXPECT_TRUE(confirm->styleSheet().contains("#576b95"));
        // Measures the widgets that hold the texts, by their centres, so the different lengths of
        // the words in each language don't affect the comparison.
        const int cancelX = cancel->parentWidget()->geometry().center().x();
        const int confirmX = confirm->parentWidget()->geometry().center().x();
        if (QString(c.lang) == "ug")
            EXPECT_GT(cancelX, confirmX) << "cancel sits at the start edge: the right in Uyghur";
        else
            EXPECT_LT(cancelX, confirmX);
        // Closes without a click; the wait after it keeps the task from writing to `result` once
        // this round's variable is gone.
        frame->done(QDialog::Rejected);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    }
}

// The wide window tests the card's upper limit, the narrow one its side margins.
TEST(AppConfirmDialog, CardKeepsItsWidthLimits)
{
    DialogWindow w;
    w.window.resize(1000, 700);
    std::optional<bool> result;
    // A message of 300 characters would fill far more than the limit if the card let it, so the
    // width is really put to the test.
    auto running = capture(showAppConfirmDialog(&w.window, {.title = "提示", .message = QString(300, QChar(u'长')),
                                                            .confirmText = "好"}),
                           &result);
    AppDialogFrame *frame = openFrame(&w.window);
    ASSERT_TRUE(frame);
    pumpEvents(10);
    EXPECT_LE(frame->card()->width(), 286);
    EXPECT_GT(frame->card()->width(), 200);
    frame->done(QDialog::Rejected);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));

    DialogWindow narrow;
    narrow.window.resize(300, 600);
    // The first dialog left an answer here. Without clearing it the last wait would succeed at
    // once, with the second task still pending.
    result.reset();
    auto again = capture(showAppConfirmDialog(&narrow.window, {.title = "提示", .message = "m", .confirmText = "好"}),
                         &result);
    frame = openFrame(&narrow.window);
    ASSERT_TRUE(frame);
    pumpEvents(10);
    // With a frame 300 wide, margins of 54 leave 192 for the card. At left 54 its right() is 245,
    // as QRect counts the last pixel inside, within the allowed 246.
    EXPECT_GE(frame->card()->geometry().left(), 54);
    EXPECT_LE(frame->card()->geometry().right(), frame->width() - 54);
    frame->done(QDialog::Rejected);
    // The dialog's task writes `result` when it resumes; it must not outlive this test's frame.
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
}

TEST(AppAlertDialog, OneFullWidthButtonAndABarrierThatNeverCloses)
{
    DialogWindow w;
    bool done = false;
    auto running = captureDone(showAppAlertDialog(&w.window, "我知道了", "已保存", "提示"), &done);
    AppDialogFrame *frame = openFrame(&w.window);
    ASSERT_TRUE(frame);
    pumpEvents(10);
    const auto buttons = frame->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 1);
    // The only button spans the whole card, with no room left beside it for a second one.
    EXPECT_EQ(buttons[0]->width(), frame->card()->width());
    QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(5, 5));
    // Escape is tried as well as the barrier, since a QDialog closes on it by default.
    QTest::keyClick(frame, Qt::Key_Escape);
    pumpEvents(20);
    EXPECT_FALSE(done);
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return done; }));
}

// One dialog per language, captured to PNG under the build folder; the text must be really drawn.
TEST(AppConfirmDialog, ScreenshotInEveryLanguage)
{
    // The test brings its own tables with the exact texts of this dialog. Chinese needs no rows,
    // being the language the texts are written in.
    TranslationTables t;
    t.primaryEnglishLiterals = {{"确认删除商品", "Confirm Deletion"},
                                {"确定要删除这个商品吗？删除后无法恢复。", "Delete this product? This action cannot be undone."},
                                {"删除", "Delete"}, {"取消", "Cancel"}};
    t.primaryUyghurLiterals = {{"确认删除商品", "مەھسۇلاتنى ئۆچۈرۈشنى جەزملەشتۈرۈڭ"},
                               {"确定要删除这个商品吗？删除后无法恢复。",
                                "بۇ مەھسۇلاتنى ئۆچۈرەمسىز؟ ئۆچۈرگەندىن كېيىن ئەسلىگە كەلتۈرگىلى بولمايدۇ."},
                               {"删除", "ئۆچۈرۈش"}, {"取消", "بىكار قىلىش"}};
    DialogWindow w(std::make_shared<TranslationCatalog>(std::move(t)));
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // From here the application itself follows the language of this window's scope, which the font
    // and direction checks below rely on.
    followAppLanguage(*app, &AppScope::of(&w.window));

    for (const char *lang : {"zh", "en", "ug"}) {
        w.use(lang);
        std::optional<bool> result;
        auto running = capture(showAppConfirmDialog(&w.window, {.title = "确认删除商品",
                                                                .message = "确定要删除这个商品吗？删除后无法恢复。",
                                                                .confirmText = "删除",
                                                                .confirmTextColor = QColor(0xFF, 0x44, 0x44)}),
                               &result);
        AppDialogFrame *frame = openFrame(&w.window);
        ASSERT_TRUE(frame);
        // Gives the dialog time to lay out and take its font before it is drawn into the image.
        pumpEvents(20);
        const QImage image = frame->card()->grab().toImage();
        ASSERT_FALSE(image.isNull());
        test_shots::keep(image, QString("confirm_dialog_%1").arg(lang));
        // Counts dark, nearly opaque pixels. The alpha test is needed because a fully transparent
        // pixel has a grey value of 0 and would count as dark.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 200;
        // The red of the confirm button has a grey value of (255 * 11 + 68 * 16 + 68 * 5) / 32 =
        // 132, just above the limit of 128, so the count must come from the other texts.
        EXPECT_GT(dark, 300) << lang << ": the dialog's texts were not drawn";
        auto *title = frame->findChild<Text *>("appDialogTitle");
        if (QString(lang) == "ug") {
            // QFontInfo tells the family really in use, not the one asked for, so a font that
            // failed to load is noticed.
            EXPECT_EQ(QFontInfo(title->font()).family().toLower(), "quindaroz uyghur");
            EXPECT_EQ(frame->layoutDirection(), Qt::RightToLeft);
        } else {
            EXPECT_NE(QFontInfo(title->font()).family().toLower(), "quindaroz uyghur");
            EXPECT_EQ(frame->layoutDirection(), Qt::LeftToRight);
        }
        frame->done(QDialog::Rejected);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    }
    // The application object outlives this test, so the language goes back to Chinese while the
    // scope still exists, for the tests that run later.
    w.use("zh");
}
