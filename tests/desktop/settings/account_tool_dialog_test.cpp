// The account tool frame: which page, title and explanation each maintenance task opens with, its size in the
// window it covers, and the waiter that ends when the frame closes.
#include "desktop/settings/desktop_account_danger_dialogs.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "core/utils/fire_and_forget.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>

#include <functional>

namespace {

using AccountToolFixture = WidgetFixture;

} // namespace

TEST_F(AccountToolFixture, EachTaskOpensItsPageTitledAndSizedAndEndsOnClose)
{
    const struct {
        const char *what;
        std::function<QCoro::Task<void>(QWidget *)> open;
        QSize window;
        const char *title;
        const char *subtitle;
        QSize card;
        const char *page;
    } cases[] = {
        {"clear data, no mode", [](QWidget *w) { return showDesktopClearDataDialog(w); }, {800, 600}, "数据清理",
         "选择模块清理经营数据，操作前需短信验证", {760, 564}, "clearDataPage"},
        {"factory reset", [](QWidget *w) { return showDesktopClearDataDialog(w, QStringLiteral("factory")); },
         {1280, 900}, "恢复初始", "清空经营数据并恢复到刚注册状态（账号本身会保留）", {820, 760}, "clearDataPage"},
        {"delete account", [](QWidget *w) { return showDesktopDeleteAccountDialog(w); }, {1280, 900}, "注销账号",
         "永久删除账号与数据，需短信验证，操作不可恢复", {720, 720}, "deleteAccountPage"},
        {"inventory io", [](QWidget *w) { return showDesktopInventoryIoDialog(w); }, {800, 600}, "库存导入导出",
         "Excel / CSV 导出与批量导入（只新增，不覆盖已有 IMEI）· 仅店主", {760, 564}, "inventoryIoPage"},
        {"inventory io, large window", [](QWidget *w) { return showDesktopInventoryIoDialog(w); }, {1200, 900},
         "库存导入导出", "Excel / CSV 导出与批量导入（只新增，不覆盖已有 IMEI）· 仅店主", {1080, 820},
         "inventoryIoPage"},
    };
    storeBoss(); // the clear-data page lets only an owner in
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window->resize(c.window);
        bool closed = false;
        auto opener = [&]() -> QCoro::Task<void> {
            co_await c.open(window.get());
            closed = true;
        };
        startDetached(opener());
        auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopAccountToolDialog"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->card()->size(), c.card);
        EXPECT_EQ(dialog->findChild<Text *>(QStringLiteral("desktopDialogTitle"))->sourceText(), QString::fromUtf8(c.title));
        EXPECT_EQ(dialog->findChild<Text *>(QStringLiteral("desktopDialogCaption"))->sourceText(),
                  QString::fromUtf8(c.subtitle));
        // The task's own page.
        EXPECT_NE(dialog->findChild<QWidget *>(QString::fromUtf8(c.page)), nullptr);
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("desktopDialogClose"));
        EXPECT_EQ(close->toolTip(), QStringLiteral("关闭"));
        pumpEvents(5);
        EXPECT_FALSE(closed);
        QTest::mouseClick(close, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return closed; }));
        pumpEvents(5); // the frame deletes itself
    }
}

TEST_F(AccountToolFixture, APressOutsideTheBoxClosesItToo)
{
    bool closed = false;
    auto opener = [&]() -> QCoro::Task<void> {
        co_await showDesktopDeleteAccountDialog(window.get());
        closed = true;
    };
    startDetached(opener());
    auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopAccountToolDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(waitUntil([&] { return closed; }));
}

namespace {
namespace account_tool_dialog_test {

// Where a label's ink runs across it, in the header's coordinates: its texts drawn on a clear picture.
std::pair<int, int> inkAcross(QWidget *label, QWidget *header)
{
    QImage picture(label->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    label->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const int origin = label->mapTo(header, QPoint(0, 0)).x();
    return {origin + left, origin + right};
}

} // namespace account_tool_dialog_test
} // namespace

// The stock import and export frame's explanation opens with "Excel / CSV": it stands on the side of its title
// all the same, at the left in English and at the right in Uyghur, where it reads right to left.
TEST_F(AccountToolFixture, TheExplanationStandsOnItsTitlesSideInEveryLanguage)
{
    using account_tool_dialog_test::inkAcross;
    storeBoss();
    // The direction is the application's: it goes back for the tests that follow, whatever this one finds.
    const auto restore = qScopeGuard([] { QApplication::setLayoutDirection(Qt::LeftToRight); });
    for (const char *language : {"en", "ug"}) {
        SCOPED_TRACE(language);
        const bool uyghur = language == std::string_view("ug");
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        QApplication::setLayoutDirection(uyghur ? Qt::RightToLeft : Qt::LeftToRight);
        startDetached(showDesktopInventoryIoDialog(window.get()));
        auto *dialog = waitFor<DesktopBarrierDialog>(QStringLiteral("desktopAccountToolDialog"));
        ASSERT_NE(dialog, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto *header = dialog->findChild<QWidget *>(QStringLiteral("desktopDialogHeader"));
        auto *title = dialog->findChild<Text *>(QStringLiteral("desktopDialogTitle"));
        auto *caption = dialog->findChild<Text *>(QStringLiteral("desktopDialogCaption"));
        ASSERT_TRUE(header && title && caption);
        ASSERT_TRUE(caption->text().contains(QStringLiteral("Excel / CSV")));
        EXPECT_EQ(caption->text().isRightToLeft(), uyghur) << caption->text().toStdString();
        const auto [titleLeft, titleRight] = inkAcross(title, header);
        const auto [captionLeft, captionRight] = inkAcross(caption, header);
        ASSERT_LT(captionLeft, captionRight);
        // The explanation is the longer line; it starts where its title starts.
        if (uyghur)
            EXPECT_NEAR(captionRight, titleRight, 4);
        else
            EXPECT_NEAR(captionLeft, titleLeft, 4);
        test_shots::keep(dialog, QStringLiteral("inventory_io_header_%1").arg(QString::fromLatin1(language)));
        dialog->reject();
        ASSERT_TRUE(waitUntil([&] { return !window->findChild<DesktopBarrierDialog *>(QStringLiteral("desktopAccountToolDialog")); }));
    }
}
