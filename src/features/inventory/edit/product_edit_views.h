#pragma once

// Plugs the product edit screen and its save bar into the inventory operation page.
void registerProductEditViews();
