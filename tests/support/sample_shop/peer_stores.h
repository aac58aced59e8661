// The other dealers of the sample shop's peer circle (tests/fixtures/sample_shop/shop/peer_wall.json): their store
// records and the products they published, read once per fixture folder.
#pragma once

#include "support/sample_shop/sample_shop.h"

#include <string>

namespace sample {
// The store record of a peer dealer's user id; null for any other id.
const json::object *peerStore(const SampleShop &shop, const std::string &userId);
// Every product the peer dealers published, newest first.
const json::array &peerProducts(const SampleShop &shop);
} // namespace sample
