/*
 * Each test awaits a DialogFinished inside a coroutine and lets runTask drive it to a result. The
 * ending is usually queued on a zero timer, so it arrives from the event loop after the wait has
 * begun.
 */
#include "core/widgets/dialog_finished.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include "support/async_test.h"

namespace {

// The awaited object is a local of the coroutine, so it lives in the coroutine's frame for as long
// as the wait is suspended.
QCoro::Task<int> waitFor(QDialog *dialog)
{
    DialogFinished finished(dialog);
    co_return co_await finished;
}

} // namespace

TEST(DialogFinished, AnswersTheResultTheDialogFinishesWith)
{
    QDialog dialog;
    dialog.open();
    QTimer::singleShot(0, &dialog, [&] { dialog.done(7); });
    EXPECT_EQ(runTask(waitFor(&dialog)), 7);
}

TEST(DialogFinished, ADialogThatDeletesItselfOnCloseStillAnswers)
{
    auto *dialog = new QDialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> guard(dialog);
    dialog->open();
    QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    EXPECT_EQ(runTask(waitFor(dialog)), int(QDialog::Accepted));
    pumpEvents(20); // the deferred delete and the queued destroyed() find the wait over
    EXPECT_TRUE(guard.isNull());
}

TEST(DialogFinished, ADialogDestroyedWithoutFinishingCountsAsRejected)
{
    auto *dialog = new QDialog;
    dialog->open();
    QTimer::singleShot(0, [dialog] { delete dialog; });
    EXPECT_EQ(runTask(waitFor(dialog)), int(QDialog::Rejected));
}

TEST(DialogFinished, ADialogAlreadyGoneAnswersAtOnce)
{
    auto *dialog = new QDialog;
    QPointer<QDialog> guard(dialog);
    delete dialog;
    // Deleting the dialog clears the QPointer, so the wait is handed null, not a dangling pointer.
    EXPECT_EQ(runTask(waitFor(guard.data())), int(QDialog::Rejected));
}

TEST(DialogFinished, OnlyTheFirstFinishWakesTheCaller)
{
    QDialog dialog;
    dialog.open();
    QTimer::singleShot(0, &dialog, [&] {
        dialog.done(3);
        dialog.done(5); // a second finished() is queued too
    });
    int wakes = 0;
    const auto counting = [&]() -> QCoro::Task<int> {
        // A wake is counted only past this await; the later pump gives the queued second finish
        // its chance to raise the count.
        const int result = co_await waitFor(&dialog);
        ++wakes;
        co_return result;
    };
    EXPECT_EQ(runTask(counting()), 3);
    pumpEvents(20);
    EXPECT_EQ(wakes, 1);
}
