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
# shellcheck source=../support/tmux_screen.sh
source "$(dirname "$(readlink -f "$0")")/../support/tmux_screen.sh"

# Starts vdsetup in a directory; its exit code lands in exit.code there. Everything the program
# writes to the terminal is also kept in pane.log, for texts that stand on the screen only for a
# moment: the program starts once the log is attached.
start() {
  local dir=$1 after=${2:-}
  rm -f "$dir/exit.code" "$dir/pane.log" "$dir/go" "$dir/vdsetup.pid"
  pane_log="$dir/pane.log"
  tm new-session -d -s vd -x 80 -y 25 -c "$dir" \
    "until [ -e go ]; do sleep 0.01; done; env TERM=screen LC_ALL=C.UTF-8 PATH=/usr/bin:/bin sh -c 'echo \$\$ > vdsetup.pid; exec \"\$0\"' '$vdsetup'; echo \$? > exit.code$after"
  tm pipe-pane -t vd -o "cat >> '$pane_log'"
  touch "$dir/go"
}

# Waits until the program has written the text to the terminal (it may be gone again by now).
expect_shown() {
  local text=$1
  local deadline=$((SECONDS + limit_seconds))
  checks=$((checks + 1))
  while [ $SECONDS -lt $deadline ]; do
    grep -qF -- "$text" "$pane_log" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "'$text' was never shown"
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

# A mouse click as the terminal reports it (X10 encoding: button, column and row plus 32), then
# its release. Button 0 is the left one, 2 the right one.
octal() { printf '\\%03o' "$1"; }
click() {
  local button=$1 column=$2 row=$3 press release
  press=$(printf "\033[M$(octal $((32 + button)))$(octal $((32 + column)))$(octal $((32 + row)))")
  release=$(printf "\033[M$(octal 35)$(octal $((32 + column)))$(octal $((32 + row)))")
  tm send-keys -t vd -l "$press$release"
}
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
# The mouse: a left click on File opens its sub-menu and leaves the mouse cursor (character 04)
# in the clicked cell; a right click acts as Esc.
click 0 67 2
expect_at 4 60 "Save Config"
expect_at 2 67 "♦"
click 2 67 2
expect_gone 4 60 "Save Config"
exit_program
expect_exit "$fresh" 0
[ -e "$fresh/VD.CFG" ] && fail "Exit (No Save) wrote VD.CFG"

# ---- the Paths screen: a path typed in lower case is stored in upper case; F1 shows help ----
start "$fresh"
bar_is_up
keys p
expect_at 12 33 " Paths To Files "
expect_at 4 5 "Drive/Path to WC Asci Bulletin :"
expect_at 4 48 'C:\WC30\BULL\BULL1.BBS'
expect_at 10 5 "Use RTS/CTS (Y or N)           :"
keys -N 30 Delete
type_text 'c:\wc30\bull\news.bbs'
expect_at 4 48 'C:\WC30\BULL\NEWS.BBS '
keys F1
expect_at 7 30 " ASCII Bulletin Path "
keys Escape
expect_gone 7 30 " ASCII Bulletin Path "
# Up from the first field wraps to the last: the RTS/CTS flag takes a lower-case x as X.
keys Up
keys Delete
type_text x
expect_at 10 48 "X"
keys Escape
expect_gone 12 33 " Paths To Files "

# ---- the Security screen: a new level; Esc keeps it in memory ----
keys s
expect_at 7 31 " Security Levels "
expect_at 4 7 "User Security Level  : "
expect_at 4 65 "  10"
type_text 70
keys Down
expect_at 4 65 "  70"
keys Escape
expect_gone 7 31 " Security Levels "

# ---- the Misc screen shows the money amounts with their decimals ----
keys m
expect_at 8 37 " Misc "
expect_at 4 65 "0.25"
expect_at 6 65 "0.0050"
keys Escape
expect_gone 8 37 " Misc "

# ---- save through the File menu: the run ends with the edits on the disk ----
keys f
expect_at 4 60 "Save Config"
keys s
expect_at 11 5 "      Enter Filename to Save Configuration To : "
type_text "vd.cfg"
keys Enter
expect_shown "Configuration Saved to : VD.CFG"
expect_exit "$fresh" 0
expect_file_size "$fresh/vd.cfg" 330
checks=$((checks + 1))
[ "$(od -An -tu1 -N2 "$fresh/vd.cfg" | tr -s ' ')" = " 70 0" ] || fail "user level not saved"
checks=$((checks + 1))
[ "$(dd if="$fresh/vd.cfg" bs=1 skip=5 count=21 2>/dev/null)" = 'C:\WC30\BULL\NEWS.BBS' ] ||
  fail "bulletin path not saved"

# ---- start-up with VD.CFG; export, then import the file through the pick list ----
start "$fresh"
expect_shown "VD.CFG Read Succsessfully"
bar_is_up
keys i
expect_at 5 39 "Export Configuration"
keys e
expect_at 11 5 "      Enter Filename to Save Configuration To : "
type_text "conf.txt"
keys Enter
expect_shown "Configuration Saved in AscII format"
expect_shown "to : CONF.TXT"
bar_is_up
checks=$((checks + 1))
[ -f "$fresh/conf.txt" ] || fail "no export file"
grep -q $'^USECURITY      70\r$' "$fresh/conf.txt" || fail "export lacks the user level"
grep -q $'^COSTPERK       0.0050\r$' "$fresh/conf.txt" || fail "export lacks COSTPERK"
grep -q $'^USERTSCTS      X\r$' "$fresh/conf.txt" || fail "export lacks the RTS/CTS flag"
keys i
expect_at 4 39 "Import Configuration"
keys i
expect_at 5 15 " ..\\"
expect_at 5 30 " conf.txt"
keys Right
keys Enter
expect_shown "Reading Line"
expect_shown "Configuration Read Successfully"
expect_gone 5 30 " conf.txt"
bar_is_up
keys s
expect_at 4 65 "  70"
keys Escape
expect_gone 7 31 " Security Levels "

# ---- load through the pick list: Esc changes nothing, a short file is reported ----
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
expect_at 9 30 "   Window Display   "
expect_at 13 25 "   Press Any Key to Continue   "
# The pick list gives the full path in upper case. The message stands in the window's middle row
# centred in 60 columns from column 10; a longer one runs on into the next row.
message="${fresh^^}/BAD.CFG Is Not a VD Configuration File"
column=10
[ ${#message} -lt 60 ] && column=$((10 + (60 - ${#message}) / 2))
shown=$((70 - column + 1))
[ ${#message} -lt "$shown" ] && shown=${#message}
expect_at 11 "$column" "${message:0:shown}" "(message window)"
keys Space
expect_gone 13 25 "   Press Any Key to Continue   "
bar_is_up
exit_program
expect_exit "$fresh" 0


# ---- a stop signal ends the run without saving, the terminal put back, exit 128 + N ----
# SIGHUP arrives while the save dialog waits with a name typed: nothing is saved. The pane stays
# open afterwards, so that what the terminal shows then can be read.
cp "$fresh/vd.cfg" "$fresh/before.cfg"
start "$fresh" "; sleep 600"
bar_is_up
keys f
expect_at 4 60 "Save Config"
keys s
expect_at 11 5 "      Enter Filename to Save Configuration To : "
type_text "vd.cfg"
expect_at 12 11 "vd.cfg"
kill -HUP "$(cat "$fresh/vdsetup.pid")"
expect_exit "$fresh" 129
expect_gone 25 14 "VD Configuration Program"
checks=$((checks + 1))
# Back on the terminal's own screen: none of the editor's cells are left, and the stop line
# stands below.
screen_text | grep -q '[░═│]' && fail "the terminal was not put back"
expect_shown "vdsetup: stopped by SIGHUP; the settings were not saved"
checks=$((checks + 1))
cmp -s "$fresh/vd.cfg" "$fresh/before.cfg" || fail "the stop changed VD.CFG"
[ -e "$fresh/vd.cfg.new" ] && fail "the stop left a scratch file"
tm kill-session -t vd

# SIGTERM at the menu; Ctrl-C stays a key of the editor, not a stop.
start "$fresh" "; sleep 600"
bar_is_up
keys C-c
expect_at 2 7 "Paths"
kill -TERM "$(cat "$fresh/vdsetup.pid")"
expect_exit "$fresh" 143
expect_shown "vdsetup: stopped by SIGTERM; the settings were not saved"
tm kill-session -t vd

# ---- a terminal smaller than 80 x 25 gets a message and exit code 1 ----
small="$work/small"
mkdir -p "$small"
tm new-session -d -s vd -x 70 -y 20 -c "$small" \
  "env TERM=screen LC_ALL=C.UTF-8 '$vdsetup'; echo \$? > exit.code; sleep 600"
expect_at 1 1 "This program needs a terminal of at least 80 columns and 25 rows"
expect_exit "$small" 1
tm kill-session -t vd

echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
