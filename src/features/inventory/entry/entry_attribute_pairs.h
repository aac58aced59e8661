// The attribute pairs a stock-in request carries after its own keys. Attribute names are free text that any staff
// member can create, so a pair may rewrite a descriptive key of the request (colour, storage, condition ...) but
// never one that says where the stock goes, who entered it, what it costs, how many there are or where it is
// published: such a pair is left out.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>

#include <utility>

namespace entry_attribute_pairs {

// Keys no attribute pair may set: identities (id, product_id, store_id, user_id, category_id, supplier_id,
// supplier_name), the operator keys, the price and quantity keys, every publish_to_* key, photos and images.
// Compared trimmed and without regard to letter case.
bool isProtectedRequestKey(const QString &key);

// Adds each pair (name trimmed, empty names skipped) at the end of `body`, or over the value of a key the body
// already has, unless the name is protected.
void appendAttributePairs(json::object &body, const QList<std::pair<QString, QString>> &pairs);

} // namespace entry_attribute_pairs
