/*
 * Finds the sale data inside a backend map and rewrites it under fixed key names.
 * buildSaleRecordSeed drives the work: it asks extractSaleRecordPayload for a nested record,
 * decides with looksLikeSaleRecord whether the result is a sale or a product, and then fills each
 * output key from an ordered list of candidates. The order of candidates is the priority, so
 * moving a key changes which value wins. A key for which nothing meaningful is found stays absent
 * from the output. No state is kept between calls.
 */
#include "features/inventory/sales/inventory_sale_record.h"

#include "features/inventory/operation/inventory_record_rules.h"

#include <vector>

namespace {
namespace inventory_sale_record {

// Generic keys such as `operator_name`, `created_at`, `quantity` and `sale_price` are left out on
// purpose of the test: a product map can hold them too, and one match here is enough to turn a map
// into a sale.
constexpr std::string_view indicatorKeys[] = {
    "sale_record_id", "sale_id", "record_id", "total_amount", "payment_method", "customer_id", "customer_name",
    "customerName", "customer_phone", "customerPhone", "customer_address", "customerAddress", "extra_cost",
    "credit_amount", "debt_amount", "sale_operator_name", "outbound_operator_name", "sale_date", "sale_time",
    "sale_notes", "sale_note", "sale_remark", "saleRemark", "sales_notes", "sales_note", "sales_remark",
    "outbound_notes", "outbound_note", "outbound_remark",
};

const json::value &walkInCustomer()
{
    // A static, because Candidates stores the address of a value and reads it later in putInto.
    static const json::value name(json::string("散客"));
    return name;
}

// Candidates read from one map, in the order they are added.
class Candidates
{
public:
    explicit Candidates(const json::object &source) : m_source(source) {}
    // A missing key still adds an entry, a null pointer, which putInto passes to isMeaningfulValue
    // like the others. With `when` false the whole group is left out, which is how the sale and
    // product readings of generic keys are switched.
    Candidates &add(std::initializer_list<std::string_view> keys, bool when = true)
    {
        if (!when)
            return *this;
        for (std::string_view key : keys) {
            const auto it = m_source.find(key);
            m_values.push_back(it == m_source.end() ? nullptr : &it->value());
        }
        return *this;
    }
    Candidates &addValue(const json::value *value, bool when = true)
    {
        if (when)
            m_values.push_back(value);
        return *this;
    }
    // The first meaningful candidate wins and the rest are ignored. With none, the target is not
    // touched, so callers see a missing key and not a null value.
    void putInto(json::object &target, std::string_view key) const
    {
        for (const json::value *value : m_values) {
            if (inventory_operation::isMeaningfulValue(value)) {
                target[key] = *value;
                return;
            }
        }
    }

private:
    // A reference and raw pointers into the source map: that map must outlive this object and must
    // not change between add and putInto. buildSaleRecordSeed keeps to this by writing into a
    // separate `out`.
    const json::object &m_source;
    std::vector<const json::value *> m_values;
};

} // namespace inventory_sale_record
} // namespace

namespace inventory_operation {

// One filled indicator key is enough: {"sale_id": 7} is a sale, {"id": 7, "operator_name": "A"} is
// not.
bool looksLikeSaleRecord(const json::object &record)
{
    if (record.empty())
        return false;
    for (std::string_view key : inventory_sale_record::indicatorKeys) {
        if (!firstNonEmptyText(record, {key}, EmptyTexts::blankOrNull).isEmpty())
            return true;
    }
    return false;
}

// Searches depth first and does not test the map it was given, only what lies inside it, so a flat
// sale record yields {}. For {"data": {"sale": {"sale_id": 7}}} the record and list keys miss,
// `data` is entered at depth 1, and its `sale` child is returned. The depth limit bounds the work
// on deeply nested input.
json::object extractSaleRecordPayload(const json::object &record, int depth)
{
    if (record.empty() || depth >= 4)
        return {};
    for (const char *key : {"sale_record", "saleRecord", "sale_record_info", "saleRecordInfo", "sale_detail",
                            "saleDetail", "sale", "saleInfo", "sales_record", "salesRecord", "record"}) {
        const auto it = record.find(key);
        const json::object child = asStringMap(it == record.end() ? nullptr : &it->value());
        if (!child.empty() && looksLikeSaleRecord(child))
            return child;
        // A child that is no sale itself may wrap one. It is searched to the end before the next
        // key is tried, so an earlier key wins together with all it contains.
        json::object nested = extractSaleRecordPayload(child, depth + 1);
        if (!nested.empty())
            return nested;
    }
    for (const char *key : {"sale_records", "sales", "records"}) {
        const auto it = record.find(key);
        if (it == record.end() || !it->value().is_array())
            continue;
        // The first entry that looks like a sale is taken; entries are not searched any deeper.
        for (const json::value &entry : it->value().as_array()) {
            if (entry.is_object() && !entry.as_object().empty() && looksLikeSaleRecord(entry.as_object()))
                return entry.as_object();
        }
    }
    // The envelopes come last, so a record lying beside `data` or `result` is preferred to one
    // inside them.
    for (const char *key : {"data", "result"}) {
        const auto it = record.find(key);
        json::object nested = extractSaleRecordPayload(asStringMap(it == record.end() ? nullptr : &it->value()),
                                                       depth + 1);
        if (!nested.empty())
            return nested;
    }
    return {};
}

json::object buildSaleRecordSeed(const json::object &source, bool allowGenericNotes)
{
    using inventory_sale_record::Candidates;
    if (source.empty())
        return {};
    const json::object payload = extractSaleRecordPayload(source);
    // With no nested record the source itself is read, which covers flat replies.
    const json::object work = payload.empty() ? source : mergeMeaningfulMaps(source, payload);
    // The two flags are opposites, so generic words go to one side. {"operator_name": "A"} gives
    // inventory_operator_name "A"; with "sale_id": 7 added, "A" becomes operator_name and
    // sale_operator_name instead.
    const bool sale = looksLikeSaleRecord(work);
    const bool product = !sale;

    json::object out;
    Candidates(work).add({"sale_record_id", "sale_id", "record_id"}).putInto(out, "sale_record_id");
    Candidates(work).add({"product_id", "productId", "id"}).putInto(out, "product_id");
    Candidates(work).add({"customer_id"}).putInto(out, "customer_id");
    // The walk-in name is the last candidate and applies to sales alone; a product map without a
    // customer gets no customer_name.
    Candidates(work)
        .add({"customer_name", "customerName"})
        .addValue(&inventory_sale_record::walkInCustomer(), sale)
        .putInto(out, "customer_name");
    Candidates(work).add({"customer_phone", "customerPhone"}).putInto(out, "customer_phone");
    Candidates(work).add({"customer_address", "customerAddress"}).putInto(out, "customer_address");
    Candidates(work).add({"sale_price", "salePrice", "amount"}).putInto(out, "sale_price");
    // The fallback runs one way: {"sale_price": 300} fills both amounts with 300, while
    // {"total_amount": 300} leaves sale_price absent.
    Candidates(work).add({"total_amount", "sale_price", "salePrice", "amount"}).putInto(out, "total_amount");
    Candidates(work).add({"quantity", "soldQuantity"}).putInto(out, "quantity");
    Candidates(work).add({"extra_cost"}).putInto(out, "extra_cost");
    Candidates(work).add({"extra_cost_description"}).putInto(out, "extra_cost_description");
    Candidates(work).add({"payment_method", "paymentMethod"}).putInto(out, "payment_method");
    Candidates(work).add({"credit_amount", "debt_amount"}).putInto(out, "credit_amount");
    Candidates(work).add({"sale_date", "sale_time"}).add({"created_at", "updated_at"}, sale).putInto(out, "created_at");
    Candidates(work).add({"sale_date", "sale_time"}).add({"created_at"}, sale).putInto(out, "sale_date");
    // The generic name goes first here and last for sale_operator_name below, so a sale holding
    // both names keeps both, each under its own key.
    Candidates(work).add({"operator_name"}, sale).add({"sale_operator_name"}).putInto(out, "operator_name");
    Candidates(work)
        .add({"inventory_operator_name", "inbound_operator_name", "stock_in_operator_name", "entry_operator_name"})
        .add({"operator_name", "operator"}, product)
        .putInto(out, "inventory_operator_name");
    Candidates(work)
        .add({"inventory_date_formatted", "inventory_date", "inbound_time_text", "inbound_time", "stock_in_time",
              "stock_in_date", "entry_time", "added_at", "purchase_date"})
        .add({"created_at_formatted", "created_at"}, product)
        .putInto(out, "inventory_date");
    Candidates(work)
        .add({"inventory_operator_avatar", "inbound_operator_avatar"})
        .add({"operator_avatar"}, product)
        .putInto(out, "inventory_operator_avatar");
    Candidates(work)
        .add({"inventory_staff_id", "inbound_staff_id", "stock_in_staff_id"})
        .add({"operator_id"}, product)
        .putInto(out, "inventory_staff_id");
    Candidates(work)
        .add({"sale_operator_name", "outbound_operator_name"})
        .add({"operator_name"}, sale)
        .putInto(out, "sale_operator_name");
    Candidates(work)
        .add({"sale_operator_avatar", "outbound_operator_avatar"})
        .add({"operator_avatar"}, sale)
        .putInto(out, "sale_operator_avatar");
    Candidates(work).add({"sale_staff_id", "outbound_staff_id"}).add({"operator_id"}, sale).putInto(out, "sale_staff_id");
    Candidates(work).add({"sale_operator_type", "operator_type"}).putInto(out, "sale_operator_type");
    // Sale-specific notes come first, then the generic notes of a nested sale record, which belong
    // to that sale. Generic notes of the combined map could be the product's remark, so they count
    // only when the caller allows it.
    Candidates notes(work);
    notes.add({"sale_notes", "sale_note", "sale_remark", "saleRemark", "sales_notes", "sales_note", "sales_remark",
               "outbound_notes", "outbound_note", "outbound_remark"});
    for (const char *key : {"remark", "notes", "memo"}) {
        const auto it = payload.find(key);
        notes.addValue(it == payload.end() ? nullptr : &it->value(), !payload.empty());
    }
    notes.add({"remark", "notes", "memo"}, allowGenericNotes);
    notes.putInto(out, "notes");
    return out;
}

json::object normalizeSaleRecord(const json::object &reply)
{
    const json::object inner = normalizeDetailMap(reply);
    return buildSaleRecordSeed(mergeMeaningfulMaps(inner, reply), true);
}

json::object buildSupplierSeed(const json::object &source)
{
    if (source.empty())
        return {};
    const auto subIt = source.find("supplier");
    const json::object sub = asStringMap(subIt == source.end() ? nullptr : &subIt->value());
    // Starting from the nested map keeps its other fields. A supplier given as plain text serves
    // as the last candidate for the name: {"supplier": "X", "supplier_id": 3} gives id 3 and name
    // "X".
    json::object out = sub;
    const auto of = [](const json::object &map, std::string_view key) -> const json::value * {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->value();
    };
    const json::value *supplierText = subIt != source.end() && subIt->value().is_string() ? &subIt->value() : nullptr;
    putFirstMeaningful(out, "id", {of(sub, "id"), of(source, "supplier_id")});
    putFirstMeaningful(out, "name", {of(sub, "name"), of(sub, "supplier_name"), of(source, "supplier_name"), supplierText});
    putFirstMeaningful(out, "phone", {of(sub, "phone"), of(source, "supplier_phone")});
    putFirstMeaningful(out, "contact_person",
                       {of(sub, "contact_person"), of(sub, "contact"), of(source, "supplier_contact_person")});
    putFirstMeaningful(out, "address", {of(sub, "address"), of(source, "supplier_address")});
    return out;
}

// Reads the key names that buildSaleRecordSeed writes; raw variants such as
// `inbound_operator_name` are not looked at.
json::object saleInventoryOperatorFallback(const json::object &record)
{
    json::object out;
    for (const char *key : {"inventory_operator_name", "inventory_operator_avatar", "inventory_staff_id", "inventory_date"}) {
        const auto it = record.find(key);
        if (it != record.end() && isMeaningfulValue(&it->value()))
            out[key] = it->value();
    }
    return out;
}

json::object extractStoredSaleDetailSeed(const json::object &stored)
{
    const auto productIt = stored.find("product");
    json::object product = asStringMap(productIt == stored.end() ? nullptr : &productIt->value());
    const auto of = [](const json::object &map, std::string_view key) -> const json::value * {
        const auto it = map.find(key);
        return it == map.end() ? nullptr : &it->value();
    };
    // The candidates point into this copy, because `product` is being changed and an insertion may
    // move its members.
    const json::object original = product;
    putFirstMeaningful(product, "sale_record_id",
                       {of(stored, "sale_record_id"), of(original, "sale_record_id"), of(stored, "sale_id"),
                        of(original, "sale_id")});
    putFirstMeaningful(product, "product_id", {of(stored, "product_id"), of(original, "product_id"), of(original, "id")});
    // Mirrors product_id into an empty `id`, so readers of either key find the product:
    // {"product_id": 9, "product": {}} ends with both set to 9. An `id` that is already filled
    // stays.
    if (!firstNonEmptyText(product, {"product_id"}, EmptyTexts::blankOrNull).isEmpty()
        && firstNonEmptyText(product, {"id"}, EmptyTexts::blankOrNull).isEmpty()) {
        const json::value id = product.at("product_id"); // a copy: the insertion may move the members
        product["id"] = id;
    }
    return product;
}

bool isFreshSaleDetailSeed(const json::object &stored, qint64 nowMs)
{
    const auto it = stored.find("timestamp");
    bool ok = false;
    // The timestamp may be a number or text. When it is missing, `ok` stays false and the seed
    // counts as stale.
    const qint64 timestamp = it == stored.end() ? 0 : valueText(it->value()).trimmed().toLongLong(&ok);
    if (!ok || timestamp <= 0)
        return false;
    // With nowMs 1,000,000 a timestamp of 970,001 is 29,999 ms old and passes; 970,000 is exactly
    // 30,000 ms old and does not.
    return nowMs - timestamp < 30000;
}

} // namespace inventory_operation
