#!/bin/sh
# Runs the suite on the sample board shipped under examples/, in a scratch copy so that the
# repository stays clean. Usage: sh examples/run-sample.sh BIN_DIR (the directory of the built
# programs, build/bin by default). Drive C: of the sample is the scratch directory.
set -eu

bin_dir=$(cd "${1:-build/bin}" && pwd)
examples_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vdsample.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export VD_DRIVE_C="$work"

# --- vdterm: a QMODEM and a PCPLUS script for the sample file list ---
cp -R "$examples_dir/term/." "$work/"
cd "$work"
echo "== vdterm GETFILES.CFG QMODEM"
"$bin_dir/vdterm" GETFILES.CFG QMODEM
echo "-- C:\\SCRIPTS\\GET.SCR:"
tr -d '\r' < SCRIPTS/GET.SCR
echo "== vdterm PCFILES.CFG pcplus"
"$bin_dir/vdterm" PCFILES.CFG pcplus
echo "-- C:\\SCRIPTS\\PCGET.CMD:"
tr -d '\r' < SCRIPTS/PCGET.CMD
