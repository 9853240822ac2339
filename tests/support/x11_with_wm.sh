#!/usr/bin/env bash
# Runs a command on its own X server (Xvfb) with a window manager (openbox),
# for the tests whose behaviour needs one: minimising, the frame, the wheel
# as X11's pointer buttons. With --no-wm, on the bare X server (start-up
# measured as on a desktop, without a manager's frame).
#   x11_with_wm.sh [--no-wm] <command> [args...]
set -euo pipefail
with_wm=1
if [ "${1:-}" = --no-wm ]; then
    with_wm=0
    shift
fi
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
wm=
cleanup() {
    if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../../scripts/lib.sh"

start_xvfb 1920x1080
if [ "$with_wm" = 1 ]; then
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    # A loaded machine (the suite runs two tests at a time) can take a while.
    wait_seconds=30 wait_until has_wm ||
        die "openbox did not start within 30 s: $(kill -0 "$wm" 2>/dev/null && echo running ||
            echo ended) $(tr '\n' ' ' <"$work/openbox.log")"
fi
QT_QPA_PLATFORM=xcb "$@"
