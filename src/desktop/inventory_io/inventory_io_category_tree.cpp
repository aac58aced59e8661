/*
 * Turns backend replies into a sorted two-level tree and turns a choice in that tree into the
 * object the export filter uses. Replies are first reduced to arrays of objects, then read into
 * flat nodes, then sorted and cut into groups by main name. Nodes come from stock facets, and the
 * same array is read as a plain category list if that yields none. The functions keep no state and
 * work on copies or constant input.
 */
#include "desktop/inventory_io/inventory_io_category_tree.h"

#include "core/localization/composed_sentence.h"
#include "desktop/inventory_io/inventory_io_rules.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {
namespace inventory_io_category_tree {

QString trimmedOf(const json::value *value)
{
    return value ? valueText(*value).trimmed() : QString();
}

double realOf(const json::value *value)
{
    if (!value)
        return 0;
    bool ok = false;
    const double number = valueText(*value).trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0;
}

qint64 integerOf(const json::value *value)
{
    return inventory_io::wholeNumberOf(value).value_or(0);
}

// Makes one node per key and adds up the stock of entries that share it. Entries that are no
// objects or have no name are skipped.
QList<inventory_io::CategoryNode> nodesFromFacets(const json::array &items)
{
    QList<inventory_io::CategoryNode> nodes;
    // Holds positions in `nodes` rather than pointers, because appending can move the list's
    // elements.
    QHash<QString, qsizetype> byKey;
    for (const json::value &entry : items) {
        if (!entry.is_object())
            continue;
        const json::object &item = entry.get_object();
        const QString type = trimmedOf(item.if_contains("product_type")).toLower();
        QString main = trimmedOf(firstPresent(item, {"parent_category_name", "parent_name", "brand", "brand_name"}));
        // The first lookup may find a field that is present but blank, so `brand` gets a second
        // chance before the entry falls under "其他".
        if (main.isEmpty())
            main = trimmedOf(item.if_contains("brand"));
        if (main.isEmpty())
            main = QStringLiteral("其他");
        const QString name = trimmedOf(firstPresent(item, {"category_name", "model", "model_name", "name"}));
        if (name.isEmpty())
            continue;
        const double stock = realOf(firstPresent(item, {"stock_quantity", "quantity", "stock_count", "count"}));
        const qint64 id = integerOf(firstPresent(item, {"category_id", "categoryId", "id"}));
        // With id 12 the key is "id:12", whatever the product type. Without an id, main "其他", name
        // "X1" and type "used" give "v:其他|X1|used", so the used and new stock of that model stay
        // apart.
        const QString key = id >= 1 ? QStringLiteral("id:%1").arg(id)
                                    : QStringLiteral("v:%1|%2|%3").arg(main, name, type);
        const auto found = byKey.constFind(key);
        if (found != byKey.constEnd()) {
            // Stocks of 3 and 2 under one key become 5. The name, main and type of the first entry
            // are kept.
            nodes[*found].stockCount += stock;
            continue;
        }
        byKey.insert(key, nodes.size());
        nodes.append({key, id >= 1 ? id : 0, name, main, type, stock});
    }
    return nodes;
}

// Two passes are needed because a child may come before its parent in the list. The map points
// into `items`, which does not change during the call. Entries without a parent id of at least 1
// give no node of their own and serve just as name sources.
QList<inventory_io::CategoryNode> nodesFromCategories(const json::array &items)
{
    QHash<qint64, const json::object *> byId;
    for (const json::value &entry : items) {
        if (!entry.is_object())
            continue;
        const qint64 id = integerOf(entry.get_object().if_contains("id"));
        if (id > 0)
            byId.insert(id, &entry.get_object());
    }
    QList<inventory_io::CategoryNode> nodes;
    for (const json::value &entry : items) {
        if (!entry.is_object())
            continue;
        const json::object &item = entry.get_object();
        const qint64 id = integerOf(item.if_contains("id"));
        const QString name = trimmedOf(item.if_contains("name"));
        const qint64 parentId = integerOf(item.if_contains("parent_id"));
        if (id <= 0 || name.isEmpty() || parentId < 1)
            continue;
        QString parentName;
        if (const json::object *parent = byId.value(parentId))
            parentName = trimmedOf(parent->if_contains("name"));
        if (parentName.isEmpty())
            parentName = trimmedOf(item.if_contains("parent_name"));
        if (parentName.isEmpty())
            parentName = QStringLiteral("其他");
        const double stock = realOf(firstPresent(item, {"stock_count", "count"}));
        nodes.append({QStringLiteral("id:%1").arg(id), id, name, parentName, QString(), stock});
    }
    return nodes;
}

json::object selection(qint64 id, const QString &ids, const QString &label, const QString &path)
{
    json::object out;
    out["category_id"] = id;
    out["category_ids"] = toJsonString(ids);
    out["label"] = toJsonString(label);
    out["path"] = toJsonString(path);
    return out;
}

// Copies the objects and drops everything else, so callers may use `get_object` on the entries
// without a check. Null or anything but an array gives an empty array.
json::array mapsOf(const json::value *list)
{
    json::array out;
    if (!list || !list->is_array())
        return out;
    for (const json::value &entry : list->get_array()) {
        if (entry.is_object())
            out.push_back(entry);
    }
    return out;
}

} // namespace inventory_io_category_tree
} // namespace

namespace inventory_io {

namespace local = inventory_io_category_tree;

CategoryTree buildCategoryTree(const json::array &items)
{
    QList<CategoryNode> nodes = local::nodesFromFacets(items);
    if (nodes.isEmpty())
        nodes = local::nodesFromCategories(items);
    // The grouping below opens a new group whenever the main name changes, so nodes of one main
    // must be adjacent. Without this sort a main could appear several times. Names compare by
    // character code, not by the user's locale.
    std::stable_sort(nodes.begin(), nodes.end(), [](const CategoryNode &a, const CategoryNode &b) {
        if (a.parentName != b.parentName)
            return a.parentName < b.parentName;
        return a.name < b.name;
    });
    CategoryTree tree;
    for (const CategoryNode &node : std::as_const(nodes)) {
        if (tree.isEmpty() || tree.last().mainName != node.parentName)
            tree.append({node.parentName, {}});
        tree.last().nodes.append(node);
    }
    return tree;
}

// When `data` is an object, `products` is looked up there and not at the top level, even if it is
// missing. The type is filled in on the copy, and just for a missing or null value; an empty text
// stays.
json::array facetProductsOf(const json::object &reply, const QString &requestedType)
{
    const json::value *data = reply.if_contains("data");
    const json::value *products = data && data->is_object() ? data->get_object().if_contains("products")
                                                            : reply.if_contains("products");
    json::array items = local::mapsOf(products);
    for (json::value &item : items) {
        json::object &record = item.get_object();
        const json::value *type = record.if_contains("product_type");
        if (!type || type->is_null())
            record["product_type"] = toJsonString(requestedType);
    }
    return items;
}

// Tries `data` as the list itself, then the lists inside it, and the top level just when `data` is
// neither array nor object. The first array found wins, even an empty one.
json::array fallbackCategoriesOf(const json::object &reply)
{
    const json::value *data = reply.if_contains("data");
    if (data && data->is_array())
        return local::mapsOf(data);
    if (data && data->is_object()) {
        for (std::string_view key : {"list", "categories", "items"}) {
            const json::value *list = data->get_object().if_contains(key);
            if (list && list->is_array())
                return local::mapsOf(list);
        }
        return {};
    }
    for (std::string_view key : {"categories", "list"}) {
        const json::value *list = reply.if_contains(key);
        if (list && list->is_array())
            return local::mapsOf(list);
    }
    return {};
}

QStringList facetTypesFor(const QString &productType)
{
    if (productType == QLatin1String("all"))
        return {QStringLiteral("used"), QStringLiteral("new"), QStringLiteral("accessory")};
    return {productType};
}

json::object selectAllCategories()
{
    return local::selection(0, QString(), QStringLiteral("全部分类"), QString());
}

// Nodes without an id cannot be named in the id list and are left out. Ids 5 and 9 give
// `category_id` 0 and `category_ids` "5,9"; a lone 5 gives 5 and "5".
json::object selectMainCategory(const CategoryGroup &group)
{
    QStringList ids;
    for (const CategoryNode &node : group.nodes) {
        if (node.realId > 0)
            ids.append(QString::number(node.realId));
    }
    const qint64 single = ids.size() == 1 ? ids.first().toLongLong() : 0;
    return local::selection(single, ids.join(QLatin1Char(',')),
                            composeSentence(QStringLiteral("sentence.allOfCategory"), QStringLiteral("全部{name}"),
                                            {{.name = QStringLiteral("name"), .text = group.mainName}}),
                            group.mainName);
}

// A node without an id gives 0 and an empty id list, so just the label and path tell which one was
// picked.
json::object selectCategory(const CategoryNode &node)
{
    return local::selection(node.realId, node.realId >= 1 ? QString::number(node.realId) : QString(), node.name,
                            node.parentName);
}

QString stockText(double count)
{
    // Written as a negation so that NaN, which fails every comparison, also gives an empty text.
    if (!(count > 0))
        return {};
    const double whole = std::round(count);
    // The tolerance absorbs rounding left over from summing: 2.00001 shows as 2, while 2.5 goes on
    // to the one-decimal form.
    if (std::abs(count - whole) < 0.0001)
        return countSentence(QStringLiteral("sentence.units"), QStringLiteral("{count}台"), int64OfNumber(whole).value_or(0));
    return composeSentence(QStringLiteral("sentence.units"), QStringLiteral("{count}台"),
                           {{.name = QStringLiteral("count"), .text = QString::number(count, 'f', 1)}});
}

CategoryTree mainsByStock(const CategoryTree &tree)
{
    const auto total = [](const CategoryGroup &group) {
        double sum = 0;
        for (const CategoryNode &node : group.nodes)
            sum += node.stockCount;
        return sum;
    };
    CategoryTree ordered = tree;
    // The comparison must stay strict: with `>=` two equal totals would each come before the
    // other, which the sort does not allow.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&total](const CategoryGroup &a, const CategoryGroup &b) { return total(a) > total(b); });
    return ordered;
}

} // namespace inventory_io
