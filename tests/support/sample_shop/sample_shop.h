// The sample shop: one phone shop held in memory, loaded from the JSON files of a fixtures folder
// (tests/fixtures/sample_shop). The sample backend answers from it and writes into it, so a sale, a stock-in or a
// delete shows on the next read. Nothing is written back to the files: every start begins with the same shop.
//
//   <fixtures>/shop/products.json     the stock, newest first (in stock, and the sold phones kept for their detail)
//   <fixtures>/shop/sales.json        the sale records, newest first
//   <fixtures>/shop/categories.json   main categories with their model categories under "children"
//   <fixtures>/shop/catalogue.json    more model categories by main category id, and more main categories
//   <fixtures>/shop/suppliers.json, staff.json, specs.json, store.json
//   <fixtures>/shop/print_repairs.json  the first two repair orders (more are made at load)
//   <fixtures>/api/...                the sign-in replies and user records of the two sample accounts
//   <fixtures>/images/...             the product pictures
//
// Not thread-safe by itself: the routes (sample_shop_routes.h) hold mutex() around every handler.
#pragma once

#include "core/utils/json_value.h"

#include <QDate>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A sample login and the session it opens.
struct SampleAccount {
    std::string loginPath; // the sign-in endpoint that knows the account
    std::string phone;
    std::string password;
    std::string token;      // the session token its sign-in hands out
    std::string loginReply; // the reply of a successful sign-in, as sent
    std::string userRecord; // the reply of /api/get-user-info.php for its session, as sent
    json::object user;      // the user record itself (the "data" of userRecord)

    bool isStaff() const;
    // A right of the account: the owner has every right, a staff member those the owner granted
    // ("add_inventory", "sell", "delete", "view_cost", "manage_deletion").
    bool may(std::string_view right) const;
    std::int64_t id() const;       // the user or staff id
    std::string name() const;      // the name shown for the account
};

class SampleShop
{
public:
    // Loads the shop; throws std::runtime_error naming the file that is missing or not the JSON expected.
    explicit SampleShop(std::string fixturesDir);
    SampleShop(const SampleShop &) = delete;
    SampleShop &operator=(const SampleShop &) = delete;

    const std::string &fixturesDir() const { return m_fixturesDir; }
    std::mutex &mutex() { return m_mutex; }
    // A number no other shop of this process had: state kept beside a shop is found by it, not by the shop's
    // address, which a later shop can take over.
    std::uint64_t serial() const { return m_serial; }

    // The shop's own store id, and whether a store id a client sends names this shop (the store id itself, or
    // the "store_user_<id>" form of one of its accounts).
    const std::string &storeId() const { return m_storeId; }
    bool isOwnStore(const std::string &storeId) const;

    // The stock, newest first. Sold phones stay with status "sold".
    json::array &products() { return m_products; }
    json::object *product(std::string_view id);
    bool removeProduct(std::string_view id);
    std::int64_t nextProductId();

    // The sale records, newest first; each carries the fields of the product sold (kept when it is deleted).
    json::array &sales() { return m_sales; }
    std::int64_t nextSaleRecordId();
    // Copies the product's describing fields into a sale record where the record has none.
    static void copyProductFields(const json::object &product, json::object &sale);

    // Main categories with their model categories under "children".
    const json::array &categories() const { return m_categories; }
    json::array &categories() { return m_categories; } // the category writes change the tree
    // A category of either level by id; `parent` is set to its main category for a model category.
    const json::object *category(std::string_view id, const json::object **parent = nullptr) const;

    const json::array &suppliers() const { return m_suppliers; }
    json::array &suppliers() { return m_suppliers; } // the supplier writes change the list
    const json::array &staff() const { return m_staff; }
    json::array &staff() { return m_staff; } // a test puts its own staff members first
    const json::object &specs() const { return m_specs; }
    json::object &specs() { return m_specs; } // the attribute writes change the configured fields
    const json::object &store() const { return m_store; }

    // The repair orders, newest first: the two of shop/print_repairs.json, then 28 more made at load. Added orders
    // go to the top; the repair list, its counts, the repair label and the IMEI trace all read this one list.
    json::array &repairs() { return m_repairs; }
    const json::array &repairs() const { return m_repairs; }

    const std::vector<SampleAccount> &accounts() const { return m_accounts; }
    const SampleAccount *accountOfToken(std::string_view token) const;
    // A renamed store: the store record and every account's user record and sign-in reply carry the new name
    // from then on (a fresh sign-in and the next user record read show it).
    void renameStore(const std::string &name);

    // Pictures uploaded while the backend runs, by name ("uploads/<start>-u1.png"): the run's start in the name
    // keeps the names of one run from those of an earlier one, which a client may still hold in its picture cache.
    std::string keepUpload(std::string bytes, std::string_view extension);
    const std::string *upload(const std::string &name) const;
    std::size_t uploadCount() const { return m_uploads.size(); }

    // The local time as the backend writes it: "yyyy-MM-dd HH:mm:ss".
    static std::string now();
    // The day the period figures count as today (and whose month as this month): the calendar's, or the day a test
    // set before anything was served (a day of the fixture's sales, so that the day and its month differ).
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }
    void setToday(QDate day) { m_today = day; }

private:
    std::string m_fixturesDir;
    std::uint64_t m_serial = 0;
    std::mutex m_mutex;
    std::string m_storeId;
    QDate m_today;
    json::array m_products;
    json::array m_sales;
    json::array m_categories;
    json::array m_suppliers;
    json::array m_staff;
    json::object m_specs;
    json::object m_store;
    json::array m_repairs;
    std::vector<SampleAccount> m_accounts;
    std::map<std::string, std::string> m_uploads;
    std::string m_uploadPrefix;
    std::int64_t m_lastProductId = 0;
    std::int64_t m_lastSaleRecordId = 0;
};

// Small readers shared by the handler files.
namespace sample {

// The trimmed text of a member ("" when absent or null); numbers give their digits.
std::string text(const json::object &record, std::string_view key);
// A member read as a number: numbers as they are, texts parsed (commas removed); nullopt when neither.
std::optional<double> number(const json::object &record, std::string_view key);
// The same for a text, as query values come.
std::optional<double> number(const std::string &text);
// A whole number of a member or text, nullopt when it is none.
std::optional<std::int64_t> integer(const json::object &record, std::string_view key);
std::optional<std::int64_t> integer(const std::string &text);
// Money as the backend writes it: "1999.00".
std::string money(double amount);
// A time `daysBack` days before the sample shop's day (2026-03-16), as the backend writes it: "2026-03-14 09:05:00".
std::string dayTime(int daysBack, int hour, int minute);
// Whether a stock row is an accessory (counted stock) rather than a phone.
bool isAccessory(const json::object &product);
// The units of a stock row that are in stock: none for a sold phone or an accessory counted down to zero, else
// its quantity (1 when it names none). Every stock figure of the shop counts with this one rule: the list's
// summary, the stock figures, the home and statistics figures and the export's totals.
std::int64_t unitsInStock(const json::object &product);
// Removes the cost members a staff member without the cost right may not see.
void withoutCosts(json::object &record);
// The profit of one sale record: its amount less the cost of its units (the record's cost, else its product's).
// The statistics and the ledger's automatic rows count it so.
double saleProfit(SampleShop &shop, const json::object &sale);

} // namespace sample
