// The inventory area's route rows.
#pragma once

class AppRouteRegistry;

void registerInventoryRoutes(AppRouteRegistry &routes);
