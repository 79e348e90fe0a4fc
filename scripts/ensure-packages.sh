#!/usr/bin/env bash
# Installs the Debian packages that are missing for the named groups, through apt-get as root or
# sudo without a password; otherwise names them and fails.
# Usage: ensure-packages.sh [GROUP...]  (default: build)
#   build    the programs alone: compiler, CMake, ncurses, zlib, libarchive
#   test     the tests and benchmarks: GoogleTest, Google Benchmark, SQLite, tmux, man
#   package  the Debian package and its checks: dpkg-dev (shlibdeps, build flags), lintian
#   clang    the clang build of CI (and the fuzz targets)
#   format   the source layout check (clang-format)
#   browser  the headless browser that checks the exported HTML file list (chromium)
set -euo pipefail

declare -A groups=(
  [build]="cmake g++ ninja-build make libncurses-dev zlib1g-dev libarchive-dev"
  [test]="libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev sqlite3 tmux man-db groff-base"
  [package]="dpkg-dev lintian"
  [clang]="clang libclang-rt-14-dev"
  [format]="clang-format"
  [browser]="chromium"
)

[ $# -gt 0 ] || set -- build
packages=()
for group in "$@"; do
  [ -n "${groups[$group]:-}" ] || { echo "ensure-packages.sh: no package group '$group'" >&2; exit 2; }
  read -r -a members <<< "${groups[$group]}"
  packages+=("${members[@]}")
done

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
