#!/usr/bin/env bash
# Checks an installed suite as a sysop would meet it, from a scratch directory far from the build
# folder: every program answers --version with the project's version, the manual pages show
# without warnings, the sample board runs with the installed programs, and F1 in the installed
# vdsetup shows its help under tmux (the help file found in the installed data directory).
# Usage: check-installation.sh PREFIX   (PREFIX/bin holds the programs: /usr of an unpacked
#        package, or the prefix given to cmake --install)
set -euo pipefail
export LC_ALL=C.UTF-8

source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(cd "$1" && pwd)
version=$(sed -n 's/^project(vandrel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

echo "== the programs in $prefix/bin"
for program in vdload vdpost vdsetup vdterm vdisam vdfiles vdusers vdhelpc; do
  got=$("$prefix/bin/$program" --version)
  [ "$got" = "$program (Vandrel companion suite) $version" ] || {
    echo "FAIL: $program --version says '$got'"; exit 1; }
done
[ -f "$prefix/share/vandrel/VDSETUP.HLP" ] || { echo "FAIL: no share/vandrel/VDSETUP.HLP"; exit 1; }
[ -f "$prefix/share/doc/vandrel/README.md" ] || { echo "FAIL: no share/doc/vandrel/README.md"; exit 1; }

echo "== the manual pages"
pages=("$prefix"/share/man/man1/*.1* "$prefix"/share/man/man5/*.5*)
[ ${#pages[@]} -eq 9 ] || { echo "FAIL: ${#pages[@]} manual pages, expected 9"; exit 1; }
if command -v man >/dev/null; then
  for page in "${pages[@]}"; do
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "FAIL: $page: $warnings"; exit 1; }
  done
fi

echo "== the sample board with the installed programs"
sh "$prefix/share/doc/vandrel/examples/run-sample.sh" "$prefix/bin" > sample.out 2>&1 || {
  cat sample.out; echo "FAIL: the sample board"; exit 1; }
# Every table of the sample is sound after the run, and the posting reached the log.
checks=$(grep -c '^== vdisam check' sample.out)
oks=$(grep -cx 'ok' sample.out)
[ "$checks" -ge 4 ] && [ "$oks" -eq "$checks" ] || {
  cat sample.out; echo "FAIL: $oks of $checks table checks ok"; exit 1; }
grep -q 'Was Added To Wildcat Database By VdPost' sample.out || {
  cat sample.out; echo "FAIL: nothing posted"; exit 1; }

if command -v tmux >/dev/null; then
  echo "== F1 in the installed vdsetup under tmux"
  bash "$source_dir/tests/help/vdsetup_help_tmux_test.sh" "$prefix/bin/vdsetup"
fi
echo "installation in $prefix checked"
