#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds Vantrel and runs every test twice: first the normal
# build (g++, build/), then a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection (build-asan/, no benchmarks). Last, the
# test programs whose threads share state with the link (the link, with window edits
# racing its image read, and the link against the simulated drives) run once more under
# ThreadSanitizer (build-tsan/, only those).
#
# Each build after the first is made while the suite before it runs, at the lowest CPU
# priority: it takes the time the tests leave idle (they mostly wait for windows, links
# and simulated drives), and the tests keep the cores whenever they need them. The time
# of each stage is printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${VANTREL_BUILD_DIR:-$root/build}
asan_build=${VANTREL_ASAN_BUILD_DIR:-$root/build-asan}
tsan_build=${VANTREL_TSAN_BUILD_DIR:-$root/build-tsan}
tsan_tests=(test_link test_sim)

run_suite() {
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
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

# A build made beside a suite, at the lowest priority and in a process group of its own
# (ended with the script): its output is kept in a log that is shown when it fails.
background_pid=
background_log=
background_build() {
  background_log=$1
  shift
  mkdir -p "$(dirname "$background_log")"
  setsid nice -n 19 env "$@" "$root/scripts/build.sh" "${build_args[@]}" >"$background_log" 2>&1 &
  background_pid=$!
}
background_wait() {
  local what=$1 pid=$background_pid
  background_pid=
  if ! wait "$pid"; then
    tail -n 200 "$background_log"
    echo "test.sh: FAIL: $what (log: $background_log)" >&2
    exit 1
  fi
}
trap '[ -n "$background_pid" ] && kill -- -"$background_pid" 2>/dev/null; true' EXIT

"$root/scripts/deps.sh"

# The sources follow the formatting configuration at the root (checked in a git checkout).
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror --style=file)
fi
stage_done "install and format check"

# Without debug information (line tables under the sanitizers): builds and links much faster.
VANTREL_BUILD_DIR=$build "$root/scripts/build.sh" -DVANTREL_DEBUG_INFO=OFF
stage_done "g++ build"

build_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_ASAN=ON -DVANTREL_BENCH=OFF
            -DVANTREL_DEBUG_INFO=OFF -DVANTREL_SMOKE_TIMEOUT=1500)
background_build "$asan_build/test-sh-build.log" VANTREL_BUILD_DIR="$asan_build"
run_suite "$build"
stage_done "g++ suite (the clang AddressSanitizer build beside it)"
background_wait "clang AddressSanitizer build"
stage_done "rest of the clang AddressSanitizer build"

echo "== clang, AddressSanitizer + UndefinedBehaviorSanitizer, leak detection =="
build_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_TSAN=ON -DVANTREL_BENCH=OFF
            -DVANTREL_DEBUG_INFO=OFF)
background_build "$tsan_build/test-sh-build.log" VANTREL_BUILD_DIR="$tsan_build" VANTREL_BUILD_TARGETS="${tsan_tests[*]}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 run_suite "$asan_build"
stage_done "clang AddressSanitizer suite (the ThreadSanitizer build beside it)"
background_wait "clang ThreadSanitizer build"
stage_done "rest of the ThreadSanitizer build"

echo "== clang, ThreadSanitizer: ${tsan_tests[*]} =="
tsan_regex="^($(IFS='|'; echo "${tsan_tests[*]}"))\$"
# A report fails the test program. Address randomisation is off for the run: kernels that
# randomise more address bits than this ThreadSanitizer knows make it stop at start.
# The tests that time the start of the separate simulator program are left to the runs
# above: the instrumented program starts too slowly for their waits.
(cd "$tsan_build" && TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1" \
  GTEST_FILTER='-DriveSimProcess.*' \
  QT_QPA_PLATFORM=offscreen setarch "$(uname -m)" -R \
  ctest -R "$tsan_regex" --output-on-failure --parallel "$(nproc)" --timeout 900)
stage_done "ThreadSanitizer suite"

echo "== time per stage, $(nproc) cores =="
printf '%s\n' "${times[@]}"
printf '%5d s  in all\n' $(($(date +%s) - started))
