// The AI assistant's route: the voice assistant row opens the assistant dialog.
#include "core/routing/app_route_registry.h"
#include "core/routing/route_pages.h"
#include "desktop/ai/desktop_ai_assistant_dialog.h"

void registerAiAssistantRoutes(AppRouteRegistry &routes)
{
    routes.add({"/pkg-ai/voice-assistant/voice-assistant"}, [](const AppRouteRequest &r) {
        return dialogHostRoute(r.settings, QStringLiteral("DesktopAiAssistantRouteHost"), {},
                               plainDialog(showDesktopAiAssistantDialog));
    });
}
