/*
 * Carries category rows through a chain of JSON copies: normalizeCategoryTree cleans them into a
 * tree, flatten turns the tree into a list, and the build functions regroup that list by
 * `parent_id`, keeping what EntryCategoryType::matches accepts. The resulting groups can then be
 * reordered, filtered by keyword or flattened into selectable entries. `grouped_series` is derived
 * from a group's `children`, so code that changes the children must rebuild it, as withSeries and
 * applyCustomOrder do. Nothing is remembered between calls; callers hold the groups and the search
 * index and pass them back in.
 */
#include "features/inventory/catalogue/entry_category_groups.h"

#include "core/product/entry_category_type.h"
#include "core/product/search_matcher.h"
#include "core/storage/app_storage.h"
#include "features/inventory/catalogue/entry_category_series.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QSet>

#include <map>

namespace {
namespace entry_category_groups {

using inventory_operation::flagInt;

// Recursive step of normalizeCategoryTree: appends the cleaned copy of `row` to `out`, with its
// cleaned children inside. `parentId` and `parentName` come from the enclosing row and are empty
// at the top. `seen` is shared by the whole walk, so an id is accepted once across all levels and
// the first row in depth-first order wins.
void visit(const json::object &row, const QString &parentId, const QString &parentName, QSet<QString> &seen,
           json::array &out)
{
    const QString id = firstNonEmptyText(row, {"id", "category_id", "value"}, EmptyTexts::blankOrNull);
    const QString name = firstNonEmptyText(row, {"name", "category_name", "label", "title"}, EmptyTexts::blankOrNull);
    if (id.isEmpty() || name.isEmpty() || id.toLower() == QLatin1String("all") || name == QStringLiteral("全部分类")
        || seen.contains(id))
        return;
    // Recorded before the children are walked, so a descendant that repeats this row's id is
    // dropped rather than nested under itself.
    seen.insert(id);
    json::array children;
    if (const json::array *list = memberArray(row, "children")) {
        for (const json::value &child : *list) {
            if (child.is_object() && !child.as_object().empty())
                visit(child.as_object(), id, name, seen, children);
        }
    }
    // Starts from a full copy, so fields not rewritten below survive. applyServerOrSavedOrder
    // depends on this for `sort_order`.
    json::object node = row;
    node["id"] = toJsonString(id);
    node["name"] = toJsonString(name);
    // The row's own `parent_id` beats its place in the tree. A row nested under 3 that names
    // parent 9 keeps 9, and the regrouping by parent id later lists it under 9.
    node["parent_id"] = toJsonString(
        firstNonEmptyText({firstNonEmptyText(row, {"parent_id"}, EmptyTexts::blankOrNull), parentId},
                          EmptyTexts::blankOrNull));
    node["parent_name"] = toJsonString(firstNonEmptyText(
        {firstNonEmptyText(row, {"parent_name", "parent_category_name", "main_category_name", "brand"},
                           EmptyTexts::blankOrNull),
         parentName},
        EmptyTexts::blankOrNull));
    node["product_type"] = toJsonString(
        firstNonEmptyText(row, {"product_type", "type", "goods_type"}, EmptyTexts::blankOrNull));
    node["for_new_phone"] = flagInt(row.if_contains("for_new_phone"));
    node["is_accessory"] = flagInt(row.if_contains("is_accessory"));
    node["children"] = std::move(children);
    out.push_back(std::move(node));
}

// Pre-order walk that appends to one shared list. Entries that are not objects are skipped, so the
// result holds objects only and callers may use as_object() on each element without testing it.
void flattenInto(const json::array &nodes, json::array &out)
{
    for (const json::value &value : nodes) {
        if (!value.is_object())
            continue;
        json::object flat = value.as_object();
        flat.erase("children");
        out.push_back(std::move(flat));
        // Read from the source value, because `flat` has already lost its children and been moved
        // away.
        if (const json::array *children = memberArray(value.as_object(), "children"))
            flattenInto(*children, out);
    }
}

// Parent id (trimmed) to copies of the flat nodes under it, in order.
std::map<QString, json::array> childrenByParent(const json::array &flat)
{
    // Nodes without a parent id are left out, so the map has no empty key and looking up a blank
    // id finds nothing.
    std::map<QString, json::array> byParent;
    for (const json::value &value : flat) {
        const QString parent = memberText(value.as_object(), "parent_id").trimmed();
        if (!parent.isEmpty())
            byParent[parent].push_back(value);
    }
    return byParent;
}

// True when the group carries the new-phone flag itself or when at least one of its children
// counts as "new" with this group as the parent.
bool matchesNewPhoneGroup(const json::object &group)
{
    if (flagInt(group.if_contains("for_new_phone")) == 1)
        return true;
    for (const json::value &child : EntryCategoryGroups::groupChildren(group)) {
        if (EntryCategoryType::matches(child.as_object(), QStringLiteral("new"), &group))
            return true;
    }
    return false;
}

// Replaces the group's children and derives the series from that same list, so the two cannot
// disagree. The series must be computed before `children` is moved into the group. `brand` is null
// for the virtual root, which stands for no real brand.
json::object withSeries(json::object group, json::array children, const json::object *brand)
{
    group["grouped_series"] = groupEntryCategoriesBySeries(children, brand);
    group["children"] = std::move(children);
    return group;
}

// Uses the prepared text when the index has one for `key`. With no entry, or a null one, the name
// is matched directly, so an incomplete index costs time but hides no category.
bool matchesKeyword(const QHash<QString, std::shared_ptr<const SearchHaystack>> &index, const QString &key,
                    const QString &keyword, const QString &name)
{
    const auto found = index.constFind(key);
    if (found != index.constEnd() && *found)
        return SearchMatcher::matchesPreparedHaystack(keyword, **found);
    return SearchMatcher::matchesKeyword(keyword, QStringList{name});
}

// The child's parent id and name; the parent's own where the child names none.
void inheritParent(json::object &child, const json::object &parent)
{
    // Rows that arrive flat rather than nested get no parent name during normalization, so it is
    // filled in here from the group they end up under.
    child["parent_id"] = toJsonString(
        firstNonEmptyText({memberText(child, "parent_id"), memberText(parent, "id")}, EmptyTexts::blankOrNull));
    child["parent_name"] = toJsonString(
        firstNonEmptyText({memberText(child, "parent_name"), memberText(parent, "name")}, EmptyTexts::blankOrNull));
}

} // namespace entry_category_groups
} // namespace


json::array EntryCategoryGroups::normalizeCategoryTree(const json::array &rows)
{
    json::array out;
    QSet<QString> seen;
    for (const json::value &row : rows) {
        if (row.is_object())
            entry_category_groups::visit(row.as_object(), {}, {}, seen, out);
    }
    return out;
}

json::array EntryCategoryGroups::flatten(const json::array &nodes)
{
    json::array out;
    entry_category_groups::flattenInto(nodes, out);
    return out;
}

// Either the flag or the name is enough: a category whose name contains "配件" or "维修工具" counts even
// with `is_accessory` at 0.
bool EntryCategoryGroups::isAccessoryCandidate(const json::object &category)
{
    if (entry_category_groups::flagInt(category.if_contains("is_accessory")) == 1)
        return true;
    const QString name = valueText(category.if_contains("name"));
    return name.contains(QStringLiteral("配件")) || name.contains(QStringLiteral("维修工具"));
}

// Flat list of the categories one route may use. The accessory route keeps accessory nodes and
// their direct children; the other route drops just the accessory nodes themselves. Take 1 "配件", 2
// with parent 1 and 3 with parent 2, where 2 and 3 are not accessory by flag or name: the
// accessory route keeps 1 and 2, the other route keeps 2 and 3.
json::array EntryCategoryGroups::normalizeCategoryOptions(const json::array &rows, bool accessoryRoute)
{
    const json::array flat = flatten(normalizeCategoryTree(rows));
    // Collected in a pass of its own, because a child can stand before its parent in the list when
    // the rows arrive flat.
    QSet<QString> accessoryIds;
    for (const json::value &node : flat) {
        if (isAccessoryCandidate(node.as_object()))
            accessoryIds.insert(memberText(node.as_object(), "id").trimmed());
    }
    json::array kept;
    for (const json::value &node : flat) {
        const json::object &o = node.as_object();
        const bool accessory = isAccessoryCandidate(o);
        const bool keep = accessoryRoute ? accessory || accessoryIds.contains(memberText(o, "parent_id").trimmed())
                                         : !accessory;
        if (keep)
            kept.push_back(node);
    }
    // When the filter leaves nothing, the whole list is returned, so a caller cannot read the
    // result as proof that each entry fits the route.
    return kept.empty() ? flat : kept;
}

// Copies of the children that are non-empty objects; a missing list gives an empty array. Callers
// therefore call as_object() on the elements without testing them.
json::array EntryCategoryGroups::groupChildren(const json::object &group)
{
    json::array out;
    if (const json::array *children = memberArray(group, "children")) {
        for (const json::value &child : *children) {
            if (child.is_object() && !child.as_object().empty())
                out.push_back(child);
        }
    }
    return out;
}

// Builds the groups of one scope in three steps: collect candidate brands, filter each one's
// children by scope, then decide whether a brand left without children still shows. If no
// candidate exists, one virtual group holds the matching categories. The accessory route is handed
// to buildAccessoryGroups, which works on the unfiltered tree.
json::array EntryCategoryGroups::buildGroups(const json::array &rows, const EntryCategoryScope &scope)
{
    if (scope.accessoryRoute)
        return buildAccessoryGroups(normalizeCategoryTree(rows));
    const json::array options = normalizeCategoryOptions(rows, false);
    const std::map<QString, json::array> byParent = entry_category_groups::childrenByParent(options);
    json::array candidates;
    QSet<QString> seen;
    for (const json::value &value : options) {
        const json::object &option = value.as_object();
        const QString id = memberText(option, "id").trimmed();
        const auto listed = byParent.find(id);
        // A candidate either has no parent or is the parent of something listed. With 1 at the
        // top, 2 under 1 and 3 under an unlisted 9, only 1 becomes a candidate, and 2 is its
        // child. A middle node with both a parent and children becomes a group too, besides being
        // listed under its parent.
        if (seen.contains(id) || (!memberText(option, "parent_id").trimmed().isEmpty() && listed == byParent.end()))
            continue;
        seen.insert(id);
        json::object candidate = option;
        candidate["children"] = listed == byParent.end() ? json::array() : listed->second;
        candidates.push_back(std::move(candidate));
    }
    json::array groups;
    // Reached with options present when each one names a parent but none of those parents is in
    // the list. The categories that fit the scope are then gathered under a local root, marked
    // `virtual_group` because its id is made up here.
    if (candidates.empty()) {
        json::array matching;
        for (const json::value &option : options) {
            if (EntryCategoryType::matches(option.as_object(), scope.scope))
                matching.push_back(option);
        }
        if (matching.empty())
            return groups;
        json::object root;
        root["id"] = "category-root";
        root["name"] = scope.newProductType ? "新机分类" : "手机分类";
        root["for_new_phone"] = scope.newProductType;
        root["virtual_group"] = true;
        groups.push_back(entry_category_groups::withSeries(std::move(root), std::move(matching), nullptr));
        return groups;
    }
    const bool newScope = scope.scope == QLatin1String("new");
    for (const json::value &value : candidates) {
        const json::object &candidate = value.as_object();
        const json::array children = groupChildren(candidate);
        json::array matching;
        for (const json::value &child : children) {
            if (EntryCategoryType::matches(child.as_object(), scope.scope, &candidate))
                matching.push_back(child);
        }
        // Decides the case where no child matched. In the new scope the group stays if it is
        // flagged for new phones. In other scopes it stays only if it had no children at all and
        // is not a new-phone group. A brand with three children that all fail the "used" test is
        // therefore dropped, while an unflagged brand with no children remains.
        const bool keep = !matching.empty()
                          || (newScope ? entry_category_groups::matchesNewPhoneGroup(candidate)
                                       : children.empty() && !entry_category_groups::matchesNewPhoneGroup(candidate));
        if (keep)
            groups.push_back(entry_category_groups::withSeries(candidate, std::move(matching), &candidate));
    }
    return groups;
}

// Groups accessories from an already normalized tree. The first pass finds the accessory nodes and
// the parents they name, the second picks the nodes that become groups, and the last filters each
// group's children. Two passes are needed because a parent may qualify only through a child.
json::array EntryCategoryGroups::buildAccessoryGroups(const json::array &nodes)
{
    const json::array flat = flatten(nodes);
    const std::map<QString, json::array> byParent = entry_category_groups::childrenByParent(flat);
    const QString accessory = QStringLiteral("accessory");
    json::array accessoryNodes;
    QSet<QString> accessoryParents;
    for (const json::value &node : flat) {
        if (EntryCategoryType::matches(node.as_object(), accessory)) {
            accessoryNodes.push_back(node);
            const QString parent = memberText(node.as_object(), "parent_id").trimmed();
            if (!parent.isEmpty())
                accessoryParents.insert(parent);
        }
    }
    json::array sources;
    for (const json::value &node : flat) {
        const json::object &o = node.as_object();
        const QString id = memberText(o, "id").trimmed();
        if (id.isEmpty())
            continue;
        // Leaves do not become groups, even when they match; they show up as children. A top node
        // qualifies without children as long as it matches itself.
        const bool topOrParent = memberText(o, "parent_id").trimmed().isEmpty() || byParent.count(id) > 0;
        if (topOrParent && (accessoryParents.contains(id) || EntryCategoryType::matches(o, accessory)))
            sources.push_back(node);
    }
    json::array groups;
    // Accessories exist but none of their parents is listed and none can head a group, so they go
    // under a virtual root. This root gets no `grouped_series` here; applyCustomOrder adds it.
    if (sources.empty()) {
        if (accessoryNodes.empty())
            return groups;
        json::object root;
        root["id"] = "accessory-root";
        root["name"] = "配件分类";
        root["virtual_group"] = true;
        root["children"] = std::move(accessoryNodes);
        groups.push_back(std::move(root));
        return groups;
    }
    for (const json::value &value : sources) {
        const json::object &source = value.as_object();
        const auto listed = byParent.find(memberText(source, "id").trimmed());
        const json::array children = listed != byParent.end() ? listed->second : groupChildren(source);
        json::array matching;
        for (const json::value &childValue : children) {
            if (!EntryCategoryType::matches(childValue.as_object(), accessory, &source))
                continue;
            json::object child = childValue.as_object();
            entry_category_groups::inheritParent(child, source);
            matching.push_back(std::move(child));
        }
        // Pushed even when no child matched, so an accessory main category without subcategories
        // still appears.
        groups.push_back(entry_category_groups::withSeries(source, std::move(matching), &source));
    }
    return groups;
}

// Picks the accessory main category and collects the subcategories of all accessory roots, not
// just of the main one. Only the top level of `nodes` is searched for roots. With no root the
// result stays empty, which callers see as an empty parentCategoryId.
EntryAccessoryCategories EntryCategoryGroups::extractAccessoryCategories(const json::array &nodes)
{
    const std::map<QString, json::array> byParent = entry_category_groups::childrenByParent(flatten(nodes));
    json::array roots, sideRoots;
    for (const json::value &node : nodes) {
        if (!node.is_object() || !isAccessoryCandidate(node.as_object()))
            continue;
        roots.push_back(node);
        if (entry_category_groups::flagInt(node.as_object().if_contains("for_new_phone")) == 0)
            sideRoots.push_back(node);
    }
    // Roots meant for new phones are used only when there are no others.
    if (!sideRoots.empty())
        roots = sideRoots;
    EntryAccessoryCategories result;
    if (roots.empty())
        return result;
    // Points into `roots`, so that array must not change from here on. Preference runs from the
    // first root flagged `is_accessory`, to the first whose name contains "手机配件", to the first
    // root. With 4 "配件" unflagged and 7 flagged, 7 wins although 4 comes first.
    const json::object *main = nullptr;
    for (const json::value &root : roots) {
        if (entry_category_groups::flagInt(root.as_object().if_contains("is_accessory")) == 1) {
            main = &root.as_object();
            break;
        }
    }
    for (const json::value &root : roots) {
        if (!main && valueText(root.as_object().if_contains("name")).contains(QStringLiteral("手机配件")))
            main = &root.as_object();
    }
    if (!main)
        main = &roots.front().as_object();
    QSet<QString> seen;
    for (const json::value &rootValue : roots) {
        const json::object &root = rootValue.as_object();
        json::array children = groupChildren(root);
        // Nested children take precedence; the lookup by parent id covers rows that were delivered
        // flat.
        if (children.empty()) {
            const auto listed = byParent.find(memberText(root, "id").trimmed());
            if (listed != byParent.end())
                children = listed->second;
        }
        for (const json::value &childValue : children) {
            json::object child = childValue.as_object();
            const QString id = memberText(child, "id").trimmed();
            if (id.isEmpty() || seen.contains(id))
                continue;
            // Shared by all roots, so a subcategory reachable from two of them is kept once, under
            // the earlier one.
            seen.insert(id);
            entry_category_groups::inheritParent(child, root);
            result.subCategories.push_back(std::move(child));
        }
    }
    result.parentCategoryId = valueText(main->if_contains("id"));
    result.parentCategoryName = valueText(main->if_contains("name"));
    return result;
}

QString EntryCategoryGroups::accessoryMainCategoryId(const json::array &rows)
{
    if (rows.empty())
        return {};
    return extractAccessoryCategories(normalizeCategoryTree(rows)).parentCategoryId;
}

// Reads a stored id list leniently: a null pointer or a value that is not an array gives an empty
// list, and null, blank or repeated elements are skipped. `["7", " 7 ", null, "3"]` gives 7, 3.
QStringList EntryCategoryGroups::orderedIds(const json::value *value)
{
    QStringList ids;
    if (!value || !value->is_array())
        return ids;
    for (const json::value &element : value->as_array()) {
        const QString id = valueText(element).trimmed();
        if (!element.is_null() && !id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

// Rows with a saved id come first in saved order; the rest follow in the order they had. Saved 7,
// 3 applied to rows 3, 5, 7, 9 gives 7, 3, 5, 9. Saved ids that match no row have no effect, so a
// deleted category does no harm to the order.
json::array EntryCategoryGroups::applySavedIdOrder(const json::array &rows, const QStringList &savedIds)
{
    if (rows.size() < 2 || savedIds.isEmpty())
        return rows;
    // Holds pointers into `rows`, which stays untouched until the output is built.
    std::vector<std::pair<qsizetype, const json::value *>> ranked;
    json::array unranked;
    for (const json::value &row : rows) {
        const qsizetype rank = savedIds.indexOf(valueText(member(row, "id")).trimmed());
        if (rank >= 0)
            ranked.emplace_back(rank, &row);
        else
            unranked.push_back(row);
    }
    // Stable, so rows that share an id, and so a rank, keep their relative order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    json::array out;
    for (const auto &entry : ranked)
        out.push_back(*entry.second);
    for (json::value &row : unranked)
        out.push_back(std::move(row));
    return out;
}

// The presence of the key on a single row is enough; its value is not read and nothing is sorted
// by it. The rows are taken to arrive in the backend's order already.
json::array EntryCategoryGroups::applyServerOrSavedOrder(const json::array &rows, const QStringList &savedIds)
{
    for (const json::value &row : rows) {
        if (row.is_object() && (row.as_object().contains("sort_order") || row.as_object().contains("sortOrder")))
            return rows;
    }
    return applySavedIdOrder(rows, savedIds);
}

// Reorders the groups, then each group's children, and rebuilds the series from the new child
// order. The choice between backend and saved order is made separately for each list, so groups
// may follow the backend while the models of one group follow the saved order. `stored` looks like
// `{"groups": ["7", "3"], "children": {"7": ["12", "11"]}}`, with children keyed by group id.
json::array EntryCategoryGroups::applyCustomOrder(const json::array &groups, const json::object &stored)
{
    json::array out;
    const json::object *children = memberObject(stored, "children");
    for (const json::value &value : applyServerOrSavedOrder(groups, orderedIds(stored.if_contains("groups")))) {
        json::object group = value.as_object();
        const QString id = memberText(group, "id").trimmed();
        const QStringList saved = children && !id.isEmpty() ? orderedIds(children->if_contains(toJsonString(id)))
                                                            : QStringList();
        json::array ordered = applyServerOrSavedOrder(groupChildren(group), saved);
        group["children"] = ordered;
        group["grouped_series"] = groupEntryCategoriesBySeries(ordered, &group);
        out.push_back(std::move(group));
    }
    return out;
}

// Store " 12 " and scope "used" give "entry_category_custom_order_v1:12:used". Orders already on
// the device are found only through this exact format, so changing it makes them unreachable.
QString EntryCategoryGroups::customOrderStorageKey(const QString &storeId, const QString &scope)
{
    return QStringLiteral("entry_category_custom_order_v1:%1:%2").arg(storeId.trimmed(), scope);
}

// With nothing stored the empty object leads to empty id lists, and applyCustomOrder then leaves
// the order as it was.
json::object EntryCategoryGroups::storedCustomOrder(const QString &storeId, const QString &scope)
{
    return AppStorage::getJson(customOrderStorageKey(storeId, scope)).value_or(json::object());
}

// A group with children is represented by them and is not selectable itself; a childless group
// stands for itself. `listed` spans all groups, so a category found under two of them appears
// once, with the first.
json::array EntryCategoryGroups::flattenSelectable(const json::array &groups)
{
    json::array out;
    QSet<QString> listed;
    for (const json::value &value : groups) {
        const json::object &group = value.as_object();
        const QString id = valueText(group.if_contains("id"));
        const QString name = valueText(group.if_contains("name"));
        const json::array children = groupChildren(group);
        if (!children.empty()) {
            for (const json::value &childValue : children) {
                json::object child = childValue.as_object();
                const QString childId = valueText(child.if_contains("id"));
                if (childId.isEmpty() || listed.contains(childId))
                    continue;
                listed.insert(childId);
                child["parent_id"] = toJsonString(
                    firstNonEmptyText({memberText(child, "parent_id").trimmed(), id}, EmptyTexts::blankOrNull));
                child["parent_name"] = toJsonString(
                    firstNonEmptyText({memberText(child, "parent_name").trimmed(), name}, EmptyTexts::blankOrNull));
                out.push_back(std::move(child));
            }
            continue;
        }
        const json::value *isVirtual = group.if_contains("virtual_group");
        // A virtual group has no category behind its id, so it must not be offered for selection
        // even when it has no children.
        if ((isVirtual && isVirtual->is_bool() && isVirtual->as_bool()) || id.isEmpty() || listed.contains(id))
            continue;
        listed.insert(id);
        json::object copy = group;
        copy["parent_name"] = toJsonString(memberText(group, "parent_name").trimmed());
        out.push_back(std::move(copy));
    }
    return out;
}

// The prefixes keep the two kinds of key apart. Child ids must not be empty, since an empty one
// yields the group's key.
QString EntryCategoryGroups::searchIndexKey(const QString &groupId, const QString &childId)
{
    if (childId.isEmpty())
        return QStringLiteral("g:") + groupId;
    return QStringLiteral("c:") + groupId + QLatin1Char(':') + childId;
}

// Prepares each name once, so that repeated keyword searches skip that work. Build it again after
// names or ids change: filterGroups looks texts up by key and does not compare them with the
// groups it is given.
QHash<QString, std::shared_ptr<const SearchHaystack>> EntryCategoryGroups::buildSearchIndex(const json::array &groups)
{
    QHash<QString, std::shared_ptr<const SearchHaystack>> index;
    for (const json::value &value : groups) {
        const json::object &group = value.as_object();
        const QString id = valueText(group.if_contains("id"));
        index.insert(searchIndexKey(id), std::make_shared<const SearchHaystack>(SearchMatcher::prepareHaystack(
                                             QStringList{valueText(group.if_contains("name"))})));
        for (const json::value &child : groupChildren(group)) {
            const QString childId = valueText(child.as_object().if_contains("id"));
            index.insert(searchIndexKey(id, childId),
                         std::make_shared<const SearchHaystack>(SearchMatcher::prepareHaystack(
                             QStringList{valueText(child.as_object().if_contains("name"))})));
        }
    }
    return index;
}

json::array EntryCategoryGroups::filterGroups(const json::array &groups,
                                              const QHash<QString, std::shared_ptr<const SearchHaystack>> &index,
                                              const QString &keyword)
{
    const QString k = keyword.trimmed();
    if (k.isEmpty())
        return groups;
    json::array out;
    for (const json::value &value : groups) {
        const json::object &group = value.as_object();
        const QString id = valueText(group.if_contains("id"));
        const bool groupMatches = entry_category_groups::matchesKeyword(index, searchIndexKey(id), k, valueText(group.if_contains("name")));
        json::array models;
        for (const json::value &child : groupChildren(group)) {
            const json::object &c = child.as_object();
            if (entry_category_groups::matchesKeyword(index, searchIndexKey(id, valueText(c.if_contains("id"))), k,
                               valueText(c.if_contains("name"))))
                models.push_back(child);
        }
        if (!groupMatches && models.empty())
            continue;
        // The whole group is returned only when its own name matches and none of its models does.
        // If some models match, just those stay, whether or not the group's name matched as well.
        if (groupMatches && models.empty()) {
            out.push_back(group);
            continue;
        }
        out.push_back(entry_category_groups::withSeries(group, std::move(models), &group));
    }
    return out;
}
