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

# --- vdload: two file lists of the sample board into the VD file database C:\WC30\VD\FILEDAT ---
cp -R "$examples_dir/load/." "$work/"
mkdir -p "$work/WC30/VD"
cd "$work/VDLOAD"
echo "== vdload FILES.LST 0 1 14 24 33 3 N Y (three header lines, keywords, BADKEYS.LST)"
"$bin_dir/vdload" FILES.LST 0 1 14 24 33 3 N Y
echo "== vdload NEWFILES.LST 3 1 14 24 33 1 Y N (two-line descriptions)"
"$bin_dir/vdload" NEWFILES.LST 3 1 14 24 33 1 Y N
if [ -x "$bin_dir/vdisam" ]; then
  echo "== vdisam check C:\\WC30\\VD\\FILEDAT"
  "$bin_dir/vdisam" check 'C:\WC30\VD\FILEDAT'
fi
