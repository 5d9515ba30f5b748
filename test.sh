#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds Vantrel and runs every test twice: first the normal
# build (g++, build/), then a clang build under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection (build-asan/, no benchmarks).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
build=${VANTREL_BUILD_DIR:-$root/build}
asan_build=${VANTREL_ASAN_BUILD_DIR:-$root/build-asan}

run_suite() {
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
}

"$root/scripts/deps.sh"

# The sources follow the formatting configuration at the root (checked in a git checkout).
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror --style=file)
fi

VANTREL_BUILD_DIR=$build "$root/scripts/build.sh"
run_suite "$build"

echo "== clang, AddressSanitizer + UndefinedBehaviorSanitizer, leak detection =="
VANTREL_BUILD_DIR=$asan_build "$root/scripts/build.sh" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_ASAN=ON -DVANTREL_BENCH=OFF -DVANTREL_SMOKE_TIMEOUT=900
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 run_suite "$asan_build"
