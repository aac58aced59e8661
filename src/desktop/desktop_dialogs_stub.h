// Stand-ins for the desktop dialogs that the route hosts open, until their owners land: each shows a small
// dialog with the real dialog's title and a close button, and completes when it closes. Replace each with the
// real opener as it arrives.
#pragma once

#include "core/routing/app_routes.h"
#include "desktop/desktop_about_dialog.h"
#include "desktop/desktop_account_danger_dialogs.h"
#include "desktop/desktop_channel_intro_dialog.h"
#include "desktop/desktop_legal_dialog.h"

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;


QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent);
QCoro::Task<void> showDesktopReceiptPrintDialog(QWidget *parent, RouteQuery arguments);
// The picked supplier, or null when the picker was dismissed (the stand-in can only be dismissed).
QCoro::Task<std::optional<boost::json::object>> showDesktopSupplierPickerDialog(QWidget *parent, QString from);
