#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (and any named as arguments), when
# some are missing: through apt-get as root, or sudo without a password; otherwise names them
# and fails.
set -euo pipefail

packages=(cmake g++ ninja-build make libgtest-dev libgmock-dev libbenchmark-dev libncurses-dev
          libsqlite3-dev sqlite3 tmux "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  run=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  run=(sudo -n)
else
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${run[@]}" apt-get update
"${run[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
