// Fills the sale-mode hooks of the inventory operation page: add-sale, sale detail and sale success.
#pragma once

void registerSaleModeViews();
