#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test headless, each
# step a CMake workflow preset (CMakePresets.json): the whole suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the network tests under
# ThreadSanitizer, each fuzz target for 200,000 inputs, clang-tidy and clazy
# over the program's sources, and last the whole suite, the package checks
# included, on the plain build with warnings as errors. KESTRAND_QUICK=1
# runs only the last step.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
if [ "${KESTRAND_QUICK:-0}" != 1 ]; then
    for preset in asan tsan fuzz tidy clazy; do
        cmake --workflow --preset "$preset"
    done
fi
cmake --workflow --preset ci
