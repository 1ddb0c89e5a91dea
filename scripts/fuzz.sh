#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every one of them, seeded from fuzz/corpus/<target>.
#
#   scripts/fuzz.sh [seconds]   each target for that many seconds (default 60), all at once
#   scripts/fuzz.sh --runs N    each target for N inputs in all, its seeds and kept corpus first
#
# New inputs that widen coverage are kept in <build>/corpus/<target>; a crash, a leak, a
# sanitizer report or a broken invariant stops that target, leaves the input as
# <build>/artifacts/<target>-crash-... and makes the script fail. The build tree is
# $TALLYBURN_FUZZ_BUILD (default build-fuzz in the source tree).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${TALLYBURN_FUZZ_BUILD:-$here/build-fuzz}

limit=(-max_total_time=60)
case "${1:-}" in
  --runs) limit=(-runs="${2:?--runs needs a number}") ;;
  "") ;;
  *) limit=(-max_total_time="$1") ;;
esac

# libFuzzer comes with clang; only this script needs it.
fuzz_packages=(clang libclang-rt-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLYBURN_FUZZ=ON -DTALLYBURN_CORE_ONLY=ON >/dev/null
cmake --build "$build" --target fuzz_all --parallel "${JOBS:-$(nproc)}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts" "$build/logs"
# Every target of fuzz/ runs; one without seeds is a mistake, not a target to pass over.
targets=()
for source in "$here"/fuzz/fuzz_*.cpp; do
  t=$(basename "$source" .cpp)
  if [ ! -d "$here/fuzz/corpus/$t" ] || [ ! -x "$build/fuzz/$t" ]; then
    echo "fuzz: $t has no seed folder fuzz/corpus/$t or was not built (tallyburn_fuzzer in fuzz/CMakeLists.txt)" >&2
    exit 1
  fi
  targets+=("$t")
done

pids=()
for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t"
  "$build/fuzz/$t" "${limit[@]}" -max_len=16384 -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" "$build/corpus/$t" "$here/fuzz/corpus/$t" \
    >"$build/logs/$t.txt" 2>&1 &
  pids+=($!)
done

failed=0
printf '%-26s %12s %8s %8s  %s\n' target executions seconds per-sec result
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; failed=1; fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.txt" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$build/logs/$t.txt" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$build/logs/$t.txt" | tail -1)
  printf '%-26s %12s %8s %8s  %s\n' "$t" "${runs:-?}" "${secs:-?}" "${rate:-?}" "$result"
  if [ "$result" = FAILED ]; then
    tail -n 40 "$build/logs/$t.txt"
  fi
done
[ "$failed" = 0 ] || { echo "fuzz: a target failed; its input is in $build/artifacts" >&2; exit 1; }
echo "fuzz: every target ran without a finding"
