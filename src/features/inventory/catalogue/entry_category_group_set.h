// The stock-in catalogue's groups as the category step holds them: one read of the delivered category rows, and
// groups that point at those rows instead of holding copies. Each category's texts, series and prepared search
// text are worked out once per load; a search keystroke only matches prepared texts and regroups the matching
// models, and a drag only reorders positions. The groups, models and series come out as the same maps that
// EntryCategoryGroups builds (group(), toJson()), made on demand for what a screen shows.
//
// A set is a cheap value: copies share the read-only rows and records. UI thread only: building one reads and
// fills process-wide maps of names (search text, brand key, series) without locks, as SearchMatcher does.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

struct EntryCategoryScope;

class EntryCategoryGroupSet
{
public:
    EntryCategoryGroupSet(); // no groups

    // The whole pipeline of one load: tree, groups of the scope's product type, the stored custom order
    // ({groups, children}; a list whose rows carry `sort_order`/`sortOrder` keeps the backend's order), series
    // and search texts. Gives the same groups as EntryCategoryGroups::applyCustomOrder(buildGroups(rows, scope),
    // storedOrder).
    static EntryCategoryGroupSet build(std::shared_ptr<const json::array> rows, const EntryCategoryScope &scope,
                                       const json::object &storedOrder);
    // Groups already built (maps with `children`): each group's series are worked out again from its children.
    static EntryCategoryGroupSet fromGroups(const json::array &groups);

    std::size_t size() const;
    bool empty() const { return size() == 0; }

    QString id(std::size_t group) const;
    QString name(std::size_t group) const;
    bool isVirtual(std::size_t group) const; // `virtual_group` is true
    std::size_t childCount(std::size_t group) const;
    QString childId(std::size_t group, std::size_t child) const;
    QString childName(std::size_t group, std::size_t child) const;
    QStringList ids() const;
    // The first group whose id (as text) is `groupId`.
    std::optional<std::size_t> indexOf(const QString &groupId) const;
    // The first group holding a model whose id (as text) is `childId`, with the model's position.
    std::optional<std::pair<std::size_t, std::size_t>> findChild(const QString &childId) const;

    // The maps: a group with `children` and `grouped_series`, one model, all groups, the selectable categories
    // (EntryCategoryGroups::flattenSelectable).
    json::object group(std::size_t group) const;
    json::object groupRow(std::size_t group) const; // the group's own map, without `children` and `grouped_series`
    json::object child(std::size_t group, std::size_t child) const;
    json::array toJson() const;
    json::array selectable() const;

    // The groups a keyword shows (EntryCategoryGroups::filterGroups): a group whose name matches while none of
    // its models does keeps all its models; otherwise only the matching models stay, regrouped into series.
    // An empty keyword gives the set unchanged.
    EntryCategoryGroupSet filtered(const QString &keyword) const;
    // A group moved from `oldIndex` to before `newIndex` (EntryCategoryOrder::moveItem's rule); out-of-range
    // indices change nothing.
    EntryCategoryGroupSet withGroupMoved(int oldIndex, int newIndex) const;
    // The group's models in a new order, given as their current positions (each once); series follow it.
    EntryCategoryGroupSet withChildOrder(std::size_t group, const std::vector<std::size_t> &order) const;

    struct Data;
    struct Group;

private:
    EntryCategoryGroupSet(std::shared_ptr<const Data> data, std::shared_ptr<const std::vector<Group>> groups);

    std::shared_ptr<const Data> m_data;
    std::shared_ptr<const std::vector<Group>> m_groups;
};
