/*
 * Runs a modal form dialog through confirm, validation, save and closing, with real widgets and
 * pumped events. A test starts showDesktopFormDialog inside capture(), which stores the outcome in
 * a double optional: the outer level tells that the dialog has answered, the inner one whether it
 * gave a value. Where the busy state matters, the save waits on a Gate, so the test can look at
 * the dialog in the middle of a save and then let it finish. FormWindow holds the host window and
 * finds the dialog among that window's descendants.
 */
#include "desktop/widgets/desktop_form_dialog.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Holds a save open until the test lets it finish.
class Gate : public QObject
{
    Q_OBJECT
public:
    // A signal emitted while nobody awaits it is lost, so the save must have been started, by a
    // confirm, before this is called. A second save awaits afresh and needs a second release.
    void release() { Q_EMIT released(); }
Q_SIGNALS:
    void released();
};

// The host window and the form to put in the dialog. The form starts without a parent and is
// handed over by the test. The dialog is a descendant of the window, so it goes down with this
// struct.
struct FormWindow {
    QWidget window;
    QLineEdit *name = nullptr;
    QWidget *form = nullptr;
    FormWindow()
    {
        window.resize(900, 700);
        // A child widget counts as visible only when its ancestors are shown; with a hidden
        // window, dialog() would run out its whole timeout.
        window.show();
        form = new QWidget;
        auto *box = new QVBoxLayout(form);
        box->addWidget(desktopFieldLabel(QStringLiteral("姓名"), true));
        name = new QLineEdit;
        desktopFieldDecoration(name, QStringLiteral("请输入姓名"));
        box->addWidget(name);
    }
    // Polls until the dialog is there and visible. Null means none was found; a dialog that was
    // found but did not become visible within the timeout still comes back non-null.
    DesktopFormDialog *dialog()
    {
        DesktopFormDialog *found = nullptr;
        waitUntil([&] { return (found = window.findChild<DesktopFormDialog *>()) && found->isVisible(); }, 20000);
        return found;
    }
    QPushButton *button(DesktopFormDialog *d, const char *name) { return d->findChild<QPushButton *>(name); }
};

// Writes through the out pointer when the task completes, so the target must outlive the task. A
// dialog that ends without a value still fills the outer level: an empty inner optional is stored
// as a value. If the task throws, nothing is stored.
QCoro::Task<void> capture(QCoro::Task<std::optional<QString>> task, std::optional<std::optional<QString>> *out)
{
    *out = co_await std::move(task);
}

// Opens the form with a save that waits for `gate` and then answers `answer`; `out` gets what the dialog gives.
QCoro::Task<void> openGated(FormWindow &w, Gate &gate, std::optional<QString> answer, DesktopFormDialogOptions options,
                            std::optional<std::optional<QString>> *out)
{
    // Validation passes every time here, so confirm() goes straight to the save. The gate is held
    // by reference and must live until the save has finished; the answer is copied into the save.
    return capture(showDesktopFormDialog<QString>(
                       &w.window, QStringLiteral("新增并选择"), w.form, [] { return true; },
                       [&gate, answer]() -> QCoro::Task<std::optional<QString>> {
                           co_await qCoro(&gate, &Gate::released);
                           co_return answer;
                       },
                       std::move(options)),
                   out);
}

} // namespace

// Three confirms arrive while the first save is still held. The direct call to confirm() is there
// because a disabled button swallows clicks by itself; only the call shows that the dialog too
// refuses a second save.
TEST(DesktopFormDialog, DoubleConfirmSavesOnceAndClosesWithTheResult)
{
    FormWindow w;
    Gate gate;
    int saves = 0;
    std::optional<std::optional<QString>> result;
    auto running = capture(showDesktopFormDialog<QString>(
                               &w.window, QStringLiteral("添加客户"), w.form, [] { return true; },
                               [&]() -> QCoro::Task<std::optional<QString>> {
                                   // Counted before the wait, so a save is seen as soon as it
                                   // starts, not when it ends.
                                   ++saves;
                                   co_await qCoro(&gate, &Gate::released);
                                   co_return QStringLiteral("saved");
                               }),
                           &result);
    DesktopFormDialog *dialog = w.dialog();
    ASSERT_NE(dialog, nullptr);
    QPushButton *confirm = w.button(dialog, "desktopFormConfirm");
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(confirm, Qt::LeftButton);
    dialog->confirm();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_FALSE(w.button(dialog, "desktopFormCancel")->isEnabled());
    EXPECT_FALSE(dialog->findChild<QToolButton *>("desktopFormClose")->isEnabled());
    // Busy: the form takes no typing, so the save sends what was validated.
    QTest::keyClicks(w.name, QStringLiteral("x"));
    // In Qt a widget inside a disabled parent is disabled as well, so this holds whether the
    // dialog disables the field itself or something around it.
    EXPECT_FALSE(w.name->isEnabled());
    EXPECT_EQ(w.name->text(), QString());
    // Busy: cancel does nothing.
    QTest::mouseClick(w.button(dialog, "desktopFormCancel"), Qt::LeftButton);
    EXPECT_FALSE(result.has_value());

    gate.release();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(**result, QStringLiteral("saved"));
    // Counted again after closing: a confirm that had been queued while busy, instead of dropped,
    // would show up here as 2.
    EXPECT_EQ(saves, 1);
}

// A save can end without a value in two ways, by giving none or by throwing, and both must leave
// the same dialog behind: not busy, buttons enabled, typed text kept.
TEST(DesktopFormDialog, NoValueOrFailureLeavesTheDialogOpenUsableAndFilledIn)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "save throws" : "save gives none");
        // Window, gate and result are made anew in each round, so the second round cannot find the
        // first one's dialog or answer.
        FormWindow w;
        Gate gate;
        int saves = 0;
        std::optional<std::optional<QString>> result;
        auto running = capture(showDesktopFormDialog<QString>(
                                   &w.window, QStringLiteral("编辑客户"), w.form, [] { return true; },
                                   [&]() -> QCoro::Task<std::optional<QString>> {
                                       ++saves;
                                       co_await qCoro(&gate, &Gate::released);
                                       // Thrown after the wait, so the exception comes out of a
                                       // resumed coroutine and not out of the confirm() call that
                                       // started it.
                                       if (throws)
                                           throw std::runtime_error("backend said no");
                                       co_return std::nullopt;
                                   }),
                               &result);
        DesktopFormDialog *dialog = w.dialog();
        ASSERT_NE(dialog, nullptr);
        // Filled in before the confirm, so there is text that a failed save could lose.
        w.name->insert(QStringLiteral("张三"));
        dialog->confirm();
        ASSERT_TRUE(dialog->isBusy());
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
        // Gives a close that comes late, after the busy state has ended, time to happen before the
        // dialog is checked as still open.
        pumpEvents(30);
        EXPECT_FALSE(result.has_value());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(w.button(dialog, "desktopFormConfirm")->isEnabled());
        EXPECT_TRUE(w.button(dialog, "desktopFormCancel")->isEnabled());
        EXPECT_TRUE(w.name->isEnabled());
        EXPECT_EQ(w.name->text(), QStringLiteral("张三"));

        // Usable again: a second confirm saves again; cancel then closes with no result.
        dialog->confirm();
        // Needs no pumping: confirm() runs the save up to its first wait before it returns.
        EXPECT_EQ(saves, 2);
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
        QTest::mouseClick(w.button(dialog, "desktopFormCancel"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        // The outer optional is filled and the inner one is empty, which is how a cancelled dialog
        // answers.
        EXPECT_FALSE(result->has_value());
    }
}

// The validator reads the field at each confirm. The first sees an empty field and stops before
// the save; the second sees the inserted name and goes through in the same dialog.
TEST(DesktopFormDialog, FailedValidationChangesNothing)
{
    FormWindow w;
    int saves = 0;
    std::optional<std::optional<QString>> result;
    auto running = capture(showDesktopFormDialog<QString>(
                               &w.window, QStringLiteral("添加客户"), w.form,
                               [&] { return !w.name->text().trimmed().isEmpty(); },
                               [&]() -> QCoro::Task<std::optional<QString>> {
                                   ++saves;
                                   // There is no gate here, so the save completes without
                                   // suspending and covers the case where its answer is ready
                                   // before confirm() returns.
                                   co_return w.name->text();
                               }),
                           &result);
    DesktopFormDialog *dialog = w.dialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(w.button(dialog, "desktopFormConfirm"), Qt::LeftButton);
    pumpEvents(20);
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(dialog->isBusy());
    EXPECT_TRUE(dialog->isVisible());

    w.name->insert(QStringLiteral("李四"));
    QTest::mouseClick(w.button(dialog, "desktopFormConfirm"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(**result, QStringLiteral("李四"));
}

// One press on the barrier during a running save, tried with both settings. With a dismissible
// barrier the dialog ends at once with no result; otherwise it waits and gives the saved value.
TEST(DesktopFormDialog, BarrierClosesOnlyWhenDismissibleAlsoWhileBusy)
{
    for (const bool dismissible : {false, true}) {
        SCOPED_TRACE(dismissible ? "dismissible" : "not dismissible");
        FormWindow w;
        Gate gate;
        std::optional<std::optional<QString>> result;
        auto running = openGated(w, gate, QStringLiteral("late"),
                                 {.confirmLabel = QStringLiteral("保存并选择"), .maxWidth = 520, .maxHeight = 560,
                                  .barrierDismissible = dismissible},
                                 &result);
        // A guarded pointer, as the dialog may be deleted while events are pumped after the
        // barrier press.
        QPointer<DesktopFormDialog> dialog = w.dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_LE(dialog->card()->width(), 520);
        dialog->confirm();
        ASSERT_TRUE(dialog->isBusy());
        // The point 5,5 is in the dialog's corner, off the card, so the press reaches the barrier.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
        pumpEvents(30);
        // The flag is itself the expected value: true means the press has already ended the
        // dialog, false that it is still waiting for the save.
        EXPECT_EQ(result.has_value(), dismissible);
        if (dismissible) {
            EXPECT_FALSE(result->has_value());
        }
        // The save finishing after the dialog closed changes nothing and touches nothing gone.
        gate.release();
        pumpEvents(30);
        if (!dismissible) {
            ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
            EXPECT_EQ(**result, QStringLiteral("late"));
        } else {
            // The value "late" came after the dialog had answered with none, and must not replace
            // that answer.
            EXPECT_FALSE(result->has_value());
        }
    }
}

// Escape is "取消" for every form, dismissible or not: it closes with no result, except while the save runs.
TEST(DesktopFormDialog, EscapeCancelsEveryFormButNotWhileItSaves)
{
    for (const bool dismissible : {false, true}) {
        SCOPED_TRACE(dismissible ? "dismissible" : "not dismissible");
        FormWindow w;
        Gate gate;
        std::optional<std::optional<QString>> result;
        // The save answers with none so that the dialog stays open after it; a value would close
        // the dialog and leave nothing for the second Escape to cancel.
        auto running = openGated(w, gate, std::nullopt, {.barrierDismissible = dismissible}, &result);
        QPointer<DesktopFormDialog> dialog = w.dialog();
        ASSERT_NE(dialog, nullptr);
        w.name->setFocus();
        dialog->confirm();
        ASSERT_TRUE(dialog->isBusy());
        QTest::keyClick(w.name, Qt::Key_Escape);
        pumpEvents(30);
        EXPECT_FALSE(result.has_value()) << "a save under way keeps its dialog";
        gate.release();
        // Checks the guarded pointer first, so a dialog that vanished makes the wait fail instead
        // of being dereferenced.
        ASSERT_TRUE(waitUntil([&] { return dialog && !dialog->isBusy(); }));
        QTest::keyClick(w.name, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        EXPECT_FALSE(result->has_value());
    }
}

TEST(DesktopFormDialog, TallFormScrollsInsideTheBodyWithinMaxHeight)
{
    FormWindow w;
    // The cast holds because FormWindow gives its form a QVBoxLayout.
    auto *box = static_cast<QVBoxLayout *>(w.form->layout());
    for (int i = 0; i < 30; ++i)
        box->addWidget(new QLineEdit);
    std::optional<std::optional<QString>> result;
    auto running = capture(showDesktopFormDialog<QString>(
                               &w.window, QStringLiteral("入库回收"), w.form, [] { return true; },
                               []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }),
                           &result);
    DesktopFormDialog *dialog = w.dialog();
    ASSERT_NE(dialog, nullptr);
    pumpEvents(20);
    EXPECT_LE(dialog->card()->height(), 680);
    // The window is 700 high, so this bound is 700 - 56 = 644 and is tighter than the 680 above.
    EXPECT_LE(dialog->card()->height(), w.window.height() - 56);
    // A maximum above 0 means the content is taller than the visible body, which proves that the
    // thirty extra fields overflow and are scrolled.
    EXPECT_GT(dialog->bodyArea()->verticalScrollBar()->maximum(), 0);
    QPushButton *confirm = w.button(dialog, "desktopFormConfirm");
    // The button's lower right corner, in the card's coordinates, must lie inside the card: the
    // confirm button stays in reach and is not pushed out by the long form.
    EXPECT_TRUE(dialog->card()->rect().contains(confirm->mapTo(dialog->card(), confirm->rect().bottomRight())));
    QTest::mouseClick(dialog->findChild<QToolButton *>("desktopFormClose"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

// The dialog is destroyed without anyone answering it. The waiting coroutine must still end, with
// no result, or its caller would hang.
TEST(DesktopFormDialog, WindowClosingUnderAnOpenDialogEndsTheWait)
{
    // Held on the heap so it can be destroyed in the middle of the test, while the result and the
    // running task live on.
    auto w = std::make_unique<FormWindow>();
    std::optional<std::optional<QString>> result;
    auto running = capture(showDesktopFormDialog<QString>(
                               &w->window, QStringLiteral("添加供应商"), w->form, [] { return true; },
                               []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("x"); }),
                           &result);
    ASSERT_NE(w->dialog(), nullptr);
    w.reset();
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
}

#include "desktop_form_dialog_test.moc"
