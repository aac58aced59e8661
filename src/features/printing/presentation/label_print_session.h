// The label printer of a print page: finding printers (the scanning dialog, then the choice), connecting and
// remembering the chosen printer, finding it again when the page opens, disconnecting, and printing the page's
// preview captured at the printer's dots.
//
// Prints are numbered: a cancelled print cannot be withdrawn from the printer, so when it ends it still shows its
// outcome, but it changes the progress and the busy state only while no newer print has started.
//
// The page owns the session (a child of the page, so a page that is gone ends every run at its next step), names
// the session's texts and says what a print carries; the session asks the page to show its state again through
// `changed`.
#pragma once

#include "features/printing/presentation/print_page_common.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <optional>

// The translation keys of a page's printer texts.
struct LabelPrintTexts {
    QString scanTip;        // the scanning dialog's message, and the tip of an empty choice
    QString emptyTitle;     // the title of an empty choice
    QString tapToConnect;
    QString chooseTitle;
    QString stateConnecting, stateOff; // the connection bar while connecting / without a printer
    QString connect, disconnect;       // the connection bar's action
    QString connecting;                // toast when a connection starts
    QString connected;                 // toast when it succeeded
    QString connectFailed, connectTimeout; // toasts of a failed connection; empty: the failure's own sentence
    QString disconnected;              // toast after a disconnect
    QString needPrinter;               // toast for a print without a printer
    QString printing, cancel;          // the progress card
    QString footerPrinting, footerStart;
    QString printDone, printFailed, cancelled;
};

struct LabelPrintSetup {
    LabelPrintTexts texts;
    bool supvanFirst = false;     // the choice lists Supvan printers first
    bool rememberBrand = false;   // the remembered printer keeps its maker; without, it comes back as a Jingchen one
    bool darkerOnSupvan = false;  // Supvan printers print at darkness 6, the others at 4
    int progressAfterSuccess = 0; // where the bar stays after a print that went through
    std::chrono::milliseconds printTimeLimit{90000};
    std::chrono::milliseconds previewSettle{48}; // before the capture, after the frame
    PrintCaptureWaits captureWaits;
};

// Writes the page's part of a job (payload, layout document) once the picture is taken.
using LabelJobWriter = std::function<void(BlePrintJob &job, const BlePrinterDevice &device)>;

// What one print needs from its page. Each hook is asked at the moment the print needs it.
struct LabelPrintRequest {
    QWidget *preview = nullptr;
    // After the printer check: a text stops the print with that toast.
    std::function<QString()> refusal;
    std::function<PrintLabelSize()> size;
    // Awaited once the print has begun, before its progress moves on.
    std::function<QCoro::Task<void>()> beforeProgress;
    // Once the preview has settled, before its capture: throws when the label cannot be printed yet, else gives
    // what writes the job.
    std::function<LabelJobWriter(const PrintLabelSize &size)> prepare;
};

class PrintPageConnectionBar;
class PrintPageProgressCard;
class PrintPageFooter;

class LabelPrintSession : public QObject
{
    Q_OBJECT
public:
    LabelPrintSession(QWidget *page, LabelPrintSetup setup);

    const std::optional<BlePrinterDevice> &device() const { return m_device; }
    bool isConnecting() const { return m_connecting; }
    bool isPrinting() const { return m_printing; }
    int progress() const { return m_progress; }

    // The printer the channel still holds from before, as it was remembered; nothing when none is connected.
    QCoro::Task<std::optional<BlePrinterDevice>> restorePrinter();
    // Takes the restored printer without telling the page (it shows its state once it has all of it).
    void adoptPrinter(std::optional<BlePrinterDevice> device) { m_device = std::move(device); }

    QCoro::Task<void> scan();
    QCoro::Task<void> connectPrinter(BlePrinterDevice device);
    QCoro::Task<void> disconnectPrinter();
    // The connection bar's action: disconnect a printer, else look for one.
    void connectionAction();
    QCoro::Task<void> print(LabelPrintRequest request);
    void cancel();

    // The session's state on the page's elements.
    void showConnection(PrintPageConnectionBar *bar) const;
    void showProgress(PrintPageProgressCard *card) const;
    void showFooter(PrintPageFooter *footer) const;

    // Supvan printers first, then by name in code-unit order.
    static QList<BlePrinterDevice> sortedPrinters(QList<BlePrinterDevice> printers);

Q_SIGNALS:
    void changed();
    void printFinished();

private:
    QString t(const QString &key) const;

    QWidget *m_page = nullptr;
    LabelPrintSetup m_setup;
    StubBlePrintService m_service;
    std::optional<BlePrinterDevice> m_device;
    bool m_connecting = false;
    bool m_printing = false;
    int m_progress = 0;
    int m_printJob = 0;
};
