#include "features/inventory/catalogue/entry_category_group_set.h"

#include "core/product/search_matcher.h"
#include "core/utils/json_value.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_category_series.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A category id as its trimmed text compares: a whole number written plainly ("7", not "07", "+7" or "-0") is
// held as that number, so 7, "7" and " 7 " are one id without a text being made for each; any other id keeps its
// text. Each text maps to exactly one id and back, so ids are equal exactly when their texts are.
struct EntryCategoryId {
    std::int64_t number = 0;
    QString text; // an id that is no plain whole number; empty (and no number): no id
    bool isNumber = false;

    bool isEmpty() const { return !isNumber && text.isEmpty(); }
    QString toString() const { return isNumber ? QString::number(number) : text; }
    bool operator==(const EntryCategoryId &other) const
    {
        return isNumber == other.isNumber && (isNumber ? number == other.number : text == other.text);
    }
};

size_t qHash(const EntryCategoryId &id, size_t seed = 0)
{
    return id.isNumber ? qHash(id.number, seed) : qHash(id.text, seed);
}

// What a name alone decides, worked out once per process rather than once per load (the tables behind it never
// change): its prepared search text, whether it names an accessory or "all categories", the brand key the name
// itself names, and its series under each brand key met so far. Found by the name's UTF-8 bytes, so a name read
// again costs no conversion. Used on the UI thread only.
struct EntryCategoryNameFacts {
    QString text;
    bool accessory = false;  // holds "配件" or "维修工具"
    bool everything = false; // "全部分类"
    bool haystackRead = false, brandRead = false;
    SearchHaystack haystack;
    QString brandKey; // entryCategoryBrandKeyOfText of the text
    // Series by brand key; entries keep their address (records point at them).
    struct Series {
        QString brandKey;
        EntryCategorySeriesInfo info;
        std::size_t keyHash = 0; // of info.seriesKey: most series told apart without comparing keys
    };
    std::vector<std::unique_ptr<Series>> series;
};

// One category as the pipeline read it. `row` is the delivered row (or a map the set owns); for a row of the
// delivered tree the texts are what normalising made of it, for any other map they are read as they stand.
struct EntryCategoryRecord {
    const json::object *row = nullptr;
    bool normalized = false; // the map is a delivered row: group() writes the normalised entries over it
    EntryCategoryId id, parentId;
    EntryCategoryNameFacts *name = nullptr;       // the trimmed name
    EntryCategoryNameFacts *shown = nullptr;      // the name as shown and searched (a map's own, untrimmed)
    EntryCategoryNameFacts *parentName = nullptr; // none: no parent name
    int forNewPhone = 0, isAccessory = 0;
    std::int64_t count = 0; // the stock count, for a model of a group
    const json::value *countValue = nullptr;          // the first filled count entry of a delivered row
    const EntryCategorySeriesInfo *series = nullptr; // its series under the group's brand; none: it stands alone
    std::size_t seriesHash = 0;                      // of its series key
    bool accessory = false;          // EntryCategoryType::isAccessory of the normalised node
    bool accessoryCandidate = false; // EntryCategoryGroups::isAccessoryCandidate of it
    bool serverOrder = false;        // the row carries `sort_order` or `sortOrder`
    const json::value *brandName = nullptr, *brand = nullptr; // the row's own brand entries
};

// A group's series: positions in the group's children.
struct EntryCategorySeriesGroup {
    const EntryCategorySeriesInfo *info = nullptr; // none: a model standing alone, keyed by its position
    std::size_t keyHash = 0;
    std::uint32_t first = 0, size = 0;             // its items in the group's `seriesItems`
    std::int64_t total = 0;
    bool single = false;
};

struct EntryCategoryGroupSet::Data {
    std::shared_ptr<const json::array> rows;
    std::vector<std::unique_ptr<json::object>> owned; // virtual groups and the maps of fromGroups
    std::vector<EntryCategoryRecord> records;
    // Names met once the process-wide table is full: this set's own.
    std::vector<std::unique_ptr<EntryCategoryNameFacts>> ownNames;
};

struct EntryCategoryGroupSet::Group {
    std::uint32_t record = 0;
    bool fillParent = false; // models take the group's id and name where they have no parent of their own
    std::vector<std::uint32_t> children; // records
    std::vector<EntryCategorySeriesGroup> series;
    std::vector<std::uint32_t> seriesItems; // positions in `children`, series after series
};

namespace {
namespace entry_category_group_set {

using Record = EntryCategoryRecord;
using NameFacts = EntryCategoryNameFacts;
using CategoryId = EntryCategoryId;
using Data = EntryCategoryGroupSet::Data;
using Group = EntryCategoryGroupSet::Group;
using inventory_operation::flagInt;

constexpr std::uint32_t kNoRecord = std::numeric_limits<std::uint32_t>::max();

enum class Kind { used, fresh, accessory, none };

Kind kindOf(const QString &scope)
{
    if (scope == QLatin1String("used"))
        return Kind::used;
    if (scope == QLatin1String("new"))
        return Kind::fresh;
    if (scope == QLatin1String("accessory"))
        return Kind::accessory;
    return Kind::none;
}

bool isTrue(const json::object &o, std::string_view key)
{
    const json::value *value = o.if_contains(key);
    return value && value->is_bool() && value->as_bool();
}

bool sameAsciiLetters(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((text[i] | 0x20) != lower[i])
            return false;
    }
    return true;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The number a plain whole-number text stands for: digits, an optional leading minus, no leading zero, in range.
std::optional<std::int64_t> plainNumber(std::string_view text)
{
    if (text.empty() || text.size() > 20)
        return std::nullopt;
    const bool negative = text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || (digits.front() == '0' && (digits.size() > 1 || negative)))
        return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

CategoryId idOfText(const QString &text)
{
    if (text.size() <= 20) {
        char latin[20];
        bool ascii = true;
        for (qsizetype i = 0; i < text.size() && ascii; ++i) {
            const char16_t c = text[i].unicode();
            ascii = c < 0x80;
            latin[i] = char(c);
        }
        if (ascii) {
            if (const auto number = plainNumber(std::string_view(latin, std::size_t(text.size()))))
                return CategoryId{*number, {}, true};
        }
    }
    return CategoryId{0, text, false};
}

// The id of one row entry (its trimmed text), or none when that text is blank or "null".
std::optional<CategoryId> idOf(const json::value *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    if (value->is_int64())
        return CategoryId{value->get_int64(), {}, true};
    if (value->is_string()) {
        std::string_view text = value->get_string();
        if (std::all_of(text.begin(), text.end(), [](char c) { return (unsigned char)c < 0x80; })) {
            while (!text.empty() && isAsciiSpace(text.front()))
                text.remove_prefix(1);
            while (!text.empty() && isAsciiSpace(text.back()))
                text.remove_suffix(1);
            if (text.empty() || sameAsciiLetters(text, "null"))
                return std::nullopt;
            if (const auto number = plainNumber(text))
                return CategoryId{*number, {}, true};
            return CategoryId{0, QString::fromLatin1(text.data(), qsizetype(text.size())), false};
        }
    }
    const QString text = valueText(*value).trimmed();
    if (isEmptyText(text, EmptyTexts::blankOrNull))
        return std::nullopt;
    return idOfText(text);
}

std::optional<CategoryId> firstId(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (auto id = idOf(value))
            return id;
    }
    return std::nullopt;
}

// Whether UTF-8 bytes start and end with a character that is surely no white space, so trimming the text they
// make would change nothing. White space beyond ASCII starts with the bytes C2, E1, E2 or E3 (U+0085, U+00A0,
// U+1680, U+2000-U+205F, U+3000); EF (a byte order mark) is left to the slow path too.
bool surelyTrimmed(std::string_view bytes)
{
    if (bytes.empty())
        return false;
    const auto byte = [&bytes](std::size_t i) { return (unsigned char)bytes[i]; };
    const unsigned char first = byte(0), last = byte(bytes.size() - 1);
    const bool firstPlain = (first > 0x20 && first < 0x80) || (first >= 0xC3 && first != 0xE1 && first != 0xE2
                                                               && first != 0xE3 && first != 0xEF);
    if (!firstPlain)
        return false;
    if (last > 0x20 && last < 0x80)
        return true;
    if (last < 0x80 || last > 0xBF) // ASCII space or control, or a lead byte cut short
        return false;
    const std::size_t n = bytes.size();
    if (n >= 2 && byte(n - 2) == 0xC2)
        return false;
    if (n >= 3 && (byte(n - 3) == 0xE1 || byte(n - 3) == 0xE2 || byte(n - 3) == 0xE3))
        return false;
    return true;
}

NameFacts makeFacts(QString text)
{
    NameFacts facts;
    facts.accessory = text.contains(QStringLiteral("配件")) || text.contains(QStringLiteral("维修工具"));
    facts.everything = text == QStringLiteral("全部分类");
    facts.text = std::move(text);
    return facts;
}

constexpr std::size_t kKnownNames = 50'000;

// The facts of a name given as UTF-8 bytes (`text`, when given, is the same name already made).
NameFacts &factsOf(Data &d, std::string_view bytes, const QString *text = nullptr)
{
    // Records point at the facts, so the table is never cleared: once full, a set keeps its new names itself.
    static QHash<QByteArray, NameFacts *> known;
    static std::deque<NameFacts> kept;
    const auto found = known.constFind(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    if (found != known.constEnd())
        return **found;
    NameFacts facts = makeFacts(text ? *text : toQString(json::string_view(bytes.data(), bytes.size())));
    if (std::size_t(known.size()) >= kKnownNames) {
        d.ownNames.push_back(std::make_unique<NameFacts>(std::move(facts)));
        return *d.ownNames.back();
    }
    NameFacts &added = kept.emplace_back(std::move(facts));
    known.insert(QByteArray(bytes.data(), qsizetype(bytes.size())), &added);
    return added;
}

NameFacts &factsOf(Data &d, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return factsOf(d, std::string_view(bytes.constData(), std::size_t(bytes.size())), &text);
}

// The name one row entry gives (its trimmed text), or none when that text is blank or "null".
NameFacts *nameOf(Data &d, const json::value *value)
{
    if (!value || value->is_null())
        return nullptr;
    if (value->is_string()) {
        const std::string_view bytes = value->get_string();
        if (bytes.empty())
            return nullptr;
        if (surelyTrimmed(bytes))
            return sameAsciiLetters(bytes, "null") ? nullptr : &factsOf(d, bytes);
    }
    const QString text = valueText(*value).trimmed();
    if (isEmptyText(text, EmptyTexts::blankOrNull))
        return nullptr;
    return &factsOf(d, text);
}

NameFacts *firstName(Data &d, std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (NameFacts *name = nameOf(d, value))
            return name;
    }
    return nullptr;
}

const QString &text(const NameFacts *facts)
{
    static const QString none;
    return facts ? facts->text : none;
}

const SearchHaystack &haystackOf(NameFacts &facts)
{
    if (!facts.haystackRead) {
        facts.haystack = SearchMatcher::prepareHaystack(QStringList{facts.text});
        facts.haystackRead = true;
    }
    return facts.haystack;
}

// The brand key the name itself names (entryCategoryBrandKeyOfText).
const QString &ownBrandKey(NameFacts &facts)
{
    if (!facts.brandRead) {
        facts.brandKey = entryCategoryBrandKeyOfText(facts.text);
        facts.brandRead = true;
    }
    return facts.brandKey;
}

// The brand key one text names, "null" counting as empty (entry_category_series' own reading).
const QString &brandKeyOf(NameFacts *facts)
{
    static const QString none;
    if (!facts || facts->text == QLatin1String("null"))
        return none;
    return ownBrandKey(*facts);
}

const NameFacts::Series &seriesOf(NameFacts &facts, const QString &brandKey)
{
    for (const auto &entry : facts.series) {
        if (entry->brandKey == brandKey)
            return *entry;
    }
    EntryCategorySeriesInfo info = entryCategorySeriesInfoOf(brandKey, facts.text);
    const std::size_t keyHash = qHash(info.seriesKey);
    facts.series.push_back(std::make_unique<NameFacts::Series>(NameFacts::Series{brandKey, std::move(info), keyHash}));
    return *facts.series.back();
}

// EntryCategoryType::of of the normalised node (its flags are whole numbers: only 0 and 1 decide).
Kind typeOf(const Record &r, const Record *parent)
{
    if ((parent && parent->accessory) || r.accessory)
        return Kind::accessory;
    if (r.forNewPhone == 1)
        return Kind::fresh;
    if (r.forNewPhone == 0)
        return Kind::used;
    if (parent && parent->forNewPhone == 1)
        return Kind::fresh;
    return Kind::used;
}

// The entries of a row the pipeline reads, found in one pass over the row.
enum Slot {
    sId, sCategoryId, sValue, sName, sCategoryName, sLabel, sTitle, sParentId, sParentName, sParentCategoryName,
    sMainCategoryName, sBrand, sForNewPhone, sIsAccessory, sChildren, sCategoryType, sEntryType, sSortOrder,
    sSortOrderCamel, sBrandName, sProductCount, sStockCount, sTotalQuantity, sCount, sSlots
};

// A key of the length `size` is the name: compared with a fixed size, so no library call is made per key.
bool is(std::string_view key, const char *name, std::size_t size)
{
    return std::memcmp(key.data(), name, size) == 0;
}

int slotOf(std::string_view key)
{
    // By length first: most keys of a row are told apart without comparing any text.
    switch (key.size()) {
    case 2:
        return is(key, "id", 2) ? sId : -1;
    case 4:
        return is(key, "name", 4) ? sName : -1;
    case 5:
        if (is(key, "value", 5))
            return sValue;
        if (is(key, "label", 5))
            return sLabel;
        if (is(key, "title", 5))
            return sTitle;
        if (is(key, "brand", 5))
            return sBrand;
        return is(key, "count", 5) ? sCount : -1;
    case 8:
        return is(key, "children", 8) ? sChildren : -1;
    case 9:
        if (is(key, "parent_id", 9))
            return sParentId;
        return is(key, "sortOrder", 9) ? sSortOrderCamel : -1;
    case 10:
        if (is(key, "entry_type", 10))
            return sEntryType;
        if (is(key, "sort_order", 10))
            return sSortOrder;
        return is(key, "brand_name", 10) ? sBrandName : -1;
    case 11:
        if (is(key, "parent_name", 11))
            return sParentName;
        if (is(key, "category_id", 11))
            return sCategoryId;
        return is(key, "stock_count", 11) ? sStockCount : -1;
    case 12:
        return is(key, "is_accessory", 12) ? sIsAccessory : -1;
    case 13:
        if (is(key, "product_count", 13))
            return sProductCount;
        if (is(key, "for_new_phone", 13))
            return sForNewPhone;
        if (is(key, "category_name", 13))
            return sCategoryName;
        return is(key, "category_type", 13) ? sCategoryType : -1;
    case 14:
        return is(key, "total_quantity", 14) ? sTotalQuantity : -1;
    case 18:
        return is(key, "main_category_name", 18) ? sMainCategoryName : -1;
    case 20:
        return is(key, "parent_category_name", 20) ? sParentCategoryName : -1;
    default:
        return -1;
    }
}

// The entries of one row by slot, found in one pass over its keys.
class RowEntries
{
public:
    explicit RowEntries(const json::object &row)
    {
        for (const json::key_value_pair &entry : row) {
            const int slot = slotOf(entry.key());
            if (slot >= 0) {
                values[slot] = &entry.value();
                found |= 1u << slot;
            }
        }
    }

    // Only the slots found are read: the table is not cleared for every row.
    const json::value *operator[](Slot slot) const { return found & (1u << slot) ? values[slot] : nullptr; }

private:
    const json::value *values[sSlots];
    std::uint32_t found = 0;
};

bool typedAccessory(const json::value *value)
{
    return value && value->is_string() && value->get_string() == "accessory";
}

const json::value *firstFilled(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (value && !value->is_null())
            return value;
    }
    return nullptr;
}

// Records by whole-number id: open addressing over a table of a power of two slots, at most half of them used.
// Every category of a load passes through it. Ids are mostly a database's running numbers, so an id's own low
// bits place it: neighbours land side by side and a look-up touches memory in order. Ids that crowd one place
// (say, all multiples of a large power of two) make the table scatter them by a multiplicative hash instead.
class NumberIndex
{
public:
    void reserve(std::size_t count)
    {
        std::size_t capacity = 16;
        while (capacity < 2 * count)
            capacity *= 2;
        if (capacity > slots.size())
            rehash(capacity);
    }

    std::uint32_t find(std::int64_t id) const
    {
        if (slots.empty())
            return kNoRecord;
        for (std::size_t i = home(id);; i = (i + 1) & (slots.size() - 1)) {
            const Slot &slot = slots[i];
            if (slot.record == kNoRecord || slot.id == id)
                return slot.record;
        }
    }

    // Adds an id that is not in the index yet.
    void insert(std::int64_t id, std::uint32_t record)
    {
        if (2 * (used + 1) > slots.size())
            rehash(std::max<std::size_t>(16, 2 * slots.size()));
        std::size_t i = home(id);
        std::size_t probes = 0;
        while (slots[i].record != kNoRecord) {
            i = (i + 1) & (slots.size() - 1);
            if (++probes > kLongestRun && !scattered) {
                scattered = true;
                rehash(slots.size());
                insert(id, record);
                return;
            }
        }
        slots[i] = Slot{id, record};
        ++used;
    }

private:
    struct Slot {
        std::int64_t id = 0;
        std::uint32_t record = kNoRecord; // none: the slot is free
    };

    static constexpr std::size_t kLongestRun = 32;

    std::size_t home(std::int64_t id) const
    {
        if (!scattered)
            return std::size_t(id) & (slots.size() - 1);
        return std::size_t((std::uint64_t(id) * 0x9E3779B97F4A7C15ull) >> shift);
    }

    void rehash(std::size_t capacity)
    {
        std::vector<Slot> old = std::move(slots);
        slots.assign(capacity, Slot{});
        shift = 64 - std::countr_zero(capacity);
        used = 0;
        for (const Slot &slot : old) {
            if (slot.record != kNoRecord)
                insert(slot.id, slot.record);
        }
    }

    std::vector<Slot> slots;
    std::size_t used = 0;
    int shift = 64;
    bool scattered = false;
};

// The records by id (ids are unique once read).
struct IdIndex {
    NumberIndex numbers;
    QHash<QString, std::uint32_t> texts;

    std::uint32_t find(const CategoryId &id) const
    {
        return id.isNumber ? numbers.find(id.number) : texts.value(id.text, kNoRecord);
    }
};

class Builder
{
public:
    explicit Builder(Data &data) : d(data) {}

    // Rows and their children: deeper rows are rare and grow the records as they come.
    static std::size_t expectedNodes(const json::array &rows)
    {
        std::size_t count = rows.size();
        for (const json::value &row : rows) {
            if (const json::array *children = row.is_object() ? memberArray(row.as_object(), "children") : nullptr)
                count += children->size();
        }
        return count;
    }

    void reserve(std::size_t nodes)
    {
        d.records.reserve(nodes + 1);
        ids.numbers.reserve(qsizetype(nodes));
    }

    void visit(const json::object &row, std::uint32_t parent)
    {
        const RowEntries at(row);
        std::optional<CategoryId> id = firstId({at[sId], at[sCategoryId], at[sValue]});
        if (!id || (!id->isNumber && id->text.size() == 3 && id->text.toLower() == QLatin1String("all"))
            || ids.find(*id) != kNoRecord)
            return;
        // A row without a name does not take its id: a later row may carry it.
        NameFacts *name = firstName(d, {at[sName], at[sCategoryName], at[sLabel], at[sTitle]});
        if (!name || name->everything)
            return;
        const std::uint32_t index = std::uint32_t(d.records.size());
        if (id->isNumber)
            ids.numbers.insert(id->number, index);
        else
            ids.texts.insert(id->text, index);
        Record &r = d.records.emplace_back();
        r.row = &row;
        r.normalized = true;
        r.id = std::move(*id);
        r.name = r.shown = name;
        if (auto parentId = firstId({at[sParentId]}))
            r.parentId = std::move(*parentId);
        else if (parent != kNoRecord)
            r.parentId = d.records[parent].id;
        r.parentName = firstName(d, {at[sParentName], at[sParentCategoryName], at[sMainCategoryName], at[sBrand]});
        if (!r.parentName && parent != kNoRecord)
            r.parentName = d.records[parent].name;
        r.forNewPhone = flagInt(at[sForNewPhone]);
        r.isAccessory = flagInt(at[sIsAccessory]);
        r.accessoryCandidate = r.isAccessory == 1 || name->accessory;
        r.accessory = r.accessoryCandidate || typedAccessory(at[sCategoryType]) || typedAccessory(at[sEntryType])
                      || (r.parentName && r.parentName->accessory);
        r.serverOrder = at[sSortOrder] || at[sSortOrderCamel];
        r.brandName = at[sBrandName];
        r.brand = at[sBrand];
        r.countValue = firstFilled({at[sProductCount], at[sStockCount], at[sTotalQuantity], at[sCount]});
        const json::array *children = at[sChildren] ? at[sChildren]->if_array() : nullptr;
        if (!children)
            return;
        for (const json::value &child : *children) {
            if (child.is_object() && !child.as_object().empty())
                visit(child.as_object(), index);
        }
    }

    IdIndex ids;

private:
    Data &d;
};

// For each record, the ones of `records` whose parent id is its id, in order (a parent id no record has is
// nobody's).
std::vector<std::vector<std::uint32_t>> childrenByParent(const Data &d, const IdIndex &ids,
                                                         const std::vector<std::uint32_t> &records)
{
    std::vector<std::vector<std::uint32_t>> byParent(d.records.size());
    const CategoryId *lastParent = nullptr;
    std::vector<std::uint32_t> *lastList = nullptr;
    for (const std::uint32_t r : records) {
        const CategoryId &parent = d.records[r].parentId;
        if (parent.isEmpty())
            continue;
        // Brothers come one after the other: their parent is found once.
        if (!lastParent || !(parent == *lastParent)) {
            const std::uint32_t at = ids.find(parent);
            lastList = at == kNoRecord ? nullptr : &byParent[at];
            lastParent = &parent;
        }
        if (lastList)
            lastList->push_back(r);
    }
    return byParent;
}

std::uint32_t ownRecord(Data &d, json::object row)
{
    d.owned.push_back(std::make_unique<json::object>(std::move(row)));
    const json::object &o = *d.owned.back();
    Record r;
    r.row = &o;
    r.id = idOfText(valueText(o.if_contains("id")));
    const QString shown = valueText(o.if_contains("name")), name = shown.trimmed();
    r.shown = &factsOf(d, shown);
    r.name = name == shown ? r.shown : &factsOf(d, name);
    r.parentId = idOfText(valueText(o.if_contains("parent_id")).trimmed());
    const QString parentName = valueText(o.if_contains("parent_name")).trimmed();
    r.parentName = parentName.isEmpty() ? nullptr : &factsOf(d, parentName);
    r.brandName = o.if_contains("brand_name");
    r.brand = o.if_contains("brand");
    d.records.push_back(std::move(r));
    return std::uint32_t(d.records.size() - 1);
}

// The id as the custom order compares it: trimmed.
CategoryId trimmedId(const CategoryId &id)
{
    if (id.isNumber)
        return id;
    const QString trimmed = id.text.trimmed();
    return trimmed.size() == id.text.size() ? id : idOfText(trimmed);
}

// EntryCategoryGroups::applyServerOrSavedOrder over records.
void applyOrder(const Data &d, std::vector<std::uint32_t> &rows, const QStringList &saved, bool serverOrdered)
{
    if (serverOrdered || rows.size() < 2 || saved.isEmpty())
        return;
    QHash<CategoryId, qsizetype> rank;
    for (qsizetype i = 0; i < saved.size(); ++i)
        rank.insert(idOfText(saved[i]), i);
    std::vector<std::pair<qsizetype, std::uint32_t>> ranked;
    std::vector<std::uint32_t> unranked;
    for (const std::uint32_t r : rows) {
        const auto found = rank.constFind(trimmedId(d.records[r].id));
        if (found != rank.constEnd())
            ranked.emplace_back(*found, r);
        else
            unranked.push_back(r);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    rows.clear();
    for (const auto &entry : ranked)
        rows.push_back(entry.second);
    rows.insert(rows.end(), unranked.begin(), unranked.end());
}

// entryCategoryModelCount, without making a text of a count that is already a whole number.
std::int64_t countOf(const Record &r)
{
    const json::value *value = r.normalized
                                   ? r.countValue
                                   : firstFilled({r.row->if_contains("product_count"), r.row->if_contains("stock_count"),
                                                  r.row->if_contains("total_quantity"), r.row->if_contains("count")});
    if (!value)
        return 0;
    if (value->is_int64())
        return value->get_int64();
    return entryCategoryModelCount(*r.row);
}

// The first of the values whose trimmed text is neither empty nor "null" (entry_category_series' reading).
QString seriesText(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        QString text = value ? valueText(*value).trimmed() : QString();
        if (!text.isEmpty() && text != QLatin1String("null"))
            return text;
    }
    return {};
}

// A model's series, count and search text, read once per load. The group's brand-side texts come first, as
// resolveEntryCategoryBrandKey tries them: brand name, model parent name, brand parent name, model brand, name.
class SeriesReader
{
public:
    SeriesReader(Data &data, const Record &brand)
        : d(data), brandName(brand.name), brandKey(brandKeyOf(brand.name)),
          parentSideKey(brandKey.isEmpty() ? brandKeyOf(brand.parentName) : brandKey)
    {
    }

    void read(std::uint32_t model)
    {
        Record &m = d.records[model];
        m.count = countOf(m);
        haystackOf(*m.shown);
        const QString *key = &brandKey;
        // A parent name that is the brand's own names no other key.
        if (key->isEmpty() && m.parentName != brandName)
            key = &brandKeyOf(m.parentName);
        if (key->isEmpty())
            key = &parentSideKey;
        QString brandSideKey;
        if (key->isEmpty() && (m.brandName || m.brand)) {
            const QString text = seriesText({m.brandName, m.brand});
            if (!text.isEmpty()) {
                brandSideKey = brandKeyOf(&factsOf(d, text));
                key = &brandSideKey;
            }
        }
        NameFacts &name = *m.name;
        if (name.text.isEmpty())
            return;
        if (key->isEmpty())
            key = &ownBrandKey(name);
        const NameFacts::Series &series = seriesOf(name, *key);
        if (series.info.recognized && !series.info.seriesKey.isEmpty()) {
            m.series = &series.info;
            m.seriesHash = series.keyHash;
        }
    }

private:
    Data &d;
    const NameFacts *brandName;
    const QString brandKey, parentSideKey;
};

// groupEntryCategoriesBySeries over a group's children whose series are read.
void groupSeries(const Data &d, Group &group)
{
    std::vector<EntryCategorySeriesGroup> &groups = group.series;
    groups.clear();
    // A brand has a handful of series: they are looked through in turn until there are many.
    constexpr std::size_t kScanned = 16;
    std::vector<std::uint32_t> named; // groups with a series, in order
    QHash<QString, std::uint32_t> byKey;
    const auto find = [&](const Record &model) -> std::uint32_t {
        if (named.size() > kScanned)
            return byKey.value(model.series->seriesKey, kNoRecord);
        for (const std::uint32_t g : named) {
            const EntryCategorySeriesGroup &series = groups[g];
            if (series.info == model.series
                || (series.keyHash == model.seriesHash && series.info->seriesKey == model.series->seriesKey))
                return g;
        }
        return kNoRecord;
    };
    const std::vector<std::uint32_t> &children = group.children;
    std::vector<std::uint32_t> seriesAt(children.size()); // each position's series
    for (std::uint32_t position = 0; position < children.size(); ++position) {
        const Record &model = d.records[children[position]];
        std::uint32_t found = model.series ? find(model) : kNoRecord;
        if (found == kNoRecord) {
            found = std::uint32_t(groups.size());
            groups.push_back({model.series, model.seriesHash, 0, 0, 0, false});
            if (model.series) {
                named.push_back(found);
                if (named.size() > kScanned) {
                    if (byKey.isEmpty()) {
                        for (const std::uint32_t g : named)
                            byKey.insert(groups[g].info->seriesKey, g);
                    } else {
                        byKey.insert(model.series->seriesKey, found);
                    }
                }
            }
        }
        EntryCategorySeriesGroup &series = groups[found];
        ++series.size;
        series.total = saturatingAdd(qint64(series.total), qint64(model.count));
        seriesAt[position] = found;
    }
    std::uint32_t first = 0;
    for (EntryCategorySeriesGroup &series : groups) {
        series.first = first;
        first += series.size;
        series.single = series.size == 1;
        series.size = 0; // counted again as the items are placed
    }
    group.seriesItems.resize(children.size());
    for (std::uint32_t position = 0; position < children.size(); ++position) {
        EntryCategorySeriesGroup &series = groups[seriesAt[position]];
        group.seriesItems[series.first + series.size++] = position;
    }
}

// Series, counts and search texts of every group and model.
void finish(Data &d, std::vector<Group> &groups)
{
    for (Group &group : groups) {
        const Record &record = d.records[group.record];
        haystackOf(*record.shown);
        SeriesReader reader(d, record);
        for (const std::uint32_t child : group.children)
            reader.read(child);
        groupSeries(d, group);
    }
}

json::object nodeMap(const Record &r)
{
    json::object node = *r.row;
    if (!r.normalized)
        return node;
    node["id"] = toJsonString(r.id.toString());
    node["name"] = toJsonString(text(r.name));
    node["parent_id"] = toJsonString(r.parentId.toString());
    node["parent_name"] = toJsonString(text(r.parentName));
    node["product_type"] = toJsonString(
        firstNonEmptyText(*r.row, {"product_type", "type", "goods_type"}, EmptyTexts::blankOrNull));
    node["for_new_phone"] = r.forNewPhone;
    node["is_accessory"] = r.isAccessory;
    node.erase("children");
    return node;
}

json::object childMap(const Data &d, const Group &group, std::uint32_t child)
{
    const Record &r = d.records[child];
    json::object node = nodeMap(r);
    if (group.fillParent) {
        const Record &source = d.records[group.record];
        node["parent_id"] = toJsonString(
            firstNonEmptyText({r.parentId.toString(), source.id.toString()}, EmptyTexts::blankOrNull));
        node["parent_name"] = toJsonString(
            firstNonEmptyText({text(r.parentName), text(source.name)}, EmptyTexts::blankOrNull));
    }
    return node;
}

} // namespace entry_category_group_set
} // namespace

EntryCategoryGroupSet::EntryCategoryGroupSet()
    : m_data(std::make_shared<const Data>()), m_groups(std::make_shared<const std::vector<Group>>())
{
}

EntryCategoryGroupSet::EntryCategoryGroupSet(std::shared_ptr<const Data> data,
                                             std::shared_ptr<const std::vector<Group>> groups)
    : m_data(std::move(data)), m_groups(std::move(groups))
{
}

EntryCategoryGroupSet EntryCategoryGroupSet::build(std::shared_ptr<const json::array> rows,
                                                   const EntryCategoryScope &scope, const json::object &storedOrder)
{
    using namespace entry_category_group_set;
    auto data = std::make_shared<Data>();
    Data &d = *data;
    d.rows = rows ? std::move(rows) : std::make_shared<const json::array>();
    IdIndex ids;
    {
        Builder builder(d);
        builder.reserve(Builder::expectedNodes(*d.rows));
        for (const json::value &row : *d.rows) {
            if (row.is_object())
                builder.visit(row.as_object(), kNoRecord);
        }
        ids = std::move(builder.ids);
    }
    std::vector<std::uint32_t> all(d.records.size());
    for (std::uint32_t i = 0; i < all.size(); ++i)
        all[i] = i;
    std::vector<Group> groups;
    if (scope.accessoryRoute) {
        // EntryCategoryGroups::buildAccessoryGroups of the whole tree.
        const auto byParent = childrenByParent(d, ids, all);
        std::vector<std::uint32_t> accessoryNodes;
        QSet<CategoryId> accessoryParents;
        for (const std::uint32_t r : all) {
            if (typeOf(d.records[r], nullptr) == Kind::accessory) {
                accessoryNodes.push_back(r);
                if (!d.records[r].parentId.isEmpty())
                    accessoryParents.insert(d.records[r].parentId);
            }
        }
        for (const std::uint32_t r : all) {
            const Record &source = d.records[r];
            const bool topOrParent = source.parentId.isEmpty() || !byParent[r].empty();
            if (!topOrParent || (!accessoryParents.contains(source.id) && typeOf(source, nullptr) != Kind::accessory))
                continue;
            Group group{r, true, {}, {}, {}};
            for (const std::uint32_t child : byParent[r]) {
                if (typeOf(d.records[child], &source) == Kind::accessory)
                    group.children.push_back(child);
            }
            groups.push_back(std::move(group));
        }
        if (groups.empty() && !accessoryNodes.empty()) {
            json::object root;
            root["id"] = "accessory-root";
            root["name"] = "配件分类";
            root["virtual_group"] = true;
            groups.push_back(Group{ownRecord(d, std::move(root)), false, std::move(accessoryNodes), {}, {}});
        }
    } else {
        // EntryCategoryGroups::normalizeCategoryOptions, then buildGroups.
        const Kind scopeKind = kindOf(scope.scope);
        std::vector<std::uint32_t> options;
        for (const std::uint32_t r : all) {
            if (!d.records[r].accessoryCandidate)
                options.push_back(r);
        }
        if (options.empty())
            options = all;
        const auto byParent = childrenByParent(d, ids, options);
        std::vector<std::uint32_t> candidates;
        // Ids are unique after normalising: each option is a candidate at most once.
        for (const std::uint32_t r : options) {
            if (d.records[r].parentId.isEmpty() || !byParent[r].empty())
                candidates.push_back(r);
        }
        if (candidates.empty()) {
            std::vector<std::uint32_t> matching;
            for (const std::uint32_t r : options) {
                if (typeOf(d.records[r], nullptr) == scopeKind)
                    matching.push_back(r);
            }
            if (!matching.empty()) {
                json::object root;
                root["id"] = "category-root";
                root["name"] = scope.newProductType ? "新机分类" : "手机分类";
                root["for_new_phone"] = scope.newProductType;
                root["virtual_group"] = true;
                groups.push_back(Group{ownRecord(d, std::move(root)), false, std::move(matching), {}, {}});
            }
        } else {
            const bool newScope = scopeKind == Kind::fresh;
            for (const std::uint32_t r : candidates) {
                const Record &candidate = d.records[r];
                const std::vector<std::uint32_t> &children = byParent[r];
                Group group{r, false, {}, {}, {}};
                group.children.reserve(children.size());
                bool newPhoneChild = false;
                for (const std::uint32_t child : children) {
                    const Kind type = typeOf(d.records[child], &candidate);
                    if (type == scopeKind)
                        group.children.push_back(child);
                    newPhoneChild = newPhoneChild || type == Kind::fresh;
                }
                const bool newPhoneGroup = candidate.forNewPhone == 1 || newPhoneChild;
                const bool keep = !group.children.empty()
                                  || (newScope ? newPhoneGroup : children.empty() && !newPhoneGroup);
                if (keep)
                    groups.push_back(std::move(group));
            }
        }
    }
    // The custom order: groups, then each group's models.
    if (!groups.empty()) {
        bool served = false;
        std::vector<std::uint32_t> order;
        for (const Group &group : groups) {
            served = served || d.records[group.record].serverOrder;
            order.push_back(group.record);
        }
        const std::vector<std::uint32_t> before = order;
        applyOrder(d, order, EntryCategoryGroups::orderedIds(storedOrder.if_contains("groups")), served);
        if (order != before) {
            QHash<std::uint32_t, std::size_t> at;
            for (std::size_t i = 0; i < groups.size(); ++i)
                at.insert(groups[i].record, i);
            std::vector<Group> sorted;
            sorted.reserve(groups.size());
            for (const std::uint32_t r : order)
                sorted.push_back(std::move(groups[at.value(r)]));
            groups = std::move(sorted);
        }
        const json::object *savedChildren = memberObject(storedOrder, "children");
        for (Group &group : groups) {
            const QString id = d.records[group.record].id.toString().trimmed();
            bool childServed = false;
            for (const std::uint32_t child : group.children)
                childServed = childServed || d.records[child].serverOrder;
            const QStringList saved = savedChildren && !id.isEmpty()
                                          ? EntryCategoryGroups::orderedIds(savedChildren->if_contains(toJsonString(id)))
                                          : QStringList();
            applyOrder(d, group.children, saved, childServed);
        }
    }
    finish(d, groups);
    return EntryCategoryGroupSet(std::move(data), std::make_shared<const std::vector<Group>>(std::move(groups)));
}

EntryCategoryGroupSet EntryCategoryGroupSet::fromGroups(const json::array &groupMaps)
{
    using namespace entry_category_group_set;
    auto data = std::make_shared<Data>();
    Data &d = *data;
    std::vector<Group> groups;
    for (const json::value &value : groupMaps) {
        if (!value.is_object())
            continue;
        json::object map = value.as_object();
        const json::array children = EntryCategoryGroups::groupChildren(map);
        map.erase("children");
        map.erase("grouped_series");
        Group group{ownRecord(d, std::move(map)), false, {}, {}, {}};
        for (const json::value &child : children)
            group.children.push_back(ownRecord(d, child.as_object()));
        groups.push_back(std::move(group));
    }
    finish(d, groups);
    return EntryCategoryGroupSet(std::move(data), std::make_shared<const std::vector<Group>>(std::move(groups)));
}

std::size_t EntryCategoryGroupSet::size() const
{
    return m_groups->size();
}

QString EntryCategoryGroupSet::id(std::size_t group) const
{
    return m_data->records[(*m_groups)[group].record].id.toString();
}

QString EntryCategoryGroupSet::name(std::size_t group) const
{
    return m_data->records[(*m_groups)[group].record].shown->text;
}

bool EntryCategoryGroupSet::isVirtual(std::size_t group) const
{
    return entry_category_group_set::isTrue(*m_data->records[(*m_groups)[group].record].row, "virtual_group");
}

std::size_t EntryCategoryGroupSet::childCount(std::size_t group) const
{
    return (*m_groups)[group].children.size();
}

QString EntryCategoryGroupSet::childId(std::size_t group, std::size_t child) const
{
    return m_data->records[(*m_groups)[group].children[child]].id.toString();
}

QString EntryCategoryGroupSet::childName(std::size_t group, std::size_t child) const
{
    return m_data->records[(*m_groups)[group].children[child]].shown->text;
}

json::object EntryCategoryGroupSet::groupRow(std::size_t group) const
{
    return entry_category_group_set::nodeMap(m_data->records[(*m_groups)[group].record]);
}

QStringList EntryCategoryGroupSet::ids() const
{
    QStringList out;
    for (std::size_t i = 0; i < size(); ++i)
        out << id(i);
    return out;
}

std::optional<std::size_t> EntryCategoryGroupSet::indexOf(const QString &groupId) const
{
    const EntryCategoryId wanted = entry_category_group_set::idOfText(groupId);
    for (std::size_t i = 0; i < size(); ++i) {
        if (m_data->records[(*m_groups)[i].record].id == wanted)
            return i;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> EntryCategoryGroupSet::findChild(const QString &childId) const
{
    const EntryCategoryId wanted = entry_category_group_set::idOfText(childId);
    for (std::size_t g = 0; g < size(); ++g) {
        const std::vector<std::uint32_t> &children = (*m_groups)[g].children;
        for (std::size_t c = 0; c < children.size(); ++c) {
            if (m_data->records[children[c]].id == wanted)
                return std::make_pair(g, c);
        }
    }
    return std::nullopt;
}

json::object EntryCategoryGroupSet::child(std::size_t group, std::size_t child) const
{
    const Group &g = (*m_groups)[group];
    return entry_category_group_set::childMap(*m_data, g, g.children[child]);
}

json::object EntryCategoryGroupSet::group(std::size_t index) const
{
    const Data &d = *m_data;
    const Group &g = (*m_groups)[index];
    json::object map = entry_category_group_set::nodeMap(d.records[g.record]);
    json::array children;
    children.reserve(g.children.size());
    for (const std::uint32_t child : g.children)
        children.push_back(entry_category_group_set::childMap(d, g, child));
    json::array series;
    series.reserve(g.series.size());
    for (const EntryCategorySeriesGroup &s : g.series) {
        json::object entry;
        json::array items;
        items.reserve(s.size);
        for (std::uint32_t i = 0; i < s.size; ++i)
            items.push_back(children[g.seriesItems[s.first + i]]);
        if (!s.single) {
            entry["seriesName"] = toJsonString(s.info->seriesName);
        } else {
            const json::value *itemName = member(items.front().as_object(), "name");
            entry["seriesName"] = itemName ? *itemName : json::value("");
        }
        entry["seriesKey"] = toJsonString(s.info ? s.info->seriesKey : QStringLiteral("single:%1").arg(g.seriesItems[s.first]));
        entry["items"] = std::move(items);
        entry["totalCount"] = s.total;
        entry["isSingle"] = s.single;
        series.push_back(std::move(entry));
    }
    map["children"] = std::move(children);
    map["grouped_series"] = std::move(series);
    return map;
}

json::array EntryCategoryGroupSet::toJson() const
{
    json::array out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i)
        out.push_back(group(i));
    return out;
}

json::array EntryCategoryGroupSet::selectable() const
{
    using namespace entry_category_group_set;
    const Data &d = *m_data;
    json::array out;
    QSet<QString> listed;
    for (const Group &g : *m_groups) {
        const Record &group = d.records[g.record];
        const QString id = valueText(group.row->if_contains("id")), name = valueText(group.row->if_contains("name"));
        const QString groupId = group.normalized ? group.id.toString() : id;
        const QString groupName = group.normalized ? group.name->text : name;
        if (!g.children.empty()) {
            for (const std::uint32_t child : g.children) {
                json::object map = childMap(d, g, child);
                const QString childId = valueText(map.if_contains("id"));
                if (childId.isEmpty() || listed.contains(childId))
                    continue;
                listed.insert(childId);
                map["parent_id"] = toJsonString(
                    firstNonEmptyText({valueText(map.if_contains("parent_id")), groupId}, EmptyTexts::blankOrNull));
                map["parent_name"] = toJsonString(
                    firstNonEmptyText({valueText(map.if_contains("parent_name")), groupName}, EmptyTexts::blankOrNull));
                out.push_back(std::move(map));
            }
            continue;
        }
        if (isTrue(*group.row, "virtual_group") || groupId.isEmpty() || listed.contains(groupId))
            continue;
        listed.insert(groupId);
        json::object map = nodeMap(group);
        map["children"] = json::array();
        map["grouped_series"] = json::array();
        map["parent_name"] = toJsonString(valueText(map.if_contains("parent_name")).trimmed());
        out.push_back(std::move(map));
    }
    return out;
}

EntryCategoryGroupSet EntryCategoryGroupSet::filtered(const QString &keyword) const
{
    const QString k = keyword.trimmed();
    if (k.isEmpty())
        return *this;
    const Data &d = *m_data;
    std::vector<Group> out;
    std::vector<std::uint32_t> models;
    for (const Group &g : *m_groups) {
        const bool groupMatches = SearchMatcher::matchesPreparedHaystack(k, d.records[g.record].shown->haystack);
        models.clear();
        for (const std::uint32_t child : g.children) {
            if (SearchMatcher::matchesPreparedHaystack(k, d.records[child].shown->haystack))
                models.push_back(child);
        }
        if (models.empty()) {
            if (groupMatches)
                out.push_back(g);
            continue;
        }
        Group shown{g.record, g.fillParent, models, {}, {}};
        entry_category_group_set::groupSeries(d, shown);
        out.push_back(std::move(shown));
    }
    return EntryCategoryGroupSet(m_data, std::make_shared<const std::vector<Group>>(std::move(out)));
}

EntryCategoryGroupSet EntryCategoryGroupSet::withGroupMoved(int oldIndex, int newIndex) const
{
    const int length = int(size());
    if (oldIndex < 0 || oldIndex >= length || newIndex < 0 || newIndex > length)
        return *this;
    const int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (target == oldIndex)
        return *this;
    std::vector<Group> groups = *m_groups;
    Group moved = std::move(groups[std::size_t(oldIndex)]);
    groups.erase(groups.begin() + oldIndex);
    groups.insert(groups.begin() + target, std::move(moved));
    return EntryCategoryGroupSet(m_data, std::make_shared<const std::vector<Group>>(std::move(groups)));
}

EntryCategoryGroupSet EntryCategoryGroupSet::withChildOrder(std::size_t group, const std::vector<std::size_t> &order) const
{
    if (group >= size())
        return *this;
    std::vector<Group> groups = *m_groups;
    Group &g = groups[group];
    std::vector<std::uint32_t> children;
    children.reserve(order.size());
    for (const std::size_t position : order) {
        if (position < g.children.size())
            children.push_back(g.children[position]);
    }
    g.children = std::move(children);
    entry_category_group_set::groupSeries(*m_data, g);
    return EntryCategoryGroupSet(m_data, std::make_shared<const std::vector<Group>>(std::move(groups)));
}
