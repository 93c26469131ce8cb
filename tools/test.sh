#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   tools/test.sh             normal build in build/
#   tools/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/ (clang)
#   tools/test.sh --tsan      ThreadSanitizer build in build-tsan/ (threaded suites, clang)
#   --target T (repeatable)   build only these targets (for a focused sanitizer run); the
#                             instrumented trees build the test programs and what they
#                             run (kvr_test_programs) unless told
#   --build-only              configure and build, run no test
#   --listed FILE             run only the tests FILE names (a CTest name a line);
#                             the test programs of other deliverables are only
#                             compiled for their diagnostics, not built
# Extra arguments after -- go to ctest (for example -- -L unit).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=normal
build_only=
listed=
ctest_args=()
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) mode=asan ;;
    --tsan) mode=tsan ;;
    --target) shift; targets+=(--target "$1") ;;
    --build-only) build_only=1 ;;
    --listed) shift; listed=$(realpath "$1") ;;
    --) shift; ctest_args=("$@"); break ;;
    *) echo "usage: tools/test.sh [--sanitize|--tsan] [--target T]... [--build-only] [--listed FILE] [-- ctest args]" >&2; exit 2 ;;
  esac
  shift
done

tools/install-deps.sh

case "$mode" in
  # Line tables are enough for the tests' backtraces, and the tests measure no
  # speed: -O1 -g1 builds much faster than full optimisation and debug
  # information. A build by hand keeps CMake's RelWithDebInfo; the benchmarks
  # use that. The product's files compile merged, as in the instrumented trees;
  # a build by hand compiles each alone, which shows a file that leans on
  # another's includes.
  normal) dir=build; flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DKVR_UNITY=ON) ;;
  asan) dir=build-asan; flags=(-DKVR_SANITIZE=ON) ;;
  tsan) dir=build-tsan; flags=(-DKVR_TSAN=ON) ;;
esac
# An instrumented tree has no use for the benchmarks and the picture tools.
if [ "$mode" != normal ] && [ ${#targets[@]} -eq 0 ]; then
  targets=(--target kvr_test_programs)
fi

# The instrumented trees build with clang, in about two thirds of GCC's time
# with the same sanitizers; the plain tree keeps the system compiler, as a
# build by hand does, so both compilers check the code.
if [ "$mode" != normal ]; then
  export CC=clang CXX=clang++
  # CMake keeps a tree's first compiler: a tree configured with another one
  # starts its configuration afresh (its objects are rebuilt anyway).
  want=$(command -v "$CXX")
  if [ -f "$dir/CMakeCache.txt" ] &&
    ! grep -qxF "CMAKE_CXX_COMPILER:FILEPATH=$want" "$dir/CMakeCache.txt"; then
    echo "$dir was configured with another compiler: configuring it afresh with $CXX"
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
fi

# Paths relative to the checkout, so clones and worktrees share one compiler cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# KVR_JOBS holds a build to fewer jobs where several trees build at once.
jobs=${KVR_JOBS:-$(nproc)}
# Test programs build warning-free, here and so in CI.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_TEST_WERROR=ON -DKVR_TEST_LIST="$listed" \
  "${flags[@]}"
cmake --build "$dir" -j "$jobs" "${targets[@]}"
[ -z "$build_only" ] || exit 0

# The runtime's tracking of dynamic TLS guesses a block's bounds from the
# 16 bytes before it whenever its address ends in 0x010 of a page, which a
# heap block can: the leak checker then scans a garbage range and crashes at
# exit, where and whether depending on the heap's layout (even on the length
# of the program's path). Left untracked, those blocks are still found: the
# leak checker counts what the dynamic linker allocates as reachable.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0}
# What third-party libraries keep for the life of a process is no leak of ours.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tools/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
if [ -n "$listed" ]; then
  mapfile -t names < <(grep -vE '^\s*(#|$)' "$listed" | sed 's/^\s*//; s/\s*$//')
  ctest_args=(-R "^($(IFS='|'; echo "${names[*]}"))\$" "${ctest_args[@]}")
fi
cd "$dir"
# A test of a real program (labelled real) that fails runs once more and
# fails the run only if it fails again: it waits on a loaded machine's X
# server and scheduler. Its first failure stays in the output, and the run
# ends with the tests that passed only on their second run (none on a clean
# run), so a flaky test is seen and mended. Every other test fails the run
# at its first failure: a property's failing case is a fault found, which a
# second run with other cases would hide.
status=0
ctest --output-on-failure -j "$jobs" -LE "^real$" "${ctest_args[@]}" || status=$?
ctest --output-on-failure -j "$jobs" -L "^real$" --repeat until-pass:2 "${ctest_args[@]}" || status=$?
mapfile -t second < <(awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); outcome = "" }
  /^Test / && !/^Test time/ { outcome = $0 }
  /^"[^"]*" end time:/ { if (outcome == "Test Passed.") passed[name] = 1; else failed[name] = 1 }
  END { for (n in failed) if (n in passed) print n }' Testing/Temporary/LastTest.log 2>/dev/null | sort)
printf '%s\n' "${second[@]}" | sed '/^$/d' >second-runs.txt
if [ ${#second[@]} -eq 0 ]; then
  echo "Tests that passed only on their second run: none"
else
  echo "Tests that passed only on their second run (${#second[@]}): their first failure is above"
  printf '  %s\n' "${second[@]}"
fi
exit "$status"
