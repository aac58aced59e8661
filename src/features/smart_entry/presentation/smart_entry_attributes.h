// The attribute rows of the chosen stock category as smart stock-in keeps them: string-keyed records (the backend's
// rows with their aliases resolved), their derived keys, ordering and merging, the built-in rows per product
// type and the required test. Pure functions; the page state holds the list and the values.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <QHash>
#include <QString>

namespace smart_entry {

// `fieldKey` when set, else the canonical key of the label; empty for a custom attribute.
QString specFieldKey(const boost::json::object &row);
// First non-empty of `displayName`, `name`, `spec_name`.
QString specName(const boost::json::object &row);
// First non-empty of `id`, `spec_id`.
QString specId(const boost::json::object &row);
// "field:<key>", else "name:<lower-cased label>", else empty.
QString specMergeKey(const boost::json::object &row);
// "spec_" + id: the key of a row's own text.
QString specControllerKey(const boost::json::object &row);
// The key that names a row for focus, suggestions and custom-input switches.
QString smartSpecFocusKey(const boost::json::object &row);
QString placeholderForField(const QString &fieldKey);
int specDisplayOrder(const boost::json::object &row);
bool specRequired(const boost::json::object &row);

boost::json::object normalizeSpec(const boost::json::object &raw, const QString &sourceCategoryId);
// Rows copied, empty ones and those without a label dropped, each normalised; the order stays.
boost::json::array normalizeFetchedCategorySpecs(const boost::json::array &rows, const QString &categoryId);
// Ordered copies: by the field key's rank, then the earlier or the server's order, then the position.
boost::json::array sortedCategorySpecs(const boost::json::array &rows);
// Rows then additions keyed by merge key: a later row with a key already present takes the earlier row's place.
boost::json::array mergeSpecs(const boost::json::array &rows, const boost::json::array &additions);
// The rows a product type starts with; `appleDevice` adds the version row to new and used phones.
boost::json::array buildLocalDefaultSpecs(const QString &productType, bool appleDevice);

} // namespace smart_entry
