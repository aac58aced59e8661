/*
 * Sends each event delivery of the application through boot::deliverGuarded, with Qt's own notify
 * as the guarded call.
 */
#include "app/guarded_application.h"

#include "core/diagnostics/boot_log.h"

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    return boot::deliverGuarded([&] { return QApplication::notify(receiver, event); });
}
