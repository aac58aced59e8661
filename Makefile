# The README's two commands: `make run` and `make test`. `make bench` runs the benchmarks; `make fuzz` builds the
# libFuzzer targets with clang and runs each for FUZZ_SECONDS (scripts/fuzz; not part of `make test`).
# `make run` and `make bench` use the optimised build in $(BUILD_DIR); `make test` builds the tests with
# AddressSanitizer and UndefinedBehaviorSanitizer in their own folder, $(TEST_BUILD_DIR), runs them, then runs the
# same suite on the optimised build that `make run` ships, under glibc's checking allocator (CMake sets it in the
# tests' environment there): faults of the optimised code alone, such as a double free, stop a test there.
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-test
BACKEND_PORT ?= 18080
JOBS ?= $(shell nproc)
# How the test build is configured; scripts/build-cost configures its scratch folder with the same line. The
# benchmarks run on the optimised build only: the sanitized folder does not build them.
TEST_CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQNZ_SANITIZE=ON -DQNZ_BUILD_BENCH=OFF
# Lets ccache reuse objects between checkouts in different folders (CI clones afresh).
export CCACHE_BASEDIR := $(CURDIR)
# The test build carries debug lines; without this ccache keys them by the build folder and no other checkout hits.
export CCACHE_NOHASHDIR := 1
# The targets use precompiled headers; ccache caches such compiles only with this sloppiness.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps configure configure-test build build-test run test run-tests run-shipped-tests bench fuzz clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(TEST_BUILD_DIR)/build.ninja:
	cmake -S . -B $(TEST_BUILD_DIR) -G Ninja $(TEST_CMAKE_ARGS)

configure: deps $(BUILD_DIR)/build.ninja

configure-test: deps $(TEST_BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-test: configure-test
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)

# Starts the sample backend on 127.0.0.1 and the client pointed at it (its API and its product pictures); stops
# the backend when the client quits.
run: build
	@$(BUILD_DIR)/quindaroz_sample_backend $(BACKEND_PORT) & backend=$$!; \
	trap 'kill $$backend 2>/dev/null' EXIT INT TERM; \
	sleep 0.3; \
	QNZ_API_BASE_URL=http://127.0.0.1:$(BACKEND_PORT) QNZ_IMAGE_BASE_URL=http://127.0.0.1:$(BACKEND_PORT)/images \
	$(BUILD_DIR)/quindaroz

# The sanitized suite first, then the shipped build's suite: both run even when the first fails.
test: build-test build
	@status=0; $(MAKE) --no-print-directory run-tests || status=$$?; \
	$(MAKE) --no-print-directory run-shipped-tests || status=$$?; exit $$status

run-tests:
	cd $(TEST_BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

run-shipped-tests:
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# BENCH_ARGS go to Google Benchmark, e.g. a pair interleaved with its baseline on a noisy machine:
#   make bench BENCH_ARGS="--benchmark_filter=filterProducts --benchmark_repetitions=15 \
#     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true"
BENCH_ARGS ?=
bench: build
	$(BUILD_DIR)/quindaroz_bench $(BENCH_ARGS)

FUZZ_SECONDS ?= 60
FUZZ_BUILD_DIR ?= build-fuzz
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_BUILD_DIR=$(FUZZ_BUILD_DIR) scripts/fuzz

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(FUZZ_BUILD_DIR)
