// The route rows of the inventory operation page. One page serves every mode of the stock feature (its path
// chooses the mode); each capability names the paths it owns from its own routes file with these helpers.
#pragma once

#include <initializer_list>

class AppRouteRegistry;

// Names the operation page for the registry: the rows below and the manifest's fallback for the other
// "/pages/..." paths build it.
void setInventoryOperationPage(AppRouteRegistry &routes);
// A row per path, each building the operation page for the route's path and query once the page is named.
void addInventoryOperationRows(AppRouteRegistry &routes, std::initializer_list<const char *> paths);
