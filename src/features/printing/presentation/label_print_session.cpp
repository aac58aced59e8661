/*
 * Runs a print page's printer work as coroutines on the page's thread of events: scan leads to a
 * choice and then to a connection, and a print goes from checks through preview capture to the
 * job. Every run holds a QPointer to the session and tests it after waiting, before touching
 * members again, because closing the page deletes the session in the middle of a run. The known
 * device, the busy flags, the progress and the job number are the shared state, and the show
 * methods turn them into what the page displays. Failures are caught into an exception_ptr and
 * reported after the cleanup that both outcomes need.
 */
#include "features/printing/presentation/label_print_session.h"

#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_toast.h"
#include "features/printing/presentation/print_texts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {
namespace label_print_session {

// Connecting writes this record, restoring reads it and disconnecting removes it, so the three
// must keep using the same key.
const QString printerStateKey = QStringLiteral("blePrinterState");

} // namespace label_print_session
} // namespace

LabelPrintSession::LabelPrintSession(QWidget *page, LabelPrintSetup setup)
    : QObject(page)
    , m_page(page)
    , m_setup(std::move(setup))
{
}

QString LabelPrintSession::t(const QString &key) const
{
    return printText(m_page, key);
}

QList<BlePrinterDevice> LabelPrintSession::sortedPrinters(QList<BlePrinterDevice> printers)
{
    // The brand decides first and the name only within a brand group; equal entries keep the order
    // they were found in. For example, B (jingchen), Z (supvan), A (jingchen) becomes Z, A, B.
    std::stable_sort(printers.begin(), printers.end(), [](const BlePrinterDevice &a, const BlePrinterDevice &b) {
        const bool aSupvan = a.brand == QLatin1String("supvan");
        const bool bSupvan = b.brand == QLatin1String("supvan");
        if (aSupvan != bSupvan)
            return aSupvan;
        return a.name < b.name;
    });
    return printers;
}

// ---- the printer ---------------------------------------------------------------------------------------------

QCoro::Task<std::optional<BlePrinterDevice>> LabelPrintSession::restorePrinter()
{
    // Needs both an open connection and a stored id; either one alone gives nothing. The result is
    // only returned, and m_device stays as it was until adoptPrinter is called.
    QPointer<LabelPrintSession> self(this);
    const bool connected = co_await m_service.isConnected();
    // The page may have closed meanwhile; its texts are gone with it.
    if (!connected || !self)
        co_return std::nullopt;
    const json::object stored = storedPrintRecord(label_print_session::printerStateKey);
    const QString id = PrintTexts::firstField(stored, {"id", "deviceId"});
    if (id.isEmpty())
        co_return std::nullopt;
    BlePrinterDevice device;
    device.id = id;
    device.name = PrintTexts::firstNonEmpty({PrintTexts::fieldText(stored, "name"), PrintTexts::fieldText(stored, "deviceName"),
                                             t(QStringLiteral("print.common.bluetoothPrinter"))});
    if (m_setup.rememberBrand) {
        device.brand = StubBlePrintService::detectBrand(device.name, PrintTexts::fieldText(stored, "brand"));
        device.brandLabel = StubBlePrintService::brandLabelFor(device.brand);
    } else {
        device.brand = QStringLiteral("jingchen");
        device.brandLabel = QStringLiteral("精臣");
    }
    co_return device;
}

QCoro::Task<void> LabelPrintSession::scan()
{
    // m_connecting covers the search as well as the connection, so a second tap during either one
    // ends here.
    if (m_connecting || m_printing)
        co_return;
    QPointer<LabelPrintSession> self(this);
    const LabelPrintTexts &texts = m_setup.texts;
    m_connecting = true;
    Q_EMIT changed();
    QPointer<QDialog> scanning =
        showPrinterScanningDialog(m_page, t(texts.scanTip), t(QStringLiteral("barcodePrintPage.toast.searching")));
    std::exception_ptr failure;
    QList<BlePrinterDevice> found;
    try {
        found = co_await m_service.scan();
    } catch (...) {
        failure = std::current_exception();
    }
    // Closed before the session check and on failure too, so the dialog does not outlive the
    // search. The QPointer is null if the dialog was already destroyed along with the page.
    if (scanning)
        scanning->close();
    if (!self)
        co_return;
    // Cleared before the choice is shown, so the page is not marked as connecting while the user
    // decides; connectPrinter sets it again.
    m_connecting = false;
    Q_EMIT changed();
    if (failure) {
        AppToast::show(m_page, printErrorText(m_page, failure));
        co_return;
    }
    // Ordered before the call: a conditional's temporary inside the awaited call is destroyed twice by GCC 12.
    if (m_setup.supvanFirst)
        found = sortedPrinters(std::move(found));
    const auto emptyTip = t(texts.scanTip);
    const auto noPrinterTitle = t(texts.emptyTitle);
    const auto actionHint = t(texts.tapToConnect);
    const auto title = t(texts.chooseTitle);
    const std::optional<BlePrinterDevice> picked = co_await showPrinterSelectionDialog(
        m_page, emptyTip, noPrinterTitle, found, actionHint, title);
    if (picked && self)
        co_await connectPrinter(*picked);
}

QCoro::Task<void> LabelPrintSession::connectPrinter(BlePrinterDevice device)
{
    QPointer<LabelPrintSession> self(this);
    const LabelPrintTexts &texts = m_setup.texts;
    const bool connected = co_await m_service.isConnected();
    if (!self)
        co_return;
    // The printer is already in use: only its details are refreshed, with no new connection, toast
    // or stored record.
    if (connected && m_device && m_device->id == device.id) {
        m_device = device;
        Q_EMIT changed();
        co_return;
    }
    m_connecting = true;
    Q_EMIT changed();
    AppToast::show(m_page, t(texts.connecting));
    std::exception_ptr failure;
    // Read before the wait: the session may be gone by the time the printer answers.
    const bool rememberBrand = m_setup.rememberBrand;
    try {
        // The record is written only once connect has returned, so a failed attempt leaves the
        // previously remembered printer in storage. From here to the session check only locals and
        // static calls follow the connection, since the session may disappear during either wait.
        co_await m_service.connect(device);
        json::object record;
        record["id"] = toJsonString(device.id);
        record["name"] = toJsonString(device.name);
        if (rememberBrand) {
            record["brand"] = toJsonString(device.brand);
            record["brandLabel"] = toJsonString(device.brandLabel);
        }
        co_await AppStorage::setJson(label_print_session::printerStateKey, record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_device = device;
        AppToast::show(m_page, t(texts.connected));
    } else if (texts.connectFailed.isEmpty()) {
        AppToast::show(m_page, printErrorText(m_page, failure));
    } else {
        const QString text = printErrorText(m_page, failure);
        // The failure kind is read from its message, ignoring case for the English word: "Connect
        // TIMEOUT" selects the timeout text.
        const bool timeout = text.contains(QStringLiteral("超时")) || text.toLower().contains(QLatin1String("timeout"));
        AppToast::show(m_page, t(timeout ? texts.connectTimeout : texts.connectFailed));
    }
    m_connecting = false;
    Q_EMIT changed();
}

QCoro::Task<void> LabelPrintSession::disconnectPrinter()
{
    QPointer<LabelPrintSession> self(this);
    co_await m_service.disconnect();
    // Without this removal, the next restorePrinter could still find the record of a printer the
    // user let go.
    co_await AppStorage::remove(label_print_session::printerStateKey);
    if (!self)
        co_return;
    m_device.reset();
    Q_EMIT changed();
    AppToast::show(m_page, t(m_setup.texts.disconnected));
}

void LabelPrintSession::connectionAction()
{
    if (m_device)
        startDetached(disconnectPrinter(), QStringLiteral("printer disconnect"));
    else
        startDetached(scan(), QStringLiteral("printer scan"));
}

// ---- printing ------------------------------------------------------------------------------------------------

QCoro::Task<void> LabelPrintSession::print(LabelPrintRequest request)
{
    if (m_printing)
        co_return;
    QPointer<LabelPrintSession> self(this);
    const LabelPrintTexts &texts = m_setup.texts;
    const bool connected = co_await m_service.isConnected();
    if (!self)
        co_return;
    // Both are checked because m_device can still be set after the connection itself has dropped.
    if (!connected || !m_device) {
        AppToast::show(m_page, t(texts.needPrinter));
        co_return;
    }
    if (request.refusal) {
        const QString refusal = request.refusal();
        if (!refusal.isEmpty()) {
            AppToast::show(m_page, refusal);
            co_return;
        }
    }
    // Cancelling also raises the counter. If this print is 1, a cancel makes it 2 and the next
    // print takes 3, so the first run no longer matches and leaves the progress alone.
    const int job = ++m_printJob;
    // Copied because a disconnect during the waits below resets m_device. The size is likewise
    // asked once, so the layout, the capture and the job agree; its hook must be set, as it is
    // called without a test.
    const BlePrinterDevice device = *m_device;
    const PrintLabelSize size = request.size();
    m_printing = true;
    m_progress = 12;
    Q_EMIT changed();
    if (request.beforeProgress) {
        co_await request.beforeProgress();
        if (!self)
            co_return;
    }
    for (int step : {32, 68}) {
        // The print may have been cancelled while beforeProgress was awaited; its steps must not
        // bring the bar back.
        if (job == m_printJob) {
            m_progress = step;
            Q_EMIT changed();
        }
    }

    std::exception_ptr failure;
    try {
        co_await QCoro::sleepFor(m_setup.previewSettle);
        if (!self)
            co_return;
        const LabelJobWriter write = request.prepare ? request.prepare(size) : LabelJobWriter();
        const QScreen *screen = QGuiApplication::primaryScreen();
        // A screen at 1.0, or no screen, gives 2.0; one at 3.0 stays 3.0; one at 5.0 is held to
        // 4.0.
        const double ratio = std::clamp(screen ? screen->devicePixelRatio() : 1.0, 2.0, 4.0);
        const int dpi = StubBlePrintService::rasterDpiFor(device);
        QPointer<QWidget> preview(request.preview);
        const auto targetWidthPx = estimatePrinterDots(size.widthMm, dpi);
        const auto targetHeightPx = estimatePrinterDots(size.heightMm, dpi);
        const std::optional<QByteArray> picture =
            co_await capturePrintPreviewBytes(preview, ratio, targetWidthPx,
                                              targetHeightPx, m_setup.captureWaits);
        // Lands in the catch below, so a missing picture is reported like a failure of the
        // printer.
        if (!picture || picture->isEmpty())
            throw std::runtime_error("未生成打印预览");
        if (!self)
            co_return;
        BlePrintJob printJob;
        printJob.labelWidthMm = size.widthMm;
        printJob.labelHeightMm = size.heightMm;
        // Runs after the label size is set and before the picture, so the writer can adjust the
        // size but its imageBytes would be replaced.
        if (write)
            write(printJob, device);
        printJob.imageBytes = *picture;
        const int darkness = m_setup.darkerOnSupvan && device.brand == QLatin1String("supvan") ? 6 : 4;
        co_await printLabelWithTimeLimit(std::move(printJob), darkness, m_setup.printTimeLimit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A print overtaken by a newer one (after a cancel) still reports, but leaves the newer one's progress.
    if (job == m_printJob) {
        m_printing = false;
        // Zero hides the progress card, so after a success it stays visible only if the setup
        // gives a value above zero.
        m_progress = failure ? 0 : m_setup.progressAfterSuccess;
        Q_EMIT changed();
    }
    if (!failure)
        AppToast::show(m_page, t(texts.printDone));
    else
        AppToast::show(m_page, t(texts.printFailed) + QStringLiteral(": ") + printErrorText(m_page, failure));
    Q_EMIT printFinished();
}

void LabelPrintSession::cancel()
{
    if (!m_printing)
        return;
    // The running coroutine is not stopped; the new number only detaches it from the progress, and
    // clearing m_printing lets another print start at once.
    ++m_printJob;
    m_printing = false;
    m_progress = 0;
    Q_EMIT changed();
    AppToast::show(m_page, t(m_setup.texts.cancelled));
}

// ---- the page's elements -------------------------------------------------------------------------------------

void LabelPrintSession::showConnection(PrintPageConnectionBar *bar) const
{
    const LabelPrintTexts &texts = m_setup.texts;
    // A known printer's name wins even while another connection is being made; the connecting and
    // off texts appear only without one.
    const QString status = m_device ? m_device->name : t(m_connecting ? texts.stateConnecting : texts.stateOff);
    bar->setState(m_device.has_value(), m_connecting, status, t(m_device ? texts.disconnect : texts.connect));
}

void LabelPrintSession::showProgress(PrintPageProgressCard *card) const
{
    card->setVisible(m_printing || m_progress > 0);
    card->setProgress(m_progress, t(m_setup.texts.printing), t(m_setup.texts.cancel));
}

void LabelPrintSession::showFooter(PrintPageFooter *footer) const
{
    // The first flag is true only with a printer known and no print running; the second follows
    // the running print alone.
    footer->setState(t(m_printing ? m_setup.texts.footerPrinting : m_setup.texts.footerStart),
                     m_device.has_value() && !m_printing, m_printing);
}
