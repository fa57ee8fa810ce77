#!/usr/bin/env bash
# Installs what is missing, builds both targets, and runs every test under Wine.
#   tools/test.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-system.sh
tools/setup-deps.sh
. tools/build-env.sh

jobs=${TAVIK_JOBS:-$(nproc)}
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j "$jobs"
ctest --preset win64 -j "$jobs" "$@"
