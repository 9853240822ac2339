#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build default -DKESTRAND_WERROR=ON
ctest --preset default --parallel "$(nproc)"
