#!/usr/bin/env bash
# Builds the Debian package from a build tree, checks it with lintian,
# installs it into this machine with apt-get, starts the installed
# /usr/bin/kestrand on a virtual X display, waits for its window and closes
# it the way a window manager does for the user, and checks that the program
# then ends cleanly. The package is removed again afterwards unless it was
# installed before the check began.
#
#   package_check.sh <build-dir>
#
# Exits 77 (skipped) when it may not install packages: it needs root or
# sudo without a password.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: package_check.sh <build-dir>}" && pwd)
# KESTRAND_VERSION and KESTRAND_WINDOW_TITLE, as the build has them.
source "$build/app_info.sh"
title=$KESTRAND_WINDOW_TITLE
# Debian's Python, which has python3-xlib, whatever python3 is first on PATH.
x11_window=(/usr/bin/python3 "$here/x11_window.py")

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    as_root=(sudo -n)
else
    echo "SKIPPED: installing the package needs root or sudo without a password"
    exit 77
fi

work=$(mktemp -d)
app=
remove_after=
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
    stop_xvfb
    if [ -n "$remove_after" ]; then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kestrand \
            >/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../../scripts/lib.sh"
name_silent_failures
fail_logs=("$work/app.log" "$work/xvfb.log")

echo "== Building the package"
cd "$build"
rm -f kestrand_*.deb
cpack -G DEB >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
version=$KESTRAND_VERSION
deb=kestrand_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack made no $deb: $(ls ./*.deb 2>/dev/null)"
ls -l "$deb"

echo "== lintian"
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

echo "== Installing it with apt-get"
if [ "$(dpkg-query -W -f='${db:Status-Status}' kestrand 2>/dev/null || true)" != installed ]; then
    remove_after=1
fi
# A copy apt's download user may read, which the build tree may not be.
chmod 755 "$work"
install -m 644 "$deb" "$work/$deb"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --reinstall --no-install-recommends "$work/$deb" \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install"; }
[ "$(dpkg-query -W -f='${Version}' kestrand)" = "$version" ] || fail "installed version"
[ -x /usr/bin/kestrand ] || fail "no /usr/bin/kestrand"

echo "== Starting /usr/bin/kestrand on a virtual display"
xvfb_log=$work/xvfb.log
start_xvfb 1280x1024
mkdir -m 700 "$work/runtime"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work/runtime" \
    /usr/bin/kestrand >"$work/app.log" 2>&1 &
app=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title//|/\\|}\$" |
    head -n 1) || true
[ -n "$window" ] || fail "no window titled \"$title\" within 30 s"
[ "$(xdotool getwindowname "$window")" = "$title" ] || fail "window title"
# The window icon comes from a resource in the executable, in every size up
# to 256 so that no desktop has to scale a large one down. It is set just
# after the first frame, once live data is settled, so wait for it.
has_icons() { icons=$("${x11_window[@]}" icons "$window") && [ -n "$icons" ]; }
wait_until has_icons || fail "could not read the window's icons"
echo "window $window, icons: $icons"
for size in 16 20 24 28 32 40 48 56 64 128 256; do
    [[ " $icons " == *" ${size}x${size} "* ]] || fail "the window has no ${size}x${size} icon"
done
if grep -q 'Live data unavailable' "$work/app.log"; then
    fail "the installed program cannot fetch live prices"
fi

echo "== Closing the window"
"${x11_window[@]}" close "$window" || fail "could not ask the window to close"
wait_until eval '! kill -0 "$app" 2>/dev/null' || fail "still running 10 s after its window closed"
status=0
wait "$app" || status=$?
app=
[ "$status" -eq 0 ] || fail "kestrand ended with status $status"

echo "PASSED: $deb installs, its /usr/bin/kestrand opens \"$title\" and closes cleanly"
