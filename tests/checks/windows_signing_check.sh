#!/usr/bin/env bash
# Checks signing the Windows release in build-windows (scripts/package-windows
# makes it) end to end, with a throwaway certificate authority, code-signing
# certificates and OpenPGP key made here in a temporary folder, never kept:
# - bad input, one row each: scripts/sign-release and scripts/reproduce
#   must end non-zero with one line that names the file and the cause, leave
#   no signed/ folder and no temporary files behind, and never show the
#   password;
# - scripts/sign-release, with the process list watched for the password;
#   then osslsigncode verifies, against the throwaway authority,
#   kestrand.exe in the ZIP, kestrand.exe and the uninstaller in the
#   installer (unpacked with 7z), and the installer; gpg verifies
#   SHA256SUMS.asc;
# - scripts/reproduce --signatures, run from a fresh clone of the commit,
#   gives the signed ZIP and installer bit for bit;
# - the signed installer installs and runs under Wine
#   (tests/checks/windows_installer_check.sh).
# Time-stamping needs the network, so the release is signed without it; the
# time-stamp option is checked failing cleanly on a closed port instead.
set -euo pipefail
source "$(dirname "$0")/../../scripts/windows/common.sh"
source "$repo/scripts/windows/signing.sh"
name_silent_failures
cd "$repo"

[ -f build-windows/app_info.sh ] ||
    die "no Windows build in build-windows: make it with scripts/package-windows"
windows_setup
osslsigncode_check
[ -z "$(git status --porcelain)" ] ||
    die "the work tree has changes not committed: scripts/reproduce rebuilds the commit, so commit or stash them"
release=$repo/build-windows
release_check "$release"
[ "$release_commit" = "$(git rev-parse HEAD)" ] ||
    die "build-windows is of commit ${release_commit:0:12}, not the checkout's: run scripts/package-windows"

work=$(mktemp -d)
export GNUPGHOME=$work/gnupg
cleanup() {
    gpgconf --kill gpg-agent 2>/dev/null || true
    rm -rf "$work" "$release/signed"
}
trap cleanup EXIT
rm -rf "$release/signed"
steps_started=$(date +%s)

# Starts a section of the check, saying how long the one before took.
section() {
    if [ -n "${section_name:-}" ]; then echo "   ($section_name: $((SECONDS - section_start)) s)"; fi
    section_name=$1 section_start=$SECONDS
    if [ -n "$1" ]; then echo "== $1"; fi
}

# --- The throwaway keys -----------------------------------------------------
section "Throwaway keys"
mkdir -p "$work/ca" "$GNUPGHOME"
chmod 700 "$GNUPGHOME"
cd "$work/ca"
openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Kestrand throwaway CA" -addext basicConstraints=critical,CA:TRUE \
    -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout signer.key -out signer.csr \
    -subj "/CN=Kestrand throwaway signer" 2>/dev/null
printf '[ca]\ndefault_ca = d\n[d]\ndatabase = index.txt\nserial = serial\nnew_certs_dir = .\ndefault_md = sha256\npolicy = p\nunique_subject = no\n[p]\ncommonName = supplied\n' >ca.cnf
: >index.txt
openssl rand -hex 8 >serial
password="throwaway-$(openssl rand -hex 12)"
# certificate NAME EXTENDED_KEY_USAGE START END: NAME.p12, the signer's key
# with a certificate from the throwaway authority, protected by $password.
certificate() {
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=%s\n' "$2" >"$1.ext"
    openssl ca -batch -config ca.cnf -notext -cert ca.pem -keyfile ca.key -in signer.csr \
        -out "$1.pem" -startdate "$3" -enddate "$4" -extfile "$1.ext" 2>/dev/null ||
        fail "openssl could not make the throwaway certificate $1"
    KESTRAND_SIGN_PASSWORD=$password openssl pkcs12 -export -inkey signer.key -in "$1.pem" \
        -certfile ca.pem -out "$1.p12" -passout env:KESTRAND_SIGN_PASSWORD
}
yesterday=$(date -u -d '1 day ago' +%Y%m%d%H%M%SZ)
tomorrow=$(date -u -d '1 day' +%Y%m%d%H%M%SZ)
certificate good codeSigning "$yesterday" "$tomorrow"
certificate server serverAuth "$yesterday" "$tomorrow"
certificate expired codeSigning 20240101000000Z 20240201000000Z
gpg --batch --generate-key >/dev/null 2>&1 <<'EOF' || fail "gpg could not make the throwaway key"
%no-protection
Key-Type: eddsa
Key-Curve: ed25519
Key-Usage: sign
Name-Real: Kestrand throwaway release key
Name-Email: throwaway@example.invalid
Expire-Date: 1d
%commit
EOF
gpg_key=$(gpg --batch --with-colons --list-secret-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
cd "$repo"
export KESTRAND_SIGN_PKCS12=$work/ca/good.p12 KESTRAND_SIGN_PASSWORD=$password

# A port nothing listens on, for the time-stamp server that cannot be reached.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

# A half-built release: the unsigned ZIP, its checksums and the build's
# files, but no installer.
half=$work/half-built
mkdir -p "$half"
cp "$release"/{app_info.sh,CPackConfig.cmake,build-inputs.txt,SHA256SUMS,"$release_zip"} "$half/"

# --- Bad input --------------------------------------------------------------
# Each row: what it is | the command's words (after the script, split on
# spaces) | VAR=value to set for it, or - | what the one line must say.
section "Bad input"
sign=scripts/sign-release
bad_sign=(
    "wrong password|$sign|KESTRAND_SIGN_PASSWORD=not-the-password|good.p12: wrong password"
    "no codeSigning in the certificate|$sign|KESTRAND_SIGN_PKCS12=$work/ca/server.p12|server.p12: .*not for code signing"
    "certificate past its date|$sign|KESTRAND_SIGN_PKCS12=$work/ca/expired.p12|expired.p12: .*expired"
    "no certificate named|$sign|KESTRAND_SIGN_PKCS12=|KESTRAND_SIGN_PKCS12 is not set"
    "missing release folder|$sign $work/no-such-folder|-|no-such-folder: no such release folder"
    "half-built release folder|$sign $half|-|half-built/$release_installer is missing"
    "unknown OpenPGP key|$sign --gpg-key 0xDEADBEEFDEADBEEF|-|0xDEADBEEFDEADBEEF: no such secret key"
    "time-stamp server unreachable|$sign --timestamp http://127.0.0.1:$closed_port|-|kestrand.exe: the time-stamp server http://127.0.0.1:$closed_port did not answer"
)
for row in "${bad_sign[@]}"; do
    IFS='|' read -r what command setting expected <<<"$row"
    read -r -a words <<<"$command"
    mkdir -p "$work/tmp"
    status=0
    if [ "$setting" = - ]; then
        TMPDIR=$work/tmp "${words[@]}" >"$work/out" 2>"$work/err" || status=$?
    else
        env TMPDIR="$work/tmp" "$setting" "${words[@]}" >"$work/out" 2>"$work/err" || status=$?
    fi
    [ $status -ne 0 ] || fail "$what: $command ended with status 0"
    [ "$(wc -l <"$work/err")" -eq 1 ] ||
        fail "$what: not one line on stderr but: $(head -c 600 "$work/err")"
    grep -q -E "^sign-release: .*$expected" "$work/err" ||
        fail "$what: expected \"$expected\", got: $(cat "$work/err")"
    ! grep -q -F "$password" "$work/out" "$work/err" || fail "$what: the password is in the output"
    [ ! -e "$release/signed" ] && [ ! -e "$release/signed.new" ] && [ ! -e "$half/signed" ] ||
        fail "$what: a signed release was left behind"
    [ -z "$(ls -A "$work/tmp")" ] || fail "$what: left $(ls "$work/tmp") in the temporary folder"
    rm -rf "$work/tmp"
    echo "ok  $what: $(cat "$work/err")"
done
# The release folder itself is never changed.
(cd "$release" && sha256sum --check --quiet SHA256SUMS) || fail "signing changed the unsigned release"

# --- Signing ----------------------------------------------------------------
section "Signing build-windows"
# The two programs that take the password, osslsigncode and openssl, run
# through stand-ins that record their arguments; and the process list is
# watched for whatever else runs meanwhile (cpack, makensis, gpg).
mkdir -p "$work/shims"
for tool in osslsigncode openssl; do
    printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/arguments"\nexec %s "$@"\n' \
        "$work" "$(command -v "$tool")" >"$work/shims/$tool"
    chmod +x "$work/shims/$tool"
done
started=$(date +%s%N)
PATH=$work/shims:$PATH scripts/sign-release --gpg-key "$gpg_key" >"$work/sign.log" 2>&1 &
signer=$!
# Matched in the shell: a grep would carry the password in its own.
while kill -0 "$signer" 2>/dev/null; do
    processes=$(ps -eo args=)
    [[ $processes != *"$password"* ]] || fail "the password shows in the process list"
    sleep 0.05
done
wait "$signer" || fail "scripts/sign-release failed: $(tail -n 5 "$work/sign.log")"
echo "signed in $((($(date +%s%N) - started) / 1000000)) ms"
grep -q -- '-in .*kestrand.exe' "$work/arguments" || fail "the stand-in for osslsigncode was not run"
! grep -q -F "$password" "$work/sign.log" "$work/arguments" ||
    fail "the password is in sign-release's output or on a command line"
signed=$release/signed
for file in "$release_zip" "$release_installer" SHA256SUMS SHA256SUMS.asc build-inputs.txt \
    signatures/kestrand.exe.sig signatures/Uninstall.exe.sig "signatures/$release_installer.sig"; do
    [ -s "$signed/$file" ] || fail "signed/$file is missing"
done
(cd "$signed" && sha256sum --check --quiet SHA256SUMS) || fail "signed/SHA256SUMS does not match"
du -b "$signed"/*.zip "$signed"/*.exe "$signed"/signatures/* | sed "s|$signed/||; s/^/  /"

mkdir -p "$work/zip" "$work/installer"
(cd "$work/zip" && unzip -q "$signed/$release_zip")
7z x -y -o"$work/installer" "$signed/$release_installer" kestrand.exe Uninstall.exe >/dev/null
# verified FILE WHAT: osslsigncode finds FILE's signature whole and made by
# the throwaway authority's signer.
verified() {
    osslsigncode verify -CAfile "$work/ca/ca.pem" -in "$1" >"$work/verify.log" 2>&1 &&
        grep -q 'Signature verification: ok' "$work/verify.log" &&
        grep -q 'Subject: /CN=Kestrand throwaway signer' "$work/verify.log" ||
        fail "osslsigncode does not verify $2: $(grep -i -m 1 'mismatch\|fail\|error' "$work/verify.log")"
    echo "ok  $2: signature verified"
}
verified "$work/zip/${release_zip%.zip}/kestrand.exe" "kestrand.exe in the ZIP"
verified "$work/installer/kestrand.exe" "kestrand.exe in the installer"
verified "$work/installer/Uninstall.exe" "the uninstaller in the installer"
verified "$signed/$release_installer" "the installer"
if [ -d "$release/winget" ]; then
    checksum=$(sha256sum <"$signed/$release_installer" | cut -d' ' -f1 | tr a-f A-F)
    grep -q -r "InstallerSha256: $checksum" "$signed/winget" ||
        fail "the signed release's winget manifests do not name the signed installer's checksum"
    echo "ok  the winget manifests name the signed installer"
fi
gpg --batch --verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS" 2>/dev/null ||
    fail "gpg does not verify SHA256SUMS.asc"
echo "ok  SHA256SUMS.asc: gpg verifies it"

# --- Attaching the signatures to a rebuild ----------------------------------
section "Published signatures spoiled"
published=$work/published
cp -r "$signed" "$published"
# Each row: what it is | how the published release is spoiled | what the
# one line must say. Each is told before anything is built.
bad_reproduce=(
    "signature cut short|head -c 1000 signatures/kestrand.exe.sig >cut && mv cut signatures/kestrand.exe.sig|signatures/kestrand.exe.sig: not a whole signature"
    "signatures of another commit|sed -i 's/^commit .*/commit 0123456789abcdef0123456789abcdef01234567/' build-inputs.txt|the release is of commit 0123456789ab"
    "a signature missing|rm signatures/Uninstall.exe.sig|signatures/Uninstall.exe.sig: missing"
)
for row in "${bad_reproduce[@]}"; do
    IFS='|' read -r what spoil expected <<<"$row"
    rm -rf "$work/spoiled"
    cp -r "$published" "$work/spoiled"
    (cd "$work/spoiled" && eval "$spoil")
    status=0
    scripts/reproduce windows --signatures "$work/spoiled/signatures" --sums "$work/spoiled/SHA256SUMS" \
        >"$work/out" 2>"$work/err" || status=$?
    [ $status -ne 0 ] || fail "$what: scripts/reproduce ended with status 0"
    [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q "^reproduce: .*$expected" "$work/err" ||
        fail "$what: expected one line with \"$expected\", got: $(head -c 600 "$work/err")"
    echo "ok  $what: $(cat "$work/err")"
done

section "scripts/reproduce --signatures in a fresh clone"
git clone -q "$repo" "$work/clone"
git -C "$work/clone" checkout -q --detach "$release_commit"
started=$(date +%s)
"$work/clone/scripts/reproduce" windows --signatures "$published/signatures" \
    --sums "$published/SHA256SUMS" --out "$work/reproduced" >"$work/reproduce.log" 2>&1 ||
    fail "scripts/reproduce --signatures failed: $(tail -n 3 "$work/reproduce.log")"
for file in "$release_zip" "$release_installer"; do
    cmp -s "$work/reproduced/$file" "$signed/$file" || fail "the rebuilt and signed $file differs"
done
echo "ok  rebuilt, signatures attached, in $(($(date +%s) - started)) s: the signed ZIP and installer bit for bit"

# A signature made for other bytes than this build's: it can only be told
# once the release is built, so this row is on its own.
section "A signature made for another build"
rm -rf "$work/spoiled"
cp -r "$published" "$work/spoiled"
# The unsigned kestrand.exe with one byte of its code changed, as another
# build of it would be: the byte's bits are flipped, so that it differs
# whatever it was.
unzip -p "$release/$release_zip" "${release_zip%.zip}/kestrand.exe" >"$work/other.exe"
byte=$(od -An -tu1 -j 100000 -N 1 "$work/other.exe" | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 255)))" |
    dd of="$work/other.exe" bs=1 seek=100000 conv=notrunc 2>/dev/null
KESTRAND_SIGN_ERRORS= scripts/windows/pe-signature sign "$work/other.exe" \
    "$work/spoiled/signatures/kestrand.exe.sig"
status=0
mkdir -p "$work/tmp"
TMPDIR=$work/tmp "$work/clone/scripts/reproduce" windows --signatures "$work/spoiled/signatures" \
    --sums "$work/spoiled/SHA256SUMS" >"$work/out" 2>"$work/err" || status=$?
[ $status -ne 0 ] && grep -q "kestrand.exe.sig: made for other bytes" "$work/err" ||
    fail "a signature for another build: expected it named as made for other bytes, got: $(tail -n 3 "$work/err")"
[ -z "$(ls -A "$work/tmp")" ] || fail "a signature for another build: reproduce left $(ls "$work/tmp") behind"
echo "ok  $(tail -n 1 "$work/err")"

section "The signed installer under Wine"
tests/checks/windows_installer_check.sh --screenshot "$work/screenshot.png" "$signed/$release_installer" ||
    fail "the signed installer failed its check"

section ""
echo "PASSED: signing checked in $(($(date +%s) - steps_started)) s"
