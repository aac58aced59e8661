// Pages of a shop's product list, merged by product id.
#pragma once

#include <boost/json/array.hpp>

// A new list: the items of `existing`, then those of `page`. An item whose trimmed `id` text is neither empty
// nor "null" replaces an earlier item with the same id at that item's place; items without an id are always
// appended. The items are moved out of both lists (pass copies to keep them).
boost::json::array mergeShopProductsById(boost::json::array existing, boost::json::array page);
