// A product handed from one screen to the next travels as a cleaned preview payload: a known set of fields,
// every empty or "null" value left out, carried as URI-encoded JSON in the route argument `preview`. The
// public variant (no cost, sale, customer, supplier or staff fields) is what customers and peers see.
#pragma once

#include "core/utils/json_value.h"

#include <QString>

struct ProductPreviewOptions {
    bool includePeerPrice = false; // public variant only: also carry the peer prices
    bool publicOnly = false;
};

// Keys are set in the order they are first set: `id` and `product_id` first (as text), then the key list's order.
json::object buildProductPreviewPayload(const json::object &product, const ProductPreviewOptions &options = {});
// The URI component of the payload; empty when the payload is empty.
QString encodeProductPreviewQueryValue(const json::object &product, const ProductPreviewOptions &options = {});
// The route with "preview=<payload>" appended ("&" when it already holds a "?").
QString appendProductPreviewToRoute(const QString &route, const json::object &product,
                                    const ProductPreviewOptions &options = {});
