// What every print page shares: label sizes, millimetres to printer dots, the capture of an on-screen preview
// at the printer's resolution, the two printer dialogs (scanning, choosing) and the page elements (connection
// bar, preview card and frame, size and option chips, progress card, tip card, footer). The elements show what
// they are given, already translated, and report taps through signals; the pages keep the state.
#pragma once

#include "features/printing/data/print_ble_service.h"

#include <QByteArray>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>

class AppTipLine;
class QLabel;
#include <QPushButton>
class QProgressBar;
class QHBoxLayout;
class QDialog;

// The text of a print page's dictionary key in the language of the nearest scope; the Chinese text where no
// scope is found.
QString printText(const QObject *context, const QString &key);

// A failure as one sentence for a toast: the print time-out's own text, else the user-facing message in the
// language of `context`.
QString printErrorText(const QObject *context, std::exception_ptr error);

// The map stored under `key`; empty when it is missing or unreadable.
boost::json::object storedPrintRecord(const QString &key);

struct PrintLabelSize {
    QString name; // "50×30"
    int widthMm = 0;
    int heightMm = 0;
    bool operator==(const PrintLabelSize &) const = default;
};

// Millimetres to printer dots, halves rounded away from zero; 0 for less than 1 mm or a dpi below 1.
int estimatePrinterDots(int mm, int dpi = 203);

// The capture's image pixels per preview pixel: the width target wins, then the height target, else the
// fallback; clamped to 1..6 (a ratio that is no finite positive number gives the fallback unchanged).
double resolveCapturePixelRatio(QSizeF previewSize, double fallbackRatio, std::optional<int> targetWidthPx = {},
                                std::optional<int> targetHeightPx = {});

// The waits between capture tries: after the frame, before a try (tries 1-3, 4-6), and after a failed try.
struct PrintCaptureWaits {
    std::chrono::milliseconds early{16};
    std::chrono::milliseconds late{36};
    std::chrono::milliseconds afterFailureEarly{24};
    std::chrono::milliseconds afterFailureLate{60};
};

// Renders `preview` to PNG at resolveCapturePixelRatio, up to six tries while the preview is not laid out yet;
// nothing when no try gives bytes (a failure is logged after the last try, never raised).
QCoro::Task<std::optional<QByteArray>> capturePrintPreviewBytes(QWidget *preview, double pixelRatio,
                                                                std::optional<int> targetWidthPx = {},
                                                                std::optional<int> targetHeightPx = {},
                                                                PrintCaptureWaits waits = {});

// Sends `job` to the label printer, failing with TimeoutException when it has not ended within `limit`. The
// channel call itself cannot be withdrawn: it runs on after a time-out and its outcome is dropped.
QCoro::Task<void> printLabelWithTimeLimit(BlePrintJob job, int darkness, std::chrono::milliseconds limit);

// The scanning dialog: opened at once and returned; not closed by a press outside. The caller closes it.
QPointer<QDialog> showPrinterScanningDialog(QWidget *parent, const QString &message, const QString &title);

// The choice of a found printer, or nothing when the dialog is closed.
QCoro::Task<std::optional<BlePrinterDevice>> showPrinterSelectionDialog(QWidget *parent, QString emptyTip,
                                                                        QString emptyTitle,
                                                                        QList<BlePrinterDevice> printers,
                                                                        QString actionHint, QString title);

// ---- page elements -------------------------------------------------------------------------------------------

// A white card with rounded corners holding `child`.
QFrame *printPageCard(QWidget *child, int padding = 14, QWidget *parent = nullptr);

class PrintPageConnectionBar : public QFrame
{
    Q_OBJECT
public:
    explicit PrintPageConnectionBar(QWidget *parent = nullptr);
    void setState(bool connected, bool connecting, const QString &statusText, const QString &actionLabel);
    QString statusText() const;
    // "connected", "connecting" or "off": the dot's colour (green, amber, red).
    QString state() const;
    QPushButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void actionPressed();

private:
    QLabel *m_symbol = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_action = nullptr;
};

class PrintPageSectionHeader : public QWidget
{
    Q_OBJECT
public:
    PrintPageSectionHeader(const QString &title, QWidget *parent = nullptr);
    void setBadge(const QString &badge);

private:
    QLabel *m_badge = nullptr;
};

// The light grey frame with a dashed rounded outline around a preview.
class PrintPagePreviewShell : public QWidget
{
    Q_OBJECT
public:
    explicit PrintPagePreviewShell(int minHeight = 160, QWidget *parent = nullptr);
    // Shows `child` centred (the shell takes it over; the previous child is deleted).
    void setChild(QWidget *child);
    // Keeps room for a child `height` high (the tallest the child takes on any of its sizes), so that what stands
    // below the shell stays where it is when the child changes size; the shell's own minimum height still holds.
    void reserveChildHeight(int height);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_child = nullptr;
    int m_minHeight = 0;
};

class PrintPageSizeSelector : public QWidget
{
    Q_OBJECT
public:
    explicit PrintPageSizeSelector(QWidget *parent = nullptr);
    void setSizes(const QList<PrintLabelSize> &sizes, int selectedIndex);
    QList<QPushButton *> chips() const { return m_chips; }

Q_SIGNALS:
    void selected(int index);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The chips' sizes ("50×30") as the layout's direction shows them: in order on a right-to-left page too.
    void showNames();

    QList<QPushButton *> m_chips;
    QList<PrintLabelSize> m_sizes;
    QHBoxLayout *m_row = nullptr;
};

class PrintPageOptionChip : public QPushButton
{
    Q_OBJECT
public:
    PrintPageOptionChip(const QString &label, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    void setSelectedState(bool selected);
    bool selectedState() const { return m_selected; }

private:
    QString m_label;
    bool m_selected = false;
};

class PrintPageProgressCard : public QFrame
{
    Q_OBJECT
public:
    explicit PrintPageProgressCard(QWidget *parent = nullptr);
    void setProgress(int progress, const QString &label, const QString &cancelLabel);
    QString line() const;
    QPushButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelPressed();

private:
    QLabel *m_line = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

// A tip card: its title and, below it, one bullet line per text (the bullet on the right in a mirrored page).
class PrintPageTipCard : public QFrame
{
    Q_OBJECT
public:
    explicit PrintPageTipCard(QWidget *parent = nullptr);
    void setTexts(const QString &title, const QStringList &lines);

private:
    QLabel *m_title = nullptr;
    QList<AppTipLine *> m_lines;
};

class PrintPageFooter : public QFrame
{
    Q_OBJECT
public:
    explicit PrintPageFooter(QWidget *parent = nullptr);
    void setState(const QString &label, bool enabled, bool printing);
    QPushButton *button() const { return m_button; }

Q_SIGNALS:
    void pressed();

private:
    QPushButton *m_button = nullptr;
};
