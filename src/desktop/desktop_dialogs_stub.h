// Stand-ins for the desktop dialogs that the route hosts open, until their owners land: each shows a small
// dialog with the real dialog's title and a close button, and completes when it closes. Replace each with the
// real opener as it arrives.
#pragma once

#include "core/routing/app_routes.h"

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

enum class LegalDocumentType { privacyPolicy, userAgreement };
enum class DesktopChannelIntroKind { web, miniProgram, customerService };
enum class DesktopAuthMode { login, register_, forgot };

QCoro::Task<void> showDesktopAboutDialog(QWidget *parent);
QCoro::Task<void> showDesktopAiAssistantDialog(QWidget *parent);
QCoro::Task<void> showDesktopDeleteAccountDialog(QWidget *parent);
QCoro::Task<void> showDesktopInventoryIoDialog(QWidget *parent);
QCoro::Task<void> showDesktopClearDataDialog(QWidget *parent, QString initialMode = QStringLiteral("partial"));
QCoro::Task<void> showDesktopLegalDialog(QWidget *parent, LegalDocumentType type);
QCoro::Task<void> showDesktopChannelIntroDialog(QWidget *parent, DesktopChannelIntroKind kind);
QCoro::Task<void> showDesktopReceiptPrintDialog(QWidget *parent, RouteQuery arguments);
// The picked supplier, or null when the picker was dismissed (the stand-in can only be dismissed).
QCoro::Task<std::optional<boost::json::object>> showDesktopSupplierPickerDialog(QWidget *parent, QString from);
