// The specification fields a shop has configured for a product category and for its parent (a model's own
// specs and those of its series or brand), fetched in one call to /api/get-specs.php where the backend can
// deliver both, with a second call for the parent where it cannot. Callers merge the two lists themselves.
#pragma once

#include "core/network/api_read_owner.h"

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <vector>

struct CategorySpecBundle {
    std::vector<boost::json::object> specs;       // the category's own rows, as the backend sent them
    std::vector<boost::json::object> parentSpecs; // empty when the parent was not asked for or has none
    QString categoryId;                           // as the backend resolved it, else the requested id
    QString parentCategoryId;                     // as the backend reported it, else the caller's; may be empty
};

class CategorySpecBundleLoader
{
public:
    CategorySpecBundleLoader() = delete;

    // Request failures (ApiException) reach the caller. Replies are cached for 120 s. `owner`: the page the
    // attributes are for; once it is gone nothing more is asked.
    static QCoro::Task<CategorySpecBundle> fetch(QString categoryId, QString parentCategoryId, QString storeId,
                                                 bool includeParent = true, ApiReadOwner owner = {});

    // Empty for null, else the value's text trimmed.
    static QString id(const boost::json::value *value);
    // The non-empty maps of a list, in order; empty for anything else.
    static std::vector<boost::json::object> specList(const boost::json::value *value);
};
