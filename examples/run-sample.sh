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
echo "== vdload --columns FILES.LST (the list under a ruler, and the command line for it)"
"$bin_dir/vdload" --columns FILES.LST
echo "== vdload --dry-run FILES.LST 0 1 14 24 33 3 N Y (what the import would store; no file changes)"
"$bin_dir/vdload" --dry-run FILES.LST 0 1 14 24 33 3 N Y
echo "== vdload FILES.LST 0 1 14 24 33 3 N Y (three header lines, keywords, BADKEYS.LST)"
"$bin_dir/vdload" FILES.LST 0 1 14 24 33 3 N Y
echo "== vdload NEWFILES.LST 3 1 14 24 33 1 Y N (two-line descriptions)"
"$bin_dir/vdload" NEWFILES.LST 3 1 14 24 33 1 Y N
if [ -x "$bin_dir/vdisam" ]; then
  echo "== vdisam check C:\\WC30\\VD\\FILEDAT"
  "$bin_dir/vdisam" check 'C:\WC30\VD\FILEDAT'
fi

# --- vdpost: the door received files for two users into C:\FILES\UTIL (area 1). DOWNLOAD.DAT
# lists three files that are there, PKZ204G.EXE that never arrived (JOHN SMITH gets its cost
# back) and LIST90H.ZIP a second time (only reported). vdpost runs in the door's directory. ---
cp -R "$examples_dir/post/." "$work/"
mkdir -p "$work/WC30/FILES" "$work/FILES/UTIL"
head -c 476 /dev/zero > "$work/WC30/NODEINFO.DAT"   # the records of nodes 0 and 1
head -c 98311 /dev/zero > "$work/FILES/UTIL/LIST90H.ZIP"
head -c 612004 /dev/zero > "$work/FILES/UTIL/4DOS40.ZIP"
head -c 10240 /dev/zero > "$work/FILES/UTIL/NEWGAME.ZIP"
"$bin_dir/vdisam" script "$work/ACCOUNTS.VDS" > /dev/null
cd "$work/VDLOAD"
echo "== the door's accounts before: vdisam dump C:\\WC30\\VD\\USERDAT"
"$bin_dir/vdisam" dump 'C:\WC30\VD\USERDAT'
echo "-- DOWNLOAD.DAT:"
tr -d '\r' < DOWNLOAD.DAT
echo "== vdpost 1 C:\\FILES\\UTIL Y"
"$bin_dir/vdpost" 1 'C:\FILES\UTIL' Y
echo "-- VD.LOG:"
tr -d '\r' < VD.LOG
echo "-- C:\\WC30\\BULL\\BULL1.BBS:"
tr -d '\r' < "$work/WC30/BULL/BULL1.BBS"
echo "-- C:\\WC30\\BULL\\BULL1.SCR (ESC shown as ^[):"
tr -d '\r' < "$work/WC30/BULL/BULL1.SCR" | cat -v
for table in 'C:\WC30\FILES\ALLFILES' 'C:\WC30\VD\USERDAT' 'C:\WC30\VD\FILEDAT'; do
  echo "== vdisam check $table"
  "$bin_dir/vdisam" check "$table"
  echo "== vdisam dump $table"
  "$bin_dir/vdisam" dump "$table"
done
for table in 'C:\WC30\FILES\ALLFILES' 'C:\WC30\VD\USERDAT' 'C:\WC30\VD\FILEDAT'; do
  echo "== vdisam list $table"
  "$bin_dir/vdisam" list "$table"
done
echo "== vdisam list C:\\WC30\\VD\\USERDAT --json"
"$bin_dir/vdisam" list 'C:\WC30\VD\USERDAT' --json
