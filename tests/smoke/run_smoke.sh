#!/usr/bin/env bash
# End-to-end smoke test: starts the real program in an empty working folder under the
# offscreen platform, with the walk module that drives it and starts vantrel-drivesim
# in a socket folder of its own; enforces the overall time limit.
#
#   run_smoke.sh PROGRAM DRIVESIM DRIVER_MODULE [TIME_LIMIT_S]
#
# Fails on: a problem the walk reports (message box, dictionary error, Qt critical
# message, link drop, step time-out), a crash or non-zero exit, a sanitizer report,
# a walk that did not end with "smoke: PASSED", or the time limit.
#
# Under AddressSanitizer and UndefinedBehaviorSanitizer it runs in the second suite of
# test.sh (build-asan/), with leak detection; run by hand, leak checking is off unless
# ASAN_OPTIONS asks for it.
set -u
program=$(realpath "$1") drivesim=$(realpath "$2") driver=$(realpath "$3") limit=${4:-300}
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-smoke.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/run" "$work/sock"
log=$work/log
cd "$work/run"
echo "smoke: working folder $work/run, simulator folder $work/sock, limit ${limit}s"

start=$(date +%s)
VANTREL_TEST_DRIVER=$driver VANTREL_DRIVESIM=$drivesim VANTREL_DRIVESIM_DIR=$work/sock \
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
    timeout -k 10 "$limit" "$program" > >(tee "$log") 2>&1
rc=$?
wait  # for tee
echo "smoke: program ended with exit code $rc after $(( $(date +%s) - start )) s"

fail=0
if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then
    echo "smoke: FAIL: the time limit of ${limit}s ran out"
    fail=1
elif [ "$rc" -ne 0 ]; then
    echo "smoke: FAIL: the program crashed or exited with $rc"
    fail=1
fi
if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: ThreadSanitizer" "$log"; then
    echo "smoke: FAIL: sanitizer report"
    fail=1
fi
if ! grep -q "^smoke: PASSED$" "$log"; then
    echo "smoke: FAIL: the walk did not pass"
    fail=1
fi
exit $fail
