#!/usr/bin/env bash
# make run-proj: am-proj in a fresh copy of its screen files, inside the build tree.
set -u
build=${1:-build}
src=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$build/am-proj/am-proj" ]; then
  echo "am-proj is not built in $build" >&2
  exit 1
fi
bin="$(cd "$build/am-proj" && pwd)/am-proj"
run="$build/run-proj"
rm -rf "$run" && mkdir -p "$run" && cp "$src"/*.ans "$run/" || exit 1
cd "$run" || exit 1
"$bin"
rc=$?
# Exit code 1 is how am-proj always ends; anything else is worth passing on.
[ "$rc" -eq 1 ] && echo "The application files are in $run." && exit 0
exit "$rc"
