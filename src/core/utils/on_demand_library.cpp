/*
 * Loads a shared library when a symbol of it is first asked for, and keeps it in a process-wide
 * table that later lookups and the loaded check share under one mutex.
 */
#include "core/utils/on_demand_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <memory>

Q_LOGGING_CATEGORY(lcOnDemand, "qnz.on_demand")

namespace {
namespace on_demand_library {

QMutex &guard()
{
    static QMutex mutex;
    return mutex;
}

// Loaded libraries by name; never unloaded nor destroyed (their code may be running on worker threads until
// exit, and objects they created may be destroyed after static destructors ran).
QHash<QString, QLibrary *> &loaded()
{
    static auto *libraries = new QHash<QString, QLibrary *>;
    return *libraries;
}

QString libraryPath(const QString &name)
{
    // Without an application object the current directory stands in; "abc" gives libabc.so in that
    // folder.
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(folder).filePath(QStringLiteral("lib") + name + QStringLiteral(".so"));
}

} // namespace on_demand_library
} // namespace

namespace on_demand {

QFunctionPointer resolve(const QString &name, const char *symbol, QString *error)
{
    // Held through load and lookup, so threads asking for one name load it once. Not recursive:
    // initialisers run by load() must not call back in here.
    QMutexLocker lock(&on_demand_library::guard());
    QLibrary *library = on_demand_library::loaded().value(name);
    if (!library) {
        // Owned here until loaded: a failure deletes it and records nothing, so the next call
        // tries again.
        auto candidate = std::make_unique<QLibrary>(on_demand_library::libraryPath(name));
        if (!candidate->load()) {
            qCWarning(lcOnDemand) << "cannot load" << name << candidate->errorString();
            if (error)
                *error = candidate->errorString();
            return nullptr;
        }
        library = candidate.release();
        on_demand_library::loaded().insert(name, library);
    }
    const QFunctionPointer function = library->resolve(symbol);
    // The library stays recorded even when the symbol is missing, so isLoaded() still gives true.
    if (!function) {
        if (error)
            *error = library->errorString();
        return nullptr;
    }
    return function;
}

bool isLoaded(const QString &name)
{
    QMutexLocker lock(&on_demand_library::guard());
    return on_demand_library::loaded().contains(name);
}

} // namespace on_demand
