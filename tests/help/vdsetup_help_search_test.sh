#!/usr/bin/env bash
# vdsetup finding its help file: the current directory, then the program's own directory, then
# each PATH directory, then the installed data directory (found from the program's directory);
# a file there that is no help file ends start-up with "Couldnt init Paged Help ". Runs
# headless: no key is ever pressed, so vdsetup leaves its menu at once.
# Usage: vdsetup_help_search_test.sh path/to/bin DATA-DIR
#   bin holds vdsetup and vdhelpc; DATA-DIR is the data directory's path relative to the
#   installed programs' directory (../share/vandrel).
set -euo pipefail

bin=$(readlink -f "$1")
data_from_programs=${2:-../share/vandrel}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A copy of the program in a directory without help, laid out as an installation.
mkdir -p "$work/prefix/program" "$work/path" "$work/current"
mkdir -p "$work/prefix/program/$data_from_programs"
data=$(readlink -f "$work/prefix/program/$data_from_programs")
cp "$bin/vdsetup" "$work/prefix/program/"
printf '.topic 1 Test\r\nText.\r\n' > "$work/help.txt"
"$bin/vdhelpc" "$work/help.txt" "$work/good.hlp"
printf 'NOT A HELP FILE, JUST BYTES ENOUGH FOR A HEADER' > "$work/bad.hlp"

# Runs vdsetup from $work/current with the given PATH; leaves rc, out, err in $work.
run() {
  local rc=0
  (cd "$work/current" && env PATH="$1" "$2" </dev/null >"$work/out" 2>"$work/err") || rc=$?
  echo "$rc" > "$work/rc"
}

check() {
  local what=$1 expect_help=$2
  local missing=0 broken=0
  grep -q "Unable to locate VDSETUP.HLP in Path, Help is Unavailible" "$work/out" && missing=1
  grep -q "Couldnt init Paged Help " "$work/err" && broken=1
  local got
  if [ $broken -eq 1 ]; then got=broken; elif [ $missing -eq 1 ]; then got=missing; else got=found; fi
  if [ "$got" != "$expect_help" ]; then
    echo "FAIL: $what: help $got, expected $expect_help"
    echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"
    failures=$((failures + 1))
  fi
  if [ "$expect_help" = broken ] && [ "$(cat "$work/rc")" != 2 ]; then
    echo "FAIL: $what: exit code $(cat "$work/rc") after the help failed, expected 2"
    failures=$((failures + 1))
  fi
}

place() {  # place FILE DIRECTORY: the help file there, or none when FILE is "-"
  rm -f "$2/VDSETUP.HLP"
  if [ "$1" != - ]; then cp "$1" "$2/VDSETUP.HLP"; fi
}

copy="$work/prefix/program/vdsetup"
path="/usr/bin:/bin:$work/path"

place - "$work/current"; place - "$work/path"
run "$path" "$copy"; check "no help anywhere" missing

place "$work/good.hlp" "$work/path"
run "$path" "$copy"; check "help only on PATH" found
run "/usr/bin:/bin" "$copy"; check "the same without that PATH entry" missing

place "$work/bad.hlp" "$work/path"
run "$path" "$copy"; check "a broken help file on PATH" broken
if ! grep -q "Couldnt init Paged Help " "$work/current/VD.ERR"; then
  echo "FAIL: VD.ERR lacks the help failure"; failures=$((failures + 1))
fi
rm -f "$work/current/VD.ERR"

place "$work/good.hlp" "$work/current"
run "$path" "$copy"; check "the current directory before PATH" found

place "$work/good.hlp" "$work/path"; place "$work/bad.hlp" "$work/current"
run "$path" "$copy"; check "a broken file in the current directory wins" broken

place - "$work/current"; place "$work/bad.hlp" "$work/path"; place "$work/good.hlp" "$work/prefix/program"
run "$path" "$copy"; check "the program's directory before PATH" found

place - "$work/prefix/program"; place "$work/good.hlp" "$data"
run "$path" "$copy"; check "PATH before the installed data directory" broken
run "/usr/bin:/bin" "$copy"; check "the installed data directory last" found
place - "$data"

place - "$work/path"
run "/usr/bin:/bin" "$bin/vdsetup"; check "the shipped help beside the built program" found

[ "$failures" -eq 0 ] && echo "all help search checks passed"
[ "$failures" -eq 0 ]
