// The stock-in catalogue's groups: the store's loose category rows turned into the brands (or accessory main
// categories) of one product type, each with its model categories and their series; the flat list of selectable
// categories; the prepared search texts of the category step; and the user's custom order, stored on the device
// per store and scope or delivered by the backend as `sort_order`. Pure but for reading the stored order.
#pragma once

#include "core/utils/json_value.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class SearchHaystack;

// Which categories a pipeline run is for.
struct EntryCategoryScope {
    QString scope;              // "used", "new" or "accessory" (the custom order and facet scope)
    bool accessoryRoute = false; // the accessory stock-in route
    bool newProductType = false; // the page enters new phones (names the virtual group "新机分类")
};

struct EntryAccessoryCategories {
    QString parentCategoryId;
    QString parentCategoryName;
    json::array subCategories;
};

class EntryCategoryGroups
{
public:
    EntryCategoryGroups() = delete;

    // Rows to nodes with `id`, `name`, `parent_id`, `parent_name`, `product_type`, the two flags and `children`.
    // "all", "全部分类", nameless rows and repeated ids are dropped with everything under them.
    static json::array normalizeCategoryTree(const json::array &rows);
    // Depth-first, each node before its descendants, without `children`.
    static json::array flatten(const json::array &nodes);
    static json::array normalizeCategoryOptions(const json::array &rows, bool accessoryRoute);
    static json::array buildGroups(const json::array &rows, const EntryCategoryScope &scope);
    static json::array buildAccessoryGroups(const json::array &nodes);
    static EntryAccessoryCategories extractAccessoryCategories(const json::array &nodes);
    static QString accessoryMainCategoryId(const json::array &rows);
    static bool isAccessoryCandidate(const json::object &category);

    // Ordering. `stored` is the saved order object ({groups, children}); a list with `sort_order`/`sortOrder`
    // on any row keeps the backend's order.
    static json::array applyCustomOrder(const json::array &groups, const json::object &stored);
    static json::array applyServerOrSavedOrder(const json::array &rows, const QStringList &savedIds);
    static json::array applySavedIdOrder(const json::array &rows, const QStringList &savedIds);
    static QStringList orderedIds(const json::value *value);
    static QString customOrderStorageKey(const QString &storeId, const QString &scope);
    static json::object storedCustomOrder(const QString &storeId, const QString &scope);

    static json::array groupChildren(const json::object &group);
    static json::array flattenSelectable(const json::array &groups);

    // Search texts: "g:<group>" for a group's name, "c:<group>:<child>" for a model's.
    static QString searchIndexKey(const QString &groupId, const QString &childId = {});
    static QHash<QString, std::shared_ptr<const SearchHaystack>> buildSearchIndex(const json::array &groups);
    // The groups a keyword shows: a group whose name matches keeps all its models; otherwise only matching
    // models stay, regrouped into series. An empty keyword gives the groups unchanged.
    static json::array filterGroups(const json::array &groups,
                                    const QHash<QString, std::shared_ptr<const SearchHaystack>> &index,
                                    const QString &keyword);
};
