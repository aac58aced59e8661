// The receipt page inside the desktop receipt dialog: the sale's facts on the left with the choice of form
// (thermal receipt 50 x 80 mm or invoice-style sheet 240 x 140), a live preview on the right, and two actions:
// print on the computer's printer (printPngBytes) and save the picture into the Pictures folder.
//
// Prints are numbered: a cancelled print cannot be withdrawn from the system, so when it ends it still reports
// its outcome, but it changes the progress and the busy state only while no newer print has started.
#pragma once

#include "features/printing/presentation/print_page_common.h"
#include "features/printing/presentation/receipt_print_data.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class ShareDesktopServices;
class ThermalTicketPreview;
class InvoiceTicketPreview;

struct ReceiptSizeOption {
    QString key;
    int widthMm = 0;
    int heightMm = 0;
    QString style;
};

struct ReceiptPrintPageOptions {
    std::chrono::milliseconds progressStep{40}; // the pause after each progress step
    PrintCaptureWaits captureWaits;
    std::shared_ptr<ShareDesktopServices> shareDesktop; // null: the system's
};

class ToolReceiptPrintPage : public QWidget
{
    Q_OBJECT
public:
    explicit ToolReceiptPrintPage(QVariantMap arguments, ReceiptPrintPageOptions options = {},
                                  QWidget *parent = nullptr);
    ~ToolReceiptPrintPage() override;

    static const QList<ReceiptSizeOption> &sizeOptions();
    // The option index a stored size record and style name select (0 when they name none).
    static int storedSizeIndex();

    bool isLoading() const { return m_loading; }
    bool isPrinting() const { return m_printing; }
    bool isSaving() const { return m_saving; }
    int printProgress() const { return m_printProgress; }
    int selectedSizeIndex() const { return m_selectedSizeIndex; }
    bool isInvoice() const;
    const ReceiptData &receipt() const { return m_receipt; }
    QWidget *previewWidget() const;

    void selectSize(int index);
    QCoro::Task<void> startPrint();
    void cancelPrint();
    QCoro::Task<void> saveReceiptImage();

Q_SIGNALS:
    void loaded();
    void printFinished();
    void saveFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> loadBySaleRecordId(QString id);
    QCoro::Task<void> loadByProductId(QString id);
    QCoro::Task<void> loadProductThenMerge(QString productId, boost::json::object saleRecord);
    QCoro::Task<boost::json::object> fetchProduct(QString id);
    QCoro::Task<void> applyProductPayload(boost::json::object product, boost::json::object extra);
    QCoro::Task<QString> resolveStoreNameFromApi(boost::json::object product);
    QCoro::Task<std::optional<QByteArray>> makePicture(bool forSaving);
    QCoro::Task<void> setProgress(int value);
    void finishLoading();
    QString t(const QString &key) const;
    ReceiptTranslate translator() const;
    QString cleanError(std::exception_ptr error) const;

    void buildScreen();
    void refresh();
    void placePreview();

    QVariantMap m_arguments;
    ReceiptPrintPageOptions m_options;
    ReceiptData m_receipt;
    // What the receipt was built from, so a switch of language builds it again in the new one (the way of payment,
    // the stand-ins).
    struct ReceiptSource {
        boost::json::object product;
        boost::json::object extra;
        QString storeName;
        QString saleRecordId;
    };
    std::optional<ReceiptSource> m_source;
    QPointer<const QObject> m_boundScope; // the scope whose switches it follows
    QString m_saleRecordId;
    QString m_productId;
    bool m_loading = true;
    bool m_printing = false;
    bool m_saving = false;
    int m_printProgress = 0;
    int m_selectedSizeIndex = 0;
    int m_printJob = 0; // number of the newest print

    QStackedLayout *m_stack = nullptr;
    QWidget *m_salesPanel = nullptr;
    QVBoxLayout *m_salesRows = nullptr;
    QList<QPushButton *> m_sizeTiles;
    PrintPageProgressCard *m_progressCard = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QLabel *m_tipPill = nullptr;
    QWidget *m_previewArea = nullptr;
    QWidget *m_previewCard = nullptr;
    ThermalTicketPreview *m_thermal = nullptr;
    InvoiceTicketPreview *m_invoice = nullptr;
};
