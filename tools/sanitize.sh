#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# light optimisation, line tables only) into build-sanitize/ and runs it. The same build
# holds the fuzz targets (tools/fuzz.sh). Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=${ZV_JOBS:-$(nproc 2>/dev/null || echo 2)}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-sanitize -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DZV_SANITIZE=ON -DZV_FUZZ=ON -DZV_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd build-sanitize
ctest --output-on-failure -j"$jobs" -LE desktop
# The GL driver is unloaded before the leak check runs, so its own allocations can be neither
# told apart nor suppressed: the drawing tests run without the leak check, all else stays.
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" ctest --output-on-failure -j"$jobs" -L desktop
