// The AI assistant dialog ("AI助手"). Until the assistant is built, the placeholder dialog with its title.
#pragma once

#include <qcoro/qcorotask.h>

class QWidget;

QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent);
