// Plugs the stock-in catalogue into the inventory operation page: the option bootstrap, the category step on
// step 1, the attribute rows on step 2, the attribute loading the detail loader asks for, and the way back to step 1.
#pragma once

void registerEntryCatalogueViews();
