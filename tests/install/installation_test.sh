#!/usr/bin/env bash
# Installs the build into a scratch prefix with `cmake --install` and checks the installation
# with scripts/check-installation.sh.
# Usage: installation_test.sh CMAKE BUILD-DIR
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" --install "$2" --prefix "$work/prefix" > "$work/install.log" || { cat "$work/install.log"; exit 1; }
bash "$(dirname "$0")/../../scripts/check-installation.sh" "$work/prefix"
