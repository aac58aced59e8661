// The product barcode label page ("条码打印"): finds the product (route query or backend), shows a live label
// preview in one of four sizes with five content options, connects a Supvan or Jingchen label printer and
// prints the preview captured at the printer's dots together with the label layout document.
//
// Prints are numbered: a cancelled print cannot be withdrawn from the printer, so when it ends it still shows its
// outcome, but it changes the progress and the busy state only while no newer print has started.
#pragma once

#include "features/printing/presentation/barcode_print_label_preview.h"
#include "features/printing/presentation/print_page_common.h"

#include <QMap>
#include <QWidget>
#include <boost/json.hpp>

#include <chrono>
#include <optional>

class PrintPageOptionChip;
class PrintPageSectionHeader;
class QLabel;

struct BarcodePrintPageOptions {
    std::chrono::milliseconds printTimeLimit{90000};
    std::chrono::milliseconds previewSettle{48}; // before the capture, after the frame
    PrintCaptureWaits captureWaits;
};

class ToolBarcodePrintPage : public QWidget
{
    Q_OBJECT
public:
    explicit ToolBarcodePrintPage(QMap<QString, QString> query, BarcodePrintPageOptions options = {},
                                  QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isPrinting() const { return m_printing; }
    bool isConnecting() const { return m_connecting; }
    int progress() const { return m_progress; }
    int sizeIndex() const { return m_sizeIndex; }
    bool option(const QString &key) const;
    const boost::json::object &product() const { return m_product; }
    QString storeName() const { return m_storeName; }
    const std::optional<BlePrinterDevice> &device() const { return m_device; }
    BarcodeLabelPreview *preview() const { return m_preview; }
    // The last layout document the preview reported (tests replace it to check the size test).
    const std::optional<boost::json::object> &labelLayout() const { return m_labelLayout; }
    void setLabelLayoutForTesting(std::optional<boost::json::object> layout) { m_labelLayout = std::move(layout); }

    QCoro::Task<void> scanPrinter();
    QCoro::Task<void> connectPrinter(BlePrinterDevice device);
    QCoro::Task<void> disconnectPrinter();
    void selectSize(int index);
    void toggleOption(const QString &key);
    QCoro::Task<void> startPrint();
    void cancelPrint();

    static bool toBool(const boost::json::value *value, bool fallback);
    // Supvan printers first, then by name in code-unit order.
    static QList<BlePrinterDevice> sortedPrinters(QList<BlePrinterDevice> printers);

Q_SIGNALS:
    void loaded();
    void printFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<boost::json::object> resolveInitialProduct();
    QCoro::Task<boost::json::object> enrichProductIfNeeded(boost::json::object product);
    QCoro::Task<std::optional<boost::json::object>> fetchProduct(QString id, QString storeId);
    QCoro::Task<QString> resolveStoreName(boost::json::object product);
    QCoro::Task<std::optional<BlePrinterDevice>> restorePrinterState();
    QCoro::Task<void> recordPrintLog();
    QCoro::Task<void> persistCache();
    void hydrateFromCache();
    QString t(const QString &key) const;
    QString cleanError(std::exception_ptr error) const;
    boost::json::object payload(const boost::json::object &layout) const;
    QString connectionText() const;

    void buildScreen();
    void refresh();
    void refreshPreview();

    QMap<QString, QString> m_query;
    BarcodePrintPageOptions m_options;
    StubBlePrintService m_printService;
    int m_sizeIndex = 0;
    bool m_showSpec = true, m_showRemark = true, m_showBarcode = true, m_showPrice = false, m_showStoreName = true;
    bool m_loading = true, m_printing = false, m_connecting = false;
    int m_progress = 0;
    int m_printJob = 0;
    std::optional<boost::json::object> m_labelLayout;
    boost::json::object m_product;
    QString m_storeName;
    std::optional<BlePrinterDevice> m_device;

    PrintPageConnectionBar *m_connectionBar = nullptr;
    PrintPageSectionHeader *m_header = nullptr;
    PrintPagePreviewShell *m_shell = nullptr;
    QWidget *m_spinner = nullptr;
    BarcodeLabelPreview *m_preview = nullptr;
    PrintPageSizeSelector *m_sizes = nullptr;
    QList<std::pair<QString, PrintPageOptionChip *>> m_chips;
    PrintPageProgressCard *m_progressCard = nullptr;
    PrintPageFooter *m_footer = nullptr;
};
