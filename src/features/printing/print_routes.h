// The routes of the printing pages: the product barcode label and the repair label.
#pragma once

class AppRouteRegistry;

void registerPrintRoutes(AppRouteRegistry &routes);
