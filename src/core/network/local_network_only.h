// Keeps a process's connections on this machine: once installed, every connection Qt's network stack opens to a
// host outside it is turned to a closed local port, so it fails at once (no name lookup, no wait on a foreign
// server), and the address that was asked for is handed on. The tests install it in their own process and, through
// the launch hook QNZ_LOCAL_NETWORK_ONLY, in the client and the sample backend they start. Connections that do not
// go through Qt's network stack (cpp-httplib's) are not seen.
#pragma once

#include <QString>

#include <functional>

namespace local_network_only {

// Whether `host` names this machine: empty, "localhost" or a loopback address.
bool isLocalHost(const QString &host);

// Turns every later connection to a host outside this machine to a closed local port, for the whole process
// (replacing the application's proxy factory), and calls `asked` with each such address (the request's address,
// or the host when it has none), on whatever thread the network stack asks from.
void install(std::function<void(const QString &address)> asked);

} // namespace local_network_only
