// The home dashboard and the statistics module: the period figures (today, the month, all time or a date range,
// also in the batch form of today and month together), the inventory report (brands, types,
// suppliers, stock age), the finance figures of a period and the stats bundle with the staff and category
// rankings. Everything is worked out from the shop's stock and sales at the time of the request, so a sale or a
// stock-in shows at once. The shop keeps no bookkeeping ledger of its own: the finance figures count the sales as
// income ("销售收入") and the stock taken in as expenses by main category.
#include "support/sample_shop/sample_shop_routes.h"

#include <QDate>

#include <algorithm>
#include <map>

namespace {
namespace dashboard_handlers {

// A span of days kept as text. Day texts of the fixed form "2024-05-09" sort the same way as the
// days themselves, so plain string comparison is enough and nothing has to be parsed.
struct Range {
    std::string start; // "YYYY-MM-DD", inclusive; empty: open
    std::string end;
    bool contains(const std::string &dateTime) const
    {
        // Only the day part is compared. With the time left on, "2024-05-31 18:20:00" would sort
        // after an end of "2024-05-31" and the last day would lose its sales.
        const std::string day = dateTime.substr(0, 10);
        // A record without a full date belongs to no range, not even the one that is open on both
        // sides.
        if (day.size() < 10)
            return false;
        return (start.empty() || day >= start) && (end.empty() || day <= end);
    }
};

// Gives the form Range compares, zero-padded. An invalid date gives an empty text, which Range
// takes as an open side.
std::string dayText(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

// The range a request asks for: explicit dates, else `period` (today, month, all), else year/month.
Range rangeOf(const SampleShop &shop, const SampleCall &call, const std::string &period)
{
    const QDate today = shop.today();
    Range range{call.param("start_date"), call.param("end_date")};
    // One explicit date is enough to win over the period; the side left out stays open.
    if (!range.start.empty() || !range.end.empty())
        return range;
    if (period == "today")
        return {dayText(today), dayText(today)};
    // Both texts empty: each dated record is inside.
    if (period == "all")
        return {};
    // "month" has no case of its own above, so it arrives here as an empty or unknown period does,
    // and a year and month in the call choose which month it means.
    const auto year = sample::integer(call.param("year"));
    const auto month = sample::integer(call.param("month"));
    if (year && month && *month >= 1 && *month <= 12) {
        const QDate first(int(*year), int(*month), 1);
        // The last day is found as the day before the next month's first, which takes care of
        // month lengths: for 2024 and 2, 2024-03-01 less one day is 2024-02-29.
        return {dayText(first), dayText(first.addMonths(1).addDays(-1))};
    }
    // The current month runs only up to today, so the range's end is also the last day of the
    // daily figures.
    return {dayText(QDate(today.year(), today.month(), 1)), dayText(today)};
}

// The units of a sale record (a sale names at least one).
double units(const json::object &record)
{
    // A missing quantity counts as 1, and zero or a negative one is raised to 1.
    return double(std::max<std::int64_t>(1, sample::integer(record, "quantity").value_or(1)));
}

// Folds each record into one of three keys; an empty or unknown type becomes "used". The maps
// seeded with these three keys therefore never gain a fourth.
std::string typeOf(const json::object &record)
{
    const std::string type = sample::text(record, "product_type");
    if (type == "new" || type == "accessory")
        return type;
    return "used";
}

// A call without an account may see costs; with one, its "view_cost" permission decides. The
// callers use this to leave out cost and profit keys, not to change the sums.
bool mayViewCost(const SampleCall &call)
{
    return !call.account || call.account->may("view_cost");
}

// Goes through the sales for the range's totals, then through the products for the stock, then
// through the sales again for each day of the daily figures. The stock figures are those of the
// moment whatever the range is; only the stock-in figures follow it.
json::object periodFigures(SampleShop &shop, const SampleCall &call, const Range &range)
{
    const bool cost = mayViewCost(call);
    double sales = 0, amount = 0, profit = 0, debt = 0;
    // The three types are seeded with zeros so that a type without a sale still appears in the
    // answer.
    std::map<std::string, std::pair<double, double>> byType{{"new", {0, 0}}, {"used", {0, 0}}, {"accessory", {0, 0}}};
    for (const json::value &value : shop.sales()) {
        const json::object &sale = value.as_object();
        if (!range.contains(sample::text(sale, "sale_date")))
            continue;
        const double saleAmount = sample::number(sale, "total_amount").value_or(0);
        sales += units(sale);
        amount += saleAmount;
        profit += sample::saleProfit(shop, sale);
        // Only credit still unsettled is debt; the whole sale amount has already been added above.
        if (sample::text(sale, "credit_status") == "unsettled")
            debt += sample::number(sale, "credit_amount").value_or(0);
        auto &type = byType[typeOf(sale)];
        type.first += units(sale);
        type.second += saleAmount;
    }
    double inbound = 0, inboundAmount = 0, stock = 0, used = 0, fresh = 0, accessory = 0, stockCost = 0, retail = 0;
    for (const json::value &value : shop.products()) {
        const json::object &product = value.as_object();
        // Stands before the stock check on purpose of the count: a product taken in during the
        // range and sold out since is still a stock-in. The count goes up by one per product
        // record, while the amount takes its units into account.
        if (range.contains(sample::text(product, "created_at"))) {
            inbound += 1;
            inboundAmount += sample::number(product, "cost_price").value_or(0) * units(product);
        }
        const double count = double(sample::unitsInStock(product));
        if (count <= 0)
            continue;
        stock += count;
        // The conditional below yields one of the three counters itself, not a copy, so the
        // addition lands in the right one.
        const std::string type = typeOf(product);
        (type == "new" ? fresh : type == "accessory" ? accessory : used) += count;
        stockCost += sample::number(product, "cost_price").value_or(0) * count;
        retail += sample::number(product, "price").value_or(0) * count;
    }
    json::object figures;
    // Counts go out as numbers and sums of money through sample::money.
    figures["sales"] = sales;
    figures["amount"] = sample::money(amount);
    figures["debtAmount"] = sample::money(debt);
    figures["inbound"] = inbound;
    figures["inventoryCount"] = stock;
    figures["usedInventoryCount"] = used;
    figures["newInventoryCount"] = fresh;
    figures["accessoryInventoryCount"] = accessory;
    // Without the permission these keys are absent, so a reader has to cope with missing keys and
    // not with zeros.
    if (cost) {
        figures["profit"] = sample::money(profit);
        // A percentage of the turnover: a profit of 300 on 1200 gives 25. Without turnover the
        // rate is "0", which avoids dividing by zero.
        figures["profitRate"] = amount > 0 ? sample::money(profit / amount * 100) : "0";
        figures["inboundAmount"] = sample::money(inboundAmount);
        figures["totalCost"] = sample::money(stockCost);
        // What the present stock would earn at its listed prices: 10000 retail less 7000 cost
        // gives 3000.
        figures["expectedProfit"] = sample::money(retail - stockCost);
    }
    if (call.param("include_sales_by_type") == "1") {
        json::object types;
        for (const auto &[key, totals] : byType) {
            json::object type;
            type["count"] = totals.first;
            type["amount"] = sample::money(totals.second);
            types[key] = type;
        }
        figures["sales_by_type"] = types;
    }
    // The daily sums of the 30 days up to the range's end, when any of them sold something.
    const QDate end = range.end.empty() ? QDate::currentDate()
                                        : QDate::fromString(QString::fromStdString(range.end), QStringLiteral("yyyy-MM-dd"));
    // An end date that cannot be read leaves out the daily figures; the rest of the answer is
    // still given.
    if (end.isValid()) {
        json::array daily;
        bool any = false;
        // Runs from the oldest day to the end day, both included: for an end of 2024-03-30 the
        // first point is 2024-03-01, 29 days earlier.
        for (int i = 29; i >= 0; --i) {
            const std::string day = dayText(end.addDays(-i));
            double dayAmount = 0, dayProfit = 0;
            // The range's start plays no part here, so even the figures of a single day come with
            // the 29 days before it.
            for (const json::value &value : shop.sales()) {
                const json::object &sale = value.as_object();
                if (sample::text(sale, "sale_date").substr(0, 10) != day)
                    continue;
                dayAmount += sample::number(sale, "total_amount").value_or(0);
                dayProfit += sample::saleProfit(shop, sale);
            }
            // Days without sales still get a point with zeros, which keeps the row of days
            // unbroken; this flag only tells whether the whole row is worth sending.
            any = any || dayAmount > 0;
            json::object point;
            point["date"] = day;
            point["amount"] = sample::money(dayAmount);
            if (cost)
                point["profit"] = sample::money(dayProfit);
            daily.push_back(point);
        }
        if (any)
            figures["daily"] = daily;
    }
    return figures;
}

// Makes one pass over the products and feeds each stocked one into the overview, its type, its
// brand, its supplier and its age group, so the parts add up to the same total count. No date
// range is applied.
json::object inventoryReport(SampleShop &shop, const SampleCall &call)
{
    const bool cost = mayViewCost(call);
    const QDate today = QDate::currentDate();
    double total = 0, totalCost = 0, retail = 0, sku = 0;
    std::map<std::string, std::pair<double, double>> types{{"new", {0, 0}}, {"used", {0, 0}}, {"accessory", {0, 0}}};
    // Vectors of name, count and cost keep the order in which the names first appear, which later
    // decides between equal counts.
    std::vector<std::tuple<std::string, double, double>> brands;
    std::vector<std::tuple<std::string, double, double>> suppliers;
    // Adds to the row of that name or starts one. The search is linear over the names met so far.
    auto add = [](std::vector<std::tuple<std::string, double, double>> &rows, const std::string &name, double count,
                  double amount) {
        auto found = std::find_if(rows.begin(), rows.end(), [&](const auto &row) { return std::get<0>(row) == name; });
        if (found == rows.end())
            rows.emplace_back(name, count, amount);
        else {
            std::get<1>(*found) += count;
            std::get<2>(*found) += amount;
        }
    };
    double ages[4] = {0, 0, 0, 0};
    for (const json::value &value : shop.products()) {
        const json::object &product = value.as_object();
        const double count = double(sample::unitsInStock(product));
        // Sold-out products are left out of every figure, the number of articles included.
        if (count <= 0)
            continue;
        const double rowCost = sample::number(product, "cost_price").value_or(0) * count;
        total += count;
        // Counts product records, not units: one record with five in stock adds 5 to the total and
        // 1 here.
        sku += 1;
        totalCost += rowCost;
        retail += sample::number(product, "price").value_or(0) * count;
        auto &type = types[typeOf(product)];
        type.first += count;
        type.second += rowCost;
        // Without a brand the parent category's name stands in; if that is empty too, the product
        // joins a row with an empty name.
        std::string brand = sample::text(product, "brand");
        if (brand.empty())
            brand = sample::text(product, "parent_category_name");
        add(brands, brand, count, rowCost);
        add(suppliers, sample::text(product, "supplier_name"), count, rowCost);
        const QDate created =
            QDate::fromString(QString::fromStdString(sample::text(product, "created_at").substr(0, 10)), QStringLiteral("yyyy-MM-dd"));
        // A product whose date cannot be read counts as taken in today, so it lands in the
        // youngest group and still adds to the total.
        const qint64 days = created.isValid() ? created.daysTo(today) : 0;
        // The upper limits are inclusive: 30 days is the first group, 31 to 60 the second, 61 to
        // 90 the third, and 91 the last.
        ages[days <= 30 ? 0 : days <= 60 ? 1 : days <= 90 ? 2 : 3] += count;
    }
    // Takes its rows by value and sorts that copy, largest count first. The list is not cut, so
    // "topBrands" holds each brand in stock.
    auto rowsOf = [cost](std::vector<std::tuple<std::string, double, double>> rows, const char *nameKey) {
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return std::get<1>(a) > std::get<1>(b); });
        json::array list;
        for (const auto &[name, count, amount] : rows) {
            json::object row;
            row[nameKey] = name;
            row["count"] = count;
            if (cost)
                row["cost"] = sample::money(amount);
            list.push_back(row);
        }
        return list;
    };
    json::object overview;
    overview["totalCount"] = total;
    overview["skuCount"] = sku;
    overview["totalRetail"] = sample::money(retail);
    // The expected profit is held back together with the cost, because the retail total less that
    // profit would give the cost away.
    if (cost) {
        overview["totalCost"] = sample::money(totalCost);
        overview["expectedProfit"] = sample::money(retail - totalCost);
    }
    json::object productTypes;
    for (const auto &[key, totals] : types) {
        json::object type;
        type["count"] = totals.first;
        if (cost)
            type["cost"] = sample::money(totals.second);
        productTypes[key] = type;
    }
    json::object stockAge;
    stockAge["within30"] = ages[0];
    stockAge["within60"] = ages[1];
    stockAge["within90"] = ages[2];
    stockAge["over90"] = ages[3];
    json::object report;
    report["inventory"] = overview;
    report["productTypes"] = productTypes;
    report["topBrands"] = rowsOf(brands, "brand");
    report["supplierStock"] = rowsOf(suppliers, "supplier_name");
    report["stockAge"] = stockAge;
    return report;
}

// Groups the range's sales by operator or by category and orders the groups by turnover. Both
// rankings share the arithmetic; the flag only changes the field read and the key names written.
json::object ranking(SampleShop &shop, const SampleCall &call, const Range &range, bool byStaff)
{
    const bool cost = mayViewCost(call);
    // Each row holds the name, the units, the amount and the profit, in that order; the std::get
    // indexes below depend on it.
    std::vector<std::tuple<std::string, double, double, double>> rows;
    for (const json::value &value : shop.sales()) {
        const json::object &sale = value.as_object();
        if (!range.contains(sample::text(sale, "sale_date")))
            continue;
        std::string name = sample::text(sale, byStaff ? "operator_name" : "category_name");
        const double amount = sample::number(sale, "total_amount").value_or(0);
        const double profit = sample::saleProfit(shop, sale);
        auto found = std::find_if(rows.begin(), rows.end(), [&](const auto &row) { return std::get<0>(row) == name; });
        if (found == rows.end())
            rows.emplace_back(name, units(sale), amount, profit);
        else {
            std::get<1>(*found) += units(sale);
            std::get<2>(*found) += amount;
            std::get<3>(*found) += profit;
        }
    }
    // Equal amounts keep the order in which the shop's sales first named them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return std::get<2>(a) > std::get<2>(b); });
    json::array list;
    for (const auto &[name, count, amount, profit] : rows) {
        json::object row;
        row[byStaff ? "staff_name" : "category_name"] = name;
        row[byStaff ? "sales_count" : "total_quantity"] = count;
        row["total_amount"] = sample::money(amount);
        if (cost)
            row["total_profit"] = sample::money(profit);
        list.push_back(row);
    }
    json::object block;
    block["ranking"] = list;
    return block;
}

TestBackend::Response dashboardStats(SampleShop &shop, const SampleCall &call)
{
    // Only this exact text asks for the batch form; another value falls through to the single
    // period.
    if (call.param("periods") == "today,month") {
        json::object halves;
        halves["today"] = periodFigures(shop, call, rangeOf(shop, call, "today"));
        halves["month"] = periodFigures(shop, call, rangeOf(shop, call, "month"));
        json::object reply;
        reply["success"] = true;
        reply["message"] = "ok";
        // The batch marker sits beside "data", not inside it, so the reply is put together here
        // and not by sample::ok.
        reply["batch"] = 1;
        reply["data"] = halves;
        return TestBackend::json(json::serialize(reply));
    }
    const std::string period = call.param("period");
    return sample::ok(periodFigures(shop, call, rangeOf(shop, call, period.empty() ? "month" : period)));
}

// Answers several blocks in one reply, each made by the same function that serves it on its own
// route.
TestBackend::Response statsBundle(SampleShop &shop, const SampleCall &call)
{
    std::string include = call.param("include");
    if (include.empty())
        include = "inventory,sales,staff_ranking,category_ranking";
    // One range is worked out for the sales and both rankings, so the blocks describe the same
    // days.
    const Range range = rangeOf(shop, call, call.param("period"));
    // The commas added at both ends make whole names match: "sales" is found in "inventory,sales",
    // but "staff" is not found in "staff_ranking". Spaces are not trimmed, and unknown names are
    // ignored.
    auto asked = [&](const std::string &block) { return ("," + include + ",").find("," + block + ",") != std::string::npos; };
    json::object data;
    if (asked("inventory"))
        data["inventory"] = inventoryReport(shop, call);
    if (asked("sales"))
        data["sales"] = periodFigures(shop, call, range);
    if (asked("staff_ranking"))
        data["staff_ranking"] = ranking(shop, call, range, true);
    if (asked("category_ranking"))
        data["category_ranking"] = ranking(shop, call, range, false);
    json::object reply;
    reply["success"] = true;
    reply["message"] = "ok";
    reply["bundle"] = true;
    reply["data"] = data;
    return TestBackend::json(json::serialize(reply));
}

} // namespace dashboard_handlers
} // namespace

// Opens the period figures to code outside the unnamed namespace. The inner function has to be
// called by its qualified name, since the plain name would find this one first.
json::object sample::periodFigures(SampleShop &shop, const SampleCall &call, const std::string &period)
{
    return dashboard_handlers::periodFigures(shop, call, dashboard_handlers::rangeOf(shop, call, period));
}

void installDashboardHandlers(SampleShopRoutes &routes)
{
    using namespace dashboard_handlers;
    routes.read("/api/get-dashboard-stats.php", dashboardStats);
    routes.read("/api/get-stats-bundle.php", statsBundle);
    // This route answers the inventory report alone, and no period in the call is read.
    routes.read("/api/get-statistics.php", [](SampleShop &shop, const SampleCall &call) {
        return sample::ok(inventoryReport(shop, call));
    });
    // The finance statistics come from the ledger, which the finance handlers keep.
    routes.read("/api/get-staff-ranking.php", [](SampleShop &shop, const SampleCall &call) {
        return sample::ok(ranking(shop, call, rangeOf(shop, call, call.param("period")), true));
    });
    routes.read("/api/get-category-ranking.php", [](SampleShop &shop, const SampleCall &call) {
        return sample::ok(ranking(shop, call, rangeOf(shop, call, call.param("period")), false));
    });
}
