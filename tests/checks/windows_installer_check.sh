#!/usr/bin/env bash
# Checks the Windows installer as a trader would use it, under Wine on a
# virtual X display, each part in a new Wine prefix:
# - for the user who runs it (the default): installs it silently (/S) and
#   checks the files, the uninstall entry in HKCU (none in HKLM) and the
#   Start-menu shortcut; installs it again over itself (one entry); refuses
#   to replace or remove a running program, and an unknown switch or a
#   folder that cannot be written installs nothing; uninstalls and wants
#   the prefix's files and registry as they were before;
# - the same for all users (/AllUsers): Program Files and HKLM;
# - over an install made by the former installer (CPack's stock one, into
#   Program Files for all users), which it must upgrade, not double.
# In the first part it opens the installed kestrand.exe on the
# screens traders' laptops and desktops have, 1024x768 to 1920x1080, at 100 %
# and at 150 %, each with the bottom taken by a taskbar (Windows 11's, 48
# pixels at 100 %): on each the window must open, lie wholly inside the work
# area, and, scrolled to the end, show the whole results panel and the
# calculate button; the program is closed as a window manager would and
# must end with status 0. On 1920x1080 it also takes the screenshots and
# sets the risk to 2 % (which leaves 2 trades inside the daily loss limit, so
# the results panel turns red). Last, it uninstalls silently and wants
# nothing left. The screenshots at 150 % end in -150.png. Last of all, in a
# plain prefix (wineboot alone, then the installer: no Arial, no stand-in,
# the machine's fonts as a Linux user's Wine sees them, the colour emoji
# font among them), it opens wholly inside the work area and closes cleanly
# on 1024x768, 1366x768, 1280x1024 and 1920x1080 at 100 % and at 150 %, and
# on 1920x1080 the header shows its title and the four inputs show their
# texts (pixels read); the screenshots end in -plain.png and -plain-150.png.
# Under a window manager, Ctrl+T keeps the window above others and
# Ctrl+Shift+C copies the lot size; the screenshots of the system menu and
# of the copy confirmation end in -system-menu.png and -copied.png. The
# installer's and the uninstaller's manifests must say asInvoker.
#   tests/checks/windows_installer_check.sh [--screenshot FILE] [INSTALLER]
# INSTALLER defaults to the one scripts/package-windows makes.
set -euo pipefail
source "$(dirname "$0")/../../scripts/windows/common.sh"
name_silent_failures
cd "$repo"

screenshot=build-windows/screenshot-windows.png
if [ "${1:-}" = --screenshot ]; then
    screenshot=${2:?--screenshot needs a file}
    shift 2
fi
[ -f build-windows/app_info.sh ] ||
    die "no Windows build in build-windows: make it with scripts/package-windows"
source build-windows/app_info.sh
installer=${1:-build-windows/kestrand-$KESTRAND_VERSION-win64.exe}
[ -f "$installer" ] || die "no installer $installer: make it with scripts/package-windows"
installer=$(cd "$(dirname "$installer")" && pwd)/$(basename "$installer")
windows_setup
# The former installer, for the upgrade: CPack's stock script with the
# settings releases had before the per-user install.
former_installer=$repo/build-windows/former-installer/kestrand-$KESTRAND_VERSION-win64.exe

title=$KESTRAND_WINDOW_TITLE
x11_window=(/usr/bin/python3 "$repo/tests/checks/x11_window.py")
work=$(mktemp -d)
# Wine's menu builder would mirror Start-menu shortcuts into the Linux
# desktop and keep a record of them in the registry.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
app=
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
    wineserver -k 2>/dev/null || true
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail_logs=("$work/app.log")

# The share of the window's pixels that are the danger red #EF4444, in 1/1000.
red_share() {
    import -window "$window" "$work/shot.png"
    convert "$work/shot.png" -fill black +opaque '#EF4444' -fill white -opaque '#EF4444' \
        -format '%[fx:int(mean*1000)]' info:
}

# Starts the virtual display at a size (WIDTHxHEIGHT) and the Wine server
# on it; a running one is stopped first, as Wine reads the screen and the
# scaling when it starts.
start_display() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    stop_xvfb
    # -noreset: the work area set on the root window stays.
    start_xvfb "$1" -noreset
    local dimensions
    dimensions=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9x]*\) pixels.*/\1/p')
    [ "$dimensions" = "$1" ] || fail "the display is ${dimensions:-of no size}, not $1"
    # One Wine server for all the program's runs on this screen; it ends
    # with status 2 and says nothing when one is already running.
    wineserver -p || fail "no Wine server of its own for $WINEPREFIX (status $?)"
}

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrand'

# A new Wine prefix, made ready on a new display; every part of the check
# starts from one.
new_prefix() {
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    export WINEPREFIX=$work/prefix-$1
    mkdir -p "$WINEPREFIX"
    start_display 1920x1080
    # The plain one is made by wineboot alone, as a Linux user's Wine makes it.
    KESTRAND_WINE_PLAIN=$([ "$1" = plain ] && echo 1 || echo 0) "$repo/scripts/windows/wine-prefix"
}

# The prefix's files, and every registry key and value that names Kestrand
# or its publisher (Wine itself adds keys of its own as programs run). Wine
# writes the registry to disk when its server stops. An uninstaller runs
# from a copy of itself in the temporary folder, which Windows deletes at
# the next start and Wine does not: that copy is left out.
snapshot() {
    wineserver -k 2>/dev/null || true
    wineserver -w
    (cd "$WINEPREFIX" && find drive_c -path 'drive_c/users/*/Temp/~nsu*.tmp' -prune -o -print |
        LC_ALL=C sort)
    local hive
    for hive in system.reg user.reg; do
        { grep -i -e kestrand -e morrowvale "$WINEPREFIX/$hive" || true; } | sed "s/^/$hive: /"
    done | LC_ALL=C sort
}

# Fails when the prefix differs from a snapshot taken before (a file).
same_as_before() {
    snapshot >"$work/after"
    local changes
    changes=$(diff "$1" "$work/after" | grep '^[<>]' | head -n 10) || true
    [ -z "$changes" ] || fail "$2:
$changes"
}

reg_value() { # ROOT NAME: a value of Kestrand's uninstall entry
    wine reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

# How many uninstall entries, in HKCU and HKLM together, are Kestrand's.
entries() {
    local root
    for root in HKCU HKLM; do
        wine reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null
    done | tr -d '\r' | grep -c "^ *DisplayName *REG_SZ *$KESTRAND_APP_NAME\$" || true
}

# Sets the names the checks use for a mode: CurrentUser or AllUsers.
use_mode() {
    mode=$1
    if [ "$mode" = CurrentUser ]; then
        root=HKCU other_root=HKLM
        local programs
        programs="$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')\\Programs"
        folder_win="$programs\\Kestrand"
        # The user's programs folder is Windows' own, not Kestrand's, and
        # stays when Kestrand goes: it is there from the start here.
        mkdir -p "$(winepath -u "$programs")"
        menu_win="$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs"
    else
        root=HKLM other_root=HKCU
        folder_win='C:\Program Files\Kestrand'
        menu_win='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
    fi
    folder=$(winepath -u "$folder_win")
    shortcut="$(winepath -u "$menu_win")/Kestrand.lnk"
    program_win="$folder_win\\kestrand.exe"
}

# What a silent install for the mode must have made.
check_installed() {
    local file
    for file in kestrand.exe Uninstall.exe Qt6Core.dll Qt6Widgets.dll Qt6Network.dll \
        libstdc++-6.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
        tls/qschannelbackend.dll networkinformation/qnetworklistmanager.dll; do
        [ -f "$folder/$file" ] || fail "the installer put no $file into $folder_win"
    done
    [ -f "$shortcut" ] || fail "no Start-menu shortcut ${shortcut##*/drive_c/}"
    local name expected value
    while IFS='=' read -r name expected; do
        value=$(reg_value "$root" "$name")
        [ "$value" = "$expected" ] ||
            fail "$root uninstall entry: $name is \"$value\", not \"$expected\""
    done <<EOF
DisplayName=$KESTRAND_APP_NAME
DisplayVersion=$KESTRAND_VERSION
Publisher=The Morrowvale
DisplayIcon=$folder_win\\kestrand.exe
InstallLocation=$folder_win
UninstallString="$folder_win\\Uninstall.exe" /$mode
QuietUninstallString="$folder_win\\Uninstall.exe" /$mode /S
NoModify=0x1
NoRepair=0x1
EOF
    value=$(reg_value "$root" EstimatedSize)
    [ $((value)) -gt 1000 ] || fail "$root uninstall entry: EstimatedSize is \"$value\" KB"
    [ -z "$(reg_value "$other_root" DisplayName)" ] || fail "an uninstall entry in $other_root too"
    # The count checked is the count said; a second count in the message
    # tells a registry read that failed from an entry missing or doubled.
    local count
    count=$(entries)
    [ "$count" -eq 1 ] ||
        fail "$count uninstall entries for Kestrand, not one (counted again: $(entries))"
}

install_silently() {
    local status=0
    wine "$installer" /S "$@" || status=$?
    [ "$status" -eq 0 ] || fail "the installer $* ended with status $status"
}

# The exit status of a command that is to fail.
status_of() {
    local status=0
    "$@" >/dev/null 2>&1 || status=$?
    echo "$status"
}

# The installed program runs: a silent install and a silent uninstall must
# both refuse (status 3) and leave every file as it was.
check_refused_while_running() {
    echo "== With Kestrand running, installing over it and uninstalling it"
    start_program
    local sums status
    sums=$(cd "$folder" && find . -type f -exec md5sum {} + | sort)
    status=$(status_of wine "$installer" /S "/$mode")
    [ "$status" -eq 3 ] || fail "installing over the running program ended with status $status, not 3"
    # _?= makes the uninstaller run in place and wait; it must come last
    # and unquoted, as Windows passes it.
    local in_place
    read -ra in_place <<<"_?=$folder_win"
    status=$(status_of wine "$folder_win\\Uninstall.exe" /S "/$mode" "${in_place[@]}")
    [ "$status" -eq 3 ] || fail "uninstalling the running program ended with status $status, not 3"
    [ "$(cd "$folder" && find . -type f -exec md5sum {} + | sort)" = "$sums" ] ||
        fail "the refused install or uninstall changed files in $folder_win"
    close_program
    echo "both refused with status 3, every file as it was"
}

# Uninstalls as Apps & features does, with the entry's QuietUninstallString,
# and wants the prefix as it was before the install (a snapshot file).
uninstall_quietly() {
    echo "== Uninstalling for $mode silently"
    local status=0
    wine "$folder_win\\Uninstall.exe" "/$mode" /S || status=$?
    [ "$status" -eq 0 ] || fail "the uninstaller ended with status $status"
    # It goes on from a copy of itself in the temporary folder.
    uninstalled() { [ ! -e "$folder" ] && [ ! -e "$shortcut" ]; }
    wait_until uninstalled || fail "the uninstaller left $folder_win or the shortcut"
    [ "$(entries)" -eq 0 ] || fail "the uninstall entry is still in the registry"
    same_as_before "$1" "uninstalling for $mode left the prefix other than before the install"
    echo "the prefix's files and registry are as before the install"
}

echo "== The winget manifests describe this installer"
if [ -d "$(dirname "$installer")/winget" ]; then
    /usr/bin/python3 "$repo/tests/checks/winget_check.py" "$(dirname "$installer")/winget" "$installer" \
        "$KESTRAND_APP_NAME" || fail "the winget manifests do not describe $(basename "$installer")"
else
    fail "no winget manifests beside $(basename "$installer")"
fi

echo "== The manifests ask for no elevation"
manifest_level() {
    grep -a -o 'requestedExecutionLevel level="[A-Za-z]*"' "$1" | head -n 1 | sed 's/.*="\(.*\)"/\1/'
}
[ "$(manifest_level "$installer")" = asInvoker ] ||
    fail "the installer's manifest asks for \"$(manifest_level "$installer")\", not asInvoker"

echo "== For the user who runs it, in a new Wine prefix"
new_prefix current-user
use_mode CurrentUser
snapshot >"$work/before"
echo "== Bad command lines install nothing"
status=$(status_of wine "$installer" /S /Everyone)
[ "$status" -eq 4 ] || fail "an unknown switch ended with status $status, not 4"
status=$(status_of wine "$installer" /S /AllUsers /CurrentUser)
[ "$status" -eq 4 ] || fail "/AllUsers with /CurrentUser ended with status $status, not 4"
# A folder that cannot be written: read-only for a user, immutable for root.
mkdir -p "$work/locked"
if [ "$(id -u)" -eq 0 ]; then chattr +i "$work/locked"; else chmod a-w "$work/locked"; fi
read -ra locked_folder <<<"/D=$(winepath -w "$work/locked")\\Kestrand"
status=$(status_of wine "$installer" /S "${locked_folder[@]}")
chattr -i "$work/locked" 2>/dev/null || chmod u+w "$work/locked"
[ "$status" -eq 6 ] || fail "a folder that cannot be written ended with status $status, not 6"
same_as_before "$work/before" "a refused install changed the prefix"

echo "== Installing $(basename "$installer") silently"
install_silently
check_installed
[ "$(manifest_level "$folder/Uninstall.exe")" = asInvoker ] ||
    fail "the uninstaller's manifest asks for \"$(manifest_level "$folder/Uninstall.exe")\", not asInvoker"
echo "== Installing it again over itself"
touch -d 2000-01-01 "$folder/kestrand.exe"
install_silently
check_installed
[ "$(stat -c %Y "$folder/kestrand.exe")" -gt 946684800 ] || fail "installing again kept the old kestrand.exe"
echo "installed for the user in $folder_win, with one uninstall entry, in HKCU"

# x, y, width and height of the window, in device pixels.
geometry() {
    xwininfo -id "$window" |
        awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                 /Width/ { w = $2 } /Height/ { h = $2 }
                 END { print x + 0, y + 0, w + 0, h + 0 }'
}

# Heights in device pixels of the results panel and the calculate button
# below it, as the first screen at a scaling shows them whole; the others
# must show the same.
panel_height= button_height=

# Scrolls the window's trade settings to the end, then checks down a pixel
# column through the results panel's and the button's left edge (clear of
# their texts) that the panel and the button are whole: the last two navy
# runs are the panel and the button, the button followed by the cream
# bottom margin down to the window's bottom edge.
check_scrolled_to_end() {
    local scale=$1 width=$2 height=$3
    xdotool mousemove --window "$window" $((width / 2)) $((height - 20 * scale / 100)) \
        click --repeat 40 --delay 10 5
    # Off the button, whose colours change under the pointer, onto the header.
    xdotool mousemove --window "$window" $((width / 2)) 5
    sleep 0.5
    local runs
    runs=$("${x11_window[@]}" column "$window" $((20 * scale / 100))) ||
        fail "could not read the window's pixels"
    local panel button gap margin
    read -r panel gap button margin < <(echo "$runs" | awk '
        { colour[NR] = $1; length_[NR] = $2 }
        END {
            n = NR
            if (colour[n] != "#F9F9F7" || colour[n - 1] != "#1B264F" ||
                colour[n - 2] != "#F9F9F7" || colour[n - 3] != "#1B264F") { print 0, 0, 0, 0; exit }
            print length_[n - 3], length_[n - 2], length_[n - 1], length_[n]
        }')
    [ "$panel" -gt 0 ] ||
        fail "scrolled to the end, the window does not end with the results panel and the calculate button:
$(echo "$runs" | tail -n 6 | tr '\n' ' ')"
    [ "$margin" -ge $((28 * scale / 100)) ] ||
        fail "scrolled to the end, the calculate button is cut (${margin} px below it)"
    if [ -z "$panel_height" ]; then
        # The first screen at this scaling: the panel's top margin shows
        # above it, so it is whole.
        [ "$gap" -ge $((18 * scale / 100)) ] ||
            fail "the gap between the results panel and the button is $gap px"
        local above
        above=$(echo "$runs" | tail -n 5 | head -n 1)
        [ "${above%% *}" = "#F9F9F7" ] && [ "${above##* }" -ge $((18 * scale / 100)) ] ||
            fail "scrolled to the end on a tall screen, the results panel is cut at its top"
        panel_height=$panel button_height=$button
    fi
    # Edges between device pixels fall one way or the other when scaled.
    local slack=$((scale > 100 ? 1 : 0))
    [ "$panel" -ge $((panel_height - slack)) ] && [ "$panel" -le $((panel_height + slack)) ] ||
        fail "scrolled to the end, $panel px of the results panel show, not all $panel_height"
    [ "$button" -ge $((button_height - slack)) ] && [ "$button" -le $((button_height + slack)) ] ||
        fail "scrolled to the end, $button px of the calculate button show, not all $button_height"
    echo "scrolled to the end: results panel $panel px and button $button px whole"
}

# Starts the installed program on a screen (WIDTHxHEIGHT) at a scaling (100
# or 150) with a taskbar at the bottom, checks that it opens wholly inside
# the work area and can show its results scrolled to the end, and closes it.
# With a screenshot file it also takes the screenshots and turns the panel
# red; with a second one it takes a screenshot scrolled to the end.
check_program() {
    local screen=$1 scale=$2 shot=${3:-} end_shot=${4:-} texts=${5:-}
    local screen_width=${screen%x*} screen_height=${screen#*x}
    local work_width=$screen_width work_height=$((screen_height - 48 * scale / 100))
    echo "== kestrand.exe on $screen at $scale % with a work area of $work_width x $work_height"
    start_display "$screen"
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $work_width, $work_height"
    local started
    started=$(date +%s%N)
    wine "$program_win" >"$work/app.log" 2>&1 &
    app=$!
    window=$(find_window) || fail "no window titled \"$title\" within 60 s on $screen at $scale %"
    echo "window after $((($(date +%s%N) - started) / 1000000)) ms"
    [ "$(xdotool getwindowname "$window")" = "$title" ] || fail "window title"
    sleep 1 # the first frame, and the work put off until after it
    local x y width height
    read -r x y width height < <(geometry)
    echo "window at $x,$y, $width x $height"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le "$work_width" ] &&
        [ $((y + height)) -le "$work_height" ] ||
        fail "the window ($width x $height at $x,$y) is not inside the work area $work_width x $work_height"
    [ "$(red_share)" -eq 0 ] || fail "the results panel is red before any input"
    if [ -n "$texts" ]; then check_texts_drawn "$scale" "$texts"; fi

    if [ -n "$shot" ]; then
        mkdir -p "$(dirname "$shot")"
        import -window "$window" "$shot"
        echo "screenshot: $shot"
        echo "== Setting the risk to 2 %"
        # A click into the risk field (the second input, 378 logical pixels
        # down the window), as a trader would, then the new figure over the
        # old.
        xdotool mousemove --window "$window" $((200 * scale / 100)) $((378 * scale / 100)) click 1
        sleep 0.3
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 50 2
        has_turned_red() { [ "$(red_share)" -gt 20 ]; }
        wait_until has_turned_red || fail "the results panel did not turn red at a risk of 2 %"
        import -window "$window" "$work/red.png"
        cp "$work/red.png" "${shot%.png}-risk.png"
        # Back to the figures the table of screens compares.
        xdotool key --clearmodifiers ctrl+a
        xdotool type --delay 50 0.5
        has_turned_back() { [ "$(red_share)" -eq 0 ]; }
        wait_until has_turned_back || fail "the results panel stayed red at a risk of 0.5 %"
    fi
    check_scrolled_to_end "$scale" "$width" "$height"
    if [ -n "$end_shot" ]; then
        import -window "$window" "$end_shot"
        echo "screenshot: $end_shot"
    fi

    "${x11_window[@]}" close "$window" || fail "could not ask the window to close"
    wait_until eval '! kill -0 "$app" 2>/dev/null' || fail "still running 10 s after its window closed"
    local status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "kestrand.exe ended with status $status on $screen at $scale %"
}

# On the plain prefix's 1920x1080 screen (a screenshot to the file named,
# unless -): the header's title is drawn (gold
# pixels in its navy band), and each of the four inputs shows its text. Down
# the pixel column through the fields' middle, clear of their texts, the
# white runs are the drop-down (empty at start) and the four inputs, top
# first; left of that column each input's run must hold dark pixels (the
# digits).
check_texts_drawn() {
    local scale=$1 shot=$2
    import -window "$window" "$work/texts.png"
    if [ "$shot" != - ]; then
        cp "$work/texts.png" "$shot"
        echo "screenshot: $shot"
    fi
    local gold
    gold=$(convert "$work/texts.png" -crop "x$((70 * scale / 100))+0+0" +repage \
        -fill black +opaque '#D4AF37' -fill white -opaque '#D4AF37' -format '%[fx:int(mean*w*h)]' info:)
    [ "$gold" -ge 20 ] || fail "the header shows no title at $scale % ($gold gold pixels)"
    local x=$((200 * scale / 100)) left=$((17 * scale / 100)) runs y=0 colour length
    local bands=()
    runs=$("${x11_window[@]}" column "$window" "$x") || fail "could not read the window's pixels"
    while read -r colour length; do
        if [ "$colour" = "#FFFFFF" ] && [ "$length" -ge $((20 * scale / 100)) ]; then
            bands+=("$(convert "$work/texts.png" -crop "$((x - left))x$length+$left+$y" +repage \
                -colorspace Gray -threshold 50% -negate -format '%[fx:int(mean*w*h)]' info:)")
        fi
        y=$((y + length))
    done <<<"$runs"
    [ "${#bands[@]}" -ge 5 ] ||
        fail "${#bands[@]} white fields down the window at $scale %, not the drop-down and the four inputs"
    local i
    for i in 1 2 3 4; do
        [ "${bands[i]}" -ge 15 ] ||
            fail "input $i of 4 shows no text at $scale % (${bands[i]} dark pixels)"
    done
    echo "the header's title and the four inputs' texts are drawn (dark pixels: ${bands[*]:1:4})"
}

# The plain prefix's fonts are other than Windows': the window must open
# wholly inside the work area and close cleanly (with check_texts_drawn's
# check when a third argument is given).
check_opens() {
    local screen=$1 scale=$2 texts=${3:-}
    local screen_width=${screen%x*} screen_height=${screen#*x}
    local work_width=$screen_width work_height=$((screen_height - 48 * scale / 100))
    echo "== kestrand.exe on $screen at $scale % in the plain prefix"
    start_display "$screen"
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $work_width, $work_height"
    start_program
    local x y width height
    read -r x y width height < <(geometry)
    echo "window at $x,$y, $width x $height"
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le "$work_width" ] &&
        [ $((y + height)) -le "$work_height" ] ||
        fail "the window ($width x $height at $x,$y) is not inside the work area" \
            "$work_width x $work_height on $screen at $scale % in the plain prefix"
    [ "$(red_share)" -eq 0 ] || fail "the results panel is red before any input"
    if [ -n "$texts" ]; then check_texts_drawn "$scale" "$texts"; fi
    close_program
}

# Under a window manager (openbox), as on a trader's desk: Ctrl+T keeps the
# window above others (Wine maps the topmost style to _NET_WM_STATE_ABOVE),
# press by press, the window staying where it is, and Ctrl+Shift+C puts the
# lot size on the clipboard, read from outside the program. Then, without
# the window manager (whose own menu Alt+Space would open), the
# screenshots of the system menu with "Keep on top" checked and of the copy
# confirmation.
check_on_top_and_copy() {
    echo "== Keep on top under a window manager, and the clipboard"
    start_display 1366x768
    openbox --sm-disable >/dev/null 2>&1 &
    local wm=$!
    has_wm() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    wait_until has_wm || fail "openbox did not start"
    start_program
    xdotool windowactivate --sync "$window"
    above() { xprop -id "$window" _NET_WM_STATE | grep -q '_NET_WM_STATE_ABOVE'; }
    below() { ! above; }
    press_ctrl_t() {
        local times=$1 expected=$2
        for _ in $(seq "$times"); do xdotool key --clearmodifiers ctrl+t; done
        wait_until "$expected" || fail "after Ctrl+T $times times the window is not $expected others" \
            "($(xprop -id "$window" _NET_WM_STATE))"
    }
    local before
    before=$(geometry)
    press_ctrl_t 1 above
    press_ctrl_t 1 below
    press_ctrl_t 7 above
    press_ctrl_t 1 below
    [ "$(geometry)" = "$before" ] || fail "Ctrl+T moved the window from $before to $(geometry)"
    echo "Ctrl+T: above others and back, press by press, at $before"

    echo -n "before" | xclip -selection clipboard
    xdotool key --clearmodifiers ctrl+shift+c
    copied() { [ "$(timeout 5 xclip -o -selection clipboard 2>/dev/null)" = "5.00" ]; }
    wait_until copied ||
        fail "the clipboard holds \"$(timeout 5 xclip -o -selection clipboard 2>&1)\", not \"5.00\""
    echo "Ctrl+Shift+C: the clipboard holds 5.00"

    close_program
    kill "$wm"
    wait "$wm" 2>/dev/null || true
    [ -n "$screenshot" ] || return 0

    # A window the window manager once managed keeps leaving Alt+Space to
    # it under Wine: a new start without one.
    start_program
    local x y width height
    read -r x y width height < <(geometry)
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+t
    sleep 0.5
    xdotool key --clearmodifiers alt+space
    sleep 1
    import -window root -crop "${width}x$((height / 2))+$x+$y" +repage \
        "${screenshot%.png}-system-menu.png"
    echo "screenshot: ${screenshot%.png}-system-menu.png"
    xdotool key Escape
    sleep 0.5
    xdotool windowfocus --sync "$window" key --clearmodifiers ctrl+shift+c
    sleep 0.3
    import -window "$window" "${screenshot%.png}-copied.png"
    echo "screenshot: ${screenshot%.png}-copied.png"
    close_program
}

# The program's window, once it shows, within 60 s. Searched for again
# and again rather than with --sync: a window that goes away while xdotool
# looks at it (Wine makes and drops a few at start-up) ends xdotool with an X
# error. Fails when the program ends first.
find_window() {
    local found
    for _ in $(seq 300); do
        found=$(xdotool search --onlyvisible --name "^${title//|/\\|}\$" 2>/dev/null | head -n 1) || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.2
    done
    return 1
}

# Starts the installed program and waits for its window ($window).
start_program() {
    wine "$program_win" >"$work/app.log" 2>&1 &
    app=$!
    window=$(find_window) || fail "no window titled \"$title\" within 60 s"
    sleep 1
}

# Closes the program as a window manager would; it must end with status 0.
close_program() {
    "${x11_window[@]}" close "$window" || fail "could not ask the window to close"
    wait_until eval '! kill -0 "$app" 2>/dev/null' || fail "still running 10 s after its window closed"
    local status=0
    wait "$app" || status=$?
    app=
    [ "$status" -eq 0 ] || fail "kestrand.exe ended with status $status"
}
check_on_top_and_copy

# The largest screen first: it sets the heights the smaller ones must show.
screens=(1920x1080 1440x900 1366x768 1280x800 1280x720 1024x768)
for screen in "${screens[@]}"; do
    shot=
    [ "$screen" = 1920x1080 ] && shot=$screenshot
    check_program "$screen" 100 "$shot"
done

# Windows takes the scaling from LogPixels, read when the Wine server starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "could not set the scaling to 150 %"
panel_height= button_height=
for screen in "${screens[@]}"; do
    shot= end_shot=
    [ "$screen" = 1920x1080 ] && shot=${screenshot%.png}-150.png
    [ "$screen" = 1366x768 ] && end_shot=${screenshot%.png}-1366x768-150.png
    check_program "$screen" 150 "$shot" "$end_shot"
done

check_refused_while_running
uninstall_quietly "$work/before"

echo "== For all users (/AllUsers), in a new Wine prefix"
new_prefix all-users
use_mode AllUsers
snapshot >"$work/before"
install_silently /AllUsers
check_installed
install_silently /AllUsers
check_installed
panel_height= button_height=
check_program 1920x1080 100
check_refused_while_running
uninstall_quietly "$work/before"

echo "== Over an install made by the former installer, in a new Wine prefix"
if [ ! -f "$former_installer" ]; then
    (cd build-windows && cpack -G NSIS -B "$(dirname "$former_installer")" \
        -D CPACK_MODULE_PATH= -D 'CPACK_NSIS_INSTALL_ROOT=$PROGRAMFILES64' \
        -D CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL=ON -D CPACK_NSIS_EXECUTABLES_DIRECTORY=. \
        -D "CPACK_NSIS_DISPLAY_NAME=$KESTRAND_APP_NAME" >/dev/null) ||
        fail "could not make the former installer"
fi
new_prefix former
use_mode AllUsers
snapshot >"$work/before"
status=$(status_of wine "$former_installer" /S)
[ "$status" -eq 0 ] || fail "the former installer ended with status $status"
[ -n "$(reg_value HKLM DisplayName)" ] || fail "the former installer made no entry in HKLM"
install_silently
check_installed
[ ! -e "$(dirname "$shortcut")/Kestrand" ] || fail "the former install's Start-menu folder is still there"
echo "the former all-users install was upgraded in place"
uninstall_quietly "$work/before"

echo "== In a plain prefix (wineboot alone), the machine's fonts as a Linux user's Wine sees them"
new_prefix plain
use_mode CurrentUser
snapshot >"$work/before"
install_silently
check_installed
plain_screens=(1920x1080 1280x1024 1366x768 1024x768)
for scale in 100 150; do
    if [ "$scale" = 150 ]; then
        wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
            fail "could not set the scaling to 150 %"
    fi
    panel_height= button_height=
    for screen in "${plain_screens[@]}"; do
        texts=
        if [ "$screen" = 1920x1080 ]; then
            texts=-
            [ -z "$screenshot" ] || texts=${screenshot%.png}-plain$([ "$scale" = 100 ] || echo -150).png
        fi
        check_opens "$screen" "$scale" "$texts"
    done
done
uninstall_quietly "$work/before"

echo "PASSED: $(basename "$installer") installs silently for the user and for all users, again over itself, and over the former installer's install, with one uninstall entry each time; it refuses bad command lines, a folder it cannot write and a running program; the installed kestrand.exe opens \"$title\" inside the work area of ${#screens[@]} screens at 100 % and at 150 %, shows its results scrolled to the end, turns red at a risk of 2 % and closes cleanly; the uninstaller leaves the prefix as it was; in a plain prefix it opens on ${#plain_screens[@]} screens at 100 % and at 150 % and draws its header and its four inputs' texts"
