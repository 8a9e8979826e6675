#!/usr/bin/env bash
# Sets up the machine (missing packages only) and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
tree=build
source tools/build_options.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${build_options[@]}" >/dev/null
cmake --build build -j"$jobs"
