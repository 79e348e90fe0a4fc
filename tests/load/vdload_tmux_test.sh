#!/usr/bin/env bash
# vdload in a real terminal (tmux at 80 x 25): Ctrl-C typed during a long import stops it
# between two entries, with the terminal put back, the stop line below the last screen, exit
# code 130 and a sound table. Every wait polls the screen; nothing sleeps for a guessed time.
# Usage: vdload_tmux_test.sh path/to/vdload path/to/vdisam
set -euo pipefail
export LC_ALL=C.UTF-8

vdload=$(readlink -f "$1")
vdisam=$(readlink -f "$2")
work=$(mktemp -d)
socket="vdload-e2e-$$"
# shellcheck source=../support/tmux_screen.sh
source "$(dirname "$(readlink -f "$0")")/../support/tmux_screen.sh"

# The board: MAKEWILD.DAT (no network), VD.CFG naming the file database C:\VD\FILEDAT, and a
# list far longer than the test takes to type Ctrl-C.
mkdir -p "$work/BOARD" "$work/VD"
head -c 5379 /dev/zero > "$work/BOARD/MAKEWILD.DAT"
head -c 330 /dev/zero > "$work/BOARD/VD.CFG"
table='C:\VD\FILEDAT'
{ printf "\\$(printf '%03o' ${#table})"; printf '%s' "$table"; } |
  dd of="$work/BOARD/VD.CFG" bs=1 seek=175 conv=notrunc status=none
awk 'BEGIN { for (i = 1; i <= 200000; i++)
  printf "%-12s %9d 01/15/93 terminal import file number %d\r\n", sprintf("T%07d.ZIP", i), i, i }' \
  > "$work/BOARD/LIST.TXT"

tm new-session -d -s vd -x 80 -y 25 -c "$work/BOARD" \
  "env TERM=screen VD_DRIVE_C='$work' PATH=/usr/bin:/bin '$vdload' LIST.TXT 1 1 14 24 33 0 N Y; echo exit=\$? > exit.code; sleep 600"
expect_at 10 10 "Adding Record "
keys C-c

deadline=$((SECONDS + limit_seconds))
while [ ! -s "$work/BOARD/exit.code" ] && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
checks=$((checks + 1))
[ "$(cat "$work/BOARD/exit.code" 2>/dev/null)" = "exit=130" ] ||
  fail "exit code $(cat "$work/BOARD/exit.code" 2>/dev/null || echo none), expected 130"
checks=$((checks + 1))
# The line runs over into the next row of the 80-column pane.
stopped=$(screen_text | tr -d '\n' | grep -o 'vdload: stopped by SIGINT after [0-9]* entries; the file database is closed and intact' || true)
[ -n "$stopped" ] || fail "no stop line"
stored=$(echo "$stopped" | sed 's/.* after \([0-9]*\) entries.*/\1/')
checks=$((checks + 1))
[ "$stored" -gt 0 ] && [ "$stored" -lt 200000 ] || fail "stopped after $stored entries"
# The last screen stands above the line: the progress of the last entry stored.
checks=$((checks + 1))
screen_text | grep -qF "Adding Record $stored To Vd File Area # 1" || fail "the last screen is not that of entry $stored"
checks=$((checks + 1))
[ "$(VD_DRIVE_C="$work" "$vdisam" check "$table")" = "ok" ] || fail "the table is not sound"
checks=$((checks + 1))
VD_DRIVE_C="$work" "$vdisam" dump "$table" | head -1 | grep -q "in use $stored, .*dirty 0" ||
  fail "the table does not hold the $stored entries, closed"
echo "$checks passed, 0 failed"
