/*
 * Flattens a delivered category tree into records and sorts them into groups of models for one
 * scope, with a custom order, series, stock totals and search texts. Builder::visit fills the
 * records, build or fromGroups picks groups as record numbers, and finish reads what series and
 * search need. Filtering and reordering then make a new list of groups over the same shared Data,
 * so the rows are not read again. JSON maps are made only when child, group, groupRow or
 * selectable is called. Series hold positions in a group's children, so each change of the
 * children has to rebuild them.
 */
#include "features/inventory/presentation/entry_category_group_set.h"

#include "core/product/search_matcher.h"
#include "features/inventory/presentation/entry_category_groups.h"
#include "features/inventory/presentation/entry_category_series.h"
#include "features/inventory/presentation/inventory_record_rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>

// One category as the pipeline read it. `row` is the delivered row (or a map the set owns); for a row of the
// delivered tree the texts are what normalising made of it, for any other map they are read as they stand.
struct EntryCategoryRecord {
    // Points into Data::rows or Data::owned, as do the brand pointers below, so a record must not
    // outlive its Data.
    const json::object *row = nullptr;
    bool normalized = false; // the map is a delivered row: group() writes the normalised entries over it
    QString id, name, parentId, parentName;
    // Set by Builder::visit only; a record made by ownRecord keeps 0 here whatever its map says.
    int forNewPhone = 0, isAccessory = 0;
    // Filled by SeriesReader::read, like the series below. One slot per record is enough because a
    // record is a model of at most one group.
    std::int64_t count = 0;          // the stock count, for a model of a group
    QString seriesKey, seriesName;   // its series under the group's brand; no key: it stands alone
    bool accessory = false;          // EntryCategoryType::isAccessory of the normalised node
    bool accessoryCandidate = false; // EntryCategoryGroups::isAccessoryCandidate of it
    bool serverOrder = false;        // the row carries `sort_order` or `sortOrder`
    const json::value *brandName = nullptr, *brand = nullptr; // the row's own brand entries
};

// A group's series: positions in the group's children.
struct EntryCategorySeriesGroup {
    // For a model without a series the key is "single:" and its position, and the name is empty.
    QString key, name;
    std::vector<std::uint32_t> items;
    std::int64_t total = 0;
    // True also for a recognised series with just one model; its key then stays the series key.
    bool single = false;
};

// Written while a set is being built and constant afterwards: every set derived by filtering or
// moving shares it.
struct EntryCategoryGroupSet::Data {
    std::shared_ptr<const json::array> rows;
    std::deque<json::object> owned; // virtual groups and the maps of fromGroups (stable addresses)
    // Groups name records by index, which stays valid when the vector grows; references to its
    // elements do not.
    std::vector<EntryCategoryRecord> records;
    // Per record, filled for the records that are a group or a model of one.
    std::vector<SearchHaystack> haystacks;
};

// Holds numbers only, so copying the groups for a filtered or reordered set copies no category
// map.
struct EntryCategoryGroupSet::Group {
    std::uint32_t record = 0;
    bool fillParent = false; // models take the group's id and name where they have no parent of their own
    std::vector<std::uint32_t> children; // records
    std::vector<EntryCategorySeriesGroup> series;
};

namespace {
namespace entry_category_group_set {

using Record = EntryCategoryRecord;
using Data = EntryCategoryGroupSet::Data;
using Group = EntryCategoryGroupSet::Group;
using inventory_operation::firstNonEmpty;
using inventory_operation::flagInt;

// typeOf returns references to these, so they have to outlast every call.
const QString kUsed = QStringLiteral("used"), kNew = QStringLiteral("new"), kAccessory = QStringLiteral("accessory");

// Only a JSON boolean counts: a 1 or the text "true" gives false.
bool isTrue(const json::object &o, std::string_view key)
{
    const json::value *value = o.if_contains(key);
    return value && value->is_bool() && value->as_bool();
}

bool namesAccessory(const QString &text)
{
    return text.contains(QStringLiteral("配件")) || text.contains(QStringLiteral("维修工具"));
}

// EntryCategoryType::of of the normalised node (its flags are whole numbers: only 0 and 1 decide).
const QString &typeOf(const Record &r, const Record *parent)
{
    // The accessory mark of the node or its parent wins over the new-phone flag, so a row with
    // flag 1 under an accessory parent is still an accessory.
    if ((parent && parent->accessory) || r.accessory)
        return kAccessory;
    if (r.forNewPhone == 1)
        return kNew;
    if (r.forNewPhone == 0)
        return kUsed;
    // Reached only with a flag other than 0 and 1. A row with flag 2 is new under a parent with
    // flag 1 and used under any other parent or none.
    if (parent && parent->forNewPhone == 1)
        return kNew;
    return kUsed;
}

// The entries of a row the pipeline reads, found in one pass over the row.
enum Slot {
    // sSlots must stay last: it is the size of the array visit fills. A further key needs its
    // entry here and its name in slotOf.
    sId, sCategoryId, sValue, sName, sCategoryName, sLabel, sTitle, sParentId, sParentName, sParentCategoryName,
    sMainCategoryName, sBrand, sProductType, sType, sGoodsType, sForNewPhone, sIsAccessory, sChildren, sCategoryType,
    sEntryType, sSortOrder, sSortOrderCamel, sBrandName, sSlots
};

int slotOf(std::string_view key)
{
    static constexpr std::pair<std::string_view, Slot> names[] = {
        {"id", sId}, {"category_id", sCategoryId}, {"value", sValue}, {"name", sName},
        {"category_name", sCategoryName}, {"label", sLabel}, {"title", sTitle}, {"parent_id", sParentId},
        {"parent_name", sParentName}, {"parent_category_name", sParentCategoryName},
        {"main_category_name", sMainCategoryName}, {"brand", sBrand}, {"product_type", sProductType},
        {"type", sType}, {"goods_type", sGoodsType}, {"for_new_phone", sForNewPhone}, {"is_accessory", sIsAccessory},
        {"children", sChildren}, {"category_type", sCategoryType}, {"entry_type", sEntryType},
        {"sort_order", sSortOrder}, {"sortOrder", sSortOrderCamel}, {"brand_name", sBrandName},
    };
    for (const auto &[name, slot] : names) {
        if (name.size() == key.size() && name == key)
            return slot;
    }
    // Keys the pipeline does not read; visit skips them, but they stay in the row and come out
    // again through nodeMap.
    return -1;
}

// The first value whose trimmed text is neither empty nor "null" (inventory_operation::firstNonEmpty).
QString firstText(std::initializer_list<const json::value *> values)
{
    // A null pointer stands for a key the row lacks, so callers can pass the slots of visit
    // unchecked.
    for (const json::value *value : values) {
        if (!value)
            continue;
        QString text = valueText(*value).trimmed();
        if (!isEmptyText(text, EmptyTexts::blankOrNull))
            return text;
    }
    return {};
}

bool typedAccessory(const json::value *value)
{
    // The exact text only: other capitals, blanks around it or a value that is not a string do not
    // count.
    return value && value->is_string() && value->get_string() == "accessory";
}

// Walks the tree depth first and appends a record per accepted row, so a parent comes before its
// children and brothers keep their order. The id set spans the whole tree: the first row with an
// id wins.
class Builder
{
public:
    explicit Builder(Data &data) : d(data) {}

    // Counts rows that visit may reject too, so the result is an upper bound, good for reserving.
    static std::size_t countNodes(const json::array &rows)
    {
        std::size_t count = 0;
        for (const json::value &row : rows) {
            if (!row.is_object())
                continue;
            ++count;
            if (const json::array *children = memberArray(row.as_object(), "children"))
                count += countNodes(*children);
        }
        return count;
    }

    // The two texts describe the enclosing row and are empty at the top. They are used only where
    // the row names no parent of its own.
    void visit(const json::object &row, const QString &parentId, const QString &parentName)
    {
        const json::value *at[sSlots] = {};
        for (const json::key_value_pair &entry : row) {
            const int slot = slotOf(entry.key());
            if (slot >= 0)
                at[slot] = &entry.value();
        }
        QString id = firstText({at[sId], at[sCategoryId], at[sValue]});
        // Leaving here drops the children as well, since they are read further down. That holds
        // for a repeated id too: the subtree of the second row is not merged into the first.
        if (id.isEmpty() || (id.size() == 3 && id.toLower() == QLatin1String("all")) || seen.contains(id))
            return;
        QString name = firstText({at[sName], at[sCategoryName], at[sLabel], at[sTitle]});
        if (name.isEmpty() || name == QStringLiteral("全部分类"))
            return;
        // Marked only after the name has passed, so a nameless row does not block a later row with
        // the same id and a usable name.
        seen.insert(id);
        d.records.emplace_back();
        Record &r = d.records.back();
        r.row = &row;
        r.normalized = true;
        r.id = std::move(id);
        r.name = std::move(name);
        // The row's own parent id goes before the nesting: a row placed under 3 with `parent_id` 8
        // is filed under 8. A flat list with parent ids therefore groups just as a nested tree
        // does.
        r.parentId = firstText({at[sParentId]});
        if (r.parentId.isEmpty())
            r.parentId = parentId;
        // A `brand` text counts as the parent's name ahead of the enclosing row's name.
        r.parentName = firstText({at[sParentName], at[sParentCategoryName], at[sMainCategoryName], at[sBrand]});
        if (r.parentName.isEmpty())
            r.parentName = parentName;
        r.forNewPhone = flagInt(at[sForNewPhone]);
        r.isAccessory = flagInt(at[sIsAccessory]);
        const bool nameAccessory = namesAccessory(r.name);
        // Narrower than `accessory` below: only the row's flag or its own name. build leaves these
        // rows out of the phone options, while typeOf goes by the wider mark.
        r.accessoryCandidate = r.isAccessory == 1 || nameAccessory;
        r.accessory = r.accessoryCandidate || typedAccessory(at[sCategoryType]) || typedAccessory(at[sEntryType])
                      || parentNameAccessory(r.parentName);
        // The key's presence is enough, even with a null value.
        r.serverOrder = at[sSortOrder] || at[sSortOrderCamel];
        r.brandName = at[sBrandName];
        r.brand = at[sBrand];
        const json::array *children = at[sChildren] ? at[sChildren]->if_array() : nullptr;
        if (!children)
            return;
        const QString ownId = r.id, ownName = r.name; // `r` moves as records grow
        for (const json::value &child : *children) {
            // An empty map could give neither id nor name, so it is not visited.
            if (child.is_object() && !child.as_object().empty())
                visit(child.as_object(), ownId, ownName);
        }
    }

    Data &d;
    QSet<QString> seen;

private:
    // Brothers share their parent's name: its test is made once for them.
    bool parentNameAccessory(const QString &parentName)
    {
        // The initial state is already a right answer: an empty name contains neither word, so it
        // gives false without a test.
        if (parentName != lastParentName) {
            lastParentName = parentName;
            lastParentNameAccessory = namesAccessory(parentName);
        }
        return lastParentNameAccessory;
    }

    QString lastParentName;
    bool lastParentNameAccessory = false;
};

// Parent id to the records under it, in order.
QHash<QString, std::vector<std::uint32_t>> childrenByParent(const Data &d, const std::vector<std::uint32_t> &records)
{
    QHash<QString, std::vector<std::uint32_t>> byParent;
    // Both pointers belong to the run of brothers being read and are replaced together when the
    // parent changes.
    const QString *lastParent = nullptr;
    std::vector<std::uint32_t> *lastList = nullptr;
    for (const std::uint32_t r : records) {
        const QString &parent = d.records[r].parentId;
        // Top rows appear in no list; build finds them by their empty parent id.
        if (parent.isEmpty())
            continue;
        // Brothers come one after the other: their list is found once.
        if (!lastParent || parent != *lastParent) {
            // Inserting may move the lists inside the hash, so the pointer is taken afresh here
            // and used only until the next insertion.
            lastList = &byParent[parent];
            lastParent = &parent;
        }
        lastList->push_back(r);
    }
    return byParent;
}

// Adds a map the set owns as a record and returns its number. The record is not normalised: id and
// name are taken untrimmed, the parent texts trimmed, and nodeMap later gives the map back
// unchanged.
std::uint32_t ownRecord(Data &d, json::object row)
{
    // The map moves into the deque before anything is read, because the record keeps pointers into
    // it.
    d.owned.push_back(std::move(row));
    const json::object &o = d.owned.back();
    Record r;
    r.row = &o;
    r.id = valueText(o.if_contains("id"));
    r.name = valueText(o.if_contains("name"));
    r.parentId = valueText(o.if_contains("parent_id")).trimmed();
    r.parentName = valueText(o.if_contains("parent_name")).trimmed();
    r.brandName = o.if_contains("brand_name");
    r.brand = o.if_contains("brand");
    d.records.push_back(std::move(r));
    return std::uint32_t(d.records.size() - 1);
}

// EntryCategoryGroups::applyServerOrSavedOrder over records.
void applyOrder(const Data &d, std::vector<std::uint32_t> &rows, const QStringList &saved, bool serverOrdered)
{
    // One row ordered by the server is enough for the callers to pass `serverOrdered`, and the
    // saved order is then ignored as a whole.
    if (serverOrdered || rows.size() < 2 || saved.isEmpty())
        return;
    QHash<QString, qsizetype> rank;
    for (qsizetype i = 0; i < saved.size(); ++i)
        rank.insert(saved[i], i);
    std::vector<std::pair<qsizetype, std::uint32_t>> ranked;
    std::vector<std::uint32_t> unranked;
    for (const std::uint32_t r : rows) {
        const auto found = rank.constFind(d.records[r].id.trimmed());
        if (found != rank.constEnd())
            ranked.emplace_back(*found, r);
        else
            unranked.push_back(r);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Rows the saved order does not know follow the ranked ones in the order they had: a, b, c, d
    // with c, a saved becomes c, a, b, d.
    rows.clear();
    for (const auto &entry : ranked)
        rows.push_back(entry.second);
    rows.insert(rows.end(), unranked.begin(), unranked.end());
}

// entryCategoryModelCount, without making a text of a count that is already a whole number.
std::int64_t countOf(const json::object &row)
{
    // The first of these keys with a value that is not null decides. With `product_count` null and
    // `stock_count` 5 the count is 5.
    for (std::string_view key : {"product_count", "stock_count", "total_quantity", "count"}) {
        const json::value *value = row.if_contains(key);
        if (!value || value->is_null())
            continue;
        if (value->is_int64())
            return value->get_int64();
        // Any other kind of value, such as a text or a fraction, goes to the general reader with
        // the whole row.
        return entryCategoryModelCount(row);
    }
    return 0;
}

// What a name alone decides: its prepared search text, the brand key the name itself names, and its series under
// the brand keys met so far. A name is worked out once per process, not once per load (the tables behind all
// three never change); the map is bounded like the matcher's own. Used on the UI thread only.
struct NameFacts {
    SearchHaystack haystack;
    // Tells a name not yet looked up from one that was looked up and names no brand; the key is
    // empty in both cases.
    bool brandRead = false;
    QString brandKey;
    // One entry per brand key the name was read under, since the same name can fall into different
    // series. The empty key is an entry like any other.
    std::vector<std::pair<QString, EntryCategorySeriesInfo>> series;
};

// The reference is good only until the next call: a new name may move the entries or clear the
// map.
NameFacts &factsOf(const QString &name)
{
    static QHash<QString, NameFacts> known;
    auto found = known.find(name);
    if (found == known.end()) {
        // Tested before inserting, so the map holds at most 50,001 names; the next new one empties
        // it first.
        if (known.size() > 50'000)
            known.clear();
        found = known.insert(name, NameFacts{SearchMatcher::prepareHaystack(QStringList{name}), false, {}, {}});
    }
    return *found;
}

// The brand key one text names, "null" counting as empty (entry_category_series' own reading).
QString brandKeyOf(const QString &text)
{
    static QHash<QString, QString> known;
    if (text.isEmpty() || text == QLatin1String("null"))
        return {};
    const auto found = known.constFind(text);
    if (found != known.constEnd())
        return *found;
    // An empty result is stored as well, so a text that names no brand is worked out only once.
    const QString key = entryCategoryBrandKeyOfText(text);
    if (known.size() > 50'000)
        known.clear();
    known.insert(text, key);
    return key;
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
    // Works out the group's part of the brand search once for all its models. The parent's name is
    // looked up only when the group's own name gives no key, since it is not needed otherwise.
    SeriesReader(Data &data, const Record &brand) : d(data)
    {
        brandName = brand.name.trimmed();
        brandParentName = brand.parentName.trimmed();
        brandKey = brandKeyOf(brandName);
        if (brandKey.isEmpty())
            parentSideKey = brandKeyOf(brandParentName);
    }

    void read(std::uint32_t model)
    {
        Record &m = d.records[model];
        // Set before the early return for an empty name, so a nameless model still adds to its
        // group's totals.
        m.count = countOf(*m.row);
        // The search text follows the name as it is shown, blanks included, while brand and series
        // go by the trimmed name. For a normalised record the two are the same.
        const QString shownName = m.normalized ? m.name : valueText(m.row->if_contains("name"));
        const QString name = m.normalized ? m.name : shownName.trimmed();
        // The text is copied here, before factsOf is called again below and may end the life of
        // this entry.
        if (name != shownName)
            d.haystacks[model] = factsOf(shownName).haystack;
        QString key = brandKey;
        if (key.isEmpty()) {
            const QString parentName = m.parentName.trimmed();
            // A parent name equal to the group's name was already tried and gave no key.
            if (parentName != brandName)
                key = brandKeyOf(parentName);
        }
        if (key.isEmpty())
            key = parentSideKey;
        if (key.isEmpty() && (m.brandName || m.brand))
            key = brandKeyOf(seriesText({m.brandName, m.brand}));
        // `facts` is used down to the end of the method, so no other call of factsOf may come
        // after this line.
        NameFacts &facts = factsOf(name);
        if (name == shownName)
            d.haystacks[model] = facts.haystack;
        if (name.isEmpty())
            return;
        if (key.isEmpty()) {
            if (!facts.brandRead) {
                facts.brandKey = entryCategoryBrandKeyOfText(name);
                facts.brandRead = true;
            }
            // The name is the last resort. If it names no brand either, the key stays empty and
            // the series is looked up under the empty key.
            key = facts.brandKey;
        }
        const auto known = std::find_if(facts.series.cbegin(), facts.series.cend(),
                                        [&key](const auto &entry) { return entry.first == key; });
        const EntryCategorySeriesInfo &series = known != facts.series.cend()
                                                    ? known->second
                                                    : facts.series.emplace_back(key, entryCategorySeriesInfoOf(key, name)).second;
        // Otherwise the series key stays empty, and groupSeries gives the model an entry of its
        // own.
        if (series.recognized && !series.seriesKey.isEmpty()) {
            m.seriesKey = series.seriesKey;
            m.seriesName = series.seriesName;
        }
    }

private:
    Data &d;
    QString brandName, brandParentName, brandKey, parentSideKey;
};

// groupEntryCategoriesBySeries over a group's children whose series are read.
std::vector<EntryCategorySeriesGroup> groupSeries(const Data &d, const std::vector<std::uint32_t> &children)
{
    std::vector<EntryCategorySeriesGroup> groups;
    QHash<QString, std::size_t> byKey;
    for (std::uint32_t position = 0; position < children.size(); ++position) {
        const std::uint32_t r = children[position];
        const Record &model = d.records[r];
        const std::int64_t count = model.count;
        if (!model.seriesKey.isEmpty()) {
            // The hash keeps an index and not a pointer, because `groups` may move as it grows.
            auto found = byKey.constFind(model.seriesKey);
            if (found == byKey.constEnd()) {
                found = byKey.insert(model.seriesKey, groups.size());
                groups.push_back({model.seriesKey, model.seriesName, {}, 0, false});
            }
            EntryCategorySeriesGroup &group = groups[*found];
            group.items.push_back(position);
            group.total += count;
        } else {
            groups.push_back({QStringLiteral("single:%1").arg(position), QString(), {position}, count, true});
        }
    }
    // Decided at the end, when it is known whether a series got a second model.
    for (EntryCategorySeriesGroup &group : groups)
        group.single = group.items.size() == 1;
    return groups;
}

// Series, counts and search texts of every group and model.
void finish(Data &d, std::vector<Group> &groups)
{
    // Must come after the last record is added: the search texts share the records' numbering.
    d.haystacks.resize(d.records.size());
    for (Group &group : groups) {
        const Record &record = d.records[group.record];
        d.haystacks[group.record] =
            factsOf(record.normalized ? record.name : valueText(record.row->if_contains("name"))).haystack;
        SeriesReader reader(d, record);
        for (const std::uint32_t child : group.children)
            reader.read(child);
        // Only after all children are read, since the grouping goes by the series keys and counts
        // stored on their records.
        group.series = groupSeries(d, group.children);
    }
}

// The row as callers see it: the delivered entries with the normalised ones written over them. An
// id found under `category_id`, say, comes out under `id` too.
json::object nodeMap(const Record &r)
{
    json::object node = *r.row;
    if (!r.normalized)
        return node;
    node["id"] = toJsonString(r.id);
    node["name"] = toJsonString(r.name);
    node["parent_id"] = toJsonString(r.parentId);
    node["parent_name"] = toJsonString(r.parentName);
    node["product_type"] = toJsonString(firstNonEmpty(*r.row, {"product_type", "type", "goods_type"}));
    node["for_new_phone"] = r.forNewPhone;
    node["is_accessory"] = r.isAccessory;
    // The copy brought the delivered subtree along; the models are added by group() from the
    // chosen children instead.
    node.erase("children");
    return node;
}

json::object childMap(const Data &d, const Group &group, std::uint32_t child)
{
    const Record &r = d.records[child];
    json::object node = nodeMap(r);
    // Set for accessory groups of the tree. A flat row with `parent_id` 3 and no parent name gets
    // the name of group 3 here; a parent text it already has is kept.
    if (group.fillParent) {
        const Record &source = d.records[group.record];
        node["parent_id"] = toJsonString(firstNonEmpty({r.parentId, source.id}));
        node["parent_name"] = toJsonString(firstNonEmpty({r.parentName, source.name}));
    }
    return node;
}

} // namespace entry_category_group_set
} // namespace

// An empty set has real, empty objects behind both pointers, so the methods need no null checks.
EntryCategoryGroupSet::EntryCategoryGroupSet()
    : m_data(std::make_shared<const Data>()), m_groups(std::make_shared<const std::vector<Group>>())
{
}

EntryCategoryGroupSet::EntryCategoryGroupSet(std::shared_ptr<const Data> data,
                                             std::shared_ptr<const std::vector<Group>> groups)
    : m_data(std::move(data)), m_groups(std::move(groups))
{
}

// Reads the rows, picks the groups for the scope, applies the saved order and finishes with series
// and search texts. A null `rows` gives an empty set. The array is held, not copied, because the
// records point into it.
EntryCategoryGroupSet EntryCategoryGroupSet::build(std::shared_ptr<const json::array> rows,
                                                   const EntryCategoryScope &scope, const json::object &storedOrder)
{
    using namespace entry_category_group_set;
    auto data = std::make_shared<Data>();
    Data &d = *data;
    d.rows = rows ? std::move(rows) : std::make_shared<const json::array>();
    {
        Builder builder(d);
        const std::size_t nodes = Builder::countNodes(*d.rows);
        // One more than the tree can give, for the virtual root that either branch below may add.
        d.records.reserve(nodes + 1);
        builder.seen.reserve(qsizetype(nodes));
        for (const json::value &row : *d.rows) {
            if (row.is_object())
                builder.visit(row.as_object(), {}, {});
        }
    }
    // All record numbers in delivered order, which is the order of groups and models until a saved
    // one applies.
    std::vector<std::uint32_t> all(d.records.size());
    for (std::uint32_t i = 0; i < all.size(); ++i)
        all[i] = i;
    std::vector<Group> groups;
    if (scope.accessoryRoute) {
        // EntryCategoryGroups::buildAccessoryGroups of the whole tree.
        const auto byParent = childrenByParent(d, all);
        std::vector<std::uint32_t> accessoryNodes;
        QSet<QString> accessoryParents;
        for (const std::uint32_t r : all) {
            if (typeOf(d.records[r], nullptr) == kAccessory) {
                accessoryNodes.push_back(r);
                // The parent id is noted even when no row has it; the loop below then finds no
                // group for it.
                if (!d.records[r].parentId.isEmpty())
                    accessoryParents.insert(d.records[r].parentId);
            }
        }
        for (const std::uint32_t r : all) {
            const Record &source = d.records[r];
            const bool topOrParent = source.parentId.isEmpty() || byParent.contains(source.id);
            // A group is a top row or a row with children that is an accessory itself or has one
            // directly under it. A row in the middle of the tree can be both a group and a model
            // of its parent's group.
            if (!topOrParent || (!accessoryParents.contains(source.id) && typeOf(source, nullptr) != kAccessory))
                continue;
            Group group{r, true, {}, {}};
            const auto listed = byParent.constFind(source.id);
            if (listed != byParent.constEnd()) {
                for (const std::uint32_t child : *listed) {
                    // Judged with the group as parent: under an accessory group every child is
                    // taken, under another only the accessories.
                    if (typeOf(d.records[child], &source) == kAccessory)
                        group.children.push_back(child);
                }
            }
            groups.push_back(std::move(group));
        }
        // Happens when the accessories have no children and name parents that were not delivered.
        // A lone accessory 9 with `parent_id` 4 and no row 4 is neither top nor parent, so it is
        // put under one virtual root.
        if (groups.empty() && !accessoryNodes.empty()) {
            json::object root;
            root["id"] = "accessory-root";
            root["name"] = "配件分类";
            root["virtual_group"] = true;
            groups.push_back(Group{ownRecord(d, std::move(root)), false, std::move(accessoryNodes), {}});
        }
    } else {
        // EntryCategoryGroups::normalizeCategoryOptions, then buildGroups.
        std::vector<std::uint32_t> options;
        for (const std::uint32_t r : all) {
            if (!d.records[r].accessoryCandidate)
                options.push_back(r);
        }
        // When every row counts as an accessory, nothing would be left to show, so all of them
        // stay.
        if (options.empty())
            options = all;
        // Built from the options, so a row whose only children were accessories does not count as
        // a parent here.
        const auto byParent = childrenByParent(d, options);
        std::vector<std::uint32_t> candidates;
        // Ids are unique after normalising: each option is a candidate at most once.
        for (const std::uint32_t r : options) {
            const Record &option = d.records[r];
            if (option.parentId.isEmpty() || byParent.contains(option.id))
                candidates.push_back(r);
        }
        // No option is a top row or a parent: a flat list of models whose parents are missing.
        // Those of the wanted type go under one virtual root; with none of that type the set stays
        // empty.
        if (candidates.empty()) {
            std::vector<std::uint32_t> matching;
            for (const std::uint32_t r : options) {
                if (typeOf(d.records[r], nullptr) == scope.scope)
                    matching.push_back(r);
            }
            if (!matching.empty()) {
                json::object root;
                root["id"] = "category-root";
                root["name"] = scope.newProductType ? "新机分类" : "手机分类";
                root["for_new_phone"] = scope.newProductType;
                root["virtual_group"] = true;
                groups.push_back(Group{ownRecord(d, std::move(root)), false, std::move(matching), {}});
            }
        } else {
            const bool newScope = scope.scope == kNew;
            // A reference to an empty list that outlasts the loop, for candidates without
            // children.
            static const std::vector<std::uint32_t> none;
            for (const std::uint32_t r : candidates) {
                const Record &candidate = d.records[r];
                const auto listed = byParent.constFind(candidate.id);
                const std::vector<std::uint32_t> &children = listed == byParent.constEnd() ? none : *listed;
                Group group{r, false, {}, {}};
                bool newPhoneChild = false;
                for (const std::uint32_t child : children) {
                    const QString &type = typeOf(d.records[child], &candidate);
                    if (type == scope.scope)
                        group.children.push_back(child);
                    newPhoneChild = newPhoneChild || type == kNew;
                }
                const bool newPhoneGroup = candidate.forNewPhone == 1 || newPhoneChild;
                // A group with a model of the wanted type stays. Without one, the new scope keeps
                // it when it is marked new, and another scope only when it has no children at all
                // and is not new. So in the used scope a childless brand stays, but one with only
                // new models goes.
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
            // One group with a server order switches the saved order off for all groups.
            served = served || d.records[group.record].serverOrder;
            order.push_back(group.record);
        }
        const std::vector<std::uint32_t> before = order;
        applyOrder(d, order, EntryCategoryGroups::orderedIds(storedOrder.if_contains("groups")), served);
        // An unchanged order skips the rebuild.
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
            const QString id = d.records[group.record].id.trimmed();
            bool childServed = false;
            // Counted per group: a server order among one group's models leaves the saved order of
            // the others in force.
            for (const std::uint32_t child : group.children)
                childServed = childServed || d.records[child].serverOrder;
            // Saved model orders are kept under the group's id. A virtual root has an id too, so
            // its models can have a saved order.
            const QStringList saved = savedChildren && !id.isEmpty()
                                          ? EntryCategoryGroups::orderedIds(savedChildren->if_contains(toJsonString(id)))
                                          : QStringList();
            applyOrder(d, group.children, saved, childServed);
        }
    }
    // Last, because series store positions in the children and the ordering above would shift
    // them.
    finish(d, groups);
    return EntryCategoryGroupSet(std::move(data), std::make_shared<const std::vector<Group>>(std::move(groups)));
}

// Builds a set from maps that are groups already. They are copied, keep their given order and are
// not normalised, and nothing points into `groupMaps` afterwards. Entries that are not maps are
// skipped.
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
        // Taken out before the key is erased below. Models and series live in the Group, and
        // group() writes both keys anew.
        const json::array children = EntryCategoryGroups::groupChildren(map);
        map.erase("children");
        map.erase("grouped_series");
        Group group{ownRecord(d, std::move(map)), false, {}, {}};
        // as_object needs every entry groupChildren returns to be a map.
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

// Like the other readers by index, this expects a number below size() and does not check it.
QString EntryCategoryGroupSet::id(std::size_t group) const
{
    return m_data->records[(*m_groups)[group].record].id;
}

QString EntryCategoryGroupSet::name(std::size_t group) const
{
    return m_data->records[(*m_groups)[group].record].name;
}

bool EntryCategoryGroupSet::isVirtual(std::size_t group) const
{
    // Read from the row itself, so it holds for the roots made in build and for maps given to
    // fromGroups alike.
    return entry_category_group_set::isTrue(*m_data->records[(*m_groups)[group].record].row, "virtual_group");
}

std::size_t EntryCategoryGroupSet::childCount(std::size_t group) const
{
    return (*m_groups)[group].children.size();
}

// `child` is the position in this set's order; in a filtered or reordered set the same number can
// mean another model.
QString EntryCategoryGroupSet::childId(std::size_t group, std::size_t child) const
{
    return m_data->records[(*m_groups)[group].children[child]].id;
}

QString EntryCategoryGroupSet::childName(std::size_t group, std::size_t child) const
{
    return m_data->records[(*m_groups)[group].children[child]].name;
}

// The group's own entries without its models, which spares the work of group() when only the head
// is needed.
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

// Compares the exact text and returns the first match, or none; the set keeps no index by id.
std::optional<std::size_t> EntryCategoryGroupSet::indexOf(const QString &groupId) const
{
    for (std::size_t i = 0; i < size(); ++i) {
        if (id(i) == groupId)
            return i;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> EntryCategoryGroupSet::findChild(const QString &childId) const
{
    for (std::size_t g = 0; g < size(); ++g) {
        for (std::size_t c = 0; c < childCount(g); ++c) {
            // `this->` is needed because the parameter hides the method of the same name.
            if (this->childId(g, c) == childId)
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

// The complete map of a group. Each model appears twice in it, in `children` and again among the
// items of its series.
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
        for (const std::uint32_t position : s.items)
            items.push_back(children[position]);
        if (!s.single) {
            entry["seriesName"] = toJsonString(s.name);
        } else {
            // A lone model is shown under its own name, even when its series was recognised. A
            // series has at least one item, so front() is valid.
            const json::value *itemName = member(items.front().as_object(), "name");
            entry["seriesName"] = itemName ? *itemName : json::value("");
        }
        entry["seriesKey"] = toJsonString(s.key);
        entry["items"] = std::move(items);
        entry["totalCount"] = s.total;
        entry["isSingle"] = s.single;
        series.push_back(std::move(entry));
    }
    // Moved only now, because the series above copy their items from it.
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

// The flat list a user can pick from: the models of each group, or the group itself when it has
// none. An id is listed once, at its first place.
json::array EntryCategoryGroupSet::selectable() const
{
    using namespace entry_category_group_set;
    const Data &d = *m_data;
    json::array out;
    QSet<QString> listed;
    for (const Group &g : *m_groups) {
        const Record &group = d.records[g.record];
        const QString id = valueText(group.row->if_contains("id")), name = valueText(group.row->if_contains("name"));
        const QString groupId = group.normalized ? group.id : id, groupName = group.normalized ? group.name : name;
        if (!g.children.empty()) {
            for (const std::uint32_t child : g.children) {
                json::object map = childMap(d, g, child);
                const QString childId = valueText(map.if_contains("id"));
                // Without an id a model could not be chosen, so it is left out.
                if (childId.isEmpty() || listed.contains(childId))
                    continue;
                listed.insert(childId);
                // Fills in the group where the model names no parent, also for groups whose
                // `fillParent` is off.
                map["parent_id"] = toJsonString(firstNonEmpty({valueText(map.if_contains("parent_id")), groupId}));
                map["parent_name"] = toJsonString(firstNonEmpty({valueText(map.if_contains("parent_name")), groupName}));
                out.push_back(std::move(map));
            }
            continue;
        }
        // A virtual root without models stands for no real category and is not offered.
        if (isTrue(*group.row, "virtual_group") || groupId.isEmpty() || listed.contains(groupId))
            continue;
        listed.insert(groupId);
        json::object map = nodeMap(group);
        // Both keys are written as empty lists, so a childless group has the same shape here as in
        // group().
        map["children"] = json::array();
        map["grouped_series"] = json::array();
        map["parent_name"] = toJsonString(valueText(map.if_contains("parent_name")).trimmed());
        out.push_back(std::move(map));
    }
    return out;
}

// A new set with the groups and models that match, over the same records. A blank keyword returns
// the set as it is.
EntryCategoryGroupSet EntryCategoryGroupSet::filtered(const QString &keyword) const
{
    const QString k = keyword.trimmed();
    if (k.isEmpty())
        return *this;
    const Data &d = *m_data;
    std::vector<Group> out;
    std::vector<std::uint32_t> models;
    for (const Group &g : *m_groups) {
        const bool groupMatches = SearchMatcher::matchesPreparedHaystack(k, d.haystacks[g.record]);
        models.clear();
        for (const std::uint32_t child : g.children) {
            if (SearchMatcher::matchesPreparedHaystack(k, d.haystacks[child]))
                models.push_back(child);
        }
        // When no model matches but the group's name does, the whole group stays with all its
        // models.
        if (models.empty()) {
            if (groupMatches)
                out.push_back(g);
            continue;
        }
        // Matching models narrow the group even if its own name matches too: one hit among five
        // models shows just that one.
        Group shown{g.record, g.fillParent, models, {}};
        // The old series hold positions in the full list. Keys and counts are on the records, so
        // only the grouping is done again.
        shown.series = entry_category_group_set::groupSeries(d, shown.children);
        out.push_back(std::move(shown));
    }
    return EntryCategoryGroupSet(m_data, std::make_shared<const std::vector<Group>>(std::move(out)));
}

// `newIndex` is the gap to drop into, counted before the group is taken out, so it may equal the
// length. An index out of range returns the set unchanged.
EntryCategoryGroupSet EntryCategoryGroupSet::withGroupMoved(int oldIndex, int newIndex) const
{
    const int length = int(size());
    if (oldIndex < 0 || oldIndex >= length || newIndex < 0 || newIndex > length)
        return *this;
    // Taking the group out shifts the later gaps down by one. In A, B, C, D moving 1 to 3 gives
    // target 2 and A, C, B, D; moving 1 to 2 gives target 1, which changes nothing.
    const int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
    if (target == oldIndex)
        return *this;
    std::vector<Group> groups = *m_groups;
    Group moved = std::move(groups[std::size_t(oldIndex)]);
    groups.erase(groups.begin() + oldIndex);
    groups.insert(groups.begin() + target, std::move(moved));
    return EntryCategoryGroupSet(m_data, std::make_shared<const std::vector<Group>>(std::move(groups)));
}

// `order` lists old positions in their new sequence. With three models, 2 and 0 give the third and
// then the first; the second is dropped because it is not named.
EntryCategoryGroupSet EntryCategoryGroupSet::withChildOrder(std::size_t group, const std::vector<std::size_t> &order) const
{
    if (group >= size())
        return *this;
    std::vector<Group> groups = *m_groups;
    Group &g = groups[group];
    std::vector<std::uint32_t> children;
    children.reserve(order.size());
    for (const std::size_t position : order) {
        // Positions past the end are skipped. A repeated position would list its model twice.
        if (position < g.children.size())
            children.push_back(g.children[position]);
    }
    g.children = std::move(children);
    // Series order and the "single:" keys follow positions, so both are made again for the new
    // order.
    g.series = entry_category_group_set::groupSeries(*m_data, g.children);
    return EntryCategoryGroupSet(m_data, std::make_shared<const std::vector<Group>>(std::move(groups)));
}
