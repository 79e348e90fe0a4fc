#!/usr/bin/env bash
# Runs the fuzz targets of a fuzzing build (all of them, or the NAMEs given) and fails when one of
# them finds a crash, a sanitizer report or a failed check. For each target, first every input of
# the committed corpus is run once (a change that breaks one fails here, whatever the fuzzing
# draws), then the target fuzzes from that corpus for SECONDS.
#   usage: fuzz/run.sh BUILD_DIR SECONDS [NAME...]
# FUZZ_SEED picks libFuzzer's random seed: 1 unless set, so that a run draws the same inputs
# every time and fails only on the change; 0 draws a new seed each run (long campaigns).
# FUZZ_RUNS, when set, ends each target's fuzzing after that many inputs instead of after
# SECONDS, so that with a fixed seed the run does not depend on the machine's speed either.
# A run with a fixed seed keeps the new inputs it finds in BUILD_DIR/fuzz/seeded/NAME (begun
# empty each time, so that the run is the same every time); one with FUZZ_SEED=0 in
# BUILD_DIR/fuzz/corpus/NAME, from which it also starts, and fuzz/merge.sh adds those that reach
# new code to fuzz/corpus. Inputs that fail are kept in BUILD_DIR/fuzz/findings/NAME-*,
# libFuzzer's output in BUILD_DIR/fuzz/NAME.log (NAME.replay.log for the corpus).
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [NAME...]" >&2
  exit 1
fi
build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
seed=${FUZZ_SEED:-1}
runs=${FUZZ_RUNS:-}

. "$here/targets.sh"
fuzz_target_names "$build" "$@"

# What a failing run printed: the report and the input it kept.
show_failure() {
  grep -a -E -A40 'ERROR:|check failed|Test unit written' "$1" | head -80 || tail -40 "$1"
}

mkdir -p "$build/fuzz/findings"
failed=()
for name in "${names[@]}"; do
  binary="$build/bin/fuzz_$name"
  committed="$here/corpus/$name"
  log="$build/fuzz/$name.log"
  options=(-timeout=30 -rss_limit_mb=2560 -artifact_prefix="$build/fuzz/findings/$name-")
  if [ -f "$here/dictionaries/$name.dict" ]; then
    options+=(-dict="$here/dictionaries/$name.dict")
  fi

  replayed=0
  if [ -d "$committed" ]; then
    replayed=$(find "$committed" -type f | wc -l)
    # -runs=0 runs the inputs given and nothing else.
    if ! "$binary" "${options[@]}" -runs=0 "$committed" > "$build/fuzz/$name.replay.log" 2>&1; then
      failed+=("$name")
      echo "fuzz_$name FAILED on the committed corpus (log: $build/fuzz/$name.replay.log):"
      show_failure "$build/fuzz/$name.replay.log"
      continue
    fi
  else
    mkdir -p "$committed"
  fi

  if [ "$seed" = 0 ]; then
    corpus="$build/fuzz/corpus/$name"
    mkdir -p "$corpus"
  else
    corpus="$build/fuzz/seeded/$name"
    rm -rf "$corpus"
    mkdir -p "$corpus"
    options+=(-seed="$seed")
  fi
  if [ -n "$runs" ]; then
    options+=(-runs="$runs")
  else
    options+=(-max_total_time="$seconds")
  fi
  if "$binary" "${options[@]}" -print_final_stats=1 "$corpus" "$committed" > "$log" 2>&1; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(grep -a -E '^#[0-9]+.* cov: ' "$log" | tail -1 | sed -E 's/.* (cov: [0-9]+ ft: [0-9]+ corp: [^ ]+).*/\1/')
    seeded=$(sed -n 's/^INFO: Seed: //p' "$log" | head -1)
    echo "fuzz_$name: $replayed corpus inputs replayed; seed $seeded, $executions executions, $coverage"
  else
    failed+=("$name")
    echo "fuzz_$name FAILED (seed $seed, log: $log):"
    show_failure "$log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
