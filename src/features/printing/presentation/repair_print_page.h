// The repair label page ("维修打印"): loads a repair order (handed over as JSON or fetched by id), shows its label
// (device, customer, fault, the repair number as a Code 128 barcode) in one of three sizes, connects a label
// printer and prints the preview captured at the printer's dots. Repair labels carry no layout document.
//
// The printer and the prints are the page's label print session (a print after a success leaves the bar full).
#pragma once

#include "features/printing/presentation/label_print_session.h"

#include <QMap>
#include <QWidget>
#include <boost/json.hpp>

#include <chrono>
#include <exception>
#include <optional>

class PrintPageSectionHeader;
class PrintPageTipCard;
class QLabel;

// The label itself, at screen scale.
class RepairLabelPreview : public QWidget
{
    Q_OBJECT
public:
    struct Inputs {
        QString prefix, repairNo, customerName, customerPhone, deviceModel, faultDesc;
        PrintLabelSize size{QStringLiteral("50×30"), 50, 30};
        double availableWidth = 280;
        bool rtl = false;
    };
    explicit RepairLabelPreview(QWidget *parent = nullptr);
    void setInputs(const Inputs &inputs);
    // Base width and scale of a size: 50x30 280/1.0, 40x30 244/0.92, 60x40 314/1.14, others 280/1.0.
    static std::pair<double, double> baseWidthAndScale(const PrintLabelSize &size);
    // The label's size on screen for that size in `availableWidth`.
    static QSize shownSize(const PrintLabelSize &size, double availableWidth);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Inputs m_inputs;
};

struct RepairPrintPageOptions {
    std::chrono::milliseconds printTimeLimit{90000};
    std::chrono::milliseconds previewSettle{48};
    PrintCaptureWaits captureWaits;
};

class RepairPrintPage : public QWidget
{
    Q_OBJECT
public:
    explicit RepairPrintPage(QMap<QString, QString> query, RepairPrintPageOptions options = {},
                             QWidget *parent = nullptr);

    static const QList<PrintLabelSize> &sizes();
    static boost::json::object normalizeRepair(const boost::json::object &source);
    // The sample order shown when none can be read: its number alone, so that the label's stand-ins for the
    // customer, the device and the fault read in the language of the moment.
    static boost::json::object sampleRepair();

    bool isLoading() const { return m_loading; }
    bool isPrinting() const { return m_session->isPrinting(); }
    int progress() const { return m_session->progress(); }
    int sizeIndex() const { return m_sizeIndex; }
    // The page's note about the order (none found, none named, the load failed) in the language of the moment.
    QString message() const;
    const boost::json::object &repair() const { return m_repair; }
    const std::optional<BlePrinterDevice> &device() const { return m_session->device(); }
    QString repairNo() const;
    QWidget *preview() const;

    QCoro::Task<void> scanPrinter() { return m_session->scan(); }
    QCoro::Task<void> connectPrinter(BlePrinterDevice device) { return m_session->connectPrinter(std::move(device)); }
    QCoro::Task<void> disconnectPrinter() { return m_session->disconnectPrinter(); }
    void selectSize(int index);
    QCoro::Task<void> startPrint();
    void cancelPrint() { m_session->cancel(); }

Q_SIGNALS:
    void loaded();
    void printFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<boost::json::object> resolveRepair();
    QString field(std::initializer_list<std::string_view> keys, const QString &fallbackKey = {}) const;
    QString t(const QString &key) const;
    void buildScreen();
    // The texts set once at build (title, tips) in the current language.
    void retranslate();
    void refresh();

    QMap<QString, QString> m_query;
    LabelPrintSession *m_session = nullptr;
    int m_sizeIndex = 0;
    bool m_loading = true;
    // What the note says, kept as its row (or the load's failure) so that it reads in the current language.
    QString m_messageKey;
    std::exception_ptr m_loadFailure;
    boost::json::object m_repair;

    PrintPageConnectionBar *m_connectionBar = nullptr;
    PrintPageSectionHeader *m_header = nullptr;
    PrintPagePreviewShell *m_shell = nullptr;
    RepairLabelPreview *m_preview = nullptr;
    PrintPageSizeSelector *m_sizes = nullptr;
    PrintPageProgressCard *m_progressCard = nullptr;
    QLabel *m_messageCard = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_inlineTip = nullptr;
    PrintPageTipCard *m_tipCard = nullptr;
    PrintPageFooter *m_footer = nullptr;
};
