#pragma once

// Plugs the new-phone batch into the stock-in page: step 2 and the bottom bar of the batch route. Other routes
// keep what was plugged before (or the catalogue's category step and attribute rows).
void registerEntryBatchViews();
