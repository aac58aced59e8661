// The store and debt notes ("/pkg-tools/note-list/note-list"), asked for by name and given the route's query.
#include "core/routing/app_route_registry.h"
#include "features/notes/presentation/tool_note_list_page.h"

void registerNotesRoutes(AppRouteRegistry &routes)
{
    routes.setNamedPage(QStringLiteral("ToolNoteListPage"), [](AppRoute *, const QVariantMap &arguments) -> QWidget * {
        return new ToolNoteListPage(arguments);
    });
}
