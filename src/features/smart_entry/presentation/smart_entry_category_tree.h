// The shop's category tree as smart stock-in keeps it (main categories with model categories below), the name
// key by which brand, model and category names are compared, and the scoring of category names against the
// brand and model texts of the form. Pure functions.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>

#include <optional>

namespace smart_entry {

// The comparison key of a name: lower-cased, only a-z, 0-9 and CJK ideographs kept; any written form of a
// known brand alone gives the brand's key ("apple", "huawei").
QString normalizeCategoryName(const QString &text);

// null -> -1; a number -> its integer part; a text -> its trimmed integer, else -1 (booleans give -1).
int flagInt(const boost::json::value &value);

// Records with `id`, `name`, `parent_id`, `parent_name`, `for_new_phone`, `is_accessory` and `children`; the raw
// records are copied, never changed. A parent-id loop is cut where it meets a record already on the path.
boost::json::array normalizeCategoryTree(const boost::json::array &raw);
// The leaves, each with its parent id and name filled from its parent.
boost::json::array flattenCategories(const boost::json::array &tree);
std::optional<boost::json::object> findCategoryById(const boost::json::array &flat, const QString &id);
boost::json::array categoryChildren(const boost::json::object &category);

// ---- name scoring ------------------------------------------------------------------------------------------

QString joinUniqueParts(const QStringList &parts, const QString &separator = QStringLiteral(" "),
                        const QString &fallback = {});
QStringList buildBrandCandidates(const QString &brand, const QString &model);
QStringList buildModelCandidates(const QString &model, const QString &brand);
QStringList buildRawModelNameCandidates(const QString &brand, const QString &model);
QStringList buildBrandedModelNameCandidates(const QString &brand, const QString &model);
QStringList uniqueNormalizedCategoryCandidates(const QStringList &values);
bool isShortModelCandidate(const QString &text);
// 0, 70 or 100.
int scoreCategoryName(const QString &name, const QStringList &candidates);
QString stripCategoryBrandPrefix(const QString &text);
bool hasModelVariantConflict(const QString &a, const QString &b);
bool isModelVariantSuffix(const QString &text);
// 0, 2, 3 or 4.
int getCategoryModelMatchRank(const QString &categoryName, const QString &brand, const QString &model);

} // namespace smart_entry
