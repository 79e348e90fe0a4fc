# Sourced by run.sh and merge.sh: the target names to work on and where scratch files go.
# fuzz_target_names BUILD_DIR [NAME...] fills the array names with the NAMEs given, or with every
# fuzz_NAME the build holds.
fuzz_target_names() {
  local build=$1
  shift
  names=("$@")
  if [ ${#names[@]} -eq 0 ]; then
    local binary
    for binary in "$build"/bin/fuzz_*; do
      if [ -x "$binary" ]; then names+=("${binary##*/fuzz_}"); fi
    done
  fi
  if [ ${#names[@]} -eq 0 ]; then
    echo "no fuzz targets in $build/bin (configure with -DVD_FUZZ=ON and clang)" >&2
    return 1
  fi
}

# The targets write a file for every input: in memory that goes several times faster.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
# Their scratch boards lie below a path longer than a DOS name may be, as a board below a deep
# host directory does: a host path cut to the DOS programs' 64 characters shows up as a failure.
long_scratch="${TMPDIR:-/tmp}/vandrel-fuzz-scratch-below-a-path-longer-than-the-64-characters-of-a-dos-name"
mkdir -p "$long_scratch"
export TMPDIR="$long_scratch"
