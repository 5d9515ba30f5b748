#!/usr/bin/env bash
# End-to-end smoke test: starts the real program in an empty working folder under the
# offscreen platform, with the walk module that drives it and starts vantrel-drivesim
# in a socket folder of its own; enforces the overall time limit.
#
#   run_smoke.sh PROGRAM DRIVESIM DRIVER_MODULE [TIME_LIMIT_S [MODE]]
#
# MODE offscreen (default): the whole walk, controls driven directly (VANTREL_SMOKE_WALK
# picks one part of it).
# MODE x11 / x11-wm: the walk of the secondary windows on a private Xvfb server (x11-wm
# with openbox managing the windows), driven by real X input through xdotool. Exits 77
# (skipped) when Xvfb, xdotool or openbox is not installed.
#
# Fails on: a problem the walk reports (message box, dictionary error, Qt critical
# message, link drop, step time-out), a crash or non-zero exit, a sanitizer report,
# a walk that did not end with "smoke: PASSED", or the time limit.
#
# Under AddressSanitizer and UndefinedBehaviorSanitizer it runs in the second suite of
# test.sh (build-asan/), with leak detection; run by hand, leak checking is off unless
# ASAN_OPTIONS asks for it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1") drivesim=$(realpath "$2") driver=$(realpath "$3") limit=${4:-300} mode=${5:-offscreen}
case "$mode" in
offscreen) ;;
x11) needed=(Xvfb xdotool) ;;
x11-wm) needed=(Xvfb xdotool openbox) ;;
*) echo "smoke: unknown mode $mode" >&2; exit 2 ;;
esac
for tool in "${needed[@]:-}"; do
    if [ -n "$tool" ] && ! command -v "$tool" >/dev/null; then
        echo "smoke: SKIPPED: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-smoke.XXXXXX")
helpers=()
cleanup()
{
    local p
    for p in "${helpers[@]:-}"; do
        [ -n "$p" ] && kill "$p" 2>/dev/null && wait "$p" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/run" "$work/sock"
log=$work/log
cd "$work/run"
echo "smoke: working folder $work/run, simulator folder $work/sock, limit ${limit}s, mode $mode"

# Waits up to $2 seconds for the file $1 to have content.
wait_for_file()
{
    local i
    for ((i = 0; i < $2 * 10; ++i)); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

platform=offscreen
walk=${VANTREL_SMOKE_WALK:-full}  # or one part: kx2-pages, kx2-buses, kx2-modbus, kx2-tools, kx1
if [ "$mode" != offscreen ]; then
    # A server of our own on the first free display; it writes the number once it listens.
    # Without key auto-repeat: on a busy machine xdotool may be held between a key's press
    # and its release long enough for the server to repeat the key.
    Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp -noreset -r 5>"$work/display" 2>"$work/xvfb.log" &
    helpers+=($!)
    if ! wait_for_file "$work/display" 30; then
        echo "smoke: FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1
    fi
    export DISPLAY=:$(head -n1 "$work/display")
    if [ "$mode" = x11-wm ]; then
        # The window manager runs the start-up command once it manages the screen.
        HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
            openbox --sm-disable --startup "sh -c 'echo up > $work/wm'" >"$work/wm.log" 2>&1 &
        helpers+=($!)
        if ! wait_for_file "$work/wm" 30; then
            echo "smoke: FAIL: openbox did not start"; cat "$work/wm.log"; exit 1
        fi
    fi
    echo "smoke: X display $DISPLAY$([ "$mode" = x11-wm ] && echo ", window manager openbox")"
    platform=xcb
    walk=windows
    # The X11 platform brings the system's D-Bus library, whose own leaks are not ours.
    export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan_x11.supp"
fi

start=$(date +%s)
# The walk checks what the pages send and show, not time-outs: the simulated drives'
# replies are waited for 3 s, so that a machine starved by other work (a second suite
# beside this one) does not pass for a drive that stops answering. A request a drive
# rejects still fails at once.
VANTREL_DRIVESIM_REPLY_MS=3000 VANTREL_TEST_DRIVER=$driver VANTREL_DRIVESIM=$drivesim VANTREL_DRIVESIM_DIR=$work/sock VANTREL_SMOKE_WALK=$walk \
QT_QPA_PLATFORM=$platform ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0} \
    timeout -k 10 "$limit" "$program" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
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
    # The report again, with the step it came in, at the end where a shortened log keeps it.
    echo "smoke: the sanitizer report, after the last step begun:"
    grep "^smoke: \[" "$log" | tail -n 2
    grep -m1 -A80 -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: ThreadSanitizer" "$log" |
        grep -vE "^ *0x[0-9a-f]+: |Shadow byte|^  [A-Z][a-z].*: +[0-9a-f]{2}"
    echo "smoke: FAIL: sanitizer report"
    fail=1
fi
if ! grep -q "^smoke: PASSED$" "$log"; then
    echo "smoke: FAIL: the walk did not pass"
    fail=1
fi
exit $fail
