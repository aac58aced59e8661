// Calendar-day pickers of the desktop: a dialog over the dimmed window with a month calendar (two for a range),
// "取消" and "确定". Days outside [min, max] cannot be picked; a range always ends on or after its start.
// "取消", the close button, Escape or a press outside give none.
#pragma once

#include <QDate>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class QWidget;

// `initial` is moved into [min, max] (today when invalid); an invalid min or max leaves that side open.
QCoro::Task<std::optional<QDate>> showDesktopDatePicker(QWidget *parent, QString title, QDate initial, QDate min,
                                                        QDate max);

// Start and end, each moved into [min, max]; an end before the start is moved up to the start.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> showDesktopDateRangePicker(QWidget *parent, QString title,
                                                                               QDate start, QDate end, QDate min,
                                                                               QDate max);

// The day a picker opens on: `day` (today when invalid) moved into [min, max].
QDate desktopClampDate(QDate day, QDate min, QDate max);
