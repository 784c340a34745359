#!/usr/bin/env bash
# Builds the libFuzzer harnesses (clang, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build/fuzz and runs them, installing the missing Debian packages first.
#
#   fuzz/run.sh TARGET SECONDS   one harness for SECONDS on its corpus (build/fuzz/corpus/TARGET)
#   fuzz/run.sh all SECONDS      every harness in turn
#   fuzz/run.sh smoke [SECONDS]  every harness on its seeds and past findings, then SECONDS (default
#                                15) of fuzzing each; .ci/run runs it after the test suite (which
#                                replays the past findings without clang: ctest -R fuzz_replay)
#
# TARGET is one of: documento conversion plantilla catalogo rtf.  Findings go to
# build/fuzz/findings/TARGET/; turn each into a file of fuzz/regresiones/TARGET/ and a test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(documento conversion plantilla catalogo rtf)
what=${1:-}
seconds=${2:-}
case "$what" in
  smoke) seconds=${seconds:-15} ;;
  all) ;;
  *)
    if [[ ! " ${targets[*]} " == *" $what "* ]] || [ -z "$seconds" ]; then
      sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//' >&2
      exit 2
    fi
    ;;
esac

# The project's packages and the fuzzing tool-chain (clang and its libFuzzer runtime).
"$root/scripts/install-packages.sh" packages.txt packages-fuzz.txt

build="$root/build/fuzz"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTEZMORA_FUZZ=ON -DTEZMORA_BUILD_TESTS=OFF -DTEZMORA_BUILD_BENCH=OFF >&2
fi
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target $(printf 'fuzz_%s ' "${targets[@]}") >&2

# Seeds: our own fixtures and shipped files, gathered afresh (they change with the tree).
seeds_of() {
  local t=$1
  case "$t" in
    documento|conversion)
      grep -rlI --include='*.xml' 'Comprobante' "$root/tests/data" "$root/examples" ;;
    plantilla)
      ls "$root"/templates/*.xml; grep -rlI --include='*.xml' '<report' "$root/tests/data" || true ;;
    catalogo)
      find "$root/templates" "$root/tests/data" -name '*.ini' ;;
    rtf)
      ls "$root"/fuzz/semillas/rtf/* ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

run_one() {
  local t=$1 secs=$2 mode=$3
  local seeds="$build/seeds/$t" corpus="$build/corpus/$t" found="$build/findings/$t"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$found"
  seeds_of "$t" | while read -r f; do cp "$f" "$seeds/"; done
  local regress="$root/fuzz/regresiones/$t"
  mkdir -p "$regress"
  local dirs=("$corpus" "$seeds" "$regress")
  if [ "$mode" = smoke ]; then
    # A corpus of its own each time, so CI starts from the tree's inputs only.
    corpus=$(mktemp -d)
    dirs=("$corpus" "$seeds" "$regress")
  fi
  # Rich texts and templates are slow to lay out when long; what matters in them is short.
  local max_len=262144
  case "$t" in rtf|plantilla) max_len=32768 ;; esac
  local opts=(-max_total_time="$secs" -timeout=30 -rss_limit_mb=3072 -max_len="$max_len"
              -print_final_stats=1 -artifact_prefix="$found/" -dict="$root/fuzz/dict/$t.dict")
  echo "fuzz: $t for ${secs}s ($(ls "$seeds" | wc -l) seeds, $(ls "$regress" | wc -l) past findings)" >&2
  local log="$build/$t.log" status=0
  # Past findings first, each whole and once, whatever -max_len cuts during fuzzing.
  local past=("$regress"/*)
  if [ -e "${past[0]}" ]; then
    "$build/fuzz/fuzz_$t" -timeout=30 -rss_limit_mb=3072 -artifact_prefix="$found/" "${past[@]}" > "$log" 2>&1 || status=$?
  fi
  if [ "$status" -eq 0 ]; then
    "$build/fuzz/fuzz_$t" "${opts[@]}" "${dirs[@]}" >> "$log" 2>&1 || status=$?
  fi
  [ "$mode" = smoke ] && rm -rf "$corpus"
  local runs cov speed
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1 || true)
  echo "fuzz: $t: ${runs:-?} executions, ${speed:-?} exec/s, ${cov:-no coverage line}, exit $status (log: $log)"
  if [ "$status" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -20 >&2 || true
    return 1
  fi
}

failed=0
case "$what" in
  smoke|all)
    for t in "${targets[@]}"; do run_one "$t" "$seconds" "$what" || failed=1; done ;;
  *)
    run_one "$what" "$seconds" long || failed=1 ;;
esac
exit $failed
