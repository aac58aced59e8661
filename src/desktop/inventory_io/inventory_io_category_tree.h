// The category filter of the inventory export: the tree of main categories (brands) and their categories
// (models) folded from the shop's stock facets, or from the plain category list when the stock has none, and the
// selection the picker returns.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>

namespace inventory_io {

struct CategoryNode {
    QString key;          // "id:<id>", or the virtual key "v:<main>|<name>|<type>"
    qint64 realId = 0;    // 0 for a node without an id
    QString name;
    QString parentName;
    QString productType;  // empty for nodes from the plain category list
    double stockCount = 0;
    bool isVirtual() const { return realId < 1; }
};

struct CategoryGroup {
    QString mainName;
    QList<CategoryNode> nodes;
};

// Main names in ascending order, each with its nodes ordered by name.
using CategoryTree = QList<CategoryGroup>;

CategoryTree buildCategoryTree(const json::array &items);

// The entries of a facet reply (`data.products`, or `products` when `data` is no map), each given
// `product_type` = `requestedType` when it has none.
json::array facetProductsOf(const json::object &reply, const QString &requestedType);
// The entries of a plain category list reply.
json::array fallbackCategoriesOf(const json::object &reply);

// The product types asked for a product-type filter: all three for "all".
QStringList facetTypesFor(const QString &productType);

// What the picker returns: `category_id`, `category_ids`, `label`, `path`.
json::object selectAllCategories();
json::object selectMainCategory(const CategoryGroup &group);
json::object selectCategory(const CategoryNode &node);

// The stock count as the picker shows it ("1台", "2.5台"; nothing for 0 or less).
QString stockText(double count);
// The picker's order of the mains: largest total stock first, equal totals in the tree's order.
CategoryTree mainsByStock(const CategoryTree &tree);

} // namespace inventory_io
