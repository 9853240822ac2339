# wait_until <command...>: runs the command every tenth of a second until it
# succeeds, for up to ten seconds; fails if it never does. For what the
# checks wait on that has no event to wait for. Sourced by the check scripts.
wait_until() {
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}
