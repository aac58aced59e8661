// The start-up log: one line per start-up stage ("QNZ_BOOT " + stage, " error=" + the error's text when
// there is one) on standard output, the same under the logging category "QNZ_BOOT", and the boot marker
// `boot_trace_last` in the preferences store (local ISO-8601 time, a blank, the stage).
#pragma once

#include <QDateTime>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace boot {

// Stage names of the error hooks (the others are written where they happen).
inline constexpr auto frameworkErrorStage = "framework_error";
inline constexpr auto platformErrorStage = "platform_error";
inline constexpr auto startupScopeErrorStage = "startup_scope_error";

QString logLine(const QString &stage, const QString &error = {});
// Prints the line and logs it; never fails.
void log(const QString &stage, const QString &error = {});
// Prints one line as it stands (the "QNZ_WECHAT app_boot_begin" line).
void printLine(const QString &line);

// Where printed lines go (standard output unless a test captures them).
using LineSink = std::function<void(const QString &line)>;
void setLineSink(LineSink sink);

// "2026-07-09T08:05:03.042" (and three more digits when the microseconds are not zero).
QString isoLocalTimestamp(const QDateTime &localTime, int microsecond = 0);
QString markerText(const QDateTime &localTime, int microsecond, const QString &stage);
// Stores the marker for now under `boot_trace_last`; drops every failure of the write.
QCoro::Task<void> persistMarker(const QString &stage);

// Framework errors: Qt's critical and fatal messages are logged as the framework-error stage, then handed to
// the handler that was installed before (Qt's default prints them).
void installFrameworkErrorHook();

// The guarded start-up scope: a failure of any task started without waiting (startDetached) is logged as
// the scope's error stage.
void installStartupScopeHook();

// Runs `deliver` (the delivery of one event or slot call) and logs an exception that escapes it as
// "platform_error"; answers false then, as for an event nobody handled.
bool deliverGuarded(const std::function<bool()> &deliver);

// Calls `callback` once, right after `window` has painted for the first time.
void onFirstFrame(QWidget *window, std::function<void()> callback);

} // namespace boot
