# Shared by the project's scripts and shell checks (sourced, not run): a
# one-line failure, polling, a private X server, and the environment a
# release is built in.

# die MESSAGE: for the scripts, the script's name and the message on stderr.
die() {
    echo "$(basename "$0"): $*" >&2
    exit 1
}

# fail MESSAGE: for the checks, "FAILED: MESSAGE" and then each log named in
# the array fail_logs that has something in it.
fail_logs=()
fail() {
    echo "FAILED: $*"
    local log
    for log in "${fail_logs[@]}"; do
        if [ -s "$log" ]; then
            echo "--- $(basename "$log" .log) output"
            cat "$log"
        fi
    done
    exit 1
}

# name_silent_failures: for the checks, which run under set -e: a command
# that fails where no fail() explains it ends the check all the same, and
# this names it and its line on stderr, so that no failure is silent.
name_silent_failures() {
    set -E
    trap 'silent_failure $? $LINENO' ERR
}
silent_failure() { # STATUS LINE
    echo "FAILED: $(basename "${BASH_SOURCE[1]:-$0}") line $2:" \
        "\"$BASH_COMMAND\" ended with status $1" >&2
}

# wait_until COMMAND...: runs the command every tenth of a second until it
# succeeds, for up to ten seconds (wait_seconds, if set); fails if it never
# does. For what has no event to wait on.
wait_until() {
    for _ in $(seq $((${wait_seconds:-10} * 10))); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# start_xvfb WIDTHxHEIGHT [Xvfb options...]: a private X server on a free
# display (Xvfb writes its number to fd 3 once it takes connections), its
# output in the file xvfb_log names, if set; sets DISPLAY and xvfb_pid.
xvfb_pid=
start_xvfb() {
    local size=$1 number
    shift
    number=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "$@" 3>"$number" \
        >"${xvfb_log:-/dev/null}" 2>&1 &
    xvfb_pid=$!
    if ! wait_until test -s "$number"; then
        rm -f "$number"
        die "Xvfb did not start at $size"
    fi
    export DISPLAY=":$(cat "$number")"
    rm -f "$number"
}

# stop_xvfb: stops the server start_xvfb started, if any.
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=
    fi
}

# release_environment: what a release build must not take from the
# machine. What CPack and dpkg-deb write follows the umask, and a ZIP
# entry's time is local time, so the same instant in another zone would be
# other bytes.
release_environment() {
    umask 022
    export TZ=UTC
}
