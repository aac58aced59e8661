/*
 * Modal pickers for one day or for a start and end day, written as coroutines that suspend while
 * the dialog is open. Both bring the caller's days into range, build a dialog with one or two
 * calendars, add the buttons last, open it and wait for its result. They give the chosen value on
 * acceptance and an empty optional otherwise. Anything that may be destroyed during the wait is
 * held in a QPointer and checked again afterwards.
 */
#include "desktop/widgets/desktop_date_picker.h"

#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_buttons.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace desktop_date_picker {

// The card: one calendar, or two side by side, narrowed to the window less a margin.
QSize pickerSize(const QSize &window, int calendars)
{
    const QSize wanted = calendars == 2 ? QSize(760, 470) : QSize(400, 470);
    // Width and height are bounded separately: two calendars in a 700 x 600 window get 660 x 470,
    // as only the width is short.
    return wanted.boundedTo(window - QSize(40, 36));
}

QDate earliest(QDate min)
{
    return min.isValid() ? min : QDate(1900, 1, 1);
}

QDate latest(QDate max)
{
    return max.isValid() ? max : QDate(2999, 12, 31);
}

QCalendarWidget *makeCalendar(QWidget *parent, const QString &objectName, QDate min, QDate max, QDate selected)
{
    auto *calendar = new QCalendarWidget(parent);
    calendar->setObjectName(objectName);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // QCalendarWidget ignores a range with an invalid end, so an open limit is first replaced by a
    // valid far day.
    calendar->setDateRange(earliest(min), latest(max));
    calendar->setSelectedDate(selected);
    return calendar;
}

Text *caption(QWidget *parent, const QString &text)
{
    auto *label = new Text(text, parent);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: #5E6673;"));
    return label;
}

DesktopBarrierDialog *makeDialog(QWidget *parent, const QString &title, int calendars, const QString &objectName)
{
    auto *dialog = new DesktopBarrierDialog(parent, title, QString(), &pickerSize, calendars);
    dialog->setObjectName(objectName);
    if (auto *empty = dialog->findChild<QWidget *>(QStringLiteral("desktopDialogCaption")))
        empty->hide();
    return dialog;
}

// "取消" and "确定" at the foot of the body.
void addButtons(DesktopBarrierDialog *dialog)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new DesktopSecondaryButton(QStringLiteral("取消"), {}, dialog->card());
    cancel->setObjectName(QStringLiteral("desktopDatePickerCancel"));
    auto *confirm = new DesktopPrimaryButton(QStringLiteral("确定"), {}, dialog->card());
    confirm->setObjectName(QStringLiteral("desktopDatePickerConfirm"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    row->addWidget(cancel);
    row->addWidget(confirm);
    // The stretch and the row are appended to the body, so the calendars must already be in it for
    // the buttons to stand at the foot.
    dialog->bodyLayout()->addStretch(1);
    dialog->bodyLayout()->addLayout(row);
}

} // namespace desktop_date_picker

// An invalid day becomes today before the limits apply, so the result may still be moved off
// today. An invalid limit is skipped. The upper limit is tested last and wins if the two
// contradict each other.
QDate desktopClampDate(QDate day, QDate min, QDate max)
{
    if (!day.isValid())
        day = QDate::currentDate();
    if (min.isValid() && day < min)
        day = min;
    if (max.isValid() && day > max)
        day = max;
    return day;
}

// The arguments are taken by value because the coroutine uses its own copies, whatever becomes of
// the caller's variables during the wait.
QCoro::Task<std::optional<QDate>> showDesktopDatePicker(QWidget *parent, QString title, QDate initial, QDate min,
                                                        QDate max)
{
    using namespace desktop_date_picker;
    QPointer<DesktopBarrierDialog> dialog = makeDialog(parent, title, 1, QStringLiteral("desktopDatePicker"));
    QPointer<QCalendarWidget> calendar = makeCalendar(dialog->card(), QStringLiteral("desktopDatePickerCalendar"), min,
                                                      max, desktopClampDate(initial, min, max));
    dialog->bodyLayout()->addWidget(calendar);
    // A double click (or Enter) on a day picks it at once.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);
    addButtons(dialog);
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    std::optional<QDate> picked;
    // The dialog and its calendar can go with the parent during the wait; the result is then
    // empty, as after a cancel.
    if (result == QDialog::Accepted && dialog && calendar)
        picked = calendar->selectedDate();
    // Deletion is left to the event loop, so a signal handler of the dialog that is still running
    // can finish first.
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

QCoro::Task<std::optional<std::pair<QDate, QDate>>> showDesktopDateRangePicker(QWidget *parent, QString title,
                                                                               QDate start, QDate end, QDate min,
                                                                               QDate max)
{
    using namespace desktop_date_picker;
    const QDate first = desktopClampDate(start, min, max);
    // Reversed input collapses to one day: a start of 10 May with an end of 3 May opens with both
    // on 10 May.
    const QDate last = std::max(first, desktopClampDate(end, min, max));
    QPointer<DesktopBarrierDialog> dialog = makeDialog(parent, title, 2, QStringLiteral("desktopDateRangePicker"));
    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    auto *startColumn = new QVBoxLayout;
    startColumn->addWidget(caption(dialog->card(), QStringLiteral("开始日期")));
    QPointer<QCalendarWidget> startCalendar =
        makeCalendar(dialog->card(), QStringLiteral("desktopDateRangeStart"), min, max, first);
    startColumn->addWidget(startCalendar);
    auto *endColumn = new QVBoxLayout;
    endColumn->addWidget(caption(dialog->card(), QStringLiteral("结束日期")));
    // The end cannot be before the start: its calendar begins at the start day.
    QPointer<QCalendarWidget> endCalendar =
        makeCalendar(dialog->card(), QStringLiteral("desktopDateRangeEnd"), first, max, last);
    endColumn->addWidget(endCalendar);
    columns->addLayout(startColumn, 1);
    columns->addLayout(endColumn, 1);
    dialog->bodyLayout()->addLayout(columns);
    // With the end on 7 May, moving the start from 3 to 10 May moves the end to 10 May; moving the
    // start back widens the range and leaves the end there. The lambda copies what it needs.
    QObject::connect(startCalendar, &QCalendarWidget::selectionChanged, endCalendar, [startCalendar, endCalendar, max] {
        // Narrowing the range moves an earlier end up to the new start.
        endCalendar->setDateRange(startCalendar->selectedDate(), latest(max));
    });
    // Unlike in the single picker, a double click on a day is not connected to accept here, since
    // the other day may still have to be chosen.
    addButtons(dialog);
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    std::optional<std::pair<QDate, QDate>> picked;
    if (result == QDialog::Accepted && dialog && startCalendar && endCalendar)
        picked = std::pair(startCalendar->selectedDate(), endCalendar->selectedDate());
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}
