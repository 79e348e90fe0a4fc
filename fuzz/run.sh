#!/usr/bin/env bash
# Runs the fuzz targets of a fuzzing build (all of them, or the NAMEs given) for SECONDS each,
# starting from the committed corpus, and fails when one of them finds a crash, a sanitizer
# report or a failed check.
#   usage: fuzz/run.sh BUILD_DIR SECONDS [NAME...]
# New inputs a run finds are kept in BUILD_DIR/fuzz/corpus/NAME (fuzz/merge.sh adds those that
# reach new code to fuzz/corpus), inputs that fail in BUILD_DIR/fuzz/findings/NAME-*, and
# libFuzzer's output in BUILD_DIR/fuzz/NAME.log.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS [NAME...]" >&2
  exit 1
fi
build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/targets.sh"
fuzz_target_names "$build" "$@"

mkdir -p "$build/fuzz/findings"
failed=()
for name in "${names[@]}"; do
  binary="$build/bin/fuzz_$name"
  corpus="$build/fuzz/corpus/$name"
  log="$build/fuzz/$name.log"
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1
           -artifact_prefix="$build/fuzz/findings/$name-")
  if [ -f "$here/dictionaries/$name.dict" ]; then
    options+=(-dict="$here/dictionaries/$name.dict")
  fi
  if "$binary" "${options[@]}" "$corpus" "$here/corpus/$name" > "$log" 2>&1; then
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    coverage=$(grep -a -E '^#[0-9]+.* cov: ' "$log" | tail -1 | sed -E 's/.* (cov: [0-9]+ ft: [0-9]+ corp: [^ ]+).*/\1/')
    echo "fuzz_$name: ${seconds}s, $executions executions, $coverage"
  else
    failed+=("$name")
    echo "fuzz_$name FAILED (log: $log):"
    grep -a -E -A40 'ERROR:|check failed|Test unit written' "$log" | head -80 || tail -40 "$log"
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
