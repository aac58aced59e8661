// The sign-in page of the account routes (login, registration, forgotten password) and of every redirect to
// the sign-in page.
#pragma once

class AppRouteRegistry;

void registerDesktopAuthRoutes(AppRouteRegistry &routes);
