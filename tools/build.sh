#!/usr/bin/env bash
# Sets up the machine (missing packages only) and builds everything into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
# ZV_SCRATCH_BUILD=ON (as CI sets it): a build from scratch, made cheaper its own way (see
# CMakeLists.txt), that has nothing to gain from the compiler cache.
scratch=${ZV_SCRATCH_BUILD:-OFF}
[ "$scratch" != ON ] || launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=)
if [ "$scratch" != ON ] && command -v ccache >/dev/null 2>&1; then
  # Paths relative to the tree, so checkouts in other folders share the cache.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SCRATCH_BUILD="$scratch" "${launcher[@]}" >/dev/null
cmake --build build -j"$jobs"
