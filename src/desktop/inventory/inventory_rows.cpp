/*
 * Reads loosely shaped inventory and sale rows, JSON objects whose fields go by several spellings,
 * into ids, titles, quantities, amounts, pictures and kinds, and folds new phones of one model
 * into group rows. The readers try a list of keys in order of preference and fall back to a
 * default, so a caller gets a usable value from a sparse row. Grouping starts in
 * buildDisplayItems, which passes new phones to groupNewPhoneItems; the rows that come out carry
 * marks such as isGrouped, groupItems and _uid that the readers look for. Nothing is kept between
 * calls: state lives in the rows themselves.
 */
#include "desktop/inventory/inventory_rows.h"

#include "core/images/app_image_url.h"
#include "core/product/product_display.h"

#include <QHash>

#include <cmath>
#include <functional>
#include <vector>

namespace {
namespace inventory_rows {

// The order decides which list counts as the units: the first key that is not null wins, even when
// its value is no array, so callers still check the kind.
constexpr std::string_view unitListKeys[] = {"groupItems", "items", "children"};

// The pointer leads into the row itself and holds only while the row lives unchanged.
const json::value *unitListValue(const json::object &row)
{
    for (std::string_view key : unitListKeys) {
        const auto it = row.find(key);
        if (it != row.end() && !it->value().is_null())
            return &it->value();
    }
    return nullptr;
}

// The bytes without ASCII white space at either end.
std::string_view trimmedAscii(const json::string &text)
{
    std::string_view bytes(text.data(), text.size());
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!bytes.empty() && blank(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && blank(bytes.back()))
        bytes.remove_suffix(1);
    return bytes;
}

// Walks the picture texts of a value, depth first, until `take` answers true.
bool walkCandidates(const json::value &value, const std::function<bool(const QString &)> &take)
{
    // Strings may hold encoded JSON and so lead back into this function; numbers and booleans
    // offer no candidate. The true of `take` ends the whole walk at once, through every level of
    // nesting.
    switch (value.kind()) {
    case json::kind::null:
        return false;
    case json::kind::string: {
        // Most picture fields hold a JSON list such as [{"url": ...}]: parse its bytes as they are, the nodes
        // on the stack, without a round trip through QString. Anything else takes the general road below.
        const std::string_view bytes = trimmedAscii(value.get_string());
        if (bytes.size() >= 2 && ((bytes.front() == '[' && bytes.back() == ']') || (bytes.front() == '{' && bytes.back() == '}'))) {
            unsigned char buffer[2048];
            // The parsed nodes live in this resource, which goes to the heap once the 2048 bytes
            // are used up. It must therefore be declared before `decoded` and outlive it; `take`
            // gets a QString of its own, so nothing points into the buffer afterwards.
            json::monotonic_resource resource(buffer, sizeof buffer);
            boost::system::error_code error;
            const json::value decoded = json::parse(json::string_view(bytes.data(), bytes.size()), error, &resource);
            // A text that parses is settled here, found or not: "[]" gives false and is not
            // offered to `take` as if it were a path.
            if (!error)
                return walkCandidates(decoded, take);
        }
        // QString's trimming also removes Unicode spaces, so a JSON list wrapped in those fails
        // the byte test above and is recognised only here. Brackets around something that does not
        // parse, such as "[abc]", end up with `take` as plain text.
        const QString text = toQString(value.get_string()).trimmed();
        if (text.isEmpty())
            return false;
        const bool looksJson = (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
                               || (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')));
        if (looksJson) {
            if (const std::optional<json::value> decoded = parseJson(text))
                return walkCandidates(*decoded, take);
        }
        return take(text);
    }
    case json::kind::array:
        for (const json::value &element : value.get_array()) {
            if (walkCandidates(element, take))
                return true;
        }
        return false;
    case json::kind::object: {
        const json::object &map = value.get_object();
        // A key whose value yields no accepted picture does not stop the search; the next one is
        // tried. Other keys of the object are not looked into.
        for (std::string_view key : {"url", "image", "thumb", "cover", "src", "path", "photo"}) {
            const auto it = map.find(key);
            if (it != map.end() && walkCandidates(it->value(), take))
                return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// Serves the grouping key, where spelling must not split a model: " Mate 60 " and "mate60" both
// become "mate60".
QString compactLower(const QString &text)
{
    QString out;
    for (const QChar c : text.trimmed().toLower()) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// A whole number written as such ("2", " 3 "); nullopt for "2.0", "abc" or nothing.
std::optional<int> integerText(const QString &text)
{
    // `ok` is also false for a number beyond the range of int, so such a text counts as unreadable
    // too.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// Only a missing key or a null is passed over. An empty text counts as found, so {"cost_price":
// "", "cost": 5} asked for both keys answers the empty text.
const json::value *firstNotNull(const json::object &row, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const auto it = row.find(key);
        if (it != row.end() && !it->value().is_null())
            return &it->value();
    }
    return nullptr;
}

} // namespace inventory_rows
} // namespace

namespace InventoryRows {

QString firstNonEmpty(const json::object &row, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(row, keys, EmptyTexts::blankOrNull);
}

QString firstNonEmpty(const QStringList &texts)
{
    return firstNonEmptyText(texts, EmptyTexts::blankOrNull);
}

double toDouble(const json::value &value)
{
    if (value.is_int64())
        return double(value.get_int64());
    if (value.is_uint64())
        return double(value.get_uint64());
    if (value.is_double())
        return value.get_double();
    QString text = valueText(value).trimmed();
    // Thousands commas and both the normal and the full-width yen sign go first, so "¥1,299.50"
    // reads as 1299.5. A comma is not taken for a decimal point: "1,5" reads as 15.
    text.remove(QLatin1Char(',')).remove(QChar(0x00A5)).remove(QChar(0xFFE5));
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // Qt also parses texts such as "inf" and "nan"; the finite test turns them into 0, or one bad
    // row would spoil every sum it enters.
    return ok && std::isfinite(number) ? number : 0.0;
}

double toDouble(const json::object &row, std::string_view key)
{
    const auto it = row.find(key);
    return it == row.end() ? 0.0 : toDouble(it->value());
}

bool flag(const json::value *value)
{
    return isTruthyProductFlag(value);
}

bool flag(const json::object &row, std::string_view key)
{
    const auto it = row.find(key);
    return it != row.end() && flag(&it->value());
}

QString productTypeOf(const json::object &row)
{
    // The order of the tests settles mixed texts: "九成新二手" contains both 新 and 二手 and comes out as
    // used, because that test runs before the one for new. The is_accessory flag is asked only
    // when the text matched nothing. An unknown type is returned in lower case, and no type at all
    // means used.
    const QString t = firstNonEmpty(row, {"product_type", "type", "goods_type"}).toLower();
    if (t.contains(QLatin1String("access")) || t.contains(QStringLiteral("配件")))
        return QStringLiteral("accessory");
    if (t.contains(QLatin1String("used")) || t.contains(QStringLiteral("二手")) || t == QLatin1String("old"))
        return QStringLiteral("used");
    if (t.contains(QLatin1String("new")) || t.contains(QStringLiteral("新")))
        return QStringLiteral("new");
    if (flag(row, "is_accessory"))
        return QStringLiteral("accessory");
    return t.isEmpty() ? QStringLiteral("used") : t;
}

QString productId(const json::object &row)
{
    // The product keys come before the plain id, which saleRecordId also accepts as the id of a
    // sale.
    return firstNonEmpty(row, {"product_id", "productId", "id", "goods_id", "goodsId", "inventory_id", "inventoryId"});
}

QString rowId(const json::object &row)
{
    // _uid leads because group rows made by groupNewPhoneItems have empty ids and are told apart
    // by it. The title is the last resort and need not be unique.
    const QString id = firstNonEmpty(row, {"_uid", "sale_record_id", "sale_id", "id", "product_id", "imei", "barcode"});
    return id.isEmpty() ? titleOf(row) : id;
}

QString saleRecordId(const json::object &row)
{
    return firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id", "id"});
}

QString titleOf(const json::object &row)
{
    const QString title = firstNonEmpty(row, {"display_name", "name", "product_name", "title"});
    if (!title.isEmpty())
        return title;
    const QString brand = firstNonEmpty(row, {"brand", "brand_name"});
    const QString model = firstNonEmpty(row, {"model", "model_name"});
    return (brand + QLatin1Char(' ') + model).trimmed();
}

int qty(const json::object &row)
{
    // A row that names no quantity stands for one piece, and so does one whose text is no number.
    // A written "0" stays 0, which isAccessoryZeroStock relies on.
    const QString text = firstNonEmpty(row, {"quantity", "stock", "qty", "count"});
    if (text.isEmpty())
        return 1;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // The bound keeps the rounded value within int, whose conversion from a larger double would be
    // undefined.
    if (!ok || !std::isfinite(number) || std::abs(number) > 2e9)
        return 1;
    return int(std::round(number)); // std::round rounds halves away from zero
}

QString specText(const json::object &row)
{
    QStringList parts;
    // Each inner call picks one text, so at most three parts appear: colour, storage, then the
    // identifying number. The category is used only when all three are empty.
    for (const QString &part : {firstNonEmpty(row, {"color", "colour"}), firstNonEmpty(row, {"storage", "rom", "memory", "spec"}),
                                firstNonEmpty(row, {"imei", "barcode", "serial_no", "sn"})}) {
        if (!part.isEmpty())
            parts << part;
    }
    if (!parts.isEmpty())
        return parts.join(QStringLiteral(" · "));
    const QString category = firstNonEmpty(row, {"category_name", "category"});
    return category.isEmpty() ? QStringLiteral("--") : category;
}

QString normalizeImageToken(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    const QString lower = text.toLower();
    static const QStringList placeholders{QStringLiteral("null"), QStringLiteral("undefined"), QStringLiteral("false"),
                                          QStringLiteral("[]"), QStringLiteral("{}"), QStringLiteral("n/a"),
                                          QStringLiteral("-"), QStringLiteral("http://tmp/"), QStringLiteral("http://tmp")};
    // An empty answer means "no picture" and makes the walk in imageOf go on to the next
    // candidate. "undefined" is refused anywhere in the text, as in "/img/undefined.png", while
    // the other words must match the whole text.
    if (placeholders.contains(lower) || lower.contains(QLatin1String("undefined")) || lower.startsWith(QLatin1String("assets/")))
        return {};
    if (text.size() <= 10)
        return {};
    return AppImageUrl::resolveMediaUrl(text);
}

QString imageOf(const json::object &row)
{
    QString found;
    // `found` is overwritten by each candidate and is non-empty exactly when the walk answers
    // true, so it can be returned without another check.
    const auto take = [&found](const QString &candidate) {
        found = normalizeImageToken(candidate);
        return !found.isEmpty();
    };
    for (std::string_view key : {"photos", "images", "images_json", "image_urls", "imageList", "mainImage", "image", "photo",
                                 "thumb", "thumbnail", "cover", "image_url", "img", "cover_image", "primary_image"}) {
        const auto it = row.find(key);
        if (it != row.end() && inventory_rows::walkCandidates(it->value(), take))
            return found;
    }
    // Only a row without an accepted picture of its own borrows one from its units, in their
    // order. The call is recursive, so units that hold units are searched as well.
    if (const json::value *units = inventory_rows::unitListValue(row); units && units->is_array()) {
        for (const json::value &unit : units->get_array()) {
            if (!unit.is_object())
                continue;
            const QString image = imageOf(unit.get_object());
            if (!image.isEmpty())
                return image;
        }
    }
    return {};
}

QString timeText(const json::object &row, bool sold)
{
    const QString text = sold ? firstNonEmpty(row, {"sold_at", "sale_time", "created_at", "inbound_time", "updated_at"})
                              : firstNonEmpty(row, {"inbound_time", "created_at", "updated_at"});
    if (text.isEmpty())
        return QStringLiteral("--");
    // Sixteen characters reach to the minutes: "YYYY-MM-DDTHH:MM:SS" becomes "YYYY-MM-DD HH:MM".
    // Shorter texts, such as a bare day, stay as they are.
    if (text.size() < 16)
        return text;
    QString cut = text.left(16);
    const qsizetype t = cut.indexOf(QLatin1Char('T'));
    if (t >= 0)
        cut[t] = QLatin1Char(' ');
    return cut;
}

json::array groupedNewPhoneItems(const json::object &row)
{
    json::array units;
    const json::value *list = inventory_rows::unitListValue(row);
    if (!list || !list->is_array())
        return units;
    // Entries that are not objects, or are empty ones, are left out so that they do not count as
    // units in isGroupedNewPhone.
    for (const json::value &element : list->get_array()) {
        if (element.is_object() && !element.get_object().empty())
            units.push_back(element);
    }
    return units;
}

bool isNewPhoneItem(const json::object &row)
{
    return productTypeOf(row) == QLatin1String("new") || flag(row, "is_new_phone") || flag(row, "isNewPhone")
           || flag(row, "isGrouped");
}

bool isAccessoryItem(const json::object &row)
{
    return productTypeOf(row) == QLatin1String("accessory") || flag(row, "is_accessory") || flag(row, "isAccessory");
}

bool isAccessoryZeroStock(const json::object &row)
{
    return isAccessoryItem(row) && qty(row) < 1;
}

bool isGroupedNewPhone(const json::object &row)
{
    // server_grouped does not make a row a new phone by itself; normalizeInventoryRow adds the
    // type and flags that let such a row pass this test.
    if (!isNewPhoneItem(row))
        return false;
    if (flag(row, "isGrouped") || flag(row, "server_grouped"))
        return true;
    const json::array units = groupedNewPhoneItems(row);
    if (units.size() >= 2)
        return true;
    // A single unit makes a group only if the row has no product id of its own; with one, the row
    // is treated as that one phone.
    return productId(row).isEmpty() && !units.empty();
}

double creditAmountOf(const json::object &row)
{
    // The first amount that is not null decides, even when it is 0; the later keys are not added
    // to it.
    const json::value *value = inventory_rows::firstNotNull(row, {"credit_amount", "debt_amount", "unpaid_amount"});
    return value ? toDouble(*value) : 0.0;
}

bool isCreditSale(const json::object &row)
{
    // The payment method is enough by itself: a sale marked as credit stays one even when its open
    // amount is 0.
    const QString method = firstNonEmpty(row, {"payment_method", "paymentMethod"}).toLower();
    if (method.contains(QLatin1String("credit")) || method.contains(QStringLiteral("赊")) || method.contains(QStringLiteral("欠")))
        return true;
    return creditAmountOf(row) > 0;
}

json::object normalizeInventoryRow(const json::object &row)
{
    json::object copy = row;
    if (flag(row, "server_grouped")) {
        copy["isGrouped"] = true;
        copy["isNewPhone"] = true;
        copy["product_type"] = "new";
    }
    const auto listAt = [&copy](std::string_view key) {
        const auto it = copy.find(key);
        return it != copy.end() && it->value().is_array();
    };
    // Tested on the copy, so that the marks just set for a server group count. Blanking the id
    // keeps productId from taking the group's id for that of a product; a row that has a
    // product_id or productId keeps its id.
    if (flag(copy, "isGrouped") && (listAt("groupItems") || listAt("items"))
        && firstNonEmpty(copy, {"product_id", "productId"}).isEmpty()) {
        copy["id"] = "";
    }
    return copy;
}

void rememberImage(json::object &row)
{
    // An empty text is stored when there is no picture. imageOf does not read _image, so calling
    // this again works the picture out afresh.
    row["_image"] = toJsonString(imageOf(row));
}

json::array buildDisplayItems(const json::array &rows, const QString &typeFilter)
{
    // Works on a copy, so the caller's array stays intact; the overload it calls consumes its
    // rows.
    return buildDisplayItems(json::array(rows), typeFilter);
}

json::array buildDisplayItems(json::array &&rows, const QString &typeFilter)
{
    if (rows.empty())
        return std::move(rows);
    // One grouped row is enough to hand the whole list back as it came, since grouping again would
    // nest groups or count their units twice.
    for (const json::value &value : rows) {
        const json::object &row = objectOrEmpty(value);
        const json::array *units = memberArray(value, "groupItems");
        if (flag(row, "isGrouped") || flag(row, "server_grouped") || (units && !units->empty()))
            return std::move(rows);
    }
    if (typeFilter == QLatin1String("new"))
        return groupNewPhoneItems(std::move(rows));
    if (typeFilter != QLatin1String("all"))
        return std::move(rows);
    // With all types shown, the new phones move behind the rest, and each part keeps its order:
    // used A, new B, accessory C becomes A, C, B.
    json::array others;
    json::array fresh;
    for (json::value &value : rows) {
        if (productTypeOf(objectOrEmpty(value)) == QLatin1String("new"))
            fresh.push_back(std::move(value));
        else
            others.push_back(std::move(value));
    }
    if (fresh.empty())
        return others;
    for (json::value &grouped : groupNewPhoneItems(std::move(fresh)))
        others.push_back(std::move(grouped));
    return others;
}

json::array groupNewPhoneItems(const json::array &rows)
{
    return groupNewPhoneItems(json::array(rows));
}

json::array groupNewPhoneItems(json::array &&rows)
{
    if (rows.empty())
        return std::move(rows);
    struct Group {
        QString key, brand, model, categoryId, parentId, title, timeText, image;
        json::array units;
        qint64 quantity = 0;
        double cost = 0;
        double retail = 0;
        bool retailSeen = false;
    };
    // A place in the output, either a lone row or an index into `groups`. An index stays valid
    // when that vector grows, where a pointer would not.
    struct Slot {
        bool lone = false;
        json::object row;  // a lone row
        int group = -1;
    };
    std::vector<Slot> slots;
    std::vector<Group> groups;
    QHash<QString, int> groupByKey;
    QHash<QString, int> loneById;

    for (json::value &value : rows) {
        // An element that is no object becomes an empty row, and so ends up as a lone one below.
        json::object row = value.is_object() ? std::move(value.get_object()) : json::object();
        const QString brand = firstNonEmpty(row, {"brand", "brand_name", "parent_category_name"});
        const QString model = firstNonEmpty(row, {"model", "model_name", "category_name"});
        const QString categoryId = firstNonEmpty(row, {"category_id", "categoryId"});
        const QString parentId = firstNonEmpty(row, {"parent_category_id", "parent_id", "main_category_id"});
        // Without brand, model and category there is nothing to group by. Of two such rows with
        // the same id the later replaces the earlier in its place; rows without an id are all
        // kept.
        if (brand.isEmpty() && model.isEmpty() && categoryId.isEmpty()) {
            const QString id = firstNonEmpty(row, {"product_id", "productId", "id"});
            if (!id.isEmpty() && loneById.contains(id)) {
                slots[std::size_t(loneById.value(id))].row = std::move(row);
                continue;
            }
            if (!id.isEmpty())
                loneById.insert(id, int(slots.size()));
            slots.push_back({true, std::move(row), -1});
            continue;
        }
        // The category id outranks the names: parent 3 and category 17 give "category_3_17",
        // whatever the brand text says. The prefixes keep the two sorts of key from colliding.
        const QString key = !categoryId.isEmpty()
                                ? QStringLiteral("category_%1_%2").arg(parentId, categoryId)
                                : QStringLiteral("text_%1_%2").arg(inventory_rows::compactLower(brand), inventory_rows::compactLower(model));
        int index = groupByKey.value(key, -1);
        if (index < 0) {
            Group group;
            group.key = key;
            group.brand = brand;
            group.model = model;
            group.categoryId = categoryId;
            group.parentId = parentId;
            QStringList titleParts;
            for (const QString &part : {brand, model}) {
                if (!part.trimmed().isEmpty())
                    titleParts << part.trimmed();
            }
            group.title = titleParts.join(QLatin1Char(' ')).trimmed();
            group.timeText = firstNonEmpty(row, {"created_at", "added_at", "purchase_date"});
            group.image = imageOf(row);
            index = int(groups.size());
            groups.push_back(std::move(group));
            groupByKey.insert(key, index);
            // Added only when the key is first seen, so the group stands where its first unit
            // stood.
            slots.push_back({false, {}, index});
        }
        // The reference is taken after the push_back above, which may move all groups in memory.
        Group &group = groups[std::size_t(index)];
        // A missing quantity or one such as "2.0" counts as one piece; "0" counts as none and adds
        // nothing to the totals.
        const int unitQuantity = inventory_rows::integerText(firstNonEmpty(row, {"stock_quantity", "quantity"})).value_or(1);
        const json::value *costValue = inventory_rows::firstNotNull(row, {"cost_price"});
        if (!costValue)
            costValue = inventory_rows::firstNotNull(row, {"cost"});
        const double unitCost = costValue ? toDouble(*costValue) : 0.0;
        const json::value *retailValue = inventory_rows::firstNotNull(row, {"retail_price", "retail", "sale_price", "price"});
        const double unitRetail = retailValue ? toDouble(*retailValue) : 0.0;
        group.quantity += unitQuantity;
        // Cost is a total over the pieces: two at 3000 and one at 3300 give 9300, not an average
        // as for retail.
        group.cost += unitCost * unitQuantity;
        if (unitRetail > 0) {
            group.retail += unitRetail * unitQuantity;
            group.retailSeen = true;
        }
        if (group.image.isEmpty())
            group.image = imageOf(row);
        group.units.push_back(std::move(row)); // the last unit pushed is the one the group row is made from
    }

    json::array out;
    for (Slot &slot : slots) {
        if (slot.lone) {
            out.push_back(std::move(slot.row));
            continue;
        }
        Group &group = groups[std::size_t(slot.group)];
        // A model with one row is not folded: the row keeps its ids and remains an ordinary
        // product, and only a missing or null type is filled in.
        if (group.units.size() == 1) {
            json::object unit = std::move(group.units.front().as_object());
            const auto it = unit.find("product_type");
            if (it == unit.end() || it->value().is_null())
                unit["product_type"] = "new";
            out.push_back(std::move(unit));
            continue;
        }
        // Fields not overwritten below, the colour for instance, keep the last unit's values. This
        // has to be a copy, as the units themselves are moved into groupItems further down.
        json::object row = group.units.back().as_object();
        const QString title = group.title.isEmpty() ? QStringLiteral("全新机") : group.title;
        row["_uid"] = toJsonString(QStringLiteral("new_group_") + group.key);
        // Emptied so that the group is not mistaken for the unit it was copied from.
        row["id"] = "";
        row["product_id"] = "";
        row["productId"] = "";
        row["name"] = toJsonString(title);
        row["display_name"] = toJsonString(title);
        row["brand"] = toJsonString(group.brand);
        row["model"] = toJsonString(group.model);
        row["category_id"] = toJsonString(group.categoryId);
        row["parent_category_id"] = toJsonString(group.parentId);
        row["stock_quantity"] = toJsonString(QString::number(group.quantity));
        row["quantity"] = group.quantity;
        row["cost"] = group.cost;
        row["cost_price"] = group.cost;
        if (group.retailSeen) {
            // The average is weighted by pieces: two at 5000 and one at 5300 give 15300 / 3 =
            // 5100. Quantities may add up to 0, hence the guard against dividing by it.
            const double average = group.quantity == 0 ? 0.0 : group.retail / double(group.quantity);
            row["retail"] = average;
            row["retail_price"] = average;
        } else {
            // Clears the price copied from the last unit, as no unit had one above 0.
            row["retail"] = "";
            row["retail_price"] = "";
        }
        row["image"] = toJsonString(group.image);
        row["isGrouped"] = true;
        row["isNewPhone"] = true;
        row["groupItems"] = std::move(group.units);
        row["product_type"] = "new";
        row["created_at"] = toJsonString(group.timeText);
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace InventoryRows
