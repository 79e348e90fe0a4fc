#!/usr/bin/env bash
# The manual pages as built: man shows each without a warning (the check lintian makes), each
# page of section 1 has the sections a sysop looks for, and documents every leading option that
# its program's --help lists.
# Usage: check_manual_pages.sh BIN-DIR PAGE...
set -euo pipefail
export LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80

bin=$1
shift
[ $# -gt 0 ] || { echo "FAIL: no manual pages given"; exit 1; }
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for page in "$@"; do
  name=$(basename "$page")
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) || fail "$name: man failed"
  [ -z "$warnings" ] || fail "$name: man warns: $warnings"
  warnings=$(groff -ww -t -man -z -Tutf8 "$page" 2>&1) || fail "$name: groff failed"
  [ -z "$warnings" ] || fail "$name: groff warns: $warnings"

  case "$name" in
    *.1)
      for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES '"EXIT STATUS"' \
                     '"DOS NAMES"' EXAMPLES '"SEE ALSO"'; do
        grep -qx ".SH $section" "$page" || fail "$name: no section $section"
      done
      program=${name%.1}
      options=$("$bin/$program" --help | sed -n 's/^  \(--[a-z0-9-]*\).*/\1/p')
      [ -n "$options" ] || fail "$name: $program --help lists no options"
      for option in $options; do
        grep -qF "${option//-/\\-}" "$page" || fail "$name: $option of --help is not documented"
      done
      ;;
  esac
done

[ "$failures" -eq 0 ] && echo "all $# manual pages checked"
[ "$failures" -eq 0 ]
