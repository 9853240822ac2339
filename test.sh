#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless; then the
# same suite under the sanitizers and each fuzz target for a fixed number of
# inputs. KESTRAND_QUICK=1 stops after the plain build's tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build default -DKESTRAND_WERROR=ON
ctest --preset default --parallel "$(nproc)"
[ "${KESTRAND_QUICK:-0}" = 1 ] && exit 0
./scripts/sanitize
./scripts/fuzz 200000
