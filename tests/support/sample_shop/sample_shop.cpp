/*
 * Loads a phone shop from JSON fixtures into memory, then serves lookups and changes on that copy.
 * The constructor reads and checks the files in an order that matters, since sales borrow fields
 * from products and the made repairs need the store id; a required file that is missing or
 * malformed stops it with an exception. Lookups hand out pointers into the shop's own containers,
 * so callers edit records in place and must not keep a pointer to a product across an insert or
 * erase in that list. The readers in namespace sample turn members that may be numbers or texts
 * into one form, and both the lookups and the figures are built on them.
 */
#include "support/sample_shop/sample_shop.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// The sample accounts. These passwords belong to this sample backend only; the client knows none.
struct AccountFiles {
    const char *loginPath;
    const char *phone;
    const char *password;
    const char *loginReply; // fixture of its successful sign-in (carries its token)
    const char *userRecord; // fixture of /api/get-user-info.php for its session
};

// The first path of each entry is an endpoint, the last two are files below the fixtures folder.
// Both accounts answer the same user record endpoint, so the staff member's fixture for it sits in
// a folder of its own.
constexpr AccountFiles kAccounts[] = {
    {"/api/auth/login.php", "13800000000", "demo123456", "api/auth/login.json", "api/get-user-info.json"},
    {"/api/staff-login-v2.php", "13900000000", "staff123456", "api/staff-login-v2.json",
     "sessions/staff/api/get-user-info.json"},
};

std::string readFile(const std::string &path)
{
    // Binary mode keeps the bytes as they are on disk, without line end translation, since the
    // sign-in replies are handed out as read.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing fixture " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

json::value readJson(const std::string &path)
{
    std::optional<json::value> value = parseJson(std::string_view(readFile(path)));
    if (!value)
        throw std::runtime_error("not JSON: " + path);
    return std::move(*value);
}

json::array readArray(const std::string &path)
{
    json::value value = readJson(path);
    if (!value.is_array())
        throw std::runtime_error("not a JSON list: " + path);
    return std::move(value.as_array());
}

// Declared ahead because appendCatalogue calls it before its definition.
json::object readObject(const std::string &path);

// The stock-in catalogue's further models (under their main category's id) and main categories; optional.
void appendCatalogue(json::array &categories, const std::string &path)
{
    if (!std::filesystem::exists(path))
        return;
    const json::object catalogue = readObject(path);
    if (const json::value *children = catalogue.if_contains("children"); children && children->is_object()) {
        for (json::value &main : categories) {
            // The keys under "children" are texts, so the main category's id is looked up as text.
            const json::value *more = children->as_object().if_contains(sample::text(main.as_object(), "id"));
            if (!more || !more->is_array())
                continue;
            // operator[] adds a null member when the category has no "children"; the check below
            // then turns it, or any other value that is no list, into an empty list to append to.
            json::value &list = main.as_object()["children"];
            if (!list.is_array())
                list = json::array();
            for (const json::value &child : more->as_array())
                list.as_array().push_back(child);
        }
    }
    // Added after the loop above, so the catalogue's "children" extend only categories that were
    // there before; a new main category brings its own.
    if (const json::value *mains = catalogue.if_contains("main_categories"); mains && mains->is_array()) {
        for (const json::value &main : mains->as_array())
            categories.push_back(main);
    }
}

json::object readObject(const std::string &path)
{
    json::value value = readJson(path);
    if (!value.is_object())
        throw std::runtime_error("not a JSON object: " + path);
    return std::move(value.as_object());
}

// Gives 0 for an empty list or one without readable ids, so that numbering then starts at 1.
std::int64_t largestId(const json::array &records, std::string_view key)
{
    std::int64_t largest = 0;
    for (const json::value &record : records)
        largest = std::max(largest, sample::integer(objectOrEmpty(record), key).value_or(0));
    return largest;
}

// 28 repair orders after the fixture's two, two a day back from the sample shop's day, newest first.
json::array madeRepairs(const std::string &storeId)
{
    static const char *const customers[] = {"张伟", "李娜", "王芳", "刘洋", "陈静", "杨磊", "赵敏", "黄强", "周婷", "吴军"};
    static const char *const models[] = {"iPhone 13", "iPhone 14 Pro", "华为 Mate 50", "小米 13", "OPPO Reno 9",
                                         "vivo X90", "荣耀 80", "iPhone 12", "华为 P50", "iPhone 15"};
    static const char *const faults[] = {"屏幕碎裂", "电池续航差，需更换电池", "充电口接触不良", "摔后无法开机", "后置摄像头模糊",
                                         "听筒无声", "进水后触摸失灵", "Face ID 不可用"};
    static const char *const statuses[] = {"pending", "waiting", "completed", "pending", "cancelled", "completed"};
    json::array repairs;
    for (int i = 0; i < 28; ++i) {
        // Gives 0, 1, 1, 2, 2 and so on: the first order falls on the shop's day, the following
        // ones in pairs on each earlier day, and the last (i = 27) alone 14 days back.
        const int daysBack = i / 2 + (i % 2);
        json::object repair;
        repair["id"] = 990003 + i;
        // The running number goes on after the fixture's two orders and is padded to three digits:
        // i = 0 gives "WX20260316003", i = 1 gives "WX20260315004".
        repair["repair_no"] = "WX" + QDate(2026, 3, 16).addDays(-daysBack).toString(QStringLiteral("yyyyMMdd")).toStdString() +
                              QStringLiteral("%1").arg(i + 3, 3, 10, QLatin1Char('0')).toStdString();
        repair["store_id"] = storeId;
        repair["customer_name"] = customers[i % 10];
        // The largest addend is 27 * 7919 = 213813, so the second part keeps eight digits and the
        // number eleven.
        repair["customer_phone"] = "139" + std::to_string(10000000 + i * 7919);
        // A step of 3 through ten models still reaches each of them, but pairs them differently
        // with the customers: i = 1 takes models[3].
        repair["device_model"] = models[(i * 3) % 10];
        repair["fault_desc"] = faults[i % 8];
        // Every third order has no IMEI, which gives readers the empty case too. The others have 2
        // + 13 = 15 digits.
        repair["imei"] = i % 3 == 0 ? "" : "35" + std::to_string(6938035643000LL + i * 97);
        // Ranges from 80 to 679 at most: i = 17 gives 629 % 600 = 29, so "109.00".
        repair["estimated_cost"] = sample::money(80 + (i * 37) % 600);
        repair["status"] = statuses[i % 6];
        // Hours stay within 9 to 17 and minutes within 0 to 59: i = 5 gives 14:05 three days back.
        repair["created_at"] = sample::dayTime(daysBack, 9 + i % 9, (i * 13) % 60);
        repairs.push_back(std::move(repair));
    }
    return repairs;
}

// The fields of a product that describe what was sold.
constexpr std::string_view kProductFields[] = {
    "product_type", "category_id", "category_name", "parent_category_id", "parent_category_name", "brand", "model",
    "product_name", "name", "color", "storage", "imei", "condition", "battery_health", "cost_price", "price",
    "supplier_id", "supplier_name", "images",
};

} // namespace

bool SampleAccount::isStaff() const
{
    return sample::text(user, "user_type") == "staff";
}

// For a staff member anything but a boolean true is a refusal: no permissions object, an unknown
// right, or a granted value written as 1 or "true".
bool SampleAccount::may(std::string_view right) const
{
    if (!isStaff())
        return true;
    const json::value *permissions = user.if_contains("permissions");
    const json::object *rights = permissions ? permissions->if_object() : nullptr;
    const json::value *granted = rights ? rights->if_contains(right) : nullptr;
    return granted && granted->is_bool() && granted->get_bool();
}

// Staff and owner records keep their id under different keys; 0 stands for a record without a
// readable one.
std::int64_t SampleAccount::id() const
{
    return sample::integer(user, isStaff() ? "staff_id" : "user_id").value_or(0);
}

std::string SampleAccount::name() const
{
    return firstNonEmptyText(user, {"name", "nickname"}).toStdString();
}

SampleShop::SampleShop(std::string fixturesDir)
    : m_fixturesDir(std::move(fixturesDir))
{
    // Atomic, so shops built on different threads still get different numbers; the first gets 1.
    static std::atomic<std::uint64_t> lastSerial{0};
    m_serial = ++lastSerial;
    // The serial tells apart two shops built within the same millisecond.
    m_uploadPrefix = std::to_string(QDateTime::currentMSecsSinceEpoch()) + "-" + std::to_string(m_serial);
    const std::string shop = m_fixturesDir + "/shop/";
    m_products = readArray(shop + "products.json");
    m_sales = readArray(shop + "sales.json");
    m_categories = readArray(shop + "categories.json");
    appendCatalogue(m_categories, shop + "catalogue.json");
    m_suppliers = readArray(shop + "suppliers.json");
    m_staff = readArray(shop + "staff.json");
    m_specs = readObject(shop + "specs.json");
    m_store = readObject(shop + "store.json");
    m_storeId = sample::text(m_store, "store_id");
    if (m_storeId.empty())
        throw std::runtime_error("no store_id in " + shop + "store.json");
    // Checked once here because product(), removeProduct() and the sale handlers call as_object()
    // on each row without asking first. Code that adds rows must keep to objects as well.
    for (json::value &record : m_products) {
        if (!record.is_object())
            throw std::runtime_error("a product that is no JSON object in " + shop + "products.json");
    }
    for (json::value &sale : m_sales) {
        if (!sale.is_object())
            throw std::runtime_error("a sale that is no JSON object in " + shop + "sales.json");
        // Needs the products loaded above. A sale whose product is not in stock data keeps just
        // the fields of its own file.
        if (const json::object *sold = product(sample::text(sale.as_object(), "product_id")))
            copyProductFields(*sold, sale.as_object());
    }
    m_repairs = readArray(shop + "print_repairs.json");
    for (json::value &repair : madeRepairs(m_storeId))
        m_repairs.push_back(std::move(repair));
    // The counters start at the largest loaded id, so with 40 as the largest product id the next
    // new one is 41.
    m_lastProductId = largestId(m_products, "id");
    m_lastSaleRecordId = largestId(m_sales, "sale_record_id");

    for (const AccountFiles &files : kAccounts) {
        SampleAccount account;
        account.loginPath = files.loginPath;
        account.phone = files.phone;
        account.password = files.password;
        account.loginReply = readFile(m_fixturesDir + "/" + files.loginReply);
        account.userRecord = readFile(m_fixturesDir + "/" + files.userRecord);
        const std::optional<json::value> login = parseJson(std::string_view(account.loginReply));
        const json::value *data = login ? member(*login, "data") : nullptr;
        // The token is read out of the reply that will be sent, so the session a client presents
        // later is the one accountOfToken() knows.
        account.token = data ? firstNonEmptyText(*data, {"token"}).toStdString() : std::string();
        if (account.token.empty())
            throw std::runtime_error(std::string("no token in ") + files.loginReply);
        const std::optional<json::value> record = parseJson(std::string_view(account.userRecord));
        const json::object *user = record ? memberObject(*record, "data") : nullptr;
        if (!user)
            throw std::runtime_error(std::string("no user record in ") + files.userRecord);
        account.user = *user;
        m_accounts.push_back(std::move(account));
    }
}

// An account with id 7 makes "store_user_7" valid too. An empty id matches nothing, as the
// constructor insists on a store id.
bool SampleShop::isOwnStore(const std::string &storeId) const
{
    if (storeId == m_storeId)
        return true;
    for (const SampleAccount &account : m_accounts) {
        if (storeId == "store_user_" + std::to_string(account.id()))
            return true;
    }
    return false;
}

// Matches either the "id" or the "product_id" of a row; the first match in list order wins.
json::object *SampleShop::product(std::string_view id)
{
    // A row lacking one of the two keys reads as "" there, so an empty id would otherwise match
    // it.
    if (id.empty())
        return nullptr;
    for (json::value &record : m_products) {
        json::object &product = record.as_object();
        if (sample::text(product, "id") == id || sample::text(product, "product_id") == id)
            return &product;
    }
    return nullptr;
}

bool SampleShop::removeProduct(std::string_view id)
{
    const auto found = std::find_if(m_products.begin(), m_products.end(), [id](const json::value &record) {
        return sample::text(record.as_object(), "id") == id || sample::text(record.as_object(), "product_id") == id;
    });
    if (id.empty() || found == m_products.end())
        return false;
    // Erasing moves the rows behind it, so pointers from product() are stale afterwards. Sale
    // records stay readable because they carry their own copy of the product fields.
    m_products.erase(found);
    return true;
}

// Counts up only, so the id of a deleted product is not handed out again and old sales cannot
// point to a newer product.
std::int64_t SampleShop::nextProductId()
{
    return ++m_lastProductId;
}

std::int64_t SampleShop::nextSaleRecordId()
{
    return ++m_lastSaleRecordId;
}

void SampleShop::copyProductFields(const json::object &product, json::object &sale)
{
    for (std::string_view key : kProductFields) {
        const json::value *value = product.if_contains(key);
        // A member the sale already has is kept even if it is null; only an absent key is filled.
        if (value && !sale.contains(key))
            sale[key] = *value;
    }
}

const json::object *SampleShop::category(std::string_view id, const json::object **parent) const
{
    // Cleared first, so a main category or a failed search leaves null and not the caller's
    // earlier value.
    if (parent)
        *parent = nullptr;
    if (id.empty())
        return nullptr;
    for (const json::value &main : m_categories) {
        const json::object &mainCategory = objectOrEmpty(main);
        if (sample::text(mainCategory, "id") == id)
            return &mainCategory;
        const json::array *children = memberArray(main, "children");
        if (!children)
            continue;
        for (const json::value &child : *children) {
            if (sample::text(objectOrEmpty(child), "id") == id) {
                if (parent)
                    *parent = &mainCategory;
                return &child.as_object();
            }
        }
    }
    return nullptr;
}

// Returns null for a token that belongs to no account, the empty one included.
const SampleAccount *SampleShop::accountOfToken(std::string_view token) const
{
    for (const SampleAccount &account : m_accounts) {
        if (!token.empty() && account.token == token)
            return &account;
    }
    return nullptr;
}

namespace {
namespace sample_shop_rename {

// The store name fields of a user record: `store_name` always, `shop_name` where the record has one.
void setStoreName(json::object &user, const std::string &name)
{
    user["store_name"] = name;
    if (user.contains("shop_name"))
        user["shop_name"] = name;
}

// A reply as sent, with the store name of the user record under `path` replaced.
std::string withStoreName(const std::string &reply, std::initializer_list<std::string_view> path, const std::string &name)
{
    std::optional<json::value> value = parseJson(std::string_view(reply));
    // Points into the parsed value, so the change made through it is part of what gets serialized
    // at the end.
    json::value *record = value ? &*value : nullptr;
    // Goes down one key at a time; for {"data", "user"} it passes the root and "data" to reach the
    // user record. A missing or non-object step turns the pointer null for the rest of the walk,
    // and the reply is returned unchanged.
    for (std::string_view key : path)
        record = record && record->is_object() ? record->as_object().if_contains(key) : nullptr;
    if (!record || !record->is_object())
        return reply;
    setStoreName(record->as_object(), name);
    return json::serialize(*value);
}

} // namespace sample_shop_rename
} // namespace

void SampleShop::renameStore(const std::string &name)
{
    m_store["name"] = name;
    m_store["store_name"] = name;
    using namespace sample_shop_rename;
    // Each account holds the name in three separate copies: the parsed record and the two reply
    // texts. Updating one alone would let a sign-in and a user record read disagree.
    for (SampleAccount &account : m_accounts) {
        setStoreName(account.user, name);
        account.userRecord = withStoreName(account.userRecord, {"data"}, name);
        account.loginReply = withStoreName(account.loginReply, {"data", "user"}, name);
    }
}

std::string SampleShop::keepUpload(std::string bytes, std::string_view extension)
{
    // Numbered by the count so far, so the third upload ends in "-u3". This stays unique as long
    // as uploads are only added; removing one would let a later upload overwrite an existing name.
    const std::string name = "uploads/" + m_uploadPrefix + "-u" + std::to_string(m_uploads.size() + 1) + "." + std::string(extension);
    m_uploads[name] = std::move(bytes);
    return name;
}

// The pointer survives later uploads, since std::map does not move its entries on insert.
const std::string *SampleShop::upload(const std::string &name) const
{
    const auto found = m_uploads.find(name);
    return found == m_uploads.end() ? nullptr : &found->second;
}

// The fixed width matters to addSale, which cuts the text at position 10 into day and clock.
std::string SampleShop::now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

namespace sample {

double saleProfit(SampleShop &shop, const json::object &sale)
{
    // The amount covers the whole sale while the cost is per unit, so only the cost is multiplied:
    // 5000 for 3 units costing 1500 each leaves 500.
    const double amount = number(sale, "total_amount").value_or(number(sale, "sale_price").value_or(0));
    // -1 marks a sale without a readable cost, which then takes its product's cost, or 0 if the
    // product is gone. A recorded cost of 0 is kept as a real cost.
    double cost = number(sale, "cost_price").value_or(-1);
    if (cost < 0) {
        const json::object *product = shop.product(text(sale, "product_id"));
        cost = product ? number(*product, "cost_price").value_or(0) : 0;
    }
    // A missing, zero or negative quantity counts as one unit.
    const double units = double(std::max<std::int64_t>(1, integer(sale, "quantity").value_or(1)));
    return amount - cost * units;
}

bool isAccessory(const json::object &product)
{
    return text(product, "product_type") == "accessory";
}

std::int64_t unitsInStock(const json::object &product)
{
    // Asked before the quantity, because a sold phone whose row names no quantity would otherwise
    // count as one.
    if (text(product, "status") == "sold")
        return 0;
    return std::max<std::int64_t>(0, integer(product, "quantity").value_or(1));
}

// Erases at the top level of the record only, and in place, so callers pass a copy if the stored
// record must keep its costs. An absent key is no error.
void withoutCosts(json::object &record)
{
    for (std::string_view key : {"cost_price", "cost", "purchase_price", "wholesale_price"})
        record.erase(key);
}

// Ids are compared through this reader, so an id stored as the number 12 matches the text "12"
// from a request.
std::string text(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    return value ? valueText(*value).trimmed().toStdString() : std::string();
}

std::optional<double> number(const std::string &text)
{
    QString cleaned = QString::fromStdString(text).trimmed();
    cleaned.remove(QLatin1Char(','));
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    // Qt also parses "inf" and "nan", so the finite check keeps them out of sums and comparisons.
    // Empty text fails the conversion: "1,999.50" gives 1999.5, "" gives nullopt.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> number(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    // Sorted out before the text reading below, so that a flag or a nested value is not taken for
    // an amount.
    if (!value || value->is_null() || value->is_bool() || value->is_structured())
        return std::nullopt;
    if (value->is_number())
        return value->to_number<double>();
    return number(text(record, key));
}

// Accepts whole numbers within 64 bits; "2.5", "1,000" and anything overflowing give nullopt,
// unlike number(), which removes commas.
std::optional<std::int64_t> integer(const std::string &text)
{
    bool ok = false;
    const qlonglong value = QString::fromStdString(text).trimmed().toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

std::optional<std::int64_t> integer(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    if (value && value->is_int64())
        return value->get_int64();
    // The bound keeps the conversion from wrapping to a negative number. A larger value goes on to
    // the text reading, where it overflows and gives nullopt.
    if (value && value->is_uint64() && value->get_uint64() <= std::uint64_t(INT64_MAX))
        return std::int64_t(value->get_uint64());
    return integer(text(record, key));
}

std::string money(double amount)
{
    char buffer[64];
    // Rounds to two decimals; snprintf stays within the buffer and would cut a longer text.
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    return buffer;
}

std::string dayTime(int daysBack, int hour, int minute)
{
    // Counts from a fixed day, not the current one, so the made records are the same on every run.
    // Month ends are handled by QDate: 16 days back is 2026-02-28.
    const QDate day = QDate(2026, 3, 16).addDays(-daysBack);
    return QStringLiteral("%1 %2:%3:00")
        .arg(day.toString(QStringLiteral("yyyy-MM-dd")))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'))
        .toStdString();
}

} // namespace sample
