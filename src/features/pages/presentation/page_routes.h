// The general pages' route rows: the route catalogue, and the placeholder page that stands in for every page
// not built yet.
#pragma once

class AppRouteRegistry;

void registerPageRoutes(AppRouteRegistry &routes);
