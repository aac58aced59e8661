/*
 * Forwards to the shared placeholder dialog and completes when that call does.
 */
#include "desktop/desktop_ai_assistant_dialog.h"

#include "desktop/placeholder_dialog.h"

QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent)
{
    co_await showPlaceholderDialog(parent, QStringLiteral("AI助手"));
}
