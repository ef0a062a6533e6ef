# What the am-render benchmarks share (sourced, not run, after `set -u`, with the script's
# own arguments BUILD_DIR and ART_DIR): the tool, the art folder, and the clock. Exits 0
# with a note when there is nothing to measure, as these benchmarks never fail.
build=${1:-build}
art=${2:-${AM_CORPUS:-/work/shared/corpus}}
render="$build/am-render/am-render"
[ -x "$render" ] || { echo "no $render: build first"; exit 0; }
[ -d "$art" ] || { echo "no art folder $art (give one, or set AM_CORPUS); nothing to measure"; exit 0; }

now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e9 }'; }
