// No test reaches a host outside this machine: every connection the test process opens to another host is
// turned to a closed local port, so it fails at once (no name lookup, no wait on a foreign server), and the
// test during which it was asked for fails, naming the addresses. A picture or a read a test needs comes from
// a local stand-in (the test backend, the sample shop); an address a test keeps as typed is one of the test
// backend's.
#pragma once

// Installs the proxy rule and the listener that reports; call once after InitGoogleTest.
void installLocalNetworkOnly();
