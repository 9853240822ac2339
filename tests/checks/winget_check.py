#!/usr/bin/env python3
"""Checks a winget manifest set (manifest version 1.6.0) against the installer
it describes: every file has the fields winget needs, they agree with each
other, the installer file describes the per-user NSIS installer and names the
uninstall entry's key as its product code, and its SHA-256 is the installer's.
The installer address is checked unless the file says, in a comment, that
there is none yet.

    tests/checks/winget_check.py FOLDER INSTALLER PRODUCT_CODE
"""
import hashlib
import pathlib
import sys

import yaml

MANIFEST_VERSION = "1.6.0"
NO_ADDRESS = "# InstallerUrl: none yet"

# Required fields of each file, as winget's 1.6.0 schemas have them, with
# the values this installer must have where they are fixed.
REQUIRED = {
    "version": {"PackageIdentifier": None, "PackageVersion": None, "DefaultLocale": "en-US"},
    "installer": {
        "PackageIdentifier": None,
        "PackageVersion": None,
        "InstallerType": "nullsoft",
        "Scope": "user",
        "UpgradeBehavior": "install",
        "Installers": None,
    },
    "defaultLocale": {
        "PackageIdentifier": None,
        "PackageVersion": None,
        "PackageLocale": "en-US",
        "Publisher": None,
        "PackageName": None,
        "License": None,
        "ShortDescription": None,
    },
}


def fail(message):
    print(f"winget_check: {message}", file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) != 4:
        fail("usage: winget_check.py FOLDER INSTALLER PRODUCT_CODE")
    folder, installer, product_code = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    manifests = {}
    for path in sorted(folder.glob("*.yaml")):
        text = path.read_text(encoding="utf-8")
        data = yaml.safe_load(text)
        kind = data.get("ManifestType")
        if kind not in REQUIRED:
            fail(f"{path.name}: ManifestType {kind!r} is not one of {sorted(REQUIRED)}")
        if kind in manifests:
            fail(f"{path.name}: a second {kind} manifest")
        if data.get("ManifestVersion") != MANIFEST_VERSION:
            fail(f"{path.name}: ManifestVersion {data.get('ManifestVersion')!r}, not {MANIFEST_VERSION}")
        for field, value in REQUIRED[kind].items():
            if data.get(field) in (None, ""):
                fail(f"{path.name}: no {field}")
            if value is not None and data[field] != value:
                fail(f"{path.name}: {field} is {data[field]!r}, not {value!r}")
        expected_name = data["PackageIdentifier"] + {
            "version": "", "installer": ".installer", "defaultLocale": ".locale.en-US"}[kind] + ".yaml"
        if path.name != expected_name:
            fail(f"{path.name}: a {kind} manifest is named {expected_name}")
        manifests[kind] = (path.name, text, data)
    missing = sorted(set(REQUIRED) - set(manifests))
    if missing:
        fail(f"{folder}: no {', '.join(missing)} manifest")

    for field in ("PackageIdentifier", "PackageVersion"):
        values = {data[field] for _, _, data in manifests.values()}
        if len(values) != 1:
            fail(f"the manifests' {field} differ: {sorted(map(str, values))}")

    name, text, data = manifests["installer"]
    switches = data.get("InstallerSwitches") or {}
    for mode in ("Silent", "SilentWithProgress"):
        words = str(switches.get(mode, "")).split()
        if "/S" not in words or "/CurrentUser" not in words:
            fail(f"{name}: the {mode} switches {switches.get(mode)!r} are not /S /CurrentUser")
    if data.get("ProductCode") != product_code:
        fail(f"{name}: ProductCode {data.get('ProductCode')!r}, not the uninstall key {product_code!r}")
    if len(data["Installers"]) != 1:
        fail(f"{name}: {len(data['Installers'])} installers, not one")
    entry = data["Installers"][0]
    digest = hashlib.sha256(installer.read_bytes()).hexdigest().upper()
    if str(entry.get("InstallerSha256", "")).upper() != digest:
        fail(f"{name}: InstallerSha256 {entry.get('InstallerSha256')!r} is not {installer.name}'s {digest}")
    url = entry.get("InstallerUrl")
    if NO_ADDRESS in text:
        if url:
            fail(f"{name}: says it has no installer address, and has {url!r}")
    elif not (isinstance(url, str) and url.startswith("https://") and url.endswith("/" + installer.name)):
        fail(f"{name}: InstallerUrl {url!r} is not an https address of {installer.name}")
    print(f"winget manifests in {folder}: fields, agreement, SHA-256 of {installer.name}"
          + (" (no installer address yet)" if NO_ADDRESS in text else f", address {url}"))


if __name__ == "__main__":
    main()
