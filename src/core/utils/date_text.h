// The date and time texts the client writes, one function a format: into the backend's queries and forms, into
// stored records, and on screen.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// "2026-03-07": the year padded to four digits ("0987-03-04"); every part is a number, so an invalid date reads
// "0000-00-00".
QString dayText(const QDate &day);
// "2026-03-07 14:05", in the time's own zone; the times are Qt's own formats, empty for an invalid time.
QString minuteText(const QDateTime &time);
// "2026-03-07 14:05:09".
QString secondText(const QDateTime &time);
// "2026-03-07T14:05:09.123": a local stamp with milliseconds and no zone (logs, note times).
QString millisecondStamp(const QDateTime &time);
