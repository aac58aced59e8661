#include "core/network/process_network_manager.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {
namespace process_network_manager {

QMutex mutex;
QList<QPointer<QNetworkAccessManager>> managers;
bool routineAdded = false;

// Deletes each manager: its network thread ends here, with its connections, while the application still stands.
void endManagers()
{
    QList<QPointer<QNetworkAccessManager>> ending;
    {
        const QMutexLocker locker(&mutex);
        ending.swap(managers);
        routineAdded = false;
    }
    for (const QPointer<QNetworkAccessManager> &manager : std::as_const(ending))
        delete manager.data();
}

} // namespace process_network_manager
} // namespace

QNetworkAccessManager *newProcessNetworkManager()
{
    using namespace process_network_manager;
    auto *manager = new QNetworkAccessManager(QCoreApplication::instance());
    const QMutexLocker locker(&mutex);
    managers.append(manager);
    // A post routine runs once, at the start of the application object's destructor.
    if (!routineAdded && QCoreApplication::instance()) {
        qAddPostRoutine(endManagers);
        routineAdded = true;
    }
    return manager;
}
