// Pages of a shop's product list, merged by product id.
#pragma once

#include <boost/json/array.hpp>

// A new list: the items of `existing`, then those of `page`. An item whose trimmed `id` text is neither empty
// nor "null" replaces an earlier item with the same id at that item's place; items without an id are always
// appended.
boost::json::array mergeShopProductsById(const boost::json::array &existing, const boost::json::array &page);
