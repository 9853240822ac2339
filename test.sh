#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: the whole
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, the network
# tests under ThreadSanitizer, each fuzz target for a fixed number of inputs,
# and last the whole suite on the plain build. KESTRAND_QUICK=1 runs only the
# plain build's tests.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/build default -DKESTRAND_WERROR=ON
if [ "${KESTRAND_QUICK:-0}" != 1 ]; then
    ./scripts/sanitize
    ./scripts/fuzz 200000
fi
ctest --preset default --parallel "$(nproc)"
