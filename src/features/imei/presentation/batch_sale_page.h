// Selling several stock items in one request ("批量出库", route "/pkg-tools/batch-sale/batch-sale"). Codes are
// scanned or passed in, each is looked up in the shop's stock and the product's detail becomes a cart line; the
// user sets quantities and line amounts, picks a customer and an extra cost, and settles the whole cart with one
// POST to /api/add-sale-batch.php. Sold products are then taken off the shop and the peer circle, and the
// inventory, home and product screens are told to refresh.
//
// A line's sale price is the amount of the whole line, not of one unit. The cart lives only in the page.
#pragma once

#include "core/widgets/customer_pick.h"

#include <QList>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// One cart line. Identity, texts and reference prices are fixed when the line is made; quantity, the line
// amount and the edited flag change.
struct BatchSaleItem {
    QString id;
    QString productId;
    QString displayName;
    QString code;     // first non-empty of imei, barcode, code, serial_number
    QString specText; // "name: value | ..."
    QStringList imageUrls;
    double costPrice = 0;
    double wholesalePrice = 0;
    double retailPrice = 0;
    int availableStock = 0; // below 1: no limit on quantity edits
    double unitPrice = 0;
    int quantity = 1;
    double salePrice = 0; // the line's amount
    bool priceEdited = false;
    QString salePriceText; // what the line's sale price field holds

    static BatchSaleItem fromProduct(const boost::json::object &product, const boost::json::array &configuredSpecs = {});
    boost::json::object toSubmitPayload(double extraCost, const QString &extraCostDescription, const QString &saleDate) const;
};

// The page's value rules, free of widgets.
namespace BatchSale {
double toDouble(const boost::json::value *value);
int toInt(const QString &text);
QString money(double amount);       // exactly 2 decimals
double roundMoney(double amount);   // at most 2 decimals
QStringList normalizeImages(const boost::json::object &product);
// "name: value" pairs of the product's attributes (the name row left out, battery values given a "%").
QList<QPair<QString, QString>> parseSpecs(const boost::json::object &product, const boost::json::array &configuredSpecs);
// The extra cost `extra` split over lines of the given amounts in proportion to them (evenly when they add up to
// 0), each share at most 2 decimals, the shares adding up to `extra`; no share is ever negative.
QList<double> allocateExtraCost(const QList<double> &salePrices, double extra);
// The dialog texts.
QString successContent(int count, double amount, const QString &customerName);
QString partialContent(int failCount, const boost::json::array &failures, int successCount, double amount);
QString appendUnlistWarning(const QString &text, const QStringList &failedChannels);
} // namespace BatchSale

class BatchSalePage : public QWidget
{
    Q_OBJECT
public:
    // Opens the camera scan page; nullopt when the user leaves it.
    using ScanCode = std::function<QCoro::Task<std::optional<QString>>(QWidget *page)>;

    BatchSalePage(QVariantMap query, PickCustomer pickCustomer, QWidget *parent = nullptr, ScanCode scanCode = {});
    ~BatchSalePage() override;

    const QList<BatchSaleItem> &items() const { return m_items; }
    const boost::json::object &customer() const { return m_customer; }
    bool isLoading() const { return m_loading; }
    bool isSubmitting() const { return m_submitting; }
    bool isReady() const { return m_ready; } // the route's arguments have been handled
    int totalQuantity() const;
    double totalAmount() const;
    bool canSubmit() const;
    QStringList collectSubmitIssues() const;

    QCoro::Task<void> handleCode(QString raw);
    QCoro::Task<void> addProductById(QString productId);
    QCoro::Task<void> selectCustomer();
    QCoro::Task<void> submitBatchSale();
    void changeQuantity(int index, int delta);
    void setItemSalePrice(int index, const QString &text);
    void removeItem(int index);

Q_SIGNALS:
    void changed();
    void submitFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> refreshPermissions();
    QCoro::Task<void> consumeInitialQuery();
    QCoro::Task<void> scanAndAddProduct();
    QCoro::Task<boost::json::array> findProductsByCode(QString code);
    QCoro::Task<std::optional<boost::json::object>> chooseMatchedProduct(boost::json::array matches);
    QCoro::Task<BatchSaleItem> fetchProductDetail(QString productId);
    QCoro::Task<void> showNotFoundDialog(QString code);
    QCoro::Task<void> handleSubmitResult(boost::json::object reply);
    QCoro::Task<QStringList> autoUnlistSoldResults(boost::json::array results);
    QCoro::Task<void> markRefreshFlags();
    QCoro::Task<void> showInfoDialog(QString title, QString text);
    void mergeItem(BatchSaleItem line);
    void resetAfterSubmit();
    boost::json::object operatorPayload() const;
    QString storeId() const;
    void setLoading(bool loading);
    void toast(const QString &text);

    void buildFrame();
    void retranslate();
    void rebuildCart();
    void refreshFigures();
    QWidget *productCard(int index, const BatchSaleItem &line);
    // The metric tiles of a line: 3 a row when the list is wide enough, else 2.
    int metricsPerRow() const;
    static void arrangeMetrics(QWidget *metrics, int perRow);
    QString lit(const QString &chinese) const;

    QVariantMap m_query;
    PickCustomer m_pickCustomer;
    ScanCode m_scanCode;
    QList<BatchSaleItem> m_items;
    boost::json::object m_customer;
    bool m_loading = false;
    QString m_loadingText;
    bool m_submitting = false;
    bool m_canViewCost = false;
    bool m_canSell = true;
    bool m_started = false;
    bool m_ready = false;

    QPointer<QLabel> m_title; // the frame's bar may hold it
    QWidget *m_cartCard = nullptr;
    QVBoxLayout *m_cartLayout = nullptr;
    QLabel *m_cartCount = nullptr;
    QPushButton *m_scan = nullptr;
    QLabel *m_summaryAmount = nullptr;
    QPushButton *m_customerButton = nullptr;
    QLineEdit *m_extraCost = nullptr;
    QLineEdit *m_extraCostDescription = nullptr;
    QWidget *m_summaryInputs = nullptr;
    QLabel *m_barCount = nullptr;
    QLabel *m_barAmount = nullptr;
    QPushButton *m_settle = nullptr;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_overlay = nullptr;
    QLabel *m_overlayText = nullptr;
    QWidget *m_scrollBody = nullptr;
};
