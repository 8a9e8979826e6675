#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# light optimisation, line tables only) into build-sanitize/ and runs it. The same build
# holds the fuzz targets (tools/fuzz.sh). Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/sanitize_configure.sh
cmake --build build-sanitize -j"$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd build-sanitize
ctest --output-on-failure -j"$jobs"
