# Shared by the shell tests that drive a program in a real terminal: tmux on a private socket,
# keys typed with send-keys, the screen read back with capture-pane and checked at rows and
# columns. Every wait polls the screen until the text is there, up to limit_seconds; nothing
# sleeps for a guessed time. Source it after setting socket and work (both go away on exit).

limit_seconds=${limit_seconds:-30}
checks=0
failures=0

cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

tm() { tmux -L "$socket" "$@"; }
keys() { tm send-keys -t vd "$@"; }
screen_text() { tm capture-pane -p -t vd 2>/dev/null || true; }

# The text at a row and column (both 1-based) of the current screen.
text_at() {
  local row=$1 column=$2 length=$3 line
  line=$(screen_text | sed -n "${row}p")
  printf '%s' "${line:column-1:length}"
}

# Reports a failed check with the screen as it stands and ends the test.
fail() {
  echo "FAIL: $*"
  echo "----- screen -----"
  screen_text
  echo "------------------"
  failures=$((failures + 1))
  echo "$((checks - failures)) passed, $failures failed"
  exit 1
}

# Waits until the text stands at row and column (an optional fourth word names the check).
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
