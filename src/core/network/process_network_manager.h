// Network managers that live for the process (the picture cache's, the direct picture loader's, the upload
// road's, the share downloads'): made on first use, kept by the application object, and ended before it.
//
// A manager runs its exchanges on a network thread of its own, and that thread keeps the connections it opened
// until the manager goes. Left to be deleted with the application object's children, a manager would end that
// thread after the application has been taken down, and closing a kept secure connection then asks Qt for its
// TLS support when it is already gone (Qt warns, and the leak checker's pass at exit has crashed after it). So
// the managers made here are deleted in the application object's post routines, the first step of its
// destruction, while everything the network layer needs still stands.
#pragma once

class QNetworkAccessManager;

// A new manager of the process, parented to the application object (none when there is no application yet)
// and deleted as the application object begins to go. Callers keep it behind a QPointer: it is gone then.
QNetworkAccessManager *newProcessNetworkManager();
