#!/usr/bin/env bash
# F1 in vdsetup, end to end in a real terminal: tmux at 80 x 25, keys typed with send-keys, the
# screen read back with capture-pane. F1 on an entry field shows the field's topic from the
# shipped help file; the help window's keys, cross-references, Alt-F1 and the topic index; Esc
# gives the entry screen back. Every wait polls the screen until the text is there.
# Usage: vdsetup_help_tmux_test.sh path/to/vdsetup
set -euo pipefail
export LC_ALL=C.UTF-8

vdsetup=$(readlink -f "$1")
work=$(mktemp -d)
socket="vdsetup-help-$$"
# shellcheck source=../support/tmux_screen.sh
source "$(dirname "$(readlink -f "$0")")/../support/tmux_screen.sh"

# A topic's name stands centred over the 64 interior columns 9 to 72 of row 7.
expect_topic() {
  local name=" $1 "
  expect_at 7 $((9 + (64 - ${#name}) / 2)) "$name"
}

dir="$work/run"
mkdir -p "$dir"
tm new-session -d -s vd -x 80 -y 25 -c "$dir" \
  "env TERM=screen LC_ALL=C.UTF-8 PATH=/usr/bin:/bin '$vdsetup'; echo \$? > exit.code"
expect_at 2 7 "Paths"

# ---- the Paths screen: F1 on the first field shows topic 1 ----
keys p
expect_at 4 5 "Drive/Path to WC Asci Bulletin :"
keys F1
expect_topic "ASCII Bulletin Path"
expect_at 7 8 "╒"
expect_at 19 73 "╛"
expect_at 8 10 "Drive/Path to WC Asci Bulletin"
# Longer than a page: the bottom line offers more, with the down arrow only.
expect_at 19 53 "  ↓Up/PgDn for more "
keys PageDown
expect_at 19 53 " ↑ Up/PgDn for more "
keys C-PageUp
expect_at 19 53 "  ↓Up/PgDn for more "
expect_at 8 10 "Drive/Path to WC Asci Bulletin"
keys Escape
expect_gone 7 30 " ASCII Bulletin Path "
expect_at 4 5 "Drive/Path to WC Asci Bulletin :"

# ---- the next field: topic 2; its cross-reference leads to topic 1, Alt-F1 comes back ----
keys Down
keys F1
expect_topic "ANSI Bulletin Path"
keys Tab
keys Enter
expect_topic "ASCII Bulletin Path"
keys M-F1
expect_topic "ANSI Bulletin Path"

# ---- F1 in the help window: the topic index; Enter shows the chosen topic ----
keys F1
expect_topic "Topic Index"
expect_at 8 10 "ASCII Bulletin Path"
keys Down
keys Enter
expect_topic "VD User Database"
keys Escape
expect_gone 7 31 " VD User Database "
expect_at 5 5 "Drive/Path to WC Ansi Bulletin :"
keys Escape
expect_gone 4 5 "Drive/Path to WC Asci Bulletin :"

# ---- the Security and Misc screens ----
keys s
expect_at 4 7 "User Security Level  : "
keys F1
expect_topic "User Security Level"
keys Escape
expect_gone 7 30 " User Security Level "
keys Escape
expect_gone 4 7 "User Security Level  : "
keys m
expect_at 4 7 "Starting Balance  : "
keys Up
keys F1
expect_topic "Cost Per KiloByte"
keys Escape
expect_gone 7 31 " Cost Per KiloByte "
keys Escape
expect_gone 4 7 "Starting Balance  : "

# ---- leave ----
keys f
expect_at 6 60 "Exit (No Save)"
keys e
deadline=$((SECONDS + limit_seconds))
while [ ! -s "$dir/exit.code" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
[ "$(cat "$dir/exit.code" 2>/dev/null)" = 0 ] || fail "vdsetup did not end with exit code 0"

# ---- without a help file F1 does nothing: the one Esc after it leaves the entry screen ----
tm kill-server >/dev/null 2>&1 || true
mkdir -p "$work/program"
cp "$vdsetup" "$work/program/vdsetup"
rm -f "$dir/exit.code"
tm new-session -d -s vd -x 80 -y 25 -c "$dir" \
  "env TERM=screen LC_ALL=C.UTF-8 PATH=/usr/bin:/bin '$work/program/vdsetup'; echo \$? > exit.code"
expect_at 2 7 "Paths"
keys p
expect_at 4 5 "Drive/Path to WC Asci Bulletin :"
keys F1
keys Escape
expect_gone 4 5 "Drive/Path to WC Asci Bulletin :"
keys f
expect_at 6 60 "Exit (No Save)"
keys e
deadline=$((SECONDS + limit_seconds))
while [ ! -s "$dir/exit.code" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
[ "$(cat "$dir/exit.code" 2>/dev/null)" = 0 ] || fail "vdsetup without help did not end with 0"

echo "$checks checks passed"
