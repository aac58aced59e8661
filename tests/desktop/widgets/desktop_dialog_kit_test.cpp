// The desktop dialog kit: the barrier frame's dismissible option, the account tools' page factory, the tool
// pages' back chip and the calendar-day pickers.
#include "desktop/settings/desktop_account_danger_dialogs.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_buttons.h"
#include "desktop/widgets/desktop_date_picker.h"
#include "desktop/widgets/desktop_tool_back_leading.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace {

// Ignores the space offered, so the card stays small against the 1100 by 800 window and a press at
// (5, 5) lands outside it.
QSize fixedCard(const QSize &, int)
{
    return {300, 200};
}

// The size matters to the tests: the expected card size of the account tool dialog is worked out
// from 1100 by 800.
std::unique_ptr<QWidget> shownWindow()
{
    auto window = std::make_unique<QWidget>();
    window->resize(1100, 800);
    window->show();
    return window;
}

// Looks the child up again on each poll, since it may not exist yet when the wait starts. After 20
// seconds it gives null if there was no such child, but a child that exists and stayed hidden is
// still returned, so a non-null result alone does not prove visibility.
template<typename T>
T *visibleChild(QWidget *window, const QString &name)
{
    T *found = nullptr;
    waitUntil([&] { return (found = window->findChild<T *>(name)) && found->isVisible(); }, 20000);
    return found;
}

// Keeps "not finished" apart from "finished without a value": the outer optional is empty until
// the task ends, and a cancelled picker then leaves it holding an empty inner one. `out` must stay
// valid until the task ends.
template<typename T>
QCoro::Task<void> capture(QCoro::Task<std::optional<T>> task, std::optional<std::optional<T>> *out)
{
    *out = co_await std::move(task);
}

} // namespace

// Escape leaves every dialog, as its close button does; a press outside closes only a dismissible one (a dialog
// with unsaved input is not dismissible), and nothing closes a dialog while it saves.
TEST(DesktopBarrierDialog, EscapeClosesEveryDialogAPressOutsideOnlyADismissibleOne)
{
    // Saving wins over both ways out: {false, true, true, false} is Escape during a save and stays
    // open, while the same row without saving closes.
    const struct {
        bool dismissible;
        bool escape;
        bool saving;
        bool closes;
    } cases[] = {{true, false, false, true},  {true, true, false, true},  {false, false, false, false},
                 {false, true, false, true},  {false, true, true, false}, {true, false, true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "dismissible " << c.dismissible << ", escape " << c.escape << ", saving "
                                        << c.saving);
        auto window = shownWindow();
        // The window is the dialog's parent and destroys it at the end of each round, so nothing
        // deletes it here. The checks below read the dialog after it closed, which relies on it
        // living as long as the window.
        auto *dialog = new DesktopBarrierDialog(window.get(), QStringLiteral("标题"), QString(), &fixedCard);
        dialog->setBarrierDismissible(c.dismissible);
        dialog->setSaving(c.saving);
        dialog->open();
        ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
        // A press on the card never closes it.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, dialog->card()->geometry().center());
        // Handling pending events first gives a wrong close the chance to show before the dialog
        // is checked as still visible.
        pumpEvents(10);
        EXPECT_TRUE(dialog->isVisible());
        if (c.escape)
            QTest::keyClick(dialog->card(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        pumpEvents(20);
        EXPECT_EQ(dialog->isVisible(), !c.closes);
    }
}

// The page gets a close function from the dialog and the test keeps a copy, which lets it end the
// dialog as the page would and call again once the dialog is gone.
TEST(AccountToolDialog, ShowsTheFactorysPageWhoseCloseHostEndsTheDialog)
{
    auto window = shownWindow();
    // A QPointer turns null if the page is destroyed, so the checks below never read a deleted
    // page.
    QPointer<QWidget> built;
    std::function<void()> closeHost;
    const AccountToolPageFactory factory = [&](const std::function<void()> &close) {
        auto *page = new QLabel(QStringLiteral("页面"));
        page->setObjectName(QStringLiteral("toolPage"));
        built = page;
        closeHost = close;
        return page;
    };
    bool closed = false;
    // The coroutine reads its captures through this lambda object, so the lambda is a named local
    // that outlives the task; a temporary would be gone while the dialog is still open.
    auto opener = [&]() -> QCoro::Task<void> {
        co_await showAccountToolDialog(window.get(), QStringLiteral("库存导入导出"), QStringLiteral("说明"),
                                       QSize(1080, 820), factory);
        closed = true;
    };
    startDetached(opener());
    auto *dialog = visibleChild<DesktopBarrierDialog>(window.get(), QStringLiteral("desktopAccountToolDialog"));
    ASSERT_NE(dialog, nullptr);
    // The dialog can be visible only after it was built, so by now the factory must have been
    // called.
    ASSERT_NE(built, nullptr);
    // The page fills the box under the title bar, inside the dialog's card.
    EXPECT_TRUE(dialog->card()->isAncestorOf(built));
    EXPECT_TRUE(built->isVisible());
    // The card is cut to the window on both sides: 1060 is 40 less than the width of 1100 and 764
    // is 36 less than the height of 800, both below the requested 1080 by 820.
    EXPECT_EQ(dialog->card()->size(), QSize(1060, 764)); // 1100 x 800 is less than the request plus 48
    // Shows that the dialog stays open by itself, so the end seen below comes from closeHost.
    pumpEvents(10);
    EXPECT_FALSE(closed);
    closeHost();
    EXPECT_TRUE(waitUntil([&] { return closed; }));
    pumpEvents(10);
    closeHost(); // the page calling again after the dialog is gone does nothing
}

TEST(DesktopToolBackLeading, ABackChipThatRunsItsAction)
{
    int taps = 0;
    // The chip is made without a parent, so the test owns and deletes it.
    std::unique_ptr<QPushButton> chip(desktopToolBackLeading([&] { ++taps; }));
    chip->show();
    auto *ghost = qobject_cast<DesktopGhostButton *>(chip.get());
    ASSERT_NE(ghost, nullptr);
    // Compares the text before translation, so the result does not depend on the language in use.
    EXPECT_EQ(ghost->labelText()->sourceText(), QStringLiteral("返回"));
    QTest::mouseClick(chip.get(), Qt::LeftButton);
    // The second click shows that the action runs on each press and not just once.
    QTest::mouseClick(chip.get(), Qt::LeftButton);
    EXPECT_EQ(taps, 2);
}

// An invalid QDate stands for "not given". A day outside the bounds opens on the nearer bound:
// 2023-05-17 with a minimum of 2024-01-01 confirms as 2024-01-01, and 2025-05-17 with a maximum of
// 2024-12-31 as 2024-12-31. With no day at all it is today.
TEST(DesktopDatePicker, OpensOnTheClampedDayAndGivesThePickOrNone)
{
    const QDate today = QDate::currentDate();
    const struct {
        const char *what;
        QDate initial, min, max;
        const char *press; // a button name, or "outside"
        std::optional<QDate> expected;
    } cases[] = {
        {"confirm", {2024, 5, 17}, {2024, 1, 1}, {2024, 12, 31}, "desktopDatePickerConfirm", QDate(2024, 5, 17)},
        {"before min", {2023, 5, 17}, {2024, 1, 1}, {2024, 12, 31}, "desktopDatePickerConfirm", QDate(2024, 1, 1)},
        {"after max", {2025, 5, 17}, {2024, 1, 1}, {2024, 12, 31}, "desktopDatePickerConfirm", QDate(2024, 12, 31)},
        {"no day, no bounds", {}, {}, {}, "desktopDatePickerConfirm", today},
        {"cancel", {2024, 5, 17}, {}, {}, "desktopDatePickerCancel", std::nullopt},
        {"close", {2024, 5, 17}, {}, {}, "desktopDialogClose", std::nullopt},
        {"outside", {2024, 5, 17}, {}, {}, "outside", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto window = shownWindow();
        std::optional<std::optional<QDate>> result;
        // The picker's task goes on while the test works the dialog, and `result` is filled when
        // it ends.
        auto running = capture(showDesktopDatePicker(window.get(), QStringLiteral("选择日期"), c.initial, c.min, c.max),
                               &result);
        auto *dialog = visibleChild<DesktopBarrierDialog>(window.get(), QStringLiteral("desktopDatePicker"));
        ASSERT_NE(dialog, nullptr);
        auto *calendar = dialog->findChild<QCalendarWidget *>();
        ASSERT_NE(calendar, nullptr);
        // Without a bound the calendar keeps a minimum of its own, which an invalid date would not
        // equal.
        if (c.min.isValid()) {
            EXPECT_EQ(calendar->minimumDate(), c.min);
        }
        // Compared as a string_view because == on two char pointers would compare addresses, not
        // text.
        if (std::string_view(c.press) == "outside")
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(c.press)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        // Only the inner optional is compared: a date after confirm, nothing after cancel, close
        // or a press outside.
        EXPECT_EQ(*result, c.expected);
    }
}

// The end gives way to the start, never the reverse. Given 03-20 to 03-05, the range opens as
// 03-20 to 03-20. Moving the start from 03-01 to 04-02 pulls an end of 03-10 along to 04-02, while
// moving it back to 02-01 leaves an end of 03-20 alone.
TEST(DesktopDatePicker, ARangeNeverEndsBeforeItStarts)
{
    const struct {
        const char *what;
        QDate start, end;
        QDate pickStart; // invalid: leave the start as it opened
        const char *press;
        std::optional<std::pair<QDate, QDate>> expected;
    } cases[] = {
        {"as given", {2024, 3, 1}, {2024, 3, 31}, {}, "desktopDatePickerConfirm",
         std::pair(QDate(2024, 3, 1), QDate(2024, 3, 31))},
        {"end before start given", {2024, 3, 20}, {2024, 3, 5}, {}, "desktopDatePickerConfirm",
         std::pair(QDate(2024, 3, 20), QDate(2024, 3, 20))},
        {"start picked after the end", {2024, 3, 1}, {2024, 3, 10}, {2024, 4, 2}, "desktopDatePickerConfirm",
         std::pair(QDate(2024, 4, 2), QDate(2024, 4, 2))},
        {"start picked earlier keeps the end", {2024, 3, 10}, {2024, 3, 20}, {2024, 2, 1}, "desktopDatePickerConfirm",
         std::pair(QDate(2024, 2, 1), QDate(2024, 3, 20))},
        {"cancel", {2024, 3, 1}, {2024, 3, 31}, {}, "desktopDatePickerCancel", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto window = shownWindow();
        std::optional<std::optional<std::pair<QDate, QDate>>> result;
        auto running = capture(showDesktopDateRangePicker(window.get(), QStringLiteral("选择时间段"), c.start, c.end,
                                                          QDate(2024, 1, 1), QDate(2024, 12, 31)),
                               &result);
        auto *dialog = visibleChild<DesktopBarrierDialog>(window.get(), QStringLiteral("desktopDateRangePicker"));
        ASSERT_NE(dialog, nullptr);
        auto *start = dialog->findChild<QCalendarWidget *>(QStringLiteral("desktopDateRangeStart"));
        auto *end = dialog->findChild<QCalendarWidget *>(QStringLiteral("desktopDateRangeEnd"));
        ASSERT_TRUE(start && end);
        // Setting the day in code emits the calendar's selection signal as a click would, so the
        // dialog can adjust the end.
        if (c.pickStart.isValid())
            start->setSelectedDate(c.pickStart);
        // Checked before the button is pressed, so the rule holds for what the open dialog shows,
        // in the cancelled case too, and not just for the range it returns.
        EXPECT_GE(end->selectedDate(), start->selectedDate());
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(c.press)), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.expected);
    }
}
