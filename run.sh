#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Kestrand window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
cmake --workflow --preset default
exec ./build/kestrand
