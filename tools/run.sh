#!/usr/bin/env bash
# The main job: installs what is missing, builds every deliverable for both
# targets and lists them.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-system.sh
tools/setup-deps.sh

jobs=${TAVIK_JOBS:-$(nproc)}
for preset in win32 win64; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo
echo "Deliverables (32-bit ships from build/win32/bin, 64-bit from build/win64/bin):"
for preset in win32 win64; do
  find "build/$preset/bin" -maxdepth 1 -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.ipn' \) \
    ! -name '*_test.exe' ! -name '*_bench.exe' -printf "  $preset  %f\n" | sort
done
