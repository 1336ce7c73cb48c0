#!/usr/bin/env bash
# Shell benchmark (not a test): cold start to the window shown, resident memory of the console
# with its web processes once the page has loaded, and the median RPC round trip page -> core
# -> page. Runs itself under Xvfb when there is no display.
#   tests/shell/bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build" "$runs"
fi
console=$build/tests/shell/fixture-console/quorvel
rpc_bench=$build/tests/shell/quorvel_shell_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"

descendants() {
  local p=$1
  echo "$p"
  for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do descendants "$c"; done
}
sum_kb() { # field of /proc/PID/status or smaps_rollup over a process tree
  local file=$1 field=$2 total=0
  for p in $(descendants "$3"); do
    v=$(awk -v f="$field:" '$1 == f {print $2}' /proc/"$p"/"$file" 2>/dev/null || echo 0)
    total=$((total + ${v:-0}))
  done
  echo "$total"
}

measure() { # label program title
  local label=$1 program=$2 title=$3
  for run in $(seq 1 "$runs"); do
  start=$(date +%s%N)
  "$program" >/dev/null 2>&1 &
  pid=$!
  shown=
  for _ in $(seq 1 3000); do
    window=$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$title\"" 'index($0, t) {print $1; exit}')
    if [[ -n $window ]] && xwininfo -id "$window" 2>/dev/null | grep -q IsViewable; then shown=$(date +%s%N); break; fi
    sleep 0.005
  done
  sleep 2
  rss=$(sum_kb status VmRSS "$pid")
  pss=$(sum_kb smaps_rollup Pss "$pid")
  procs=$(descendants "$pid" | wc -l)
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "$label run $run: window shown after $(( (shown - start) / 1000000 )) ms; resident memory over $procs processes: RSS $((rss / 1024)) MB, PSS $((pss / 1024)) MB"
  done
}
measure "bare WebKitGTK window" "$build/tests/shell/quorvel_bare_webview_bench" Bare
measure "console" "$console" Quorvel
"$rpc_bench"
