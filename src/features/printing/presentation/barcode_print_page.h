// The product barcode label page ("条码打印"): finds the product (route query or backend), shows a live label
// preview in one of four sizes with five content options, connects a Supvan or Jingchen label printer and
// prints the preview captured at the printer's dots together with the label layout document.
//
// The printer and the prints are the page's label print session; each print first records a print log.
#pragma once

#include "features/printing/presentation/barcode_print_label_preview.h"
#include "features/printing/presentation/label_print_session.h"

#include <QMap>
#include <QWidget>
#include <boost/json.hpp>

#include <chrono>
#include <optional>

class PrintPageOptionChip;
class PrintPageSectionHeader;
class PrintPageTipCard;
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
    bool isPrinting() const { return m_session->isPrinting(); }
    bool isConnecting() const { return m_session->isConnecting(); }
    int progress() const { return m_session->progress(); }
    int sizeIndex() const { return m_sizeIndex; }
    bool option(const QString &key) const;
    const boost::json::object &product() const { return m_product; }
    QString storeName() const { return m_storeName; }
    const std::optional<BlePrinterDevice> &device() const { return m_session->device(); }
    BarcodeLabelPreview *preview() const { return m_preview; }
    // The last layout document the preview reported (tests replace it to check the size test).
    const std::optional<boost::json::object> &labelLayout() const { return m_labelLayout; }
    void setLabelLayoutForTesting(std::optional<boost::json::object> layout) { m_labelLayout = std::move(layout); }

    QCoro::Task<void> scanPrinter() { return m_session->scan(); }
    QCoro::Task<void> connectPrinter(BlePrinterDevice device) { return m_session->connectPrinter(std::move(device)); }
    QCoro::Task<void> disconnectPrinter() { return m_session->disconnectPrinter(); }
    void selectSize(int index);
    void toggleOption(const QString &key);
    QCoro::Task<void> startPrint();
    void cancelPrint() { m_session->cancel(); }

    static bool toBool(const boost::json::value *value, bool fallback);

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
    QCoro::Task<void> recordPrintLog();
    QCoro::Task<void> persistCache();
    void hydrateFromCache();
    QString t(const QString &key) const;
    boost::json::object payload(const boost::json::object &layout) const;

    void buildScreen();
    // The texts set once at build (title, option chips, tips) in the current language.
    void retranslate();
    void refresh();
    void refreshPreview();

    QMap<QString, QString> m_query;
    LabelPrintSession *m_session = nullptr;
    int m_sizeIndex = 0;
    bool m_showSpec = true, m_showRemark = true, m_showBarcode = true, m_showPrice = false, m_showStoreName = true;
    bool m_loading = true;
    std::optional<boost::json::object> m_labelLayout;
    boost::json::object m_product;
    QString m_storeName;

    PrintPageConnectionBar *m_connectionBar = nullptr;
    PrintPageSectionHeader *m_header = nullptr;
    PrintPagePreviewShell *m_shell = nullptr;
    QWidget *m_spinner = nullptr;
    BarcodeLabelPreview *m_preview = nullptr;
    PrintPageSizeSelector *m_sizes = nullptr;
    QList<std::pair<QString, PrintPageOptionChip *>> m_chips;
    QLabel *m_title = nullptr;
    PrintPageTipCard *m_tipCard = nullptr;
    PrintPageProgressCard *m_progressCard = nullptr;
    PrintPageFooter *m_footer = nullptr;
};
