// The account routes (login, registration, forgotten password) and the sign-in page they and every redirect to
// the sign-in page show.
#pragma once

class AppRouteRegistry;

void registerDesktopAuthRoutes(AppRouteRegistry &routes);
