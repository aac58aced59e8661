// The rules of the home dashboard that need no screen: how replies are judged and merged part by part, the
// banner sentence, the per-user cache record, the figures and their texts, the stock-age and brand slices, the
// tools' order and the recent rows' texts and pictures. Pure functions over records; the page and the load
// cycle call them, the tests drive them with tables.
#pragma once

#include "desktop/dashboard/desktop_charts.h"

#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <initializer_list>
#include <functional>
#include <optional>
#include <string_view>

namespace dashboard_home {

using Keys = std::initializer_list<std::string_view>;

// A member of a record that is a map or a list; null otherwise. (The json_value readers take a json::value: a
// record passed to them is copied into a temporary that is gone when the pointer is used.)
inline const boost::json::object *objectAt(const boost::json::object &map, std::string_view key)
{
    const boost::json::value *value = map.if_contains(key);
    return value ? value->if_object() : nullptr;
}
inline const boost::json::array *arrayAt(const boost::json::object &map, std::string_view key)
{
    const boost::json::value *value = map.if_contains(key);
    return value ? value->if_array() : nullptr;
}

// ---- parts and their failures ---------------------------------------------------------------------------------

// The eight data maps the home page shows (always unwrapped data maps, never envelopes or failure markers).
struct HomeParts {
    boost::json::object store;
    boost::json::object today;
    boost::json::object month;
    boost::json::object repair;
    boost::json::object inventory;
    boost::json::object financeMonth;
    boost::json::object financeTotal;
    boost::json::object salesTotal;

    bool anyNonEmpty() const;
    // Any of store, today, month, repair holds something.
    bool hasMainPayload() const;
};

const QList<std::string_view> &storeKeys();
const QList<std::string_view> &periodKeys();
const QList<std::string_view> &repairKeys();

// A loose boolean: booleans, numbers (not 0), and "1"/"true"/"yes", "0"/"false"/"no"; anything else none.
std::optional<bool> looseBool(const boost::json::value *value);
boost::json::object dataOf(const boost::json::object &reply);
bool hasExplicitFailure(const boost::json::object &reply);
bool isReportedLoadFailure(const boost::json::object &reply);
bool isFailurePayload(const boost::json::object &reply);
bool hasUsableMap(const boost::json::object &map, const QList<std::string_view> &keys);
// `current` unless the reply is usable; then its data map.
boost::json::object pickUsablePayload(const boost::json::object &current, const boost::json::object &reply,
                                      const QList<std::string_view> &keys);
// The inventory, finance and all-time parts: the reply's data map unless it failed or holds nothing.
boost::json::object pickOtherPart(const boost::json::object &current, const boost::json::object &reply);

// The user's language for the banner's parts (the names of the failed parts, the sentences, the signs that join
// them); empty: the Chinese as it stands.
using DashboardLiteral = std::function<QString(const QString &chinese)>;
// "店铺信息、今日数据：X" groups, in the order of first occurrence.
QStringList loadFailures(const boost::json::object &month, const boost::json::object &repair,
                         const boost::json::object &store, const boost::json::object &today,
                         const DashboardLiteral &literal = {});
// The banner after a load, none when nothing is to be said.
std::optional<QString> bannerMessage(const QStringList &failures, bool allFailed, bool hadData, bool hasPayload,
                                     const DashboardLiteral &literal = {});

QString fingerprintFields(const boost::json::object &map, const QList<std::string_view> &keys);
QString fingerprint(const HomeParts &parts);

// The per-user cache record: "cache_dashboard_v1_<id>" ("cache_dashboard_v1" for an empty id).
QString cacheKey(const QString &userId);
boost::json::object cacheRecord(const HomeParts &parts, qint64 timestampMs);
// None unless store, today, month and repair are maps.
std::optional<HomeParts> partsFromCache(const boost::json::object &record);

// ---- figures --------------------------------------------------------------------------------------------------

// 0 for none; else the text without "," parsed (0 when it does not parse; "¥" is not removed).
double toDouble(const boost::json::value *value);
// The first key the map holds (even with null): its number; else the fallback.
double firstNum(const boost::json::object &map, Keys keys, double fallback = 0);
boost::json::object firstMap(const boost::json::object &map, Keys keys);

QString formatAmount(double value, bool forceDecimals);
QString formatMoney(double value);
QString formatCount(double value);

bool hasPeriodData(const boost::json::object &periodMap);

struct InventoryOverview {
    double totalCount = 0;
    double skuCount = 0;
    double totalCost = 0;
    double totalRetail = 0;
    double expectedProfit = 0;
};
InventoryOverview inventoryOverview(const boost::json::object &inventory, double stockCost, double expectedProfit,
                                    double inventoryTotal);

struct FinanceSnapshot {
    double income = 0;
    double expense = 0;
    double net = 0;
};
FinanceSnapshot financeSnapshot(const boost::json::object &reply);

struct HomeFigures {
    bool hasData = false;
    double salesCount = 0;
    double salesAmount = 0;
    double debt = 0;
    double profit = 0;
    double inbound = 0;
    double usedStock = 0;
    double newStock = 0;
    double accessoryStock = 0;
    double inventoryTotal = 0;
    double stockCost = 0;
    double expectedProfit = 0;
    double monthSalesAmount = 0;
    double pendingRepairs = 0;
    double cumulativeSales = 0;
    InventoryOverview overview;
    FinanceSnapshot financeMonth;
    FinanceSnapshot financeTotal;
};
// `period`: "today" or "month".
HomeFigures homeFigures(const HomeParts &parts, const QString &period);

// Columns of a metric strip: `asked` cards per row wanted, `width` available, `count` cards.
int metricStripColumns(int asked, int width, int count);

// ---- distributions --------------------------------------------------------------------------------------------

// A number of a bucket or brand count: numbers as they are, texts without "," and "¥"; 0 otherwise.
double readNumber(const boost::json::value *value);
boost::json::array brandList(const boost::json::object &data);
QList<DesktopChartSlice> brandSlices(const boost::json::array &rows);
boost::json::object stockAgeMap(const boost::json::object &data);
QList<DesktopChartSlice> stockAgeSlices(const boost::json::object &ages);

// ---- tools ----------------------------------------------------------------------------------------------------

struct HomeMenuItem {
    QString id;
    QString titleKey;
    QString chineseTitle;
    QString icon;  // resource path of the SVG
    QString route; // the tool's page
};
const QList<HomeMenuItem> &defaultHomeMenus();
QString homeMenuOrderKey(const QString &userId, const QString &storeId, const QString &userType);
QStringList readHomeMenuOrderIds(const std::optional<boost::json::object> &record);
QList<HomeMenuItem> orderHomeMenus(const QList<HomeMenuItem> &items, const QStringList &orderIds);
// The desktop module or tool overlay of a menu id; empty when the tile opens its route.
QString moduleForHomeMenu(const QString &id);
int toolsColumns(int width, int count);

// ---- recent rows ----------------------------------------------------------------------------------------------

QString recentTitleOf(const boost::json::object &row);
// `sellerPrefix` comes before the seller on a sales row (the translated "店员 ").
QString recentMetaOf(const boost::json::object &row, bool isSale, const QString &sellerPrefix = QStringLiteral("店员 "));
// The money of the first key that holds a value: "¥0" for a zero, "¥1299" or "¥1299.50", a negative amount as
// "-¥20"; empty when no key holds one.
QString recentMoneyOf(const boost::json::object &row, Keys keys);
QString formatRecentAmount(double value);
QString shortTime(const QString &text);
QString recentTypeLabel(const boost::json::object &row);
// `hostBase`: the image host's https origin without a trailing "/".
QString normalizeRecentImageToken(const QString &token, const QString &hostBase);
QString recentImageOf(const boost::json::object &row, const QString &hostBase);
QString recentTimeOf(const boost::json::object &row);
// The image host base of the build: AppImageUrl::imageHostAddress() without its last "/".
QString imageHostBase();

// ---- type sizes -----------------------------------------------------------------------------------------------

// The home page's language-dependent type size: in Uyghur `uyghur` when given, else base x 0.98; in the other
// languages base x 1.06, except on Android, where the base stays as it is.
qreal localeFontSize(qreal base, std::optional<qreal> uyghur, bool isUyghur, bool android = false);
// The same for the interface language of `context`'s scope and the platform the client runs on.
qreal localeFontSize(const QObject *context, qreal base, std::optional<qreal> uyghur = std::nullopt);

// ---- store code -----------------------------------------------------------------------------------------------

// Trimmed; "" for "" or "null"; "//x" -> "https://x"; "http://" -> "https://"; anything else unchanged.
QString httpsOf(const QString &text);

} // namespace dashboard_home
