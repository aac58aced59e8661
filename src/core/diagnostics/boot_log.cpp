/*
 * Writes start-up stages and errors as single lines, to a replaceable sink or standard output, and
 * repeats them in a logging category. The Qt message hook, the detached-task hook and the guarded
 * delivery all feed their failures into `log`. The sink and the previously installed Qt handler
 * live in function-local statics shared by the whole process. The marker takes a separate path
 * into the preferences store, and the first-frame callback hangs on a window's paint event.
 */
#include "core/diagnostics/boot_log.h"

#include "core/storage/app_storage.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

Q_LOGGING_CATEGORY(lcBoot, "QNZ_BOOT")

namespace boot {

namespace {

LineSink &lineSink()
{
    static LineSink sink;
    return sink;
}

QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

void frameworkMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // `log` itself emits an info message that comes back through this handler; limiting the test
    // to critical and fatal keeps that from recursing. Qt aborts after a fatal message's handler
    // returns, so the line has to be written here.
    if (type == QtCriticalMsg || type == QtFatalMsg)
        log(QLatin1String(frameworkErrorStage), message);
    if (previousHandler())
        previousHandler()(type, context, message);
}

// A child of the window, so it is freed with the window even if no paint ever comes.
class FirstFrameFilter : public QObject
{
public:
    FirstFrameFilter(QWidget *window, std::function<void()> callback)
        : QObject(window)
        , m_callback(std::move(callback))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_callback) {
            // The filter runs before the window paints; the zero timer fires once that frame is done.
            QTimer::singleShot(0, watched, std::move(m_callback));
            // A moved-from `std::function` has an unspecified state; clearing it ensures a further
            // paint cannot schedule the callback again.
            m_callback = nullptr;
            watched->removeEventFilter(this);
            // Deletion is deferred because this object's own `eventFilter` is still running.
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_callback;
};

} // namespace

QString logLine(const QString &stage, const QString &error)
{
    QString line = QStringLiteral("QNZ_BOOT ") + stage;
    // Tests for null, not empty: an empty but non-null error still yields " error=".
    if (!error.isNull())
        line += QStringLiteral(" error=") + error;
    return line;
}

void printLine(const QString &line)
{
    if (lineSink()) {
        lineSink()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    // Flushed per line so that the last stage is visible even if the process dies right after.
    std::fflush(stdout);
}

void log(const QString &stage, const QString &error)
{
    try {
        const QString line = logLine(stage, error);
        printLine(line);
        if (error.isNull())
            qCInfo(lcBoot).noquote() << stage;
        else
            qCInfo(lcBoot).noquote() << stage << "error:" << error;
    } catch (...) {
        // Logging must never take start-up down.
    }
}

void setLineSink(LineSink sink)
{
    lineSink() = std::move(sink);
}

QString isoLocalTimestamp(const QDateTime &localTime, int microsecond)
{
    QString text = millisecondStamp(localTime);
    // Padded to three digits: 7 after a stamp ending in ".042" gives ".042007". Expects 0 to 999.
    if (microsecond != 0)
        text += QStringLiteral("%1").arg(microsecond, 3, 10, QLatin1Char('0'));
    return text;
}

QString markerText(const QDateTime &localTime, int microsecond, const QString &stage)
{
    return isoLocalTimestamp(localTime, microsecond) + QLatin1Char(' ') + stage;
}

QCoro::Task<void> persistMarker(const QString &stage)
{
    try {
        // One clock reading supplies both parts, so they belong to the same instant: 1234567 µs
        // splits into 1234 ms and 567 µs.
        const auto sinceEpoch = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(sinceEpoch.count() / 1000);
        const int microsecond = int(sinceEpoch.count() % 1000);
        const auto bootTraceLastKey = QString(StorageKeys::bootTraceLast);
        const auto value = markerText(now, microsecond, stage);
        co_await AppStorage::setString(bootTraceLastKey, value);
    } catch (...) {
        // A diagnostic marker is not worth a failure.
    }
}

void installFrameworkErrorHook()
{
    QtMessageHandler previous = qInstallMessageHandler(frameworkMessageHandler);
    // On a repeated call Qt returns our own handler; storing that as the previous one would make
    // it call itself endlessly.
    if (previous != frameworkMessageHandler)
        previousHandler() = previous;
}

void installStartupScopeHook()
{
    setDetachedFailureSink([](const QString &what, const QString &error) {
        log(QLatin1String(startupScopeErrorStage), what.isEmpty() ? error : what + QStringLiteral(": ") + error);
    });
}

// Qt does not support exceptions passing through its event loop, so they end here. An empty
// `deliver` throws `std::bad_function_call` and is logged likewise.
bool deliverGuarded(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &error) {
        log(QLatin1String(platformErrorStage), QString::fromUtf8(error.what()));
    } catch (...) {
        log(QLatin1String(platformErrorStage), QStringLiteral("unknown error"));
    }
    return false;
}

// `window` must not be null; it owns the filter. If it is destroyed before the timer fires, the
// callback is dropped.
void onFirstFrame(QWidget *window, std::function<void()> callback)
{
    new FirstFrameFilter(window, std::move(callback));
}

} // namespace boot
