// The suite's bound on one test: a test still running after QNZ_TEST_BOUND_SECONDS (900 by default, CTest's
// bound on a whole binary: the walk of every screen takes minutes under the sanitizers) stops the binary with
// its name. Like the bound of a wait, it counts only when broken: a test never waits for it.
//
// A test whose work is linear by construction may set a tighter bound for itself, far above what that work
// costs: the guards against quadratic work on a long hostile text (a megabyte is a fraction of a second in one
// walk, about a minute when a search per place tried comes back) fail on that fault instead of passing slowly.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

// Registers the bound with gtest's listeners; call once after InitGoogleTest.
void installTestTimeBound();

// The bound of the running test, from now until it ends (never above the suite's bound).
void boundThisTest(std::chrono::seconds bound);
