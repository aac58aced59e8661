#include "features/shop/data/shop_product_records.h"

#include "core/network/response_parser.h"
#include "core/product/product_display.h"
#include "core/product/product_preview_payload.h"
#include "features/shop/data/shop_pagination.h"
#include "features/shop/data/shop_share_token_service.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <boost/json/monotonic_resource.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
namespace shop_product_records {

bool isEmptyWord(const QString &trimmed)
{
    return isEmptyText(trimmed, EmptyTexts::blankOrNull);
}

void addImage(QStringList &out, const QString &raw)
{
    const QString trimmed = raw.trimmed();
    if (isEmptyWord(trimmed))
        return;
    const QString address = shop_records::https(trimmed);
    if (!address.isEmpty() && !out.contains(address))
        out << address;
}

void walkImages(const json::value *value, int depth, QStringList &out)
{
    if (!value || value->is_null() || depth >= 6)
        return;
    if (const json::array *list = value->if_array()) {
        for (const json::value &element : *list)
            walkImages(&element, depth + 1, out);
        return;
    }
    if (const json::object *map = value->if_object()) {
        for (std::string_view key : {"url", "image", "src", "path"}) {
            const json::value *entry = member(*map, key);
            if (entry && !entry->is_null()) {
                addImage(out, valueText(*entry));
                break;
            }
        }
        for (std::string_view key : {"images", "image_urls", "list", "items"})
            if (const json::value *entry = member(*map, key))
                walkImages(entry, depth + 1, out);
        return;
    }
    const QString text = valueText(*value).trimmed();
    static const QRegularExpression separators(QStringLiteral("[,|\\x{FF0C}\\r\\n]"));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('|')) || text.contains(QChar(0xFF0C))) {
        for (const QString &part : text.split(separators))
            addImage(out, part);
        return;
    }
    addImage(out, text);
}

// Whether a stored text reads the same through QString: valid UTF-8 whose first and last characters are no
// white space (so trimming keeps it as it is).
bool isPlainText(std::string_view text)
{
    if (text.empty() || static_cast<unsigned char>(text.front()) == 0xEF) // a byte order mark could lead
        return false;
    // A leading run of ASCII needs no decoding.
    std::size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80)
        ++at;
    char32_t firstChar = static_cast<unsigned char>(text.front());
    char32_t lastChar = at > 0 ? static_cast<unsigned char>(text[at - 1]) : 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        char32_t code = lead;
        std::size_t length = 1;
        char32_t minimum = 0;
        if (lead >= 0x80) {
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2;
                code = lead & 0x1F;
                minimum = 0x80;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3;
                code = lead & 0x0F;
                minimum = 0x800;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4;
                code = lead & 0x07;
                minimum = 0x10000;
            } else {
                return false;
            }
            if (at + length > text.size())
                return false;
            for (std::size_t i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(text[at + i]);
                if ((next & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3F);
            }
            if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
        }
        if (at == 0)
            firstChar = code;
        lastChar = code;
        at += length;
    }
    return !QChar::isSpace(firstChar) && !QChar::isSpace(lastChar);
}

// What shop_records::first gives over `values` (the members it would read in turn, absent ones null), as UTF-8.
// A plain stored text is taken as it stands and a whole number is written without the round trip through QString
// that the other values need. The bytes stay where they are (in the record, `digits` or `bytes`) until the text
// is written into the normalised record, so no value is made for it on the way.
struct CanonicalText {
    std::string_view view;
    char digits[24];
    QByteArray bytes;

    void read(std::initializer_list<const json::value *> values);
    void set(const QString &text)
    {
        bytes = text.toUtf8();
        view = std::string_view(bytes.constData(), std::size_t(bytes.size()));
    }
};

void CanonicalText::read(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (!value || value->is_null())
            continue;
        if (const json::string *stored = value->if_string(); stored && isPlainText(*stored)) {
            if (stored->size() == 4 && QByteArrayView(stored->data(), 4).compare("null", Qt::CaseInsensitive) == 0)
                continue;
            view = std::string_view(stored->data(), stored->size());
            return;
        }
        if (value->is_int64() || value->is_uint64()) {
            const auto end = value->is_int64() ? std::to_chars(digits, digits + sizeof digits, value->get_int64()).ptr
                                               : std::to_chars(digits, digits + sizeof digits, value->get_uint64()).ptr;
            view = std::string_view(digits, std::size_t(end - digits));
            return;
        }
        const QString text = valueText(*value).trimmed();
        if (!isEmptyWord(text)) {
            set(text);
            return;
        }
    }
    view = {};
}

// shop_records::first over members already found.
QString firstOf(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (!value)
            continue;
        QString text = valueText(*value).trimmed();
        if (!isEmptyWord(text))
            return text;
    }
    return {};
}

// The members normalising reads or writes. One walk over a record finds all of them, where a lookup per name
// would hash every name against the record's table.
enum class Field : std::uint8_t {
    images, imageUrls, photos, imageList, image, cover, pic,
    id, productId, goodsId,
    brand, brandName,
    model, name, title,
    storage, capacity, memory,
    color, colour,
    conditionLevel, condition,
    version, channel,
    retailPrice, retail, price,
    transferPrice, transfer, wholesalePrice, peerPrice,
    quantity, stockQuantity, stock,
    productType, type,
    categoryId, categoryIdCamel, parentCategoryId,
    categoryName, categoryNameCamel, parentCategoryName,
    mainCategoryId, mainCategoryName,
    isGrouped, groupItems, formattedSpecs,
    inventoryType, forNewPhone, isNewPhoneFlag, parentName, // read by the new phone test only
    none, // any other member
};
constexpr std::size_t kFieldCount = std::size_t(Field::none);

constexpr std::string_view kFieldNames[kFieldCount] = {
    "images", "image_urls", "photos", "image_list", "image", "cover", "pic",
    "id", "product_id", "goods_id",
    "brand", "brand_name",
    "model", "name", "title",
    "storage", "capacity", "memory",
    "color", "colour",
    "condition_level", "condition",
    "version", "channel",
    "retail_price", "retail", "price",
    "transfer_price", "transfer", "wholesale_price", "peer_price",
    "quantity", "stock_quantity", "stock",
    "product_type", "type",
    "category_id", "categoryId", "parent_category_id",
    "category_name", "categoryName", "parent_category_name",
    "main_category_id", "main_category_name",
    "isGrouped", "groupItems", "formattedSpecs",
    "inventory_type", "for_new_phone", "is_new_phone", "parent_name",
};

constexpr std::string_view nameOf(Field field)
{
    return kFieldNames[std::size_t(field)];
}

// The fields in an open-addressed table hashed on a name's length and three of its characters, so that a member
// is compared with one name, rarely two.
constexpr std::size_t kLongestFieldName = 20;
constexpr std::size_t kFieldSlots = 256;
constexpr std::uint8_t kNoField = 0xFF;

constexpr std::size_t fieldSlot(std::string_view key)
{
    const auto at = [key](std::size_t i) { return std::size_t(static_cast<unsigned char>(key[i])); };
    return (key.size() * 37 + at(0) * 11 + at(key.size() / 2) * 5 + at(key.size() - 1)) & (kFieldSlots - 1);
}

constexpr std::array<std::uint8_t, kFieldSlots> kFieldTable = [] {
    std::array<std::uint8_t, kFieldSlots> table{};
    for (std::uint8_t &slot : table)
        slot = kNoField;
    for (std::size_t field = 0; field < kFieldCount; ++field) {
        std::size_t slot = fieldSlot(kFieldNames[field]);
        while (table[slot] != kNoField)
            slot = (slot + 1) & (kFieldSlots - 1);
        table[slot] = static_cast<std::uint8_t>(field);
    }
    return table;
}();
static_assert(kFieldCount < kFieldSlots / 2, "the field table needs empty slots");
static_assert([] {
    for (std::string_view name : kFieldNames)
        if (name.empty() || name.size() > kLongestFieldName)
            return false;
    return true;
}(), "a field name is longer than the longest one looked up");

// Whether the `size` bytes at `a` and `b` are the same, for a size of at most 24 (a field name). Two or three
// overlapping words cover the bytes, so the comparison takes no loop and no call: the keys are short, and a
// byte loop's exit at an unforeseen place costs more than the few loads.
bool sameBytes(const char *a, const char *b, std::size_t size)
{
    const auto word = [](const char *at) {
        std::uint64_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    const auto half = [](const char *at) {
        std::uint32_t value;
        std::memcpy(&value, at, sizeof value);
        return value;
    };
    if (size >= 8) {
        const std::size_t middle = std::min<std::size_t>(8, size - 8);
        return word(a) == word(b) && word(a + middle) == word(b + middle) && word(a + size - 8) == word(b + size - 8);
    }
    if (size >= 4)
        return half(a) == half(b) && half(a + size - 4) == half(b + size - 4);
    for (std::size_t at = 0; at < size; ++at)
        if (a[at] != b[at])
            return false;
    return true;
}
static_assert(kLongestFieldName <= 24, "sameBytes covers at most 24 bytes");

Field fieldOf(std::string_view key)
{
    if (key.empty() || key.size() > kLongestFieldName)
        return Field::none;
    for (std::size_t slot = fieldSlot(key);; slot = (slot + 1) & (kFieldSlots - 1)) {
        const std::uint8_t field = kFieldTable[slot];
        if (field == kNoField)
            return Field::none;
        const std::string_view name = kFieldNames[field];
        if (name.size() == key.size() && sameBytes(key.data(), name.data(), key.size()))
            return Field(field);
    }
}

// The members of a record by field (null when absent), found by one walk over it.
using Members = std::array<const json::value *, kFieldCount>;

Members membersOf(const json::object &record)
{
    Members at{};
    for (const json::key_value_pair &member : record)
        if (const Field field = fieldOf(member.key()); field != Field::none)
            at[std::size_t(field)] = &member.value();
    return at;
}

const json::value *in(const Members &members, Field field)
{
    return members[std::size_t(field)];
}

// Whether a stored picture list is already what extractImages gives for it: distinct plain texts that need no
// splitting and no https rewrite. A record keeps such a list as it is.
bool isCanonicalImageList(const json::array &list)
{
    if (list.empty())
        return false;
    for (std::size_t at = 0; at < list.size(); ++at) {
        const json::string *text = list[at].if_string();
        if (!text || !isPlainText(*text))
            return false;
        const std::string_view view(text->data(), text->size());
        if (view.size() == 4 && QByteArrayView(view.data(), 4).compare("null", Qt::CaseInsensitive) == 0)
            return false;
        if (view.find_first_of(",|") != std::string_view::npos || view.find("\xEF\xBC\x8C") != std::string_view::npos)
            return false; // a list in one text, split by the full reading
        if (view.starts_with("//") || view.starts_with("http://"))
            return false;
        for (std::size_t before = 0; before < at; ++before)
            if (list[before].get_string() == *text)
                return false;
    }
    return true;
}

// What shop_records::first(record, keys).toLower() gives, as UTF-8. A plain ASCII stored text is lowered byte
// by byte, which gives the same text without the round trip through QString.
std::string lowerFirst(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (!value || value->is_null())
            continue;
        if (const json::string *stored = value->if_string(); stored && isPlainText(*stored)) {
            const bool ascii = std::all_of(stored->begin(), stored->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (ascii) {
                std::string lower(stored->data(), stored->size());
                for (char &c : lower)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                if (lower == "null")
                    continue;
                return lower;
            }
        }
        const QString text = valueText(*value).trimmed();
        if (!isEmptyWord(text))
            return text.toLower().toStdString();
    }
    return {};
}

// The fast reading of isNewPhoneProduct below. A stored text is looked at as bytes where that gives the same
// answer as its trimmed text (see each test); any other value is read through normalizeProductText as there.
bool containsBytes(const json::string &text, std::string_view part)
{
    return std::string_view(text.data(), text.size()).find(part) != std::string_view::npos;
}

// Printable ASCII without blanks: the text is its own trimmed text and its own case-folded text's source.
bool isAsciiWord(const json::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// The product type test: the first of the keys whose text is not empty is "new" in any case.
bool typeIsNew(const Members &product)
{
    for (Field field : {Field::productType, Field::type, Field::inventoryType}) {
        const json::value *value = in(product, field);
        if (!value || value->is_null())
            continue;
        if (const json::string *text = value->if_string(); text && isAsciiWord(*text))
            return text->size() == 3 && QByteArrayView(text->data(), 3).compare("new", Qt::CaseInsensitive) == 0;
        const QString read = normalizeProductText(*value);
        if (!read.isEmpty())
            return read.toLower() == QLatin1String("new");
    }
    return false;
}

// Whether the trimmed text of `value` contains one of `parts`. A stored text that holds none of their bytes
// cannot hold them once decoded and trimmed.
bool textContains(const json::value *value, std::initializer_list<std::string_view> parts)
{
    if (!value || value->is_null())
        return false;
    if (const json::string *text = value->if_string()) {
        if (std::none_of(parts.begin(), parts.end(), [text](std::string_view part) { return containsBytes(*text, part); }))
            return false;
    }
    const QString read = normalizeProductText(*value);
    for (std::string_view part : parts)
        if (read.contains(QString::fromUtf8(part.data(), qsizetype(part.size()))))
            return true;
    return false;
}

// isNewPhoneProduct's answer for a record that is not empty, over its members.
bool isNewPhone(const Members &product)
{
    if (typeIsNew(product))
        return true;
    if (isTruthyProductFlag(in(product, Field::forNewPhone)) || isTruthyProductFlag(in(product, Field::isNewPhoneFlag)))
        return true;
    if (const json::value *condition = in(product, Field::conditionLevel); condition && !condition->is_null()) {
        const json::string *text = condition->if_string();
        if (text && *text == "全新")
            return true;
        if ((!text || containsBytes(*text, "全新")) && normalizeProductText(*condition) == QStringLiteral("全新"))
            return true;
    }
    for (Field field : {Field::categoryName, Field::parentCategoryName, Field::parentName, Field::mainCategoryName})
        if (textContains(in(product, field), {"新机", "全新"}))
            return true;
    return false;
}

double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// numberOf(shop_records::first over `value`). A stored text of at most 15 ASCII digits (the usual price) is a
// whole number a double holds exactly, so it is read without the round trip through QString.
double numberIn(const json::value *value)
{
    if (const json::string *text = value ? value->if_string() : nullptr; text && !text->empty() && text->size() <= 15 &&
        std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t whole = 0;
        std::from_chars(text->data(), text->data() + text->size(), whole);
        return double(whole);
    }
    return numberOf(firstOf({value}));
}

QString formatAmount(double value)
{
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(int64OfNumber(std::round(value)).value_or(0));
    return QString::number(value, 'f', 2);
}

qint64 quantityOrOne(const json::object &item)
{
    const qint64 quantity = shop_records::toInt(member(item, "quantity"));
    return quantity >= 1 ? quantity : 1;
}

const json::object *categoryEntry(const json::array &categories, const QString &id)
{
    for (const json::value &value : categories) {
        const json::object *entry = value.if_object();
        if (entry && valueText(member(*entry, "id")) == id)
            return entry;
    }
    return nullptr;
}

struct CategoryEntry {
    QString id;
    QString name;
    qint64 count = 0;
    QString filterId;
};

using ItemAt = std::function<const json::object &(std::size_t)>;

// The chips over the items `itemAt` gives.
json::array buildCategories(const json::object &reply, std::size_t itemCount, const ItemAt &itemAt)
{
    static const ResponseParser::Keys keys = {"categories", "shop_categories", "shopCategories", "category_stats"};
    const json::array server = ResponseParser::extractList(reply, keys);
    std::vector<CategoryEntry> entries;
    QHash<QString, std::size_t> byKey;
    qint64 serverTotal = 0;
    const auto add = [&](const QString &id, const QString &name, qint64 count) {
        const QString key = id.isEmpty() ? QStringLiteral("n_") + name : id;
        const auto found = byKey.constFind(key);
        if (found != byKey.constEnd()) {
            entries[*found].count = saturatingAdd(entries[*found].count, count);
            return;
        }
        byKey.insert(key, entries.size());
        entries.push_back({key, name.isEmpty() ? QStringLiteral("其他") : name, count, id.isEmpty() ? key : id});
    };
    if (!server.empty()) {
        for (const json::value &value : server) {
            const json::object *element = value.if_object();
            if (!element || element->empty())
                continue;
            const QString id = shop_records::first(*element, {"id", "category_id"});
            const QString name = shop_records::first(*element, {"name", "category_name"});
            const qint64 count = shop_records::toInt(member(*element, "count"));
            if (id.toLower() == QLatin1String("all") || name == QStringLiteral("全部")) {
                serverTotal = std::max(serverTotal, count);
                continue;
            }
            if (id.isEmpty() && name.isEmpty())
                continue;
            add(id, name, count);
        }
    } else {
        for (std::size_t at = 0; at < itemCount; ++at) {
            const json::object &item = itemAt(at);
            const QString id = shop_records::first(item, {"main_category_id", "category_id", "parent_category_id"});
            QString name = shop_records::first(item, {"main_category_name", "category_name", "parent_category_name"});
            if (name.isEmpty())
                name = QStringLiteral("其他");
            add(id, name, quantityOrOne(item));
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const CategoryEntry &a, const CategoryEntry &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.name < b.name;
    });
    qint64 total = 0;
    for (const CategoryEntry &entry : entries)
        total = saturatingAdd(total, entry.count);
    if (serverTotal > 0) {
        total = serverTotal;
    } else if (total < 1) {
        total = 0;
        for (std::size_t at = 0; at < itemCount; ++at)
            total = saturatingAdd(total, quantityOrOne(itemAt(at)));
    }
    json::array out;
    out.push_back(json::object{{"id", "all"}, {"name", "全部"}, {"count", total}, {"server_filter_id", "all"}});
    for (const CategoryEntry &entry : entries)
        out.push_back(json::object{{"id", toJsonString(entry.id)},
                                   {"name", toJsonString(entry.name)},
                                   {"count", entry.count},
                                   {"server_filter_id", toJsonString(entry.filterId)}});
    return out;
}

// Whether an item belongs to the selected chip: one of its category ids is the chip's, or (for a chip with a name)
// its main or own category name is the chip's name.
bool inCategory(const json::object &item, const QString &selectedId, const QString &selectedName)
{
    const QStringList ids = {shop_records::first(item, {"main_category_id"}), shop_records::first(item, {"category_id"}),
                             shop_records::first(item, {"parent_category_id"})};
    if (ids.contains(selectedId) && !selectedId.isEmpty())
        return true;
    return !selectedName.isEmpty() && (selectedName == shop_records::first(item, {"main_category_name"}).toLower() ||
                                       selectedName == shop_records::first(item, {"category_name"}).toLower());
}

QString categoryName(const json::array &categories, const QString &selectedId)
{
    const json::object *entry = categoryEntry(categories, selectedId);
    return entry ? shop_records::first(*entry, {"name"}).toLower() : QString();
}

// The canonical members in the order a record lacking them gains them.
constexpr Field kCanonicalOrder[] = {Field::id, Field::brand, Field::model, Field::storage, Field::color,
                                     Field::conditionLevel, Field::version, Field::retail, Field::transfer,
                                     Field::quantity, Field::stockQuantity, Field::productType, Field::categoryId,
                                     Field::categoryName, Field::mainCategoryId, Field::mainCategoryName, Field::image,
                                     Field::images, Field::isGrouped, Field::groupItems, Field::name,
                                     Field::formattedSpecs};

// The canonical members a record gets before its name is made (all but `name` and `formattedSpecs`).
constexpr std::array<bool, kFieldCount> kRewritten = [] {
    std::array<bool, kFieldCount> rewritten{};
    for (Field field : kCanonicalOrder)
        rewritten[std::size_t(field)] = field != Field::name && field != Field::formattedSpecs;
    return rewritten;
}();

// The canonical members written as texts, and each field's place among them (the fields without a text share the
// place after them).
constexpr std::array kTextFields = {Field::id, Field::brand, Field::model, Field::storage, Field::color,
                                    Field::conditionLevel, Field::version, Field::retail, Field::transfer,
                                    Field::productType, Field::categoryId, Field::categoryName, Field::mainCategoryId,
                                    Field::mainCategoryName, Field::image};
constexpr std::array<std::uint8_t, kFieldCount> kTextSlot = [] {
    std::array<std::uint8_t, kFieldCount> slots{};
    for (std::uint8_t &slot : slots)
        slot = std::uint8_t(kTextFields.size());
    for (std::size_t at = 0; at < kTextFields.size(); ++at)
        slots[std::size_t(kTextFields[at])] = std::uint8_t(at);
    return slots;
}();

// What normalising reads of one source map, found by one walk over it: where each field is, the canonical texts,
// the pictures and the quantity. Texts read from the source point into it (or into this reading), so a reading
// stays where it was made and the source outlives it.
struct Reading {
    // `full`: every canonical text; otherwise only those the id and the new phone test read, which is enough
    // unless the record is built or the product grouped (see readGroupTexts).
    explicit Reading(const json::object &source, bool full = true);
    // What grouping a new phone reads besides: the brand and model, the pictures, the prices and the quantity.
    void readGroupTexts();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    const json::value *in(Field field) const { return at[std::size_t(field)]; }
    std::string_view text(Field field) const { return texts[kTextSlot[std::size_t(field)]].view; }
    // Whether the canonical text of `field` is the very stored text of `from` in the source.
    bool textIsStored(Field field, Field from) const
    {
        const json::value *value = in(from);
        const json::string *stored = value ? value->if_string() : nullptr;
        const std::string_view read = text(field);
        return stored && !read.empty() && read.data() == stored->data() && read.size() == stored->size();
    }

    const json::object &source;
    std::array<const json::value *, kFieldCount> at{};
    // Where each field sits and each member's field: a full reading only.
    std::array<std::uint32_t, kFieldCount> positionOf{};
    QVarLengthArray<Field, 48> fieldAt;
    bool keepImages = false;
    QStringList images;
    // The canonical texts, by kTextSlot; the last one stays empty for the fields without one.
    std::array<CanonicalText, kTextFields.size() + 1> texts;
    qint64 quantity = 0;
};

Reading::Reading(const json::object &record, bool full)
    : source(record)
{
    // Everything is read before anything is written: some canonical keys are read under several names. Where
    // each member sits is only needed to build the record.
    if (full) {
        fieldAt.resize(qsizetype(record.size()));
        std::uint32_t position = 0;
        for (const json::key_value_pair &member : source) {
            const Field field = fieldOf(member.key());
            fieldAt[position] = field;
            if (field != Field::none) {
                at[std::size_t(field)] = &member.value();
                positionOf[std::size_t(field)] = position;
            }
            ++position;
        }
    } else {
        for (const json::key_value_pair &member : source)
            if (const Field field = fieldOf(member.key()); field != Field::none)
                at[std::size_t(field)] = &member.value();
    }
    const auto read = [this](Field field, std::initializer_list<const json::value *> values) {
        texts[kTextSlot[std::size_t(field)]].read(values);
    };
    read(Field::id, {in(Field::id), in(Field::productId), in(Field::goodsId)});
    read(Field::conditionLevel, {in(Field::conditionLevel), in(Field::condition)});
    read(Field::productType, {in(Field::productType), in(Field::type)});
    read(Field::categoryName, {in(Field::categoryName), in(Field::categoryNameCamel), in(Field::parentCategoryName)});
    read(Field::mainCategoryName, {in(Field::mainCategoryName), in(Field::parentCategoryName), in(Field::categoryName)});
    if (!full)
        return;
    readGroupTexts();
    read(Field::storage, {in(Field::storage), in(Field::capacity), in(Field::memory)});
    read(Field::color, {in(Field::color), in(Field::colour)});
    read(Field::version, {in(Field::version), in(Field::channel)});
    read(Field::categoryId, {in(Field::categoryId), in(Field::categoryIdCamel), in(Field::parentCategoryId)});
    read(Field::mainCategoryId, {in(Field::mainCategoryId), in(Field::parentCategoryId), in(Field::categoryId)});
}

void Reading::readGroupTexts()
{
    texts[kTextSlot[std::size_t(Field::brand)]].read({in(Field::brand), in(Field::brandName)});
    texts[kTextSlot[std::size_t(Field::model)]].read({in(Field::model), in(Field::name), in(Field::title)});
    const json::value *imageSource = nullptr;
    for (Field field : {Field::images, Field::imageUrls, Field::photos, Field::imageList, Field::image}) {
        const json::value *value = in(field);
        if (value && !value->is_null()) {
            imageSource = value;
            break;
        }
    }
    keepImages = imageSource && imageSource == in(Field::images) && imageSource->is_array() &&
                 isCanonicalImageList(imageSource->get_array());
    if (!keepImages)
        images = shop_records::extractImages(imageSource);
    texts[kTextSlot[std::size_t(Field::retail)]].read({in(Field::retailPrice), in(Field::retail), in(Field::price)});
    texts[kTextSlot[std::size_t(Field::transfer)]].read(
        {in(Field::transferPrice), in(Field::transfer), in(Field::wholesalePrice), in(Field::peerPrice)});
    quantity = shop_records::toInt(in(Field::quantity));
    if (quantity < 1) {
        const qint64 stock = shop_records::toInt(in(Field::stockQuantity));
        quantity = stock >= 1 ? stock : shop_records::toInt(in(Field::stock));
    }
    CanonicalText &image = texts[kTextSlot[std::size_t(Field::image)]];
    if (keepImages) {
        const json::string &front = imageSource->get_array().front().get_string();
        image.view = std::string_view(front.data(), front.size());
    } else {
        image.set(images.isEmpty() ? shop_records::https(firstOf({in(Field::image), in(Field::cover), in(Field::pic)}))
                                   : images.first());
    }
}

// The normalised record of a reading in `arena` (see normalizeProduct), built in one pass: the source's members in
// their order, each canonical one with its new value, then the canonical members the source lacks in a fixed
// order - the record that setting each canonical key on a copy of the source gives. Every value is made once,
// in its place in the record.
json::object build(const Reading &reading, const json::storage_ptr &arena)
{
    const json::object &source = reading.source;
    const auto in = [&reading](Field field) { return reading.in(field); };
    const bool keepImages = reading.keepImages;
    const QStringList &images = reading.images;

    // The record: one table with room for every member it gains, each value made once, in its place.
    std::size_t gained = 0;
    for (Field field : kCanonicalOrder)
        gained += in(field) ? 0 : 1;
    json::object out(arena);
    out.reserve(source.size() + gained);
    const auto write = [&](std::string_view key, Field field) {
        switch (field) {
        case Field::quantity:
        case Field::stockQuantity:
            out.emplace(key, reading.quantity);
            return;
        case Field::images: {
            json::array &list = out.emplace(key, json::array_kind).first->value().get_array();
            list.reserve(std::size_t(images.size()));
            for (const QString &text : images) {
                const QByteArray utf8 = text.toUtf8();
                list.emplace_back(json::string_view(utf8.constData(), std::size_t(utf8.size())));
            }
            return;
        }
        case Field::isGrouped:
            out.emplace(key, false);
            return;
        case Field::groupItems:
            out.emplace(key, json::array_kind);
            return;
        default:
            out.emplace(key, json::string_view(reading.text(field)));
            return;
        }
    };
    // `name` and `formattedSpecs` are written last, over the record as it stands by then; a picture list already
    // in its final form stays as it is.
    const auto rewritten = [keepImages](Field field) {
        return kRewritten[std::size_t(field)] && !(keepImages && field == Field::images);
    };
    {
        std::uint32_t position = 0;
        for (const json::key_value_pair &member : source) {
            const Field field = reading.fieldAt[position++];
            if (field != Field::none && rewritten(field))
                write(member.key(), field);
            else
                out.emplace(member.key(), member.value());
        }
    }
    for (Field field : kCanonicalOrder)
        if (kRewritten[std::size_t(field)] && !in(field))
            write(nameOf(field), field);

    // The name is that of the record as it stands so far (with a `name` or `formattedSpecs` of the source still in
    // place); members of the source keep their positions.
    const auto slot = [&](Field field) -> json::value & {
        return in(field) ? (out.begin() + reading.positionOf[std::size_t(field)])->value()
                         : out.emplace(nameOf(field), nullptr).first->value();
    };
    const QByteArray name = getProductDisplayName(out).toUtf8();
    slot(Field::name).emplace_string().assign(json::string_view(name.constData(), std::size_t(name.size())));
    json::array &specs = slot(Field::formattedSpecs).emplace_array();
    for (Field field : {Field::storage, Field::color, Field::conditionLevel, Field::version})
        if (const std::string_view text = reading.text(field); !text.empty())
            specs.emplace_back(json::string_view(text));
    return out;
}

json::object normalized(const json::object &source, const json::storage_ptr &arena)
{
    const Reading reading(source);
    return build(reading, arena);
}

// What the grouping reads of one product: whether it is a new phone, its group key ("_" for none), its prices,
// quantity and whether it has a picture.
struct GroupFacts {
    bool newPhone = false;
    std::string key;
    double retail = 0;
    double transfer = 0;
    qint64 quantity = 0;
    bool hasPicture = false;
};

// The facts over the members of a record that is not empty; `quantity` is its quantity member's reading.
GroupFacts groupFacts(const Members &members, qint64 quantity)
{
    GroupFacts facts;
    facts.newPhone = isNewPhone(members);
    if (!facts.newPhone)
        return facts;
    facts.key = lowerFirst({in(members, Field::brand)});
    facts.key += '_';
    facts.key += lowerFirst({in(members, Field::model), in(members, Field::categoryName)});
    if (facts.key == "_")
        return facts;
    facts.retail = numberIn(in(members, Field::retail));
    facts.transfer = numberIn(in(members, Field::transfer));
    facts.quantity = quantity;
    const json::value *image = in(members, Field::image);
    if (const json::string *text = image ? image->if_string() : nullptr; text && isPlainText(*text))
        facts.hasPicture = !(text->size() == 4 && QByteArrayView(text->data(), 4).compare("null", Qt::CaseInsensitive) == 0);
    else
        facts.hasPicture = !firstOf({image}).isEmpty();
    return facts;
}

// The facts of the normalised record of a reading, without the record: its members are the source's, with the
// canonical ones the grouping reads taken from the reading. A canonical text that is the source's own stored text
// is that member; an empty one reads as no member (every reading below gives the same for "" and for none); any
// other is made as the text it is in the record. The prices and the picture are read for a new phone only.
GroupFacts normalizedGroupFacts(Reading &reading)
{
    Members members = reading.at;
    QVarLengthArray<json::value, 9> made;
    const auto take = [&](std::initializer_list<Field> fields) {
        for (Field field : fields) {
            const std::string_view text = reading.text(field);
            if (text.empty()) {
                members[std::size_t(field)] = nullptr;
            } else if (!reading.textIsStored(field, field)) {
                made.emplace_back(json::string(json::string_view(text)));
                members[std::size_t(field)] = &made.back();
            }
        }
    };
    take({Field::productType, Field::conditionLevel, Field::categoryName, Field::mainCategoryName});
    if (!isNewPhone(members))
        return {};
    reading.readGroupTexts();
    take({Field::brand, Field::model, Field::retail, Field::transfer, Field::image});
    return groupFacts(members, reading.quantity);
}

// The key the merge reads of the normalised record: that of its `id` text.
std::string normalizedIdKey(const Reading &reading)
{
    const std::string_view id = reading.text(Field::id);
    if (std::all_of(id.begin(), id.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        return std::string(id);
    const json::value text = json::string(json::string_view(id));
    return shopProductIdKey(&text);
}

} // namespace shop_product_records
} // namespace

namespace shop_records {

QString first(const json::object &record, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(record, keys, EmptyTexts::blankOrNull);
}

QString first(const QStringList &texts)
{
    return firstNonEmptyText(texts, EmptyTexts::blankOrNull);
}

qint64 toInt(const json::value *value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return int64OfNumber(*value).value_or(0);
    bool ok = false;
    const qint64 parsed = valueText(*value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QString https(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (shop_product_records::isEmptyWord(trimmed))
        return {};
    if (trimmed.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + trimmed;
    if (trimmed.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + trimmed.mid(7);
    return trimmed;
}

QStringList extractImages(const json::value *value)
{
    QStringList out;
    shop_product_records::walkImages(value, 0, out);
    return out;
}

bool isNewPhone(const json::object &product)
{
    return !product.empty() && shop_product_records::isNewPhone(shop_product_records::membersOf(product));
}

json::object normalizeProduct(const json::object &product, json::storage_ptr storage)
{
    return shop_product_records::normalized(product, storage);
}

json::object normalizeProduct(json::object &&product)
{
    const json::object source = std::move(product);
    return shop_product_records::normalized(source, source.storage());
}

std::shared_ptr<json::array> makeProductList()
{
    return std::make_shared<json::array>(json::make_shared_resource<json::monotonic_resource>());
}

json::array parseProductRows(const json::object &reply)
{
    static const ResponseParser::Keys keys = {"products", "list", "items", "records", "data"};
    json::array rows;
    for (const json::value &element : ResponseParser::extractList(reply, keys)) {
        const json::object *row = element.if_object();
        if (row && !row->empty())
            rows.push_back(*row);
    }
    return rows;
}

json::object sanitizeForAccess(const json::object &product, bool viewingOtherStore, bool peerShare)
{
    if (!viewingOtherStore)
        return product;
    ProductPreviewOptions options;
    options.publicOnly = true;
    options.includePeerPrice = peerShare;
    return buildProductPreviewPayload(product, options);
}

QString rangeText(double min, double max)
{
    using shop_product_records::formatAmount;
    if (std::isfinite(min) && min > 0) {
        if (max > 0 && std::abs(max - min) >= 0.0001)
            return formatAmount(min) + QLatin1Char('-') + formatAmount(max);
        return formatAmount(min);
    }
    return max > 0 ? formatAmount(max) : QString();
}

// One product of the list (see ShopProductList). `source` is a value of one of the list's sources; for a product
// still to be normalised, `idKey` and `facts` are those of its normalised record, worked out when it came in, and
// `made` holds that record once made; a record taken as it stands has its facts read when grouped.
struct ShopProductList::Product {
    const json::value *source = nullptr;
    bool normalize = false;
    std::string idKey;
    shop_product_records::GroupFacts facts;
    mutable std::unique_ptr<json::object> made;

    const json::object &record() const
    {
        if (!normalize)
            return objectOrEmpty(*source);
        if (!made)
            made = std::make_unique<json::object>(shop_product_records::normalized(source->get_object(), {}));
        return *made;
    }
};

ShopProductList::ShopProductList() = default;
ShopProductList::ShopProductList(ShopProductList &&) noexcept = default;
ShopProductList &ShopProductList::operator=(ShopProductList &&) noexcept = default;
ShopProductList::~ShopProductList() = default;

ShopProductList ShopProductList::normalize(std::shared_ptr<const json::array> rows)
{
    ShopProductList out;
    if (!rows)
        return out;
    out.m_products.reserve(rows->size());
    for (const json::value &row : *rows) {
        const json::object *source = row.if_object();
        if (!source)
            continue;
        Product product;
        product.source = &row;
        product.normalize = true;
        shop_product_records::Reading reading(*source, false);
        product.idKey = shop_product_records::normalizedIdKey(reading);
        product.facts = shop_product_records::normalizedGroupFacts(reading);
        out.m_products.push_back(std::move(product));
    }
    out.m_sources.push_back(std::move(rows));
    return out;
}

ShopProductList ShopProductList::of(std::shared_ptr<const json::array> records)
{
    ShopProductList out;
    if (!records)
        return out;
    out.m_products.reserve(records->size());
    for (const json::value &record : *records) {
        Product product;
        product.source = &record;
        product.idKey = shopProductIdKey(member(record, "id"));
        out.m_products.push_back(std::move(product));
    }
    out.m_sources.push_back(std::move(records));
    return out;
}

std::size_t ShopProductList::size() const
{
    return m_products.size();
}

const json::object &ShopProductList::at(std::size_t position) const
{
    static const json::object empty;
    return position < m_products.size() ? m_products[position].record() : empty;
}

void ShopProductList::merge(ShopProductList &&page)
{
    m_sources.insert(m_sources.end(), std::make_move_iterator(page.m_sources.begin()),
                     std::make_move_iterator(page.m_sources.end()));
    std::vector<Product> incoming = std::move(page.m_products);
    // Nothing before the page: the page itself becomes the list, merged in place like an existing list.
    if (m_products.empty())
        std::swap(m_products, incoming);
    std::vector<Product> &existing = m_products;
    mergeShopItemsById(existing, incoming, [](const Product &item) { return std::string(item.idKey); });
}

json::array ShopProductList::toArray() const
{
    json::array out;
    out.reserve(m_products.size());
    for (const Product &product : m_products)
        out.push_back(product.normalize ? json::value(json::object(product.record(), json::storage_ptr()))
                                        : json::value(*product.source, json::storage_ptr()));
    return out;
}

const json::object &ShopDisplayList::at(std::size_t row) const
{
    static const json::object empty;
    if (row >= m_rows.size())
        return empty;
    const std::int64_t entry = m_rows[row];
    if (entry < 0)
        return objectOrEmpty(m_groups[static_cast<std::size_t>(~entry)]);
    const auto position = static_cast<std::size_t>(entry);
    return m_products ? m_products->at(position) : empty;
}

std::int64_t ShopDisplayList::productPosition(std::size_t row) const
{
    return row < m_rows.size() && m_rows[row] >= 0 ? m_rows[row] : -1;
}

json::array ShopDisplayList::groupItems(std::size_t row) const
{
    // Copies go to the default storage: a copy may outlive the list.
    json::array out;
    if (row >= m_rows.size() || m_rows[row] >= 0 || !m_products)
        return out;
    const std::vector<std::size_t> &members = m_members[static_cast<std::size_t>(~m_rows[row])];
    out.reserve(members.size());
    for (std::size_t position : members)
        if (position < m_products->size())
            out.push_back(json::object(m_products->at(position), json::storage_ptr()));
    return out;
}

json::object ShopDisplayList::fullItem(std::size_t row) const
{
    json::object item(at(row), json::storage_ptr());
    if (productPosition(row) < 0 && row < m_rows.size())
        item["groupItems"] = groupItems(row);
    return item;
}

json::array ShopDisplayList::toArray() const
{
    json::array out;
    out.reserve(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        out.push_back(fullItem(row));
    return out;
}

const ShopProductList &ShopDisplayList::products() const
{
    static const ShopProductList empty;
    return m_products ? *m_products : empty;
}

ShopDisplayList groupNewPhones(std::shared_ptr<const json::array> products)
{
    return groupNewPhones(std::make_shared<const ShopProductList>(ShopProductList::of(std::move(products))));
}

ShopDisplayList groupNewPhones(std::shared_ptr<const ShopProductList> products)
{
    struct Group {
        std::size_t first = 0;
        std::string key;
        // Whether the first member has no picture, and the later member whose picture the card shows then.
        bool needsPicture = false;
        std::optional<std::size_t> pictureFrom;
        qint64 quantity = 0;
        double retailMin = std::numeric_limits<double>::infinity();
        double retailMax = 0;
        double transferMin = std::numeric_limits<double>::infinity();
        double transferMax = 0;
    };
    ShopDisplayList out;
    out.m_products = products ? std::move(products) : std::make_shared<const ShopProductList>();
    const ShopProductList &list = *out.m_products;
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    std::vector<std::int64_t> others;
    std::vector<std::int64_t> keyless;
    others.reserve(list.size());
    for (std::size_t position = 0; position < list.size(); ++position) {
        const ShopProductList::Product &product = list.m_products[position];
        shop_product_records::GroupFacts readFacts;
        if (!product.normalize) {
            // A record as it stands: every member the grouping reads, found by one walk over it.
            const json::object *item = product.source->if_object();
            if (item && !item->empty())
                readFacts = shop_product_records::groupFacts(shop_product_records::membersOf(*item),
                                                             toInt(member(*item, "quantity")));
        }
        const shop_product_records::GroupFacts &facts = product.normalize ? product.facts : readFacts;
        if (!facts.newPhone) {
            others.push_back(static_cast<std::int64_t>(position));
            continue;
        }
        if (facts.key == "_") {
            keyless.push_back(static_cast<std::int64_t>(position));
            continue;
        }
        const auto [found, added] = groupOf.try_emplace(facts.key, groups.size());
        if (added) {
            Group group;
            group.first = position;
            group.key = facts.key;
            group.needsPicture = !facts.hasPicture;
            group.quantity = facts.quantity;
            group.retailMin = facts.retail > 0 ? facts.retail : std::numeric_limits<double>::infinity();
            group.retailMax = facts.retail;
            group.transferMin = facts.transfer > 0 ? facts.transfer : std::numeric_limits<double>::infinity();
            group.transferMax = facts.transfer;
            groups.push_back(std::move(group));
            out.m_members.push_back({position});
            continue;
        }
        Group &group = groups[found->second];
        out.m_members[found->second].push_back(position);
        group.quantity = saturatingAdd(group.quantity, facts.quantity);
        if (facts.retail > 0 && facts.retail < group.retailMin)
            group.retailMin = facts.retail;
        if (facts.retail > group.retailMax)
            group.retailMax = facts.retail;
        if (facts.transfer > 0 && facts.transfer < group.transferMin)
            group.transferMin = facts.transfer;
        if (facts.transfer > group.transferMax)
            group.transferMax = facts.transfer;
        if (group.needsPicture && !group.pictureFrom && facts.hasPicture)
            group.pictureFrom = position;
    }
    out.m_groups.reserve(groups.size());
    out.m_rows.reserve(groups.size() + others.size() + keyless.size());
    for (std::size_t index = 0; index < groups.size(); ++index) {
        const Group &group = groups[index];
        // The card starts as a copy of its first product, so it keeps that product's keys in their order.
        // In the default storage: the display list is rebuilt for every page.
        json::object card(list.at(group.first), json::storage_ptr());
        json::string id("group_");
        id.append(group.key);
        card["id"] = std::move(id);
        card["isGrouped"] = true;
        if (group.pictureFrom) {
            const json::object &source = list.at(*group.pictureFrom);
            card["image"] = source.at("image");
            if (const json::value *images = member(source, "images"))
                card["images"] = *images;
        }
        card["groupItems"] = json::array();
        card["quantity"] = group.quantity;
        card["retail"] = toJsonString(rangeText(group.retailMin, group.retailMax));
        card["transfer"] = toJsonString(rangeText(group.transferMin, group.transferMax));
        out.m_groups.push_back(std::move(card));
        out.m_rows.push_back(~static_cast<std::int64_t>(index));
    }
    out.m_rows.insert(out.m_rows.end(), others.begin(), others.end());
    out.m_rows.insert(out.m_rows.end(), keyless.begin(), keyless.end());
    return out;
}

json::array buildCategories(const json::object &reply, const json::array &items)
{
    return shop_product_records::buildCategories(reply, items.size(),
                                                 [&items](std::size_t at) -> const json::object & { return objectOrEmpty(items[at]); });
}

json::array buildCategories(const json::object &reply, const ShopDisplayList &items)
{
    return shop_product_records::buildCategories(reply, items.size(),
                                                 [&items](std::size_t at) -> const json::object & { return items.at(at); });
}


bool hasCategory(const json::array &categories, const QString &id)
{
    return shop_product_records::categoryEntry(categories, id) != nullptr;
}

QString serverCategoryId(const json::array &categories, const QString &selectedId)
{
    const json::object *entry = shop_product_records::categoryEntry(categories, selectedId);
    return entry ? first(*entry, {"server_filter_id", "id"}) : selectedId;
}

json::array visibleProducts(const json::array &displayItems, const QString &selectedId, const json::array &categories)
{
    if (selectedId == QLatin1String("all"))
        return displayItems;
    const QString selectedName = shop_product_records::categoryName(categories, selectedId);
    json::array out;
    for (const json::value &value : displayItems)
        if (shop_product_records::inCategory(objectOrEmpty(value), selectedId, selectedName))
            out.push_back(value);
    return out;
}

std::vector<std::size_t> visibleRows(const ShopDisplayList &items, const QString &selectedId, const json::array &categories)
{
    std::vector<std::size_t> rows;
    rows.reserve(items.size());
    const bool all = selectedId == QLatin1String("all");
    const QString selectedName = all ? QString() : shop_product_records::categoryName(categories, selectedId);
    for (std::size_t row = 0; row < items.size(); ++row)
        if (all || shop_product_records::inCategory(items.at(row), selectedId, selectedName))
            rows.push_back(row);
    return rows;
}

QString money(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("0") || text == QLatin1String("0.0"))
        return {};
    if (text.contains(QLatin1Char('-'))) {
        const QStringList parts = text.split(QLatin1Char('-'));
        if (parts.size() == 2) {
            const QString low = money(parts.at(0));
            const QString high = money(parts.at(1));
            if (!low.isEmpty() && !high.isEmpty()) {
                if (low == high)
                    return low;
                QString range = low + QLatin1Char('-') + high;
                return range.remove(QChar(0xA5));
            }
        }
    }
    QString plain = text;
    plain.remove(QChar(0xA5)).remove(QLatin1Char(','));
    bool ok = false;
    const double number = plain.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return text.startsWith(QChar(0xA5)) ? text : QString(QChar(0xA5)) + text;
    if (number <= 0)
        return {};
    return QString(QChar(0xA5)) + shop_product_records::formatAmount(number);
}

QString money(const json::value *value)
{
    return money(value ? valueText(*value) : QString());
}

QString normalizeUserId(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("0") || trimmed == QLatin1String("null"))
        return {};
    return trimmed;
}

QString userIdFromStoreId(const QString &storeId)
{
    static const QString prefix = QStringLiteral("store_user_");
    const QString trimmed = storeId.trimmed();
    if (trimmed.startsWith(prefix) && trimmed.size() > prefix.size())
        return shop_records::normalizeUserId(trimmed.mid(prefix.size()));
    return {};
}

QStringList targetCandidates(const QString &userId, const QString &ownerUserId, const QString &storeId)
{
    QStringList out;
    for (const QString &raw : {userId, ownerUserId, userIdFromStoreId(storeId)}) {
        const QString id = shop_records::normalizeUserId(raw);
        if (!id.isEmpty() && !out.contains(id))
            out << id;
    }
    return out;
}

QString normalizeShareType(const QString &text)
{
    return text.trimmed().toLower() == QLatin1String("peer") ? QStringLiteral("peer") : QStringLiteral("customer");
}

void captureShareTokens(const json::object &reply, const QString &shareType, QHash<QString, QString> &tokens)
{
    const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
    const json::object &data = objectOrEmpty(unwrapped);
    const json::object *maps[] = {memberObject(reply, "share_tokens"), memberObject(reply, "shareTokens"),
                                  memberObject(data, "share_tokens"), memberObject(data, "shareTokens")};
    for (const json::object *map : maps) {
        if (!map)
            continue;
        for (const auto &entry : *map) {
            const QString token = ShopShareTokenService::normalizeToken(valueText(entry.value()));
            if (!token.isEmpty())
                tokens.insert(normalizeShareType(toQString(entry.key())), token);
        }
    }
    QString single;
    for (const json::object *source : {&reply, &data}) {
        for (std::string_view key : {"share_token", "shareToken"}) {
            const json::value *value = member(*source, key);
            if (!single.isEmpty() || !value || value->is_null())
                continue;
            const QString text = valueText(*value).trimmed();
            if (!shop_product_records::isEmptyWord(text))
                single = text;
        }
    }
    single = ShopShareTokenService::normalizeToken(single);
    if (!single.isEmpty())
        tokens.insert(normalizeShareType(shareType), single);
}

bool hasMorePages(const json::object &reply, int rowCount, bool reset, qsizetype mergedSize, qsizetype previousSize,
                  int pageSize)
{
    const std::optional<bool> flag = ResponseParser::extractHasMore(reply);
    if (flag.has_value() && !*flag)
        return false;
    if (!flag.has_value() && rowCount < pageSize)
        return false;
    if (rowCount == 0)
        return false;
    if (!reset && mergedSize <= previousSize)
        return false;
    return true;
}

json::object extractStoreMap(const json::object &reply, const QString &currentName)
{
    json::object store;
    if (std::optional<json::object> single = ResponseParser::extractSingleMap(reply))
        store = std::move(*single);
    else
        store = objectOrEmpty(ResponseParser::unwrapDataMap(reply));
    if (store.empty())
        return {};
    const auto text = [](const QString &value) { return json::value(toJsonString(value)); };
    json::object out;
    out["name"] = text(first({first(store, {"name", "shop_name", "store_name"}), currentName}));
    out["phone"] = text(first(store, {"phone", "store_phone", "mobile", "tel"}));
    out["storePhone"] = text(first(store, {"store_phone", "phone", "mobile"}));
    out["address"] = text(first(store, {"address", "shop_address", "location"}));
    out["storefront"] = text(https(first(store, {"storefront", "shop_storefront", "cover", "banner"})));
    out["qr_code"] = text(first(store, {"qr_code", "qrcode"}));
    return out;
}

int gridColumns(int width)
{
    if (width >= 1500)
        return 6;
    if (width >= 720)
        return 5;
    if (width >= 520)
        return 4;
    return 3;
}

} // namespace shop_records
