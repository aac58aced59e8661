// The desktop's route rows: the main window as the page of the home routes (and of the module switches with
// nothing below them), and the dialog routes whose dialogs
// the desktop draws (about, AI assistant, account tools, channel intros, legal texts, supplier picker, receipt).
#pragma once

class AppRouteRegistry;

void registerDesktopRoutes(AppRouteRegistry &routes);
