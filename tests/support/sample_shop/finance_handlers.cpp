// Bookkeeping and partners: the ledger (four months of records up to today, answered in day groups), its
// categories, statistics and export, the debts, the customers with their purchases, and the customer and
// supplier writes. The book is made up when the first request arrives, from that day backwards, so the
// current month always has records; every write changes it for the rest of the run. The system's own rows
// follow the shop: one "销售利润" row per sale record, on its day, with the sale's profit, so a sale or a
// withdrawn sale shows in the ledger at once; and a customer's purchase count and total take in the shop's sales
// to them.
#include "support/sample_shop/sample_shop_routes.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <memory>

namespace {
namespace finance_handlers {

// A one-sheet workbook with the ledger's column heads.
const char *const kSampleWorkbook =
    "UEsDBBQAAAAIAMaQkV1uYbgN/gAAAC0CAAATAAAAW0NvbnRlbnRfVHlwZXNdLnhtbK2RzU7DMBCEX8XytYqdckAIJe2BnyNwKA+w"
    "2JvEiv/kdUv69jhp4YAKXDit7JnZb2Q328lZdsBEJviWr0XNGXoVtPF9y193j9UNZ5TBa7DBY8uPSHy7aXbHiMRK1lPLh5zjrZSk"
    "BnRAIkT0RelCcpDLMfUyghqhR3lV19dSBZ/R5yrPO/imuccO9jazh6lcn3oktMTZ3ck4s1oOMVqjIBddHrz+RqnOBFGSi4cGE2lV"
    "DFxeJMzKz4Bz7rk8TDIa2Quk/ASuuORk5XtI41sIo/h9yYWWoeuMQh3U3pWIoJgQNA2I2VmxTOHA+NXf/MVMchnrfy7ytf+zh1y+"
    "e/MBUEsDBBQAAAAIAMaQkV2Y2uuLrgAAACcBAAALAAAAX3JlbHMvLnJlbHONz8EOgjAMBuBXWXqXgQdjDIOLMeFq8AHmVgYB1mWb"
    "Cm/vjmI8eGz69/vTsl7miT3Rh4GsgCLLgaFVpAdrBNzay+4ILERptZzIooAVA9RVecVJxnQS+sEFlgwbBPQxuhPnQfU4y5CRQ5s2"
    "HflZxjR6w51UozTI93l+4P7TgK3JGi3AN7oA1q4O/7Gp6waFZ1KPGW38UfGVSLL0BqOAZeIv8uOdaMwSCrwq+ebB6g1QSwMEFAAA"
    "AAgAxpCRXQdPMUjLAAAAHgEAAA8AAAB4bC93b3JrYm9vay54bWyNjztuwzAMhq8icG/kdCgCw3aWokD25gCKRcdCLNIg1Tzu0rlT"
    "EGTomYoco2oeeye+8H/8/2q+j4PZomhgqmE6KcAgtewDrWtYvr89zcBocuTdwIQ1HFBh3lQ7ls2KeWOynLSGPqWxtFbbHqPTCY9I"
    "+dKxRJfyKGuro6Dz2iOmONjnonix0QWCG6GU/zC460KLr9x+RKR0gwgOLmXz2odRoamuH/ReDbmYTV9O58v318/nMWf5Wy98jgpG"
    "ypAbWfgp2KayD6V9hGt+AVBLAwQUAAAACADGkJFdWv2Ca7EAAAAoAQAAGgAAAHhsL19yZWxzL3dvcmtib29rLnhtbC5yZWxzjc/J"
    "CsJADAbgVxlyt2k9iEinXkToVeoDDNN0oZ2Fybj07R08iAUPnkLyky+kPD7NLO4UeHRWQpHlIMhq1462l3Btzps9CI7Ktmp2liQs"
    "xHCsygvNKqYVHkbPIhmWJQwx+gMi64GM4sx5sinpXDAqpjb06JWeVE+4zfMdhm8D1qaoWwmhbgsQzeLpH9t13ajp5PTNkI0/TuDD"
    "hYkHophQFXqKEj4jxncpsqQCViWuPqxeUEsDBBQAAAAIAMaQkV0QbayC8QAAALIBAAAYAAAAeGwvd29ya3NoZWV0cy9zaGVldDEu"
    "eG1sddDPSgMxEAbwVwlzt9l6EJFsilp9AfUBwu7YDW4mSzJYfQErePLkxT8gCl7Fo8/Tlb6FaRFpYfcSJl/4MeFToytXi0sM0XrK"
    "YTjIQCAVvrQ0yeHs9HhrF0RkQ6WpPWEO1xhhpNXUh4tYIbJInmIOFXOzJ2UsKnQmDnyDlF7OfXCG0zVMZGwCmnKFXC23s2xHOmMJ"
    "tFplY8NGq+CnIqR/pLRYDvtDEJyDpdoSnnBIuY1asW4f3tvHFyVZK7lMZPEnDvrEz+f3/PmuQxz2ifntTUIdYtwnFrP7xetThzjq"
    "3fE2a78+NoVMLaRzrRb537f+BVBLAQIUAxQAAAAIAMaQkV1uYbgN/gAAAC0CAAATAAAAAAAAAAAAAACAAQAAAABbQ29udGVudF9U"
    "eXBlc10ueG1sUEsBAhQDFAAAAAgAxpCRXZja64uuAAAAJwEAAAsAAAAAAAAAAAAAAIABLwEAAF9yZWxzLy5yZWxzUEsBAhQDFAAA"
    "AAgAxpCRXQdPMUjLAAAAHgEAAA8AAAAAAAAAAAAAAIABBgIAAHhsL3dvcmtib29rLnhtbFBLAQIUAxQAAAAIAMaQkV1a/YJrsQAA"
    "ACgBAAAaAAAAAAAAAAAAAACAAf4CAAB4bC9fcmVscy93b3JrYm9vay54bWwucmVsc1BLAQIUAxQAAAAIAMaQkV0QbayC8QAAALIB"
    "AAAYAAAAAAAAAAAAAACAAecDAAB4bC93b3Jrc2hlZXRzL3NoZWV0MS54bWxQSwUGAAAAAAUABQBFAQAADgUAAAAA"
    ;

// One bookkeeping category. The code is what records store and queries compare, the name is shown,
// and the type puts it on the income or the expense side.
struct Category {
    const char *code;
    const char *name;
    const char *icon;
    const char *type;
};

// The order is part of the contract: make() and ledgerOf() pick categories by index, for example 0
// for the sales' profit and 4 for the rent. A new entry goes at the end, or those indexes have to
// change with it.
const Category kCategories[] = {
    {"sale_profit", "销售利润", "icon_sale.png", "income"},     {"repair_income", "维修收入", "icon_repair.png", "income"},
    {"other_income", "其他收入", "icon_other.png", "income"},   {"purchase", "进货成本", "icon_purchase.png", "expense"},
    {"rent", "房租", "icon_rent.png", "expense"},               {"utility", "水电费", "icon_utility.png", "expense"},
    {"salary", "员工工资", "icon_salary.png", "expense"},       {"repair_parts", "维修配件", "icon_parts.png", "expense"},
    {"other_expense", "其他支出", "icon_other.png", "expense"},
};

// Compares the text, not the pointers, and gives null for an unknown code. The result points into
// the static table, so it may be kept.
const Category *categoryOf(const std::string &code)
{
    for (const Category &category : kCategories)
        if (code == category.code)
            return &category;
    return nullptr;
}

// Two decimals with a point, whatever the locale: 499.5 becomes "499.50". Amounts are stored as
// this text and read back through sample::number.
std::string money(double amount)
{
    return QString::number(amount, 'f', 2).toStdString();
}

// Gives "2024-05-09". The ledger is sorted and filtered by comparing such texts, so the fixed
// width matters.
std::string day(const QDate &date)
{
    return date.toString(Qt::ISODate).toStdString();
}

// The state the handlers change. It starts empty and is filled once by make(); the sales' rows are
// never stored in it but added by ledgerOf() for each answer.
struct Book {
    bool made = false;
    json::array ledger; // newest first
    json::array debts;
    json::array customers;
    // Well above the made-up records, which count up from 80001, so an added record does not take
    // the id of one of them.
    std::int64_t nextRecordId = 90001;
    // make() draws from this counter too: its eight debts take 701 to 708, and the first one added
    // later gets 709.
    std::int64_t nextDebtId = 701;
    // Follows straight on the 40 made-up customers, whose ids are 3001 to 3040.
    std::int64_t nextCustomerId = 3041;
    std::int64_t nextSupplierId = 511;
};

// Declared early because make() needs it to avoid entering a customer twice.
json::object *findById(json::array &rows, const std::string &id);

// Builds each ledger row, kept or computed, so both kinds have the same keys. The type is taken
// from the category; saveRecord() replaces it afterwards with the one the call sends.
json::object record(std::int64_t id, const QDate &date, const Category &category, double amount, const std::string &notes,
                    bool automatic)
{
    return json::object{{"id", id},
                        {"type", category.type},
                        {"category", category.code},
                        {"category_name", category.name},
                        {"amount", money(amount)},
                        {"notes", notes},
                        {"record_date", day(date)},
                        {"created_at", day(date) + " 10:30:00"},
                        {"is_auto", automatic ? 1 : 0}};
}

// Four months of a phone shop's book: repairs, stock bought every few days, the monthly rent, salaries and
// utilities (the sales' profits are the shop's sales, below). The customers are 40 made up with their earlier
// purchases, and those the shop's sales name.
void make(Book &book, SampleShop &shop)
{
    // bookOf() reads this flag to decide whether to fill the book, so the work is done once and
    // later writes are not overwritten.
    book.made = true;
    const QDate today = QDate::currentDate();
    // Goes to the first of the month before stepping back, so the start is a first as well: on
    // 2024-05-20 it is 2024-02-01, which gives three full months and the current one up to today.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-3);
    std::int64_t id = 80001;
    std::vector<json::object> rows;
    for (QDate date = first; date <= today; date = date.addDays(1)) {
        // The days since the start drive the amounts and most of the dates below. Nothing is
        // random, so two books made on the same day hold the same ledger.
        const int n = int(first.daysTo(date));
        // A repair every other day, between 60 and 199: day 10 gives 60 + 130 = 190, and day 12
        // gives 60 + 156 % 140 = 76.
        if (n % 2 == 0)
            rows.push_back(record(id++, date, kCategories[1], 60 + (n * 13) % 140, "换屏维修", false));
        // Once a week, from 900 up to 2099: day 8 gives 900 + 568 = 1468, and day 22 gives 900 +
        // 1562 % 1200 = 1262.
        if (n % 7 == 1)
            rows.push_back(record(id++, date, kCategories[3], 900 + (n * 71) % 1200, "进货：二手苹果机", false));
        // Also weekly but two days after the stock purchase, so the two do not fall on one day.
        // Day 10 gives 80 + 110 = 190.
        if (n % 7 == 3)
            rows.push_back(record(id++, date, kCategories[7], 80 + (n * 11) % 160, "屏幕总成、电池", false));
        // The start is a first of the month and today is never before one, so this adds rent and
        // salaries four times, once in each month. It is also what gives the current month
        // expenses on its very first day.
        if (date.day() == 1) {
            rows.push_back(record(id++, date, kCategories[4], 4800, "门店房租", false));
            rows.push_back(record(id++, date, kCategories[6], 6500, "店员工资", false));
        }
        // The current month gets this row only from the 15th on. The amount lies between 320 and
        // 400: day 14 gives 320 + 4 * 20 = 400.
        if (date.day() == 15)
            rows.push_back(record(id++, date, kCategories[5], 320 + (n % 5) * 20, "电费、水费", false));
        if (n % 11 == 6)
            rows.push_back(record(id++, date, kCategories[2], 50, "配件零售", false));
        if (n % 13 == 8)
            rows.push_back(record(id++, date, kCategories[8], 45, "快递费", false));
    }
    // The rows were made oldest first, and the ledger is kept newest first, hence the reversed
    // walk. Each row is moved, so the vector is spent afterwards.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        book.ledger.push_back(std::move(*it));

    const char *const surnames[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴"};
    const char *const givens[] = {"伟", "芳", "磊", "静"};
    const char *const districts[] = {"朝阳区建国路88号", "海淀区中关村南大街5号", "丰台区南三环西路16号", "西城区金融街9号"};
    // Ten surnames and four given names make 40 different pairs: the remainder by 10 picks the
    // surname and the quotient the given name, so 13 takes surname 3 with given name 1.
    for (int i = 0; i < 40; ++i) {
        const std::int64_t customerId = 3001 + i;
        const std::string name = std::string(surnames[i % 10]) + givens[i / 10];
        // Count and total are tied together at 1299 a purchase: for 5 the count is 35 % 6 = 5 and
        // the total "6495.00". customerPurchases() lists that many purchases at the same price, so
        // a change to one figure needs the other changed too.
        json::object customer{{"id", customerId},
                              {"name", name},
                              {"phone", "139" + std::to_string(10000000 + i * 7919)},
                              {"address", i % 3 == 2 ? "" : std::string("北京市") + districts[i % 4]},
                              {"notes", i % 4 == 0 ? "老客户" : ""},
                              {"purchase_count", (i * 7) % 6},
                              {"total_amount", money(((i * 7) % 6) * 1299.0)},
                              {"status", "active"},
                              {"created_at", day(today.addDays(-i * 2)) + " 15:20:00"}};
        book.customers.push_back(std::move(customer));
    }
    // Adds the customers that only the sales know, so that looking up a sale's customer finds
    // somebody.
    for (const json::value &value : shop.sales()) {
        const json::object &sale = value.as_object();
        const std::string customerId = sample::text(sale, "customer_id");
        // The lookup also sees customers added earlier in this loop, so a second sale to the same
        // customer does not make a twin. Sales without a customer are passed over.
        if (customerId.empty() || findById(book.customers, customerId))
            continue;
        // Starts at zero purchases although a sale is at hand: withSales() counts the shop's sales
        // on top, and a 1 here would count this one twice.
        book.customers.push_back(json::object{{"id", sample::integer(customerId).value_or(0)},
                                              {"name", sample::text(sale, "customer_name")},
                                              {"phone", sample::text(sale, "customer_phone")},
                                              {"address", sample::text(sale, "customer_address")},
                                              {"notes", ""},
                                              {"purchase_count", 0},
                                              {"total_amount", "0.00"},
                                              {"status", "active"},
                                              {"created_at", sample::text(sale, "sale_date")}});
    }

    // The customer here is a position in book.customers, not an id.
    struct Debt {
        int customer;
        double amount;
        const char *status;
        const char *reason;
        int daysAgo;
    };
    const Debt debts[] = {{0, 1200, "unpaid", "购买二手 iPhone 13 尾款", 3},  {3, 350, "unpaid", "换屏维修费", 8},
                          {7, 2600, "paid", "华为 Mate 60 分期首付", 20},     {12, 88, "unpaid", "钢化膜、手机壳", 1},
                          {15, 499.5, "paid", "充电宝与数据线", 34},          {21, 1800, "unpaid", "同行调货款", 12},
                          {26, 150, "unpaid", "电池更换", 5},                 {33, 3200, "paid", "小米 14 货款", 45}};
    // The positions hold because the 40 made-up customers were put in first; the highest one used
    // is 33. Changing that order, or making fewer of them, would attach debts to other people or
    // run off the end.
    for (const Debt &debt : debts) {
        const json::object &customer = book.customers[std::size_t(debt.customer)].as_object();
        // The debt copies name and phone instead of pointing to the customer, so later edits there
        // do not reach it. It falls due 30 days after it was made: one from 45 days ago was due 15
        // days ago.
        book.debts.push_back(json::object{{"id", book.nextDebtId++},
                                          {"customer_name", customer.at("name")},
                                          {"name", customer.at("name")},
                                          {"phone", customer.at("phone")},
                                          {"amount", money(debt.amount)},
                                          {"status", debt.status},
                                          {"reason", debt.reason},
                                          {"notes", debt.status == std::string("paid") ? "已结清" : ""},
                                          {"images", json::array()},
                                          {"due_date", day(today.addDays(30 - debt.daysAgo))},
                                          {"created_at", day(today.addDays(-debt.daysAgo)) + " 14:05:00"}});
    }
}

// The way handlers get at the book. The first call fills it, and the reference stays good as long
// as the shared pointer does.
Book &bookOf(const std::shared_ptr<Book> &book, SampleShop &shop)
{
    if (!book->made)
        make(*book, shop);
    return *book;
}

// The whole ledger, newest day first: the records kept, and a "销售利润" row of the system for each sale record.
json::array ledgerOf(SampleShop &shop, const Book &book)
{
    // Works on a copy. Adding the sales' rows to the book itself would pile them up with each
    // request and keep rows of sales since withdrawn.
    json::array rows = book.ledger;
    for (const json::value &value : shop.sales()) {
        const json::object &sale = value.as_object();
        // A sale without a readable day is left out, because the ledger sorts, filters and groups
        // by that day.
        const QDate date = QDate::fromString(QString::fromStdString(sample::text(sale, "sale_date").substr(0, 10)), Qt::ISODate);
        if (!date.isValid())
            continue;
        // The product name is taken from "product_name", and from "name" only when that is empty.
        const std::string name = sample::text(sale, "product_name").empty() ? sample::text(sale, "name")
                                                                              : sample::text(sale, "product_name");
        // Index 0 is the sales' profit category, which makes the row income; a negative profit
        // would stay on the income side with a negative amount. The last argument marks the row as
        // the system's own.
        json::object row = record(sample::integer(sale, "sale_record_id").value_or(0), date, kCategories[0],
                                  sample::saleProfit(shop, sale), "销售利润：" + name, true);
        // Lets a reader get from the ledger row back to its sale. at() expects the key to be on
        // the sale.
        row["sale_record_id"] = sale.at("sale_record_id");
        rows.push_back(std::move(row));
    }
    // The sort is stable, so within a day the kept records come first and the sales follow in the
    // shop's order. The comparison has to stay strict, as the sort requires.
    std::stable_sort(rows.begin(), rows.end(), [](const json::value &a, const json::value &b) {
        return sample::text(a.as_object(), "record_date") > sample::text(b.as_object(), "record_date");
    });
    return rows;
}

// A customer as the lists show it: the purchases kept on the record (before the shop's sale records) and the shop's
// sales to the customer, counted together.
json::object withSales(SampleShop &shop, const json::object &customer)
{
    // The sums go into a copy. Written back to the book, the sales would be added again each time
    // the customer is shown.
    json::object shown = customer;
    const std::string id = sample::text(customer, "id");
    std::int64_t count = sample::integer(customer, "purchase_count").value_or(0);
    double total = sample::number(customer, "total_amount").value_or(0);
    for (const json::value &value : shop.sales()) {
        const json::object &sale = value.as_object();
        // The empty id is ruled out first, or a customer without one would collect all the sales
        // that name nobody.
        if (id.empty() || sample::text(sale, "customer_id") != id)
            continue;
        ++count;
        // Uses the sale's total, then its price, then 0. Two kept purchases of "2598.00" and one
        // sale of 500 show as 3 and "3098.00".
        total += sample::number(sale, "total_amount").value_or(sample::number(sale, "sale_price").value_or(0));
    }
    shown["purchase_count"] = count;
    shown["total_amount"] = money(total);
    return shown;
}

// The key the ledger is sorted, filtered and grouped by.
std::string recordDay(const json::object &r)
{
    return sample::text(r, "record_date");
}

// The days a ledger query asks for: its dates; without them the month of `year` and `month` (the statistics'
// income and expense tab sends only those, with `period` "month"); without those, every day.
std::pair<std::string, std::string> daysOf(const SampleCall &call)
{
    std::pair<std::string, std::string> days{call.param("start_date"), call.param("end_date")};
    // One date is enough to skip the month, and the other side then stays empty, which matching()
    // treats as open. For "all" both are empty.
    if (!days.first.empty() || !days.second.empty() || call.param("period") == "all")
        return days;
    const std::optional<std::int64_t> year = sample::integer(call.param("year"));
    const std::optional<std::int64_t> month = sample::integer(call.param("month"));
    // An unusable year or month leads to the open range and not to an error. The limits also keep
    // the year at four digits, which the text comparison of days needs.
    if (!year || !month || *month < 1 || *month > 12 || *year < 2000 || *year > 9999)
        return days;
    const QDate first(int(*year), int(*month), 1);
    // The month's last day is the day before the next month's first: 2024 and 4 give "2024-04-01"
    // and "2024-04-30".
    return {day(first), day(first.addMonths(1).addDays(-1))};
}

// The records of `ledger` a query asks for (type, category, date range), newest first.
std::vector<const json::object *> matching(const json::array &ledger, const SampleCall &call, bool byTypeAndCategory)
{
    // Filters without sorting, so the result is in the order of the ledger passed in. The pointers
    // returned lead into that ledger; the caller has to keep it alive and unchanged while using
    // them.
    const std::string type = call.param("type");
    const std::string category = call.param("category");
    const auto [start, end] = daysOf(call);
    std::vector<const json::object *> rows;
    for (const json::value &value : ledger) {
        const json::object &r = value.as_object();
        const std::string d = recordDay(r);
        // Both ends are inclusive, and an empty end is not tested.
        if ((!start.empty() && d < start) || (!end.empty() && d > end))
            continue;
        // Only the two known types filter; an empty or other value lets both through. The
        // statistics pass false for the flag, as they need income and expense side by side.
        if (byTypeAndCategory && (type == "income" || type == "expense") && sample::text(r, "type") != type)
            continue;
        if (byTypeAndCategory && !category.empty() && sample::text(r, "category") != category)
            continue;
        rows.push_back(&r);
    }
    return rows;
}

// Whatever is not "income" is added to the expenses. No rows give two zeros.
std::pair<double, double> totals(const std::vector<const json::object *> &rows)
{
    double income = 0;
    double expense = 0;
    for (const json::object *r : rows)
        (sample::text(*r, "type") == "income" ? income : expense) += sample::number(*r, "amount").value_or(0);
    return {income, expense};
}

// The ledger answered in day groups, 30 days a page.
TestBackend::Response financeList(SampleShop &shop, Book &book, const SampleCall &call)
{
    // Held in a local for the whole function because the row pointers below lead into it.
    const json::array ledger = ledgerOf(shop, book);
    const std::vector<const json::object *> rows = matching(ledger, call, true);
    // A new group starts whenever the day changes, which works only because the rows arrive sorted
    // by day. Unsorted rows would open several groups for one day.
    std::vector<std::pair<std::string, json::array>> days;
    for (const json::object *r : rows) {
        const std::string d = recordDay(*r);
        if (days.empty() || days.back().first != d)
            days.push_back({d, json::array()});
        // Copies the record into its group, so the answer does not depend on the local ledger.
        days.back().second.push_back(*r);
    }
    // Pages are counted in days and not in records, so a day is never split and its subtotals are
    // complete.
    const int perPage = 30;
    // A missing or unreadable page becomes 0 and is raised to 1.
    const int page = std::max(1, std::atoi(call.param("page").c_str()));
    json::array groups;
    // Page 2 takes the groups 30 to 59. A page past the end gives an empty list, not a failure.
    for (std::size_t i = std::size_t((page - 1) * perPage); i < days.size() && i < std::size_t(page * perPage); ++i) {
        double income = 0;
        double expense = 0;
        for (const json::value &r : days[i].second)
            (sample::text(r.as_object(), "type") == "income" ? income : expense) +=
                sample::number(r.as_object(), "amount").value_or(0);
        groups.push_back(json::object{{"date", days[i].first},
                                      {"income", money(income)},
                                      {"expense", money(expense)},
                                      {"records", days[i].second}});
    }
    // These totals cover all matching rows and not just the page, so they stay the same from page
    // to page.
    const auto [income, expense] = totals(rows);
    // "total" counts records and "total_days" day groups. With 30 days page 1 reports no more,
    // with 31 it does.
    json::object data{{"days", std::move(groups)},
                      {"page", page},
                      {"days_per_page", perPage},
                      {"total_days", std::int64_t(days.size())},
                      {"total", std::int64_t(rows.size())},
                      {"has_more", std::size_t(page * perPage) < days.size()},
                      {"total_income", money(income)},
                      {"total_expense", money(expense)}};
    return sample::ok(std::move(data));
}

TestBackend::Response financeStats(SampleShop &shop, Book &book, const SampleCall &call)
{
    const json::array ledger = ledgerOf(shop, book);
    // Only the days filter here; a type or category in the call has no effect on the statistics.
    const std::vector<const json::object *> rows = matching(ledger, call, false);
    const auto [income, expense] = totals(rows);
    // The totals per category of each type, in the order the categories first appear (the statistics ring and
    // the home page's books read them).
    const auto breakdown = [&rows](const char *type) {
        // A vector and not a map, so that first appearance decides the order. The ledger runs
        // newest first, which puts the category of the latest record in front.
        std::vector<std::pair<std::string, double>> sums;
        for (const json::object *r : rows) {
            if (sample::text(*r, "type") != type)
                continue;
            const std::string name = sample::text(*r, "category_name");
            auto found = std::find_if(sums.begin(), sums.end(), [&name](const auto &row) { return row.first == name; });
            if (found == sums.end())
                sums.emplace_back(name, sample::number(*r, "amount").value_or(0));
            else
                found->second += sample::number(*r, "amount").value_or(0);
        }
        json::array out;
        for (const auto &[name, amount] : sums)
            out.push_back(json::object{{"category_name", name}, {"amount", money(amount)}});
        return out;
    };
    // The three sums go out under two sets of keys: total_income and income, total_expense and
    // expense, net_profit and balance. Both of a pair have to be changed together.
    return sample::ok(json::object{{"total_income", money(income)},
                                   {"total_expense", money(expense)},
                                   {"net_profit", money(income - expense)},
                                   {"income", money(income)},
                                   {"expense", money(expense)},
                                   {"balance", money(income - expense)},
                                   {"income_breakdown", breakdown("income")},
                                   {"expense_breakdown", breakdown("expense")},
                                   {"record_count", std::int64_t(rows.size())}});
}

// Splits the fixed table into its two sides, keeping the table's order. The type is not repeated
// in the rows, since the list they are in tells it.
TestBackend::Response financeCategories(const SampleCall &)
{
    json::array income;
    json::array expense;
    for (const Category &category : kCategories) {
        json::object row{{"code", category.code}, {"name", category.name}, {"icon", category.icon}};
        (std::string(category.type) == "income" ? income : expense).push_back(std::move(row));
    }
    return sample::ok(json::object{{"income", std::move(income)}, {"expense", std::move(expense)}});
}

// Compares ids as text, the form in which the call sends them. An empty id finds nothing. The
// pointer leads into the array and must not be used after an insert or erase there.
json::object *findById(json::array &rows, const std::string &id)
{
    for (json::value &value : rows)
        if (value.is_object() && !id.empty() && sample::text(value.as_object(), "id") == id)
            return &value.as_object();
    return nullptr;
}

// Removes the first match only and tells whether there was one, which the routes turn into success
// or failure.
bool removeById(json::array &rows, const std::string &id)
{
    for (auto it = rows.begin(); it != rows.end(); ++it)
        if (it->is_object() && !id.empty() && sample::text(it->as_object(), "id") == id) {
            // Returning at once matters: the erase makes the loop's iterator invalid.
            rows.erase(it);
            return true;
        }
    return false;
}

// Adds or replaces a kept ledger record. The input is checked before anything is touched, so a
// refused call leaves the book as it was.
TestBackend::Response saveRecord(Book &book, const SampleCall &call, bool update)
{
    const Category *category = categoryOf(call.param("category"));
    // An unreadable amount becomes 0 and is refused in the same way as a missing one.
    const double amount = sample::number(call.param("amount")).value_or(0);
    if (!category || amount <= 0)
        return sample::failure("请填写分类和金额");
    // The side comes from the call and not from the category; a value other than "income" means
    // expense.
    const std::string type = call.param("type") == "income" ? "income" : "expense";
    const QDate date = QDate::fromString(QString::fromStdString(call.param("record_date")), Qt::ISODate);
    // The id 0 is a placeholder that both ways below replace. A missing or unreadable date becomes
    // today.
    json::object fresh = record(0, date.isValid() ? date : QDate::currentDate(), *category, amount, call.param("notes"), false);
    fresh["type"] = type;
    if (update) {
        // Looks only in the kept records. The rows ledgerOf() makes from sales are not among them
        // and cannot be changed here.
        json::object *existing = findById(book.ledger, call.param("id"));
        if (!existing)
            return sample::failure("记录不存在");
        // The record is replaced whole and only its id survives. A changed date needs no sorting
        // here, because ledgerOf() sorts for each answer.
        fresh["id"] = existing->at("id");
        *existing = std::move(fresh);
        return sample::ok(*existing, "保存成功");
    }
    fresh["id"] = book.nextRecordId++;
    // Put in front before the stable sort, the new record becomes the first of its own day and not
    // the last.
    book.ledger.insert(book.ledger.begin(), fresh);
    // Newest day first, as the list reads it.
    std::stable_sort(book.ledger.begin(), book.ledger.end(), [](const json::value &a, const json::value &b) {
        return recordDay(a.as_object()) > recordDay(b.as_object());
    });
    return sample::ok(fresh, "添加成功");
}

// The ledger as a workbook, with the table the preview shows (in the preview's own keys: `filename`, `headers`,
// `rows`, `preview_count`, the meta lines), the first `preview_limit` rows of it.
TestBackend::Response exportLedger(SampleShop &shop, Book &book, const SampleCall &call)
{
    // The same ledger and the same filter as the list, so the export covers what the list shows,
    // with the search narrowing it further.
    const json::array ledger = ledgerOf(shop, book);
    const std::vector<const json::object *> rows = matching(ledger, call, true);
    // The search is matched as the ledger matches it on screen: in any letter case.
    const QString q = QString::fromStdString(call.param("q")).toLower();
    // 50 rows when nothing is asked, and otherwise between 1 and 500: 0 becomes 1 and 9999 becomes
    // 500.
    const std::size_t previewLimit =
        std::size_t(std::clamp<std::int64_t>(sample::integer(call.param("preview_limit")).value_or(50), 1, 500));
    json::array table;
    int count = 0;
    double income = 0;
    double expense = 0;
    for (const json::object *r : rows) {
        // The search looks at category, notes and amount joined by spaces, so "1468" finds a
        // record by its amount. The date is not searched.
        const std::string text = sample::text(*r, "category_name") + " " + sample::text(*r, "notes") + " " +
                                 sample::text(*r, "amount");
        if (!q.isEmpty() && !QString::fromStdString(text).toLower().contains(q))
            continue;
        ++count;
        const bool isIncome = sample::text(*r, "type") == "income";
        (isIncome ? income : expense) += sample::number(*r, "amount").value_or(0);
        // Only the table stops at the limit; the count and sums above go on. With 120 matches and
        // a limit of 50 the answer has 50 rows, a count of 120 and the mark that the preview is
        // cut.
        if (table.size() < previewLimit)
            table.push_back(json::array{recordDay(*r), isIncome ? "收入" : "支出", sample::text(*r, "category_name"),
                                        sample::text(*r, "amount"), sample::text(*r, "notes")});
    }
    // Asks the function matching() uses, so the line about the dates names the days really
    // applied, including those worked out from a year and month.
    const auto [start, end] = daysOf(call);
    const std::string range = start.empty() && end.empty() ? std::string("不限") : start + " ~ " + end;
    // Read before the table is moved into the answer, after which its size could no longer be
    // relied on.
    const std::size_t shown = table.size();
    // The workbook's content is the same constant for each request; the filtered rows travel in
    // "rows" only. "truncated" compares the count with the announced limit of 3000.
    json::object data{{"filename", "记账本明细.xlsx"},
                      {"mime", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
                      {"content_base64", kSampleWorkbook},
                      {"count", count},
                      {"limit", 3000},
                      {"truncated", count > 3000},
                      {"preview_count", std::int64_t(shown)},
                      {"preview_truncated", shown < std::size_t(count)},
                      {"store_name", shop.store().at("store_name")},
                      {"headers", json::array{"日期", "类型", "分类", "金额", "备注"}},
                      {"rows", std::move(table)},
                      {"meta_lines", json::array{"导出时间：" + SampleShop::now(), "记账日期：" + range,
                                                 "收入合计 ¥" + money(income) + " · 支出合计 ¥" + money(expense)}}};
    return sample::ok(std::move(data), "导出成功");
}

// Adds or edits a debt. Status, id and creation time are set only when adding, so an edit does not
// reopen a debt marked as paid.
TestBackend::Response saveDebt(Book &book, const SampleCall &call, bool update)
{
    const std::string name = call.param("name");
    const double amount = sample::number(call.param("amount")).value_or(0);
    if (name.empty() || amount <= 0)
        return sample::failure("请填写欠款人和金额");
    // Both ways only decide which object this points to; the fields are then filled in by one
    // piece of code.
    json::object *target = nullptr;
    if (update) {
        target = findById(book.debts, call.param("id"));
        if (!target)
            return sample::failure("欠款记录不存在");
    } else {
        // New debts go in front, so the list shows them first.
        book.debts.insert(book.debts.begin(), json::object{{"id", book.nextDebtId++},
                                                           {"status", "unpaid"},
                                                           {"created_at", SampleShop::now()}});
        // The pointer is taken after the insert, because inserting may move the array's elements.
        target = &book.debts.front().as_object();
    }
    (*target)["name"] = name;
    (*target)["customer_name"] = name;
    (*target)["phone"] = call.param("phone");
    (*target)["amount"] = money(amount);
    (*target)["reason"] = call.param("reason");
    (*target)["notes"] = call.param("notes");
    // Images come from the request body and not from the parameters. Without an array there the
    // debt gets an empty one, so an edit that means to keep its images has to send them again.
    const json::value *images = call.body.if_contains("images");
    (*target)["images"] = images && images->is_array() ? *images : json::value(json::array());
    return sample::ok(*target, "保存成功");
}

// Searches the book's customers, cuts out one page and adds the sales to the rows of that page.
TestBackend::Response customerList(SampleShop &shop, Book &book, const SampleCall &call)
{
    const QString search = QString::fromStdString(call.param("search")).toLower();
    json::array rows;
    for (const json::value &value : book.customers) {
        const json::object &c = value.as_object();
        // Name, phone and address are joined and put in lower case like the search, so a part of
        // one of them in any letter case is enough. An empty search takes everybody.
        const QString text = QString::fromStdString(sample::text(c, "name") + " " + sample::text(c, "phone") + " " +
                                                    sample::text(c, "address"))
                                 .toLower();
        if (search.isEmpty() || text.contains(search))
            rows.push_back(value);
    }
    // Kept between 1 and 100, so the page arithmetic below never works with zero or a negative
    // size.
    const int limit = std::clamp(std::atoi(call.param("limit").c_str()), 1, 100);
    const int page = std::max(1, std::atoi(call.param("page").c_str()));
    // The sales are counted only for the customers on the page, since withSales() walks through
    // all the shop's sales for each of them.
    json::array pageRows;
    for (std::size_t i = std::size_t((page - 1) * limit); i < rows.size() && i < std::size_t(page * limit); ++i)
        pageRows.push_back(withSales(shop, rows[i].as_object()));
    // "total" counts all matches and not the rows on this page.
    return sample::ok(json::object{{"customers", std::move(pageRows)},
                                   {"total", std::int64_t(rows.size())},
                                   {"page", page},
                                   {"limit", limit}});
}

// Lists a customer's purchases in two parts that together match the count withSales() shows. An
// unknown customer gives an empty list and not a failure.
TestBackend::Response customerPurchases(SampleShop &shop, Book &book, const SampleCall &call)
{
    const json::object *customer = findById(book.customers, call.param("customer_id"));
    json::array records;
    if (customer) {
        // The shop's sales to the customer first, newest first, then the purchases before them.
        for (const json::value &value : shop.sales()) {
            const json::object &sale = value.as_object();
            if (sample::text(sale, "customer_id") != sample::text(*customer, "id"))
                continue;
            records.push_back(json::object{{"product_name", sample::text(sale, "product_name")},
                                           {"sale_price", sample::text(sale, "total_amount")},
                                           {"created_at", sample::text(sale, "sale_date")}});
        }
        const char *const models[] = {"苹果 iPhone 13 128G", "华为 Mate 60 256G", "小米 14 512G", "钢化膜", "充电器"};
        // Takes the count stored in the book and not the one from withSales(), because the shop's
        // sales are already listed above.
        const int count = int(sample::number(*customer, "purchase_count").value_or(0));
        // Each older purchase costs the 1299 that make() used for the total, and they lie a week
        // apart: the first 7 days ago, the fifth 35. After five the product names repeat.
        for (int i = 0; i < count; ++i)
            records.push_back(json::object{{"product_name", models[i % 5]},
                                           {"sale_price", "1299.00"},
                                           {"created_at", day(QDate::currentDate().addDays(-7 * (i + 1))) + " 16:00:00"}});
    }
    return sample::ok(json::object{{"records", std::move(records)}});
}

// Adds or edits a customer. Name and phone are required both times, so an edit has to send them
// even if they stay the same.
TestBackend::Response saveCustomer(Book &book, const SampleCall &call, bool update)
{
    if (call.param("name").empty() || call.param("phone").empty())
        return sample::failure("请填写客户姓名和手机号");
    json::object *target = nullptr;
    if (update) {
        target = findById(book.customers, call.param("id"));
        if (!target)
            return sample::failure("客户不存在");
    } else {
        // A new customer starts with no kept purchases; sales made to them later are counted by
        // withSales().
        book.customers.insert(book.customers.begin(), json::object{{"id", book.nextCustomerId++},
                                                                   {"purchase_count", 0},
                                                                   {"total_amount", "0.00"},
                                                                   {"status", "active"},
                                                                   {"created_at", SampleShop::now()}});
        // Taken only after the insert, which may have moved the other customers.
        target = &book.customers.front().as_object();
    }
    // Just these four fields come from the call, so an edit leaves the id, the purchase count, the
    // total and the creation time alone. All four are written each time, whether the call names
    // them or not.
    for (const char *key : {"name", "phone", "address", "notes"})
        (*target)[key] = call.param(key);
    return sample::ok(json::object{{"customer", *target}, {"id", target->at("id")}}, update ? "更新成功" : "添加成功");
}

// Suppliers live in the shop, and the book only hands out their ids, which is why both are passed
// in.
TestBackend::Response saveSupplier(SampleShop &shop, Book &book, const SampleCall &call, bool update)
{
    if (call.param("name").empty())
        return sample::failure("请填写供应商名称");
    json::object *target = nullptr;
    if (update) {
        target = findById(shop.suppliers(), call.param("id"));
        if (!target)
            return sample::failure("供应商不存在");
    } else {
        // One id is stored under both "id" and "supplier_id", so a reader of either key finds the
        // same supplier.
        const std::int64_t id = book.nextSupplierId++;
        // Appended at the end, unlike customers and debts, so the new one is fetched with back()
        // afterwards.
        shop.suppliers().push_back(json::object{{"id", id}, {"supplier_id", id}, {"contact_person", ""}});
        target = &shop.suppliers().back().as_object();
    }
    // The contact person is not among the keys: a new supplier keeps the empty one and an edit
    // leaves it as it is.
    for (const char *key : {"name", "phone", "address", "notes"})
        (*target)[key] = call.param(key);
    return sample::ok(*target, update ? "更新成功" : "添加成功");
}

} // namespace finance_handlers
} // namespace

void installFinanceHandlers(SampleShopRoutes &routes)
{
    using namespace finance_handlers;
    // The handlers share this one book, so a write on one route shows in the reads of the others.
    // Their copies of the pointer keep it alive after this function returns, and each installation
    // starts with a book of its own.
    auto book = std::make_shared<Book>();
    // Wraps a handler so that it receives the filled book. The inner function outlives this call
    // and therefore holds the book and the handler by value; only the outer one refers to the
    // routes.
    auto read = [&routes, book](const std::string &path, std::function<TestBackend::Response(Book &, const SampleCall &)> handler) {
        routes.read(path, [book, handler](SampleShop &shop, const SampleCall &call) { return handler(bookOf(book, shop), call); });
    };
    // The same wrapping for writes. As a write can be the first request of a run, it fills the
    // book too.
    auto write = [&routes, book](const std::string &path, std::function<TestBackend::Response(Book &, const SampleCall &)> handler) {
        routes.write(path, [book, handler](SampleShop &shop, const SampleCall &call) { return handler(bookOf(book, shop), call); });
    };
    // The reads that take in the shop's sales.
    auto readShop = [&routes, book](const std::string &path,
                                    std::function<TestBackend::Response(SampleShop &, Book &, const SampleCall &)> handler) {
        routes.read(path, [book, handler](SampleShop &shop, const SampleCall &call) { return handler(shop, bookOf(book, shop), call); });
    };
    // Without an account deleting is refused; the null check comes first so that may() is only
    // asked of an account that exists.
    auto deleting = [](const SampleCall &call) { return call.account && call.account->may("delete"); };

    readShop("/api/get-finance-list.php", financeList);
    readShop("/api/get-finance-stats.php", financeStats);
    // The categories come from the fixed table, so the book is dropped here.
    read("/api/get-finance-categories.php", [](Book &, const SampleCall &call) { return financeCategories(call); });
    // The flag tells adding from updating; both routes share the checks in saveRecord().
    write("/api/add-finance-record.php", [](Book &b, const SampleCall &call) { return saveRecord(b, call, false); });
    write("/api/update-finance-record.php", [](Book &b, const SampleCall &call) { return saveRecord(b, call, true); });
    // The permission is checked before the lookup, so a refused caller does not learn whether the
    // record exists.
    write("/api/delete-finance-record.php", [deleting](Book &b, const SampleCall &call) {
        if (!deleting(call))
            return sample::failure("您没有删除权限，请联系店主开通", 403);
        // The sales' rows are computed and not kept, so their ids are not found here; such a row
        // leaves the ledger when its sale does.
        return removeById(b.ledger, call.param("id")) ? sample::ok(json::object(), "删除成功")
                                                      : sample::failure("记录不存在");
    });
    // Registered directly because the export needs the shop as well, which the write wrapper above
    // does not pass on.
    routes.write("/api/export-finance.php", [book](SampleShop &shop, const SampleCall &call) {
        return exportLedger(shop, bookOf(book, shop), call);
    });

    // The whole list is sent without pages, in the book's order.
    read("/api/get-debts-simple.php", [](Book &b, const SampleCall &) {
        return sample::ok(json::object{{"debts", b.debts}, {"total", std::int64_t(b.debts.size())}});
    });
    write("/api/add-debt-simple.php", [](Book &b, const SampleCall &call) { return saveDebt(b, call, false); });
    write("/api/update-debt.php", [](Book &b, const SampleCall &call) { return saveDebt(b, call, true); });
    // Changes the status and nothing else; the remaining fields are edited through saveDebt().
    write("/api/debt-update-simple.php", [](Book &b, const SampleCall &call) {
        json::object *debt = findById(b.debts, call.param("id"));
        if (!debt)
            return sample::failure("欠款记录不存在");
        (*debt)["status"] = call.param("status") == "paid" ? "paid" : "pending";
        return sample::ok(*debt, "更新成功");
    });
    write("/api/delete-debt.php", [deleting](Book &b, const SampleCall &call) {
        if (!deleting(call))
            return sample::failure("您没有删除权限，请联系店主开通", 403);
        return removeById(b.debts, call.param("id")) ? sample::ok(json::object(), "删除成功")
                                                     : sample::failure("欠款记录不存在");
    });

    readShop("/api/get-customers.php", customerList);
    // Goes through withSales() like the list, so count and total agree in both places.
    readShop("/api/get-customer-detail.php", [](SampleShop &shop, Book &b, const SampleCall &call) {
        const json::object *customer = findById(b.customers, call.param("customer_id"));
        return customer ? sample::ok(json::object{{"customer", withSales(shop, *customer)}}) : sample::failure("客户不存在");
    });
    readShop("/api/get-customer-purchases.php", customerPurchases);
    write("/api/add-customer.php", [](Book &b, const SampleCall &call) { return saveCustomer(b, call, false); });
    write("/api/update-customer.php", [](Book &b, const SampleCall &call) { return saveCustomer(b, call, true); });
    // Debts carry their own copy of name and phone, so those of a removed customer stay readable.
    write("/api/delete-customer.php", [](Book &b, const SampleCall &call) {
        return removeById(b.customers, call.param("id")) ? sample::ok(json::object(), "删除成功")
                                                         : sample::failure("客户不存在");
    });

    // The supplier routes are registered directly, as they work on the shop's own list.
    routes.write("/api/add-supplier.php", [book](SampleShop &shop, const SampleCall &call) {
        return saveSupplier(shop, bookOf(book, shop), call, false);
    });
    routes.write("/api/update-supplier.php", [book](SampleShop &shop, const SampleCall &call) {
        return saveSupplier(shop, bookOf(book, shop), call, true);
    });
    // Removes the supplier from the shop's list alone; the book holds nothing but the next id,
    // which is not given back.
    routes.write("/api/delete-supplier.php", [book, deleting](SampleShop &shop, const SampleCall &call) {
        if (!deleting(call))
            return sample::failure("您没有删除权限，请联系店主开通", 403);
        return removeById(shop.suppliers(), call.param("id")) ? sample::ok(json::object(), "删除成功")
                                                              : sample::failure("供应商不存在");
    });
}
