// The application object: an exception that escapes an event handler or a slot is logged as the platform
// error stage instead of ending the process, and the event counts as not handled.
#pragma once

#include <QApplication>

class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
