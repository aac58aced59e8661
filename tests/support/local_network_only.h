// No test reaches a host outside this machine: every connection the test process opens to another host is
// turned to a closed local port, so it fails at once (no name lookup, no wait on a foreign server), and the
// test during which it was asked for fails, naming the addresses (work an earlier test left running counts for
// the one that sees it; what is asked after the last test fails the binary). The processes a test starts (the
// client, the sample backend) inherit QNZ_LOCAL_NETWORK_ONLY, which the test main sets: they refuse such
// connections the same way and print each address on a line of its own (`launch_hooks::outsideHostMarker`),
// which CapturedAppRun, the start-up test and SampleBackendProcess fail on. A picture or a read a test needs
// comes from a local stand-in (the test backend, the sample shop); an address a test keeps as typed is one of
// the test backend's. Connections that do not go through Qt's network stack (cpp-httplib's) are not seen.
#pragma once

#include <QStringList>

// Installs the rule and the listener that reports, and sets QNZ_LOCAL_NETWORK_ONLY for the processes the tests
// start; call once after InitGoogleTest.
void installLocalNetworkOnly();

// The addresses outside this machine asked for since the last test ended (or the last call), taken: the test
// of the guard itself reads what it asked for here, so that the listener does not fail it.
QStringList takeOutsideHostsAsked();

// After the last test: prints what was asked since it ended and says whether that was nothing.
bool nothingOutsideAskedAfterTheLastTest();
