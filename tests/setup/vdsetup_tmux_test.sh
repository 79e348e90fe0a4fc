#!/usr/bin/env bash
# vdsetup end to end in a real terminal: tmux at 80 x 25, keys typed with send-keys, the screen
# read back with capture-pane and checked at rows and columns. Every wait polls the screen until
# the expected text is there, with a generous upper bound; nothing sleeps for a guessed time.
# Usage: vdsetup_tmux_test.sh path/to/vdsetup
set -euo pipefail
export LC_ALL=C.UTF-8

vdsetup=$(readlink -f "$1")
work=$(mktemp -d)
socket="vdsetup-e2e-$$"
limit_seconds=30
failures=0
checks=0

cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

tm() { tmux -L "$socket" "$@"; }

# Starts vdsetup in a directory; its exit code lands in exit.code there.
start() {
  local dir=$1
  rm -f "$dir/exit.code"
  tm new-session -d -s vd -x 80 -y 25 -c "$dir" \
    "env TERM=screen LC_ALL=C.UTF-8 PATH=/usr/bin:/bin '$vdsetup'; echo \$? > exit.code"
}

screen_text() { tm capture-pane -p -t vd 2>/dev/null || true; }

# The text at a row and column (both 1-based) of the current screen.
text_at() {
  local row=$1 column=$2 length=$3 line
  line=$(screen_text | sed -n "${row}p")
  printf '%s' "${line:column-1:length}"
}

fail() {
  echo "FAIL: $*"
  echo "----- screen -----"
  screen_text
  echo "------------------"
  failures=$((failures + 1))
  echo "$((checks - failures)) passed, $failures failed"
  exit 1
}

# Waits until the text stands at row and column.
expect_at() {
  local row=$1 column=$2 text=$3 what=${4:-}
  local deadline=$((SECONDS + limit_seconds))
  checks=$((checks + 1))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(text_at "$row" "$column" "${#text}")" = "$text" ] && return 0
    sleep 0.05
  done
  fail "expected '$text' at row $row column $column $what"
  return 1
}

# Waits until the text is no longer at row and column.
expect_gone() {
  local row=$1 column=$2 text=$3
  local deadline=$((SECONDS + limit_seconds))
  checks=$((checks + 1))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(text_at "$row" "$column" "${#text}")" != "$text" ] && return 0
    sleep 0.05
  done
  fail "'$text' still at row $row column $column"
  return 1
}

expect_exit() {
  local dir=$1 code=$2
  local deadline=$((SECONDS + limit_seconds))
  checks=$((checks + 1))
  while [ $SECONDS -lt $deadline ]; do
    if [ -s "$dir/exit.code" ]; then
      [ "$(cat "$dir/exit.code")" = "$code" ] && return 0
      fail "exit code $(cat "$dir/exit.code"), expected $code"
      return 1
    fi
    sleep 0.05
  done
  fail "vdsetup did not end"
  return 1
}

expect_file_size() {
  local file=$1 size=$2
  checks=$((checks + 1))
  if [ ! -f "$file" ]; then fail "$file missing"; return 1; fi
  [ "$(stat -c %s "$file")" = "$size" ] || fail "$file has $(stat -c %s "$file") bytes, expected $size"
}

keys() { tm send-keys -t vd "$@"; }
type_text() { tm send-keys -t vd -l "$1"; }

bar_is_up() { expect_at 2 7 "Paths" "(menu bar)"; }

exit_program() {
  keys f
  expect_at 6 60 "Exit (No Save)"
  keys e
}

# ---- start-up without VD.CFG, the furniture of the screen, Esc at the bar, Exit ----
fresh="$work/fresh"
mkdir -p "$fresh"
start "$fresh"
bar_is_up
expect_at 1 1 "╒═══"
expect_at 3 80 "╛"
expect_at 2 19 "Security"
expect_at 2 34 "Misc"
expect_at 2 45 "Import / Export"
expect_at 2 67 "File"
expect_at 4 1 "░░░░░░░░"
expect_at 24 73 "░░░░░░░░"
expect_at 25 1 "[F1] = Help"
expect_at 25 14 "VD Configuration Program"
expect_at 25 40 "v 1.02"
keys Escape
expect_at 25 40 "v 1.02"
keys i
expect_at 4 39 "Import Configuration"
expect_at 5 39 "Export Configuration"
keys Escape
expect_gone 4 39 "Import Configuration"
exit_program
expect_exit "$fresh" 0
[ -e "$fresh/VD.CFG" ] && fail "Exit (No Save) wrote VD.CFG"

# ---- export the defaults, then import the file through the pick list ----
start "$fresh"
bar_is_up
keys i
expect_at 5 39 "Export Configuration"
keys e
expect_at 11 5 "      Enter Filename to Save Configuration To : "
type_text "conf.txt"
keys Enter
expect_at 10 5 "   Configuration Saved in AscII format "
expect_at 11 5 "   to : CONF.TXT"
expect_gone 10 5 "   Configuration Saved in AscII format "
checks=$((checks + 1))
grep -q $'^COSTPERK       0.0050\r$' "$fresh/conf.txt" || fail "export lacks the COSTPERK line"
keys i
expect_at 4 39 "Import Configuration"
keys i
expect_at 5 15 " ..\\"
expect_at 5 30 " conf.txt"
keys Right
keys Enter
expect_at 12 5 "    Configuration Read Successfully "
expect_at 10 5 "Reading Line 12"
expect_gone 12 5 "    Configuration Read Successfully "
bar_is_up

# ---- save through the File menu: the run ends ----
keys f
expect_at 4 60 "Save Config"
keys s
expect_at 11 5 "      Enter Filename to Save Configuration To : "
type_text "vd.cfg"
keys Enter
expect_at 11 5 "     Configuration Saved to : VD.CFG"
expect_exit "$fresh" 0
expect_file_size "$fresh/vd.cfg" 330

# ---- start-up with VD.CFG, load through the pick list; Esc in the list changes nothing ----
start "$fresh"
bar_is_up
printf 'short' > "$fresh/bad.cfg"
keys f
expect_at 5 60 "Load Config"
keys l
expect_at 5 30 " bad.cfg"
keys Escape
expect_gone 5 30 " bad.cfg"
keys f
expect_at 5 60 "Load Config"
keys l
expect_at 5 30 " bad.cfg"
keys Right
keys Enter
expect_gone 5 30 " bad.cfg"
bar_is_up
exit_program
expect_exit "$fresh" 0

echo "$((checks - failures)) passed, $failures failed"
  exit 1
}

# Waits until the text stands at row and column.
expect_at() {
  local row=$1 column=$2 text=$3 what=${4:-}
  local deadline=$((SECONDS + limit_seconds))
  checks=$((checks + 1))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(text_at "$row" "$column" "${#text}")" = "$text" ] && return 0
    sleep 0.05
  done
  fail "expected '$text' at row $row column $column $what"
  return 1
}

# Waits until the text is no longer at row and column.
expect_gone() {
  local row=$1 column=$2 text=$3
  local deadline=$((SECONDS + limit_seconds))
  checks=$((checks + 1))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(text_at "$row" "$column" "${#text}")" != "$text" ] && return 0
    sleep 0.05
  done
  fail "'$text' still at row $row column $column"
  return 1
}

expect_exit() {
  local dir=$1 code=$2
  local deadline=$((SECONDS + limit_seconds))
  checks=$((checks + 1))
  while [ $SECONDS -lt $deadline ]; do
    if [ -s "$dir/exit.code" ]; then
      [ "$(cat "$dir/exit.code")" = "$code" ] && return 0
      fail "exit code $(cat "$dir/exit.code"), expected $code"
      return 1
    fi
    sleep 0.05
  done
  fail "vdsetup did not end"
  return 1
}

expect_file_size() {
  local file=$1 size=$2
  checks=$((checks + 1))
  if [ ! -f "$file" ]; then fail "$file missing"; return 1; fi
  [ "$(stat -c %s "$file")" = "$size" ] || fail "$file has $(stat -c %s "$file") bytes, expected $size"
}

keys() { tm send-keys -t vd "$@"; }
type_text() { tm send-keys -t vd -l "$1"; }

bar_is_up() { expect_at 2 7 "Paths" "(menu bar)"; }

exit_program() {
  keys f
  expect_at 6 60 "Exit (No Save)"
  keys e
}

# ---- start-up without VD.CFG, the furniture of the screen, Esc at the bar, Exit ----
fresh="$work/fresh"
mkdir -p "$fresh"
start "$fresh"
bar_is_up
expect_at 1 1 "╒═══"
expect_at 3 80 "╛"
expect_at 2 19 "Security"
expect_at 2 34 "Misc"
expect_at 2 45 "Import / Export"
expect_at 2 67 "File"
expect_at 4 1 "░░░░░░░░"
expect_at 24 73 "░░░░░░░░"
expect_at 25 1 "[F1] = Help"
expect_at 25 14 "VD Configuration Program"
expect_at 25 40 "v 1.02"
keys Escape
expect_at 25 40 "v 1.02"
keys i
expect_at 4 39 "Import Configuration"
expect_at 5 39 "Export Configuration"
keys Escape
expect_gone 4 39 "Import Configuration"
exit_program
expect_exit "$fresh" 0
[ -e "$fresh/VD.CFG" ] && fail "Exit (No Save) wrote VD.CFG"

# ---- export the defaults, then import the file through the pick list ----
start "$fresh"
bar_is_up
keys i
expect_at 5 39 "Export Configuration"
keys e
expect_at 11 5 "      Enter Filename to Save Configuration To : "
type_text "conf.txt"
keys Enter
expect_at 10 5 "   Configuration Saved in AscII format "
expect_at 11 5 "   to : CONF.TXT"
expect_gone 10 5 "   Configuration Saved in AscII format "
checks=$((checks + 1))
grep -q $'^COSTPERK       0.0050\r$' "$fresh/conf.txt" || fail "export lacks the COSTPERK line"
keys i
expect_at 4 39 "Import Configuration"
keys i
expect_at 5 15 " ..\\"
expect_at 5 30 " conf.txt"
keys Right
keys Enter
expect_at 12 5 "    Configuration Read Successfully "
expect_at 10 5 "Reading Line 12"
expect_gone 12 5 "    Configuration Read Successfully "
bar_is_up

# ---- save through the File menu: the run ends ----
keys f
expect_at 4 60 "Save Config"
keys s
expect_at 11 5 "      Enter Filename to Save Configuration To : "
type_text "vd.cfg"
keys Enter
expect_at 11 5 "     Configuration Saved to : VD.CFG"
expect_exit "$fresh" 0
expect_file_size "$fresh/vd.cfg" 330

# ---- start-up with VD.CFG: its name and " Read Succsessfully " in the message window ----
start "$fresh"
expect_at 11 11 "                    VD.CFG Read Succsessfully "
expect_at 9 31 "   Window Display   "
bar_is_up
expect_gone 11 11 "                    VD.CFG Read Succsessfully "

# ---- load through the pick list; Esc in the list changes nothing ----
printf 'short' > "$fresh/bad.cfg"
keys f
expect_at 5 60 "Load Config"
keys l
expect_at 5 30 " bad.cfg"
keys Escape
expect_gone 5 30 " bad.cfg"
keys f
expect_at 5 60 "Load Config"
keys l
expect_at 5 30 " bad.cfg"
keys Right
keys Enter
expect_at 11 11 "                 bad.cfg Is Not a VD Configuration File"
expect_at 13 25 "   Press Any Key to Continue   "
keys Space
expect_gone 13 25 "   Press Any Key to Continue   "
exit_program
expect_exit "$fresh" 0

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
