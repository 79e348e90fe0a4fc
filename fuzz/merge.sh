#!/usr/bin/env bash
# Adds to the committed corpus fuzz/corpus/NAME the inputs a run of fuzz/run.sh found
# (BUILD_DIR/fuzz/corpus/NAME) that reach code the corpus does not reach yet; libFuzzer keeps
# the smallest such inputs. Only new edges count, not how often an edge runs, so that the
# committed corpus stays small. For all targets of the build, or the NAMEs given.
#   usage: fuzz/merge.sh BUILD_DIR [NAME...]
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 BUILD_DIR [NAME...]" >&2
  exit 1
fi
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)

. "$here/targets.sh"
fuzz_target_names "$build" "$@"

for name in "${names[@]}"; do
  found="$build/fuzz/corpus/$name"
  [ -d "$found" ] || continue
  before=$(find "$here/corpus/$name" -type f | wc -l)
  "$build/bin/fuzz_$name" -merge=1 -use_counters=0 -timeout=30 -rss_limit_mb=2560 "$here/corpus/$name" "$found" \
    > "$build/fuzz/$name.merge.log" 2>&1
  after=$(find "$here/corpus/$name" -type f | wc -l)
  echo "fuzz_$name: $((after - before)) inputs added to fuzz/corpus/$name"
done
