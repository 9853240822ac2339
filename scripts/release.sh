# Shared by the packaging scripts (sourced, not run): a release is dated by
# its commit, and its artefacts leave with their checksums and the versions
# of what built them.

# The commit (field 1) or its time (field 2) of the source in repo: what a
# `git archive` of it wrote into scripts/source-commit (export-subst in
# .gitattributes), else what Git says of the checkout; nothing if neither.
source_commit() {
    local repo=$1 field=$2 recorded
    recorded=$(sed -n "${field}p" "$repo/scripts/source-commit" 2>/dev/null)
    if [ -n "$recorded" ] && [ "${recorded#\$Format}" = "$recorded" ]; then
        echo "$recorded"
    elif [ "$field" = 1 ]; then
        git -C "$repo" rev-parse HEAD 2>/dev/null
    else
        git -C "$repo" log -1 --format=%ct 2>/dev/null
    fi
}

# The commit's time, for CPack, rcc and the installer's file times, unless
# the caller set one. Without a commit (neither an archive's record nor a
# Git checkout) nothing is set, and the packages carry the time they were
# made.
release_date_from_commit() {
    local repo=$1 epoch
    [ -z "${SOURCE_DATE_EPOCH:-}" ] || return 0
    epoch=$(source_commit "$repo" 2) || return 0
    [ -n "$epoch" ] && export SOURCE_DATE_EPOCH=$epoch
    return 0
}

# The Debian packages whose versions make the bytes of a release.
release_inputs_linux=(
    gcc-12 g++-12 cpp-12 libstdc++-12-dev libc6-dev binutils libgcc-s1
    cmake ninja-build dpkg dpkg-dev libarchive13 zlib1g xz-utils gzip
    qt6-base-dev qt6-base-dev-tools libqt6core6 libqt6gui6 libqt6widgets6
    libqt6network6 libqt6svg6 qt6-svg-dev libxcb1-dev
)
release_inputs_windows=(
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev mingw-w64-common nsis nsis-common
    strip-nondeterminism libfile-stripnondeterminism-perl libarchive-zip-perl
    cmake ninja-build qt6-base-dev-tools libqt6svg6 libarchive13
)

# Writes SHA256SUMS (for `sha256sum -c`) and build-inputs.txt into dir, for
# the artefacts named (files in dir). platform is linux or windows.
write_release_files() {
    local dir=$1 platform=$2
    shift 2
    local -n inputs=release_inputs_$platform
    (cd "$dir" && sha256sum --binary -- "$@") >"$dir/SHA256SUMS"
    {
        echo "# What built these artefacts. A rebuild of the same commit with these"
        echo "# Debian packages gives the same bytes; see the README on rebuilding."
        echo "commit $(source_commit "$repo" 1 || true)" | sed 's/^commit $/commit unknown/'
        echo "SOURCE_DATE_EPOCH ${SOURCE_DATE_EPOCH:-unset}"
        echo "debian $(cat /etc/debian_version 2>/dev/null || echo unknown)"
        if [ "$platform" = windows ]; then
            local qt_dir
            read -r _ qt_dir < <(cmake -P "$repo/cmake/windows-qt.cmake")
            echo "qt-for-windows $(cat "$qt_dir/kestrand-qt.key")"
        fi
        dpkg-query -W -f='${Package}:${Architecture} ${Version}\n' "${inputs[@]}" 2>/dev/null |
            sort
    } >"$dir/build-inputs.txt"
    echo "$dir/SHA256SUMS:"
    sed 's/^/  /' "$dir/SHA256SUMS"
}
