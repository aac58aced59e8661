// "模拟库存": a stock page that works only on data kept on the device. It shows the in-stock items of the
// preferences key "mockInventory" grouped by brand and model with three totals, sells one unit of a group
// through a two-step sheet (pick the unit, then price, customer and remark), lists the sold records of
// "mockSoldList" (newest first) and can clear both lists. It sends nothing to the backend.
//
// Reached by the route "/pages/batch-entry/mock-inventory" (no arguments).
#pragma once

#include <QDateTime>
#include <optional>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class Text;
class MockInventorySellSheet;
class LiteralTexts;

class MockInventoryPage : public QWidget
{
    Q_OBJECT
public:
    // `clock` gives the local time written as the sale time (the system clock when empty).
    explicit MockInventoryPage(QWidget *parent = nullptr, std::function<QDateTime()> clock = {});
    ~MockInventoryPage() override;

    // One unit of a group, with its place in the stored stock list: the place, not the item's "id" (which
    // may be missing or repeated in hand-made demo data), says which unit is sold.
    struct StockUnit {
        int stockIndex = -1;
        boost::json::object item;
    };

    // Readers shared with the sell sheet.
    static QString txt(const boost::json::value *value, const QString &fallback = {});
    static double toDouble(const boost::json::value *value);
    static QString money(double amount);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Group {
        QString brand;
        QString model;
        std::vector<StockUnit> items;
        int inStockCount = 0;
        double totalCost = 0;
    };

    void loadInventory();
    static std::vector<boost::json::object> decodeList(const std::optional<QString> &text);
    QWidget *buildStatsCard();
    QWidget *statItem(QLabel *value, const QString &label);
    QWidget *verticalDivider();
    void rebuildGroupSection();
    void rebuildSoldSection();
    void showSellSheet(int groupIndex);
    QCoro::Task<void> confirmSellFromSheet(QPointer<MockInventorySellSheet> sheet, QString customerName,
                                           QString remark, StockUnit unit, QString price);
    QCoro::Task<void> confirmSell(QString customerName, QString remark, StockUnit unit, QString price);
    QCoro::Task<void> saveStorage();
    QCoro::Task<void> confirmClearAll();
    void showMessage(const QString &text);

    std::function<QDateTime()> m_clock;

    std::vector<boost::json::object> m_stock;
    std::vector<boost::json::object> m_sold;
    std::vector<Group> m_groups;
    int m_inStockCount = 0;
    int m_soldCount = 0;
    QString m_inStockCostText = QStringLiteral("0");

    LiteralTexts *m_literals = nullptr;
    QLabel *m_inStockValue = nullptr;
    QLabel *m_soldValue = nullptr;
    QLabel *m_costValue = nullptr;
    QVBoxLayout *m_groupRows = nullptr;
    QVBoxLayout *m_soldRows = nullptr;
    Text *m_soldCountText = nullptr;
};
