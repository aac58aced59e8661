// The account maintenance pages' rows of the route table: registration, profile editing, the deletion logs and
// one log, and the marketplace binding.
#pragma once

class AppRouteRegistry;

void registerAccountRoutes(AppRouteRegistry &routes);
