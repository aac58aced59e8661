// The legal and channel-introduction dialogs: their sizes in small and large windows, the document each shows,
// and what the web body's copy button puts on the clipboard.
#include "build_config.h"
#include "core/widgets/app_camera_scanner.h"
#include "core/widgets/app_toast.h"
#include "desktop/settings/desktop_channel_intro_dialog.h"
#include "desktop/settings/desktop_legal_dialog.h"

#include "support/async_test.h"

#include <QPointer>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Polls until the named dialog exists and is visible. The result of the wait is dropped on
// purpose: after 20 seconds this returns null if nothing was found, or a dialog that is still
// hidden, so callers must check the pointer before using it.
template<typename Dialog = QDialog>
Dialog *waitForDialog(QWidget *window, const QString &name)
{
    Dialog *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = window->findChild<Dialog *>(name)) && found->isVisible(); }, 20000);
    return found;
}

// Collects the texts of all descendant labels, hidden ones included, so a match proves that a text
// is present but not that it can be seen.
QStringList labelTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

// Small windows leave a margin: 700 - 36 = 664 and 600 - 36 = 564 in height, 860 - 40 = 820 in
// width. Large ones get fixed sizes. This is a choice between two cases and not a plain minimum:
// customer service is 664 high in a window of 700 but 520 in one of 900, and the web body is wider
// at 860 than at 1200.
TEST(DesktopDialogSizes, FollowTheWindow)
{
    EXPECT_EQ(desktopLegalDialogSize({1000, 700}), QSize(760, 664));
    EXPECT_EQ(desktopLegalDialogSize({1200, 900}), QSize(760, 720));
    EXPECT_EQ(desktopLegalDialogSize({800, 600}), QSize(760, 564));
    using K = DesktopChannelIntroKind;
    EXPECT_EQ(desktopChannelIntroDialogSize({1000, 700}, K::customerService), QSize(720, 664));
    EXPECT_EQ(desktopChannelIntroDialogSize({1200, 900}, K::customerService), QSize(720, 520));
    EXPECT_EQ(desktopChannelIntroDialogSize({1200, 900}, K::web), QSize(720, 640));
    EXPECT_EQ(desktopChannelIntroDialogSize({1200, 900}, K::miniProgram), QSize(720, 640));
    EXPECT_EQ(desktopChannelIntroDialogSize({860, 700}, K::web), QSize(820, 664));
    EXPECT_EQ(desktopChannelIntroKindName(K::miniProgram), QStringLiteral("DesktopChannelIntroKind.miniProgram"));
}

TEST(DesktopLegalDialog, ShowsTheAskedDocumentAtItsSize)
{
    for (const auto type : {LegalDocumentType::privacyPolicy, LegalDocumentType::userAgreement}) {
        QWidget window;
        window.resize(1000, 700);
        window.show();
        bool closed = false;
        // The closure outlives the coroutine that uses its captures.
        auto opener = [&]() -> QCoro::Task<void> {
            co_await showDesktopLegalDialog(&window, type);
            closed = true;
        };
        // The call runs the coroutine as far as its co_await and then returns, so the test can
        // work on the open dialog while closed stays false.
        auto running = opener();
        auto *dialog = waitForDialog(&window, QStringLiteral("desktopLegalDialog"));
        ASSERT_NE(dialog, nullptr);
        auto *card = dialog->findChild<QWidget *>(QStringLiteral("desktopDialogCard"));
        // The card is measured, not the dialog around it. For a window of 1000 x 700 the size rule
        // gives 760 x 664.
        EXPECT_EQ(card->size(), QSize(760, 664));
        const bool privacy = type == LegalDocumentType::privacyPolicy;
        EXPECT_TRUE(labelTexts(dialog).contains(privacy ? QStringLiteral("隐私政策") : QStringLiteral("用户协议")));
        auto *content = dialog->findChild<LegalDocumentContent *>();
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->type(), type);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("desktopDialogClose")), Qt::LeftButton);
        // The coroutine writes to a local of this loop body through a reference, so it must have
        // finished before the round ends and the window and the flag are destroyed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
    }
}

TEST(DesktopChannelIntroDialog, WebCopyButtonCopiesTheSiteHome)
{
    QWidget window;
    window.resize(1200, 900);
    window.show();
    bool closed = false;
    // The closure outlives the coroutine that uses its captures.
        auto opener = [&]() -> QCoro::Task<void> {
        co_await showDesktopChannelIntroDialog(&window, DesktopChannelIntroKind::web);
        closed = true;
    };
    auto running = opener();
    auto *dialog = waitForDialog(&window, QStringLiteral("desktopChannelIntroDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("desktopDialogCard"))->size(), QSize(720, 640));
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("电脑版")));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("channelWebAddress"))->text(),
              DesktopChannelSettings::webVersionDisplay());
    // The shown address is a shortened form, without scheme and without closing slash. The
    // clipboard is therefore compared with the full home URL below and not with the label.
    EXPECT_FALSE(DesktopChannelSettings::webVersionDisplay().endsWith(QLatin1Char('/')));
    EXPECT_FALSE(DesktopChannelSettings::webVersionDisplay().contains(QStringLiteral("://")));

    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("channelWebCopy")), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), DesktopChannelSettings::siteHomeUrl());
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, QStringLiteral("已复制"));
    AppToast::dismiss();
    // Copying leaves the dialog open, so it is ended here to let the awaiting coroutine finish.
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
}

TEST(DesktopChannelIntroDialog, CustomerServiceShowsItsCodeTile)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    bool closed = false;
    // The closure outlives the coroutine that uses its captures.
        auto opener = [&]() -> QCoro::Task<void> {
        // The code is asked of this machine (a closed port, so the stand-in symbol stays), never of the build's
        // host.
        co_await showDesktopCustomerServiceDialog(&window, QStringLiteral("https://127.0.0.1:1/customer-service-qr.png"));
        closed = true;
    };
    auto running = opener();
    auto *dialog = waitForDialog(&window, QStringLiteral("desktopChannelIntroDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("desktopDialogCard"))->size(), QSize(720, 664));
    EXPECT_TRUE(labelTexts(dialog).contains(QStringLiteral("联系客服")));
    // A guarded pointer, because the test later waits for the tile's destruction, which a plain
    // pointer could not show.
    QPointer<QPushButton> tile = dialog->findChild<QPushButton *>(QStringLiteral("channelCustomerServiceQr"));
    EXPECT_NE(tile, nullptr);
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
    // The code's request goes with the tile; its loader wakes from the event loop and ends, leaving nothing behind
    // when this is the last test run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile.isNull(); }, 20000));
    QCoreApplication::processEvents();
}

TEST(DesktopChannelIntroDialog, MiniProgramCodeReadsBackAsTheBuildLink)
{
    QWidget window;
    window.resize(1200, 900);
    window.show();
    bool closed = false;
    auto opener = [&]() -> QCoro::Task<void> {
        co_await showDesktopChannelIntroDialog(&window, DesktopChannelIntroKind::miniProgram);
        closed = true;
    };
    auto running = opener();
    auto *dialog = waitForDialog(&window, QStringLiteral("desktopChannelIntroDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *code = dialog->findChild<QPushButton *>(QStringLiteral("channelMiniQr"));
    ASSERT_NE(code, nullptr);
    // Takes the picture from the button's icon at the size it is displayed, so the check covers
    // the code as a user would scan it and not just the text it was made from.
    const QImage picture = code->icon().pixmap(code->iconSize()).toImage();
    const AppScanCapture read = decodeCodesInImage(picture);
    // Must stop the test when nothing was decoded, because first() needs a non-empty list.
    ASSERT_EQ(read.codes.size(), 1);
    EXPECT_EQ(read.codes.first().rawValue.value_or(QString()), QString::fromUtf8(BuildConfig::miniProgramCodeText));
    dialog->reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 20000));
}

// The page a dialog was opened from goes first (a route closed, a sign-out): the dialog dies with it unfinished,
// and the wait for it ends all the same.
TEST(DesktopLegalChannelDialogs, TheirWaitEndsWhenTheyGoWithTheirWindowUnfinished)
{
    // These lambdas just pass on the task they are given and are not coroutines themselves, so
    // they hold no state that has to survive a suspension.
    const std::function<QCoro::Task<void>(QWidget *)> shows[] = {
        [](QWidget *window) { return showDesktopLegalDialog(window, LegalDocumentType::privacyPolicy); },
        [](QWidget *window) { return showDesktopChannelIntroDialog(window, DesktopChannelIntroKind::web); },
        [](QWidget *window) { return showDesktopChannelIntroDialog(window, DesktopChannelIntroKind::miniProgram); },
    };
    for (const auto &show : shows) {
        auto window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        window->show();
        bool ended = false;
        // The closure outlives the coroutine that uses its captures.
        auto opener = [&]() -> QCoro::Task<void> {
            // The raw pointer is read once, when the dialog is opened. After the wait the window
            // no longer exists, so nothing but the flag may be touched.
            co_await show(window.get());
            ended = true;
        };
        auto running = opener();
        // It is enough that the dialog exists as a descendant of the window; the test must not
        // destroy the window before there is a dialog to lose.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QDialog *>() != nullptr; }, 20000));
        // Deleting the window deletes its child dialog, which was neither accepted nor rejected.
        // The wait has to end on the destruction itself, or the coroutine would stay suspended for
        // good.
        window.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000)) << "the wait outlived its dialog";
    }
}
