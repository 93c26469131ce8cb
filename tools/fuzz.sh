#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
#   tools/fuzz.sh [seconds per target, default 30]
#   tools/fuzz.sh --build-only    build the targets, run none
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build_only=
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
seconds=${1:-30}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
tools/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVR_FUZZ=ON
targets=$(cmake --build build-fuzz --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p')
if [ -z "$targets" ]; then
  echo "no fuzz targets"
  exit 0
fi
cmake --build build-fuzz -j "$(nproc)" --target $targets
[ -z "$build_only" ] || exit 0
# One target per core at a time; each writes its own log, shown in order.
logs=build-fuzz/logs
mkdir -p "$logs"
run_one() {
  local t=$1 corpus="build-fuzz/corpus/$1" seeds=() src_corpus
  mkdir -p "$corpus"
  src_corpus=$(find . -path ./build\* -prune -o -type d -path "*/fuzz/corpus/${t#fuzz_}" -print | head -n 1)
  [ -n "$src_corpus" ] && seeds=("$src_corpus")
  local rc=0
  "build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" "${seeds[@]}" \
    >"$logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$t.rc"
}
for t in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  rm -f "$logs/$t.rc"
  run_one "$t" &
done
wait
failed=0
for t in $targets; do
  if [ "$(cat "$logs/$t.rc" 2>/dev/null)" = 0 ]; then status=ok; else status=FAULT; failed=1; fi
  echo "== $t for ${seconds}s: $status"
  tail -n 5 "$logs/$t.log"
done
[ "$failed" -eq 0 ] || { echo "a fuzz target found a fault"; exit 1; }
echo "fuzzing passed"
