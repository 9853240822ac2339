# Shared by the Windows scripts (sourced, not run): where things are, a clear
# one-line failure, and the set-up every script starts with, which also sets
# qt_version and KESTRAND_WINDOWS_QT.

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
toolchain=$repo/cmake/mingw-w64-x86_64.cmake
mingw=x86_64-w64-mingw32

source "$repo/scripts/lib.sh"

# Installs what is missing; when apt fails, names the first tool still
# missing instead of leaving the reader with apt's output alone.
windows_setup() {
    local apt_ok=1
    "$repo/scripts/install-deps" windows >&2 || apt_ok=0
    local tool what
    for tool in "$mingw-g++-posix:MinGW-w64 (g++-mingw-w64-x86-64-posix)" \
        "wine:Wine" "makensis:NSIS" "cmake:CMake" "ninja:Ninja" \
        "dpkg-source:dpkg-dev" "Xvfb:Xvfb" "xdotool:xdotool"; do
        what=${tool#*:}
        command -v "${tool%%:*}" >/dev/null && continue
        if [ $apt_ok = 1 ]; then
            die "$what is not installed, though apt-get reported success"
        fi
        die "$what is not installed and apt-get failed"
    done
    [ $apt_ok = 1 ] || die "apt-get failed to install the packages scripts/install-deps lists"
    # The Qt for Windows: its version and folder, as the toolchain file has them.
    read -r qt_version KESTRAND_WINDOWS_QT < <(cmake -P "$repo/cmake/windows-qt.cmake") &&
        [ -n "$KESTRAND_WINDOWS_QT" ] || die "cmake/windows-qt.cmake names no Qt for Windows"
    export KESTRAND_WINDOWS_QT
}

# What the Windows workflow presets need first and CMake cannot make: the
# packages, the Qt for Windows, and the icon tool built for this machine
# (it runs during the Windows build).
windows_prerequisites() {
    "$repo/scripts/windows/build-qt"
    local log
    log=$(mktemp)
    if ! (cd "$repo" && cmake --workflow --preset host-tools) >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        rm -f "$log"
        die "building the icon tool (workflow preset host-tools) failed"
    fi
    rm -f "$log"
}
