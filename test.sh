#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds Vantrel and runs every test:
# first with g++ (build/, what scripts/start.sh starts; the test programs and benchmarks
# built there run as users' builds do), then with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection (build-asan/, no benchmarks). Last, the test programs whose threads share state with
# the link (the link, with window edits racing its image read, the link against the
# simulated drives, and the KX1 and KX2 main windows with their pages over the simulated
# drives) run once more under ThreadSanitizer (build-tsan/, only those).
#
# Every tree compiles its sources in batches (unity build): several sources to a unit, so
# the headers they share are parsed once a batch. The time of each stage is printed at
# the end.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${VANTREL_BUILD_DIR:-$root/build}
asan_build=${VANTREL_ASAN_BUILD_DIR:-$root/build-asan}
tsan_build=${VANTREL_TSAN_BUILD_DIR:-$root/build-tsan}
tsan_tests=(test_link test_sim test_kx1 test_kx1fieldbus test_kx2main)

# Two test programs more than there are cores: the parts of the smoke walk, which run
# first, mostly wait for the simulated drives and the page timers.
run_suite() {
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(($(nproc) + 2))" --timeout 600)
}

started=$(date +%s)
times=()
stage_start=$started
stage_done() {
  local now
  now=$(date +%s)
  times+=("$(printf '%5d s  %s' $((now - stage_start)) "$1")")
  stage_start=$now
}

# Builds one sanitizer tree (the settings in build_args, the folder and targets in the
# environment given as arguments).
sanitizer_build() {
  env "$@" "$root/scripts/build.sh" "${build_args[@]}"
}

"$root/scripts/deps.sh"

# The sources follow the formatting configuration at the root (checked in a git checkout).
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror --style=file)
fi
stage_done "install and format check"

# Without debug information: builds and links much faster.
VANTREL_BUILD_DIR=$build "$root/scripts/build.sh" -DVANTREL_DEBUG_INFO=OFF -DVANTREL_UNITY=ON
stage_done "g++ build"

echo "== g++ =="
run_suite "$build"
stage_done "g++ suite"

build_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_ASAN=ON -DVANTREL_BENCH=OFF
            -DVANTREL_DEBUG_INFO=OFF -DVANTREL_SMOKE_TIMEOUT=1500 -DVANTREL_UNITY=ON)
sanitizer_build VANTREL_BUILD_DIR="$asan_build"
stage_done "clang AddressSanitizer build"

echo "== clang, AddressSanitizer + UndefinedBehaviorSanitizer, leak detection =="
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 run_suite "$asan_build"
stage_done "clang AddressSanitizer suite"
build_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_TSAN=ON -DVANTREL_BENCH=OFF
            -DVANTREL_DEBUG_INFO=OFF -DVANTREL_UNITY=ON)
sanitizer_build VANTREL_BUILD_DIR="$tsan_build" VANTREL_BUILD_TARGETS="${tsan_tests[*]}"
stage_done "ThreadSanitizer build"

echo "== clang, ThreadSanitizer: ${tsan_tests[*]} =="
tsan_regex="^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
# A report fails the test program. Address randomisation is off for the run: kernels that
# randomise more address bits than this ThreadSanitizer knows make it stop at start.
# The tests that time the start of the separate simulator program are left to the runs
# above: the instrumented program starts too slowly for their waits.
# Qt's own libraries are not instrumented: the suppressions name only their frames.
(cd "$tsan_build" && TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
  GTEST_FILTER='-DriveSimProcess.*' \
  QT_QPA_PLATFORM=offscreen setarch "$(uname -m)" -R \
  ctest -R "$tsan_regex" --output-on-failure --parallel "$(nproc)" --timeout 900)
stage_done "ThreadSanitizer suite"

echo "== time per stage, $(nproc) cores =="
printf '%s\n' "${times[@]}"
printf '%5d s  in all\n' $(($(date +%s) - started))
