# Shared by scripts/sign-release and scripts/reproduce (sourced, not run,
# after common.sh): the signed Windows release is made from the unsigned
# build in one order, whether the signatures are made here (sign) or are
# published ones attached to a rebuild (attach), so both give the same
# bytes:
#   1. kestrand.exe, taken from the unsigned ZIP, gets its signature;
#   2. CPack packs the ZIP and the installer again from the same build,
#      with the signed kestrand.exe swapped into its staging folder
#      (KESTRAND_SIGNED_PROGRAM, packaging/windows/signed_program.cmake),
#      and makensis has the uninstaller signed as it writes it
#      (KESTRAND_UNINSTFINALIZE);
#   3. the installer gets its signature.
# A signature is one file in the signatures folder, named after the file it
# signs with .sig added: DER-encoded PKCS#7, as osslsigncode extract-signature
# writes it.

# osslsigncode 2.9 or later: 2.5 (bookworm's own) writes a signature and
# pads a signed file otherwise, so a signature taken from one does not attach
# with the other and the signed bytes differ.
osslsigncode_min=2.9
osslsigncode_check() {
    command -v osslsigncode >/dev/null ||
        die "osslsigncode is not installed (scripts/install-deps windows installs it)"
    local version
    version=$(osslsigncode --version 2>/dev/null | sed -n '1s/^osslsigncode \([0-9.]*\).*/\1/p')
    dpkg --compare-versions "${version:-0}" ge "$osslsigncode_min" ||
        die "osslsigncode ${version:-of unknown version} is installed; signatures need $osslsigncode_min or later (bookworm-backports; scripts/install-deps windows installs it)"
}

# Checks that build is a whole unsigned Windows release as
# scripts/package-windows leaves it, and sets release_zip, release_installer,
# release_epoch and release_commit.
release_check() {
    local build=$1
    [ -d "$build" ] || die "$build: no such release folder (scripts/package-windows makes build-windows)"
    local file
    for file in app_info.sh CPackConfig.cmake build-inputs.txt SHA256SUMS; do
        [ -s "$build/$file" ] ||
            die "$build/$file is missing: the release folder is not a finished scripts/package-windows build"
    done
    grep -q signed_program.cmake "$build/CPackConfig.cmake" ||
        die "$build/CPackConfig.cmake cannot swap in a signed program: the folder was built from an older commit; run scripts/package-windows again"
    # shellcheck disable=SC1091
    source "$build/app_info.sh"
    release_zip=kestrand-$KESTRAND_VERSION-win64.zip
    release_installer=kestrand-$KESTRAND_VERSION-win64.exe
    for file in "$release_zip" "$release_installer"; do
        [ -s "$build/$file" ] ||
            die "$build/$file is missing: the release folder is not a finished scripts/package-windows build"
        grep -q " \*$file\$" "$build/SHA256SUMS" ||
            die "$build/SHA256SUMS has no line for $file: the release folder is not a finished build"
    done
    (cd "$build" && sha256sum --check --quiet --status SHA256SUMS) ||
        die "$build/SHA256SUMS does not match the files beside it: the release folder was changed after it was built"
    release_epoch=$(awk '$1 == "SOURCE_DATE_EPOCH" { print $2 }' "$build/build-inputs.txt")
    release_commit=$(awk '$1 == "commit" { print $2 }' "$build/build-inputs.txt")
    [[ $release_epoch =~ ^[0-9]+$ ]] ||
        die "$build/build-inputs.txt has no SOURCE_DATE_EPOCH: only a release dated by its commit can be signed and rebuilt"
}

# The files of a ZIP's or a folder's program folder, each with its checksum,
# kestrand.exe left out.
program_files() {
    (cd "$1" && find . -type f ! -name kestrand.exe -exec sha256sum {} + | LC_ALL=C sort -k 2)
}

# signed_release sign|attach BUILD INTO SIGNATURES: the signed ZIP and
# installer from the unsigned release in BUILD (checked by release_check)
# into INTO/signed, INTO being a folder for the work. sign writes the
# signatures into SIGNATURES; attach takes them from there. (Its variables
# are named apart from the callers' own: the callers' exit traps see them.)
signed_release() {
    local mode=$1 build=$2 into=$3 sigs=$4
    local top=${release_zip%.zip} errors=$into/signing-errors
    mkdir -p "$into/program" "$into/signed" "$into/unsigned" "$into/packed"
    : >"$errors"
    export KESTRAND_SIGN_ERRORS=$errors KESTRAND_SIGN_DESCRIPTION=$KESTRAND_APP_NAME

    (cd "$into/unsigned" && unzip -q "$build/$release_zip") ||
        die "$build/$release_zip: cannot unpack it"
    cp "$into/unsigned/$top/kestrand.exe" "$into/program/kestrand.exe" ||
        die "$build/$release_zip holds no $top/kestrand.exe"
    "$repo/scripts/windows/pe-signature" "$mode" "$into/program/kestrand.exe" \
        "$sigs/kestrand.exe.sig" 2>/dev/null || die "$(head -n 1 "$errors")"

    # Packed as scripts/package-windows packs: same umask, zone and date.
    if ! (
        release_environment
        export SOURCE_DATE_EPOCH=$release_epoch
        export KESTRAND_SIGNED_PROGRAM=$into/program/kestrand.exe
        export KESTRAND_UNINSTFINALIZE="\"$repo/scripts/windows/pe-signature\" $mode \"%1\" \"$sigs/Uninstall.exe.sig\" Uninstall.exe"
        cpack --config "$build/CPackConfig.cmake" -B "$into/pack"
    ) >"$into/cpack.log" 2>&1; then
        die "CPack could not pack $build again with the signed program:" \
            "$(grep -m 1 -i 'error' "$into/cpack.log" || tail -n 1 "$into/cpack.log")"
    fi
    # makensis goes on when the command it runs on the uninstaller fails.
    [ ! -s "$errors" ] || die "$(head -n 1 "$errors")"

    # What was packed again must be the release with only kestrand.exe
    # signed: a build folder changed since it was packaged would give another.
    (cd "$into/packed" && unzip -q "$into/pack/$release_zip") ||
        die "the ZIP packed again cannot be unpacked"
    cmp -s "$into/packed/$top/kestrand.exe" "$into/program/kestrand.exe" ||
        die "the ZIP packed again does not hold the signed kestrand.exe"
    [ "$(program_files "$into/packed")" = "$(program_files "$into/unsigned")" ] ||
        die "$build: the build folder has changed since its ZIP was made, so packing it again gives other files; run scripts/package-windows again"
    7z x -y -o"$into/installed" "$into/pack/$release_installer" kestrand.exe Uninstall.exe >/dev/null ||
        die "the installer packed again cannot be unpacked with 7z"
    cmp -s "$into/installed/kestrand.exe" "$into/program/kestrand.exe" ||
        die "the installer packed again does not hold the signed kestrand.exe"
    osslsigncode extract-signature -in "$into/installed/Uninstall.exe" -out "$into/uninstaller.sig" \
        >/dev/null 2>&1 && cmp -s "$into/uninstaller.sig" "$sigs/Uninstall.exe.sig" ||
        die "the uninstaller in the installer packed again does not carry its signature"

    "$repo/scripts/windows/pe-signature" "$mode" "$into/pack/$release_installer" \
        "$sigs/$release_installer.sig" 2>/dev/null || die "$(head -n 1 "$errors")"
    mv "$into/pack/$release_zip" "$into/pack/$release_installer" "$into/signed/"
    rm -rf "$into/unsigned" "$into/packed" "$into/installed" "$into/pack"
}
