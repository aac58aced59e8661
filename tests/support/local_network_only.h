// No test reaches a host outside this machine: every connection the test process opens to another host is
// turned to a closed local port, so it fails at once (no name lookup, no wait on a foreign server), and the
// test during which it was asked for is named with the address on the error output ("[ OUTSIDE  ]"); with
// QNZ_TEST_OUTSIDE_HOSTS_FAIL=1 that test fails instead. Some tests still show pictures of made-up outside
// addresses; once they use local ones, failing becomes the rule. A picture or a read a test needs comes from a
// local stand-in (the test backend, the sample shop).
#pragma once

// Installs the proxy rule and the listener that reports; call once after InitGoogleTest.
void installLocalNetworkOnly();
