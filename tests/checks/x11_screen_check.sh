#!/usr/bin/env bash
# The window on an X server as a trader's desktop has it: scaled to 150 %
# (Xft.dpi 144) on a 1920x1080 screen whose bottom 72 pixels a panel keeps
# (the _NET_WORKAREA a window manager publishes). The window must open wholly
# inside the work area, with its frame's theme variant (_GTK_THEME_VARIANT)
# following the theme button both ways; with the work area reported empty,
# as some X servers without a window manager do, it must fit the screen.
# Then on a 1366x768 laptop screen at 150 % under window managers whose
# frame comes only once the window is shown, the window with its frame and
# title bar must come inside the screen, and stop asking for another
# geometry there: openbox on a machine with only the fonts the package
# depends on, and on one without any font; a manager that frames it seconds late; one that reports no
# frame extents. Last, under openbox with the machine's fonts, Ctrl+Shift+C
# must put the lot size on the clipboard as other programs read it, and
# Ctrl+T must turn the window manager's "above others" over, press by press,
# also after the manager's own menu did, the window staying where it is.
#
#   x11_screen_check.sh <kestrand> <window title> [screenshot.png]
set -euo pipefail

usage="usage: x11_screen_check.sh <kestrand> <window title> [screenshot.png]"
program=${1:?$usage}
title=${2:?$usage}
screenshot=${3:-}
x11_window=(/usr/bin/python3 "$(cd "$(dirname "$0")" && pwd)/x11_window.py")

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
app=
wm=
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
    if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "$0")/../../scripts/lib.sh"
name_silent_failures
fail_logs=("$work/app.log")

# Starts the X server with one screen of a size (WIDTHxHEIGHT) at 150 %.
start_display() {
    stop_xvfb
    # -noreset: the resources and root properties set below would otherwise
    # go with the last client.
    start_xvfb "$1" -noreset
    echo 'Xft.dpi: 144' | xrdb -merge
}

start_display 1920x1080

# x, y, width and height of the window, in device pixels.
geometry() {
    xwininfo -id "$window" |
        awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                 /Width/ { w = $2 } /Height/ { h = $2 }
                 END { print x + 0, y + 0, w + 0, h + 0 }'
}

start() {
    QT_QPA_PLATFORM=xcb "$program" >"$work/app.log" 2>&1 &
    app=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title//|/\\|}\$" |
        head -n 1) || true
    [ -n "$window" ] || fail "no window titled \"$title\" within 30 s"
    sleep 0.5 # the first frame, and the work put off until after it
}

stop() {
    "${x11_window[@]}" close "$window" || fail "could not ask the window to close"
    wait_until eval '! kill -0 "$app" 2>/dev/null' || fail "still running 10 s after its window closed"
    local status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "kestrand ended with status $status"
    # Nothing printed: no warnings about screens or geometry.
    [ ! -s "$work/app.log" ] || fail "the program printed something"
}

# Fails unless the window lies wholly inside the area from 0,0 to width x height.
check_inside() {
    local area_width=$1 area_height=$2 x y width height
    read -r x y width height < <(geometry)
    echo "window at $x,$y, $width x $height"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le "$area_width" ] &&
        [ $((y + height)) -le "$area_height" ] ||
        fail "the window ($width x $height at $x,$y) is not inside $area_width x $area_height"
}

variant() {
    xprop -id "$window" _GTK_THEME_VARIANT | sed -n 's/.*= "\(.*\)"$/\1/p'
}

echo "== 150 % on 1920x1080 with a 72-pixel panel at the bottom"
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1920, 1008"
start
check_inside 1920 1008
read -r _ _ width height < <(geometry)
# 420 logical pixels at 150 %, as tall as the work area (672 logical pixels).
[ "$width" -eq 630 ] || fail "the window is $width pixels wide, not 630"
[ "$height" -eq 1008 ] || fail "the window is $height pixels tall, not the work area's 1008"
[ -z "$screenshot" ] || import -window "$window" "$screenshot"

echo "== The frame's theme variant follows the theme button"
[ "$(variant)" = light ] || fail "_GTK_THEME_VARIANT is \"$(variant)\" at start, not \"light\""
# The theme button sits at 92 % of the header's width, half its height
# (36 pixels at 100 %).
for expected in dark light; do
    xdotool mousemove --window "$window" $((width * 92 / 100)) 54 click 1
    is_expected() { [ "$(variant)" = "$expected" ]; }
    wait_until is_expected || fail "_GTK_THEME_VARIANT is \"$(variant)\", not \"$expected\""
done
stop

echo "== Work area reported empty"
xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 0, 0"
start
check_inside 1920 1080
stop

# The window manager's frame around the window, from the tree of windows:
# x, y, width and height of the outermost window holding it below the root.
frame_geometry() {
    local id=$window parent root
    root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
    for _ in 1 2 3 4 5 6 7 8; do
        parent=$(xwininfo -children -id "$id" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
        [ -n "$parent" ] && [ "$parent" != "$root" ] || break
        id=$parent
    done
    xwininfo -id "$id" |
        awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                 /Width/ { w = $2 } /Height/ { h = $2 }
                 END { print x + 0, y + 0, w + 0, h + 0 }'
}

# Fails unless the window, with its frame and title bar, comes to lie inside
# the 1366x768 screen within wait_seconds (10 s unless set).
check_frame_inside() {
    # The frame arrives after the window is shown, and the window follows it.
    frame_inside() {
        local x y width height
        read -r x y width height < <(frame_geometry)
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 1366 ] && [ $((y + height)) -le 768 ] &&
            [ "$(frame_geometry)" != "$(geometry)" ]
    }
    wait_until frame_inside || {
        read -r x y width height < <(geometry)
        fail "the window ($width x $height at $x,$y, frame $(frame_geometry | tr ' ' ,)," \
            "$(xprop -id "$window" _NET_FRAME_EXTENTS)) is not inside the screen with its frame"
    }
}

# Starts a window manager on a new 1366x768 screen at 150 %.
start_wm() {
    start_display 1366x768
    "$@" >"$work/wm.log" 2>&1 &
    wm=$!
    has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_seconds=30 wait_until has_wm || fail "the window manager did not start: $(cat "$work/wm.log")"
}

stop_wm() {
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    wm=
}

# The font configuration of a machine that has of the fonts only those the
# package depends on (the Depends line of its control file): fontconfig's
# own rules, and no other font folder. It adds no font and hides none of a
# user's: it is the machine of a user who installed the package on a
# system without any other font, as a fresh minimal Debian is.
package_fonts_config() {
    local packages dirs
    packages=$(grep -o 'fonts-[a-z0-9-]*' "$(dirname "$0")/../../packaging/linux/CMakeLists.txt" | sort -u)
    [ -n "$packages" ] || fail "the package depends on no font"
    # shellcheck disable=SC2086
    dirs=$(dpkg -L $packages | grep -E '\.(ttf|otf)$' | xargs -r -n 1 dirname | sort -u) ||
        fail "a font package the program depends on is not installed: $packages"
    {
        echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
        for dir in $dirs; do echo "<dir>$dir</dir>"; done
        echo "<cachedir>$work/fontconfig-cache</cachedir>"
        echo '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>'
    } >"$work/package-fonts.conf"
    echo "$work/package-fonts.conf"
}

echo "== 150 % on 1366x768 under a window manager, with only the package's fonts"
fonts_config=$(package_fonts_config)
FONTCONFIG_FILE=$fonts_config start_wm openbox --sm-disable
FONTCONFIG_FILE=$fonts_config start
check_frame_inside
stop
stop_wm

echo "== 150 % on 1366x768 under a window manager, on a machine without fonts"
# Built from source on a machine that has none of the fonts the package
# depends on, nor any other: every text is drawn as empty boxes, and the
# window must still come inside the screen with its title bar.
{
    echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd"><fontconfig>'
    echo "<cachedir>$work/fontconfig-cache</cachedir>"
    echo '<include ignore_missing="yes">/etc/fonts/conf.d</include></fontconfig>'
} >"$work/no-fonts.conf"
FONTCONFIG_FILE=$work/no-fonts.conf start_wm openbox --sm-disable
FONTCONFIG_FILE=$work/no-fonts.conf start
check_frame_inside
stop
stop_wm

# It settles: no request for another geometry in the 2 s after the window
# came inside.
check_settles() {
    local requests
    requests=$(wc -l <"$work/requests.log")
    sleep 2
    [ "$(wc -l <"$work/requests.log")" -eq "$requests" ] ||
        fail "the window keeps asking for another geometry: $(tail -n 5 "$work/requests.log" | tr '\n' ';')"
}

echo "== A window manager that frames the window 3 s after it is shown"
start_wm "${x11_window[0]}" "$(dirname "${x11_window[1]}")/x11_stand_in_wm.py" --delay 3 \
    --log "$work/requests.log"
start
wait_seconds=15 check_frame_inside
check_settles
stop
stop_wm

echo "== A window manager that reports no frame extents"
: >"$work/requests.log"
start_wm "${x11_window[0]}" "$(dirname "${x11_window[1]}")/x11_stand_in_wm.py" --no-extents \
    --log "$work/requests.log"
start
check_frame_inside
check_settles
stop
stop_wm

echo "== 150 % on 1366x768 under a window manager"
start_wm openbox --sm-disable
start
check_frame_inside

echo "== Ctrl+Shift+C puts the lot size on the clipboard"
# Another program's text first, so that only the program's copy passes.
echo -n "before" | xclip -selection clipboard
xdotool windowactivate --sync "$window" key --clearmodifiers ctrl+shift+c
copied() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "5.00" ]; }
wait_until copied ||
    fail "the clipboard holds \"$(timeout 5 xclip -o -selection clipboard 2>&1)\", not \"5.00\""

echo "== Ctrl+T keeps the window above others, and the window manager agrees"
above() { xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE'; }
below() { ! above; }
# Presses Ctrl+T a number of times, then waits for the state expected.
press_ctrl_t() {
    local times=$1 expected=$2
    for _ in $(seq "$times"); do xdotool key --clearmodifiers ctrl+t; done
    wait_until "$expected" || fail "after Ctrl+T $times times the window is not $expected others" \
        "($(xprop -id "$window" _NET_WM_STATE))"
}
before=$(geometry)
press_ctrl_t 1 above
press_ctrl_t 1 below
press_ctrl_t 7 above
# Turned off in the window manager's own menu, then Ctrl+T turns it on.
"${x11_window[@]}" above "$window"
wait_until below || fail "the window manager's toggle did not take the window from above others"
press_ctrl_t 1 above
press_ctrl_t 1 below
[ "$(geometry)" = "$before" ] || fail "the window moved from $before to $(geometry)"
stop

echo "PASSED: the window fits the work area at 150 %, its frame follows the theme, under window managers that frame it late or report no frame its frame fits a laptop's screen, Ctrl+Shift+C copies the lot size and Ctrl+T keeps it on top"
