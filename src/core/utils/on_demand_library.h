// Parts of the application that the first screen does not need (text recognition, the camera) live in shared
// libraries of their own beside the executable and are loaded the first time they are used, so that starting
// the client does not load and relocate the dozens of libraries behind them.
#pragma once

#include <QString>
#include <QtGlobal>

namespace on_demand {

// The address of `symbol` in the library `name` ("lib<name>.so" in the executable's folder), or nullptr with
// `error` set when the library cannot be loaded or lacks the symbol. A library loaded once stays loaded for the
// life of the process. Only the executable's folder is searched: no environment variable can put another
// library in its place. Safe to call from any thread.
QFunctionPointer resolve(const QString &name, const char *symbol, QString *error = nullptr);

// Whether the library `name` has been loaded in this process (for tests of what start-up loads).
bool isLoaded(const QString &name);

} // namespace on_demand
