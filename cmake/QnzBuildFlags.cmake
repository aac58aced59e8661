# Compile flags, sanitizers and unity batches shared by every target of the project.
# Each target calls qnz_apply_build_flags(<target>) right after it is created.

option(QNZ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (the test build)" OFF)
option(QNZ_UNITY_BUILD "Compile each target's sources in batches (unity build)" ON)
set(QNZ_UNITY_BATCH_SIZE 8 CACHE STRING "Source files per unity batch")

if(QNZ_SANITIZE)
  # The sanitizers need frame pointers for useful stacks; -O1 keeps the tests quick without costly optimisation,
  # and -g1 (lines and functions only) is all a sanitizer report needs. These come after the build type's own
  # -O2 -g and win. The test build is configured as RelWithDebInfo: asserts are off as in the shipped build
  # (Qt's inline asserts cost much compile time under the sanitizers; figures in docs/benchmarks.md).
  set(QNZ_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  # AddressSanitizer checks memory accesses through calls instead of inline code: the same reports, less compile
  # time on test sources, somewhat slower tests.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang's UndefinedBehaviorSanitizer also checks the type of every call through a function pointer; Qt's
    # signal plumbing calls slots through pointers of another type by design, so that check stays off.
    list(APPEND QNZ_SANITIZE_FLAGS -fno-sanitize=function)
    set(QNZ_SANITIZE_COMPILE_FLAGS ${QNZ_SANITIZE_FLAGS} -O1 -g1 -mllvm -asan-instrumentation-with-call-threshold=0)
  else()
    set(QNZ_SANITIZE_COMPILE_FLAGS ${QNZ_SANITIZE_FLAGS} -O1 -g1 --param=asan-instrumentation-with-call-threshold=0)
  endif()
  # Environment of every test run (child processes such as the app and the sample backend inherit it):
  # the first report stops the process with a failing exit code. intercept_tls_get_addr=0: the runtime's own
  # record of each thread's dynamic TLS blocks, kept only to scan them in the leak check, can hold a range that is
  # no memory (seen on the main thread at exit, about one run in a hundred on a busy machine), and the check at
  # exit then crashes reading it ("Tracer caught signal 11") after every test passed. A run that does not crash
  # has no such range for the main thread, the only thread left at exit.
  set(QNZ_SANITIZE_TEST_ENV
    "ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:check_initialization_order=1:strict_string_checks=1:intercept_tls_get_addr=0"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp:print_suppressions=0"
    "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
endif()

# Without the sanitizers (the build that ships), the tests run under glibc's checking allocator: a double free or a
# write past a block stops the test that made it, where the plain allocator would go on with a broken heap and
# crash later, or never. ASan has its own allocator, so only the unsanitized build gets it.
set(QNZ_MALLOC_CHECK_TEST_ENV "")
if(NOT QNZ_SANITIZE AND NOT QNZ_FUZZ)
  find_file(QNZ_MALLOC_DEBUG_LIBRARY libc_malloc_debug.so.0
    PATHS /lib/${CMAKE_LIBRARY_ARCHITECTURE} /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE} /lib64 /usr/lib64 /lib /usr/lib
    NO_DEFAULT_PATH)
  if(QNZ_MALLOC_DEBUG_LIBRARY)
    set(QNZ_MALLOC_CHECK_TEST_ENV "LD_PRELOAD=${QNZ_MALLOC_DEBUG_LIBRARY}" "GLIBC_TUNABLES=glibc.malloc.check=3")
  else()
    message(WARNING "libc_malloc_debug.so.0 not found: the tests of this build run on the plain allocator")
  endif()
endif()

# The fuzzing build (`make fuzz`, clang only): every target carries libFuzzer's coverage hooks, and the targets
# under fuzz/ are built beside the rest. Meant together with QNZ_SANITIZE.
option(QNZ_FUZZ "Build the libFuzzer targets under fuzz/ (clang)" OFF)
if(QNZ_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QNZ_FUZZ needs clang (CXX=clang++)")
endif()

function(qnz_apply_build_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  # Designated initialisers name only the members that differ from their defaults; GCC 12 still reports every
  # member left out.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-missing-field-initializers)
  endif()
  if(QNZ_SANITIZE)
    target_compile_options(${target} PRIVATE ${QNZ_SANITIZE_COMPILE_FLAGS})
    target_link_options(${target} PRIVATE ${QNZ_SANITIZE_FLAGS})
  endif()
  if(QNZ_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(QNZ_UNITY_BUILD)
    # In a batch every source is an included file to GCC, so coroutine frames of file-local types would all warn.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${QNZ_UNITY_BATCH_SIZE})
  endif()
endfunction()

# Code that never ships (the test binaries, their support library, the sample backend and the benchmarks) keeps the
# build's optimisation, so in the shipped build the library code these units inline is compiled as it ships, but
# carries line tables only (-g1, as the sanitized build already does): a backtrace still names files and lines,
# and GCC skips variable tracking, a good part of those units' compile time. Debug information does not change
# the generated code. The library's own objects keep the build type's full -g.
#
# Their executables link with lld when the compiler can use it: the test binaries carry the whole library with its
# debug information, which GNU ld copies many times slower. The program that ships keeps the system's default
# linker. (Figures: docs/benchmarks.md, "Build time".)
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QNZ_HAVE_LLD)
#
# In the sanitized build the same code is compiled without optimisation (-O0): every access stays instrumented,
# so the sanitizers check it as fully as at -O1 (more: nothing is optimised away), while the library code the
# tests drive keeps -O1; the test units compile much faster so.
function(qnz_apply_test_build_flags target)
  qnz_apply_build_flags(${target})
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    if(QNZ_SANITIZE)
      target_compile_options(${target} PRIVATE -O0)
    else()
      target_compile_options(${target} PRIVATE -g1)
    endif()
  endif()
  get_target_property(type ${target} TYPE)
  if(QNZ_HAVE_LLD AND type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
endfunction()
