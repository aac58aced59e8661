// Plugs the used-phone and accessory forms into the inventory operation page: step 2 of those routes (step 1
// stays the category step), the stock-in bottom bar, the prefill from the route and the publish rules that follow
// every typed change.
#pragma once

void registerEntryFormViews();
