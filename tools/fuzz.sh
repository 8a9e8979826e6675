#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer, with AddressSanitizer and UBSan) into
# build-sanitize/ and runs each for a given time, as many at once as there are cores:
#   tools/fuzz.sh [SECONDS]        (default 60)
# The seed corpus comes from the shipped content (content target) and tests/fuzz/seeds/NAME
# (the others); what the fuzzer learns is kept in build-sanitize/fuzz/<target>/, a
# crashing input in build-sanitize/fuzz/artifacts/. Exits non-zero when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
source tools/sanitize_configure.sh
# Every tests/fuzz/NAME_fuzz.cpp is a target zv_fuzz_NAME.
targets=()
for f in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$f" _fuzz.cpp)
  targets+=("$name")
done
cmake --build build-sanitize -j"$jobs" --target "${targets[@]/#/zv_fuzz_}"

work=build-sanitize/fuzz
mkdir -p "$work/artifacts" "${targets[@]/#/$work/}" "$work/seeds-content"
# Content seeds: each shipped file behind the byte that tells the target what it is.
seed() { { printf '%s' "$1"; cat "$2"; } > "$work/seeds-content/$1-$(basename "$2")"; }
for f in content/scenes/*.json; do seed 0 "$f"; done
for f in content/templates/*.json; do seed 1 "$f"; done
seed 2 content/materials.json
seed 3 content/scenes.json
# A dictionary of the content's own keys and words.
{
  for t in '{' '}' '[' ']' ':' ',' 'true' 'false' 'null' '1e300' '-1' '2147483648' '"template"' '"children"'; do
    printf '"%s"\n' "$(printf '%s' "$t" | sed 's/\\/\\\\/g; s/"/\\"/g')"
  done
  grep -ohE '"[A-Za-z_][A-Za-z0-9_]*"' content/*.json content/templates/*.json content/scenes/*.json | sort -u |
    sed 's/"/\\"/g; s/.*/"&"/'
} > "$work/content.dict"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run() {
  local target=$1 corpus=${2:-}
  shift $(($# < 2 ? $# : 2))
  local log="$work/$target.log"
  echo "fuzz: $target for ${seconds}s"
  set +e
  "build-sanitize/zv_fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" "$@" "$work/$target" ${corpus:+"$corpus"} >"$log" 2>&1
  local rc=$?
  set -e
  # named by target: the targets run side by side
  grep -E '^#[0-9]+\s+(INITED|DONE)|^stat::number_of_executed_units|^stat::peak_rss|ERROR|SUMMARY|Test unit written' "$log" |
    sed "s/^/$target: /" || true
  [ "$rc" -eq 0 ] || { echo "fuzz: $target failed (exit $rc); the log is $log"; tail -40 "$log"; }
  return "$rc"
}
# The content target's seeds and dictionary are made above; any other target's seeds are
# tests/fuzz/seeds/NAME (or NAMEs) when there are some.
fuzz() {
  local name=$1
  if [ "$name" = content ]; then
    run content "$work/seeds-content" -dict="$work/content.dict"
  elif [ -d "tests/fuzz/seeds/$name" ]; then
    run "$name" "tests/fuzz/seeds/$name"
  elif [ -d "tests/fuzz/seeds/${name}s" ]; then
    run "$name" "tests/fuzz/seeds/${name}s"
  else
    run "$name"
  fi
}
# Each fuzzer runs on one core: as many run at once as there are cores.
failed=0 running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
