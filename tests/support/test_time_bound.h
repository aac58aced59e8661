// The suite's bound on one test: a test still running after QNZ_TEST_BOUND_SECONDS (60 by default) stops the
// binary with its name. Like the bound of a wait, it counts only when broken: a test never waits for it, and a
// test on a fast path stays far below it. It is what makes a guard against quadratic work on a long text fail
// when that work comes back (a second of linear work against a minute of quadratic work at 1 MB).
#pragma once

#include <gtest/gtest.h>

// Registers the bound with gtest's listeners; call once after InitGoogleTest.
void installTestTimeBound();
