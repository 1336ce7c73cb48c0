#!/usr/bin/env bash
# Shell benchmark (not a test). Times the console as shipped, with its real page, beside a bare
# WebKitGTK window (GTK 3, one web view, 1340 x 800, a one-line page) in the same run: the two
# alternate, each start gets a fresh HOME, and the medians are reported.
#  - time from process start to the window mapped, for both, and their ratio;
#  - the console's start-up phases, from the moment each of its own log lines was written;
#  - resident memory once the page has settled, summed over the process and its web processes:
#    RSS, and PSS (shared pages counted once), and per process;
#  - the median RPC round trip page -> core -> page, through the real shell.
# Runs itself under Xvfb when there is no display. Say how busy the machine was with the figures.
#   tests/shell/bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build/release}
runs=${2:-7}
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$build" "$runs"
fi
console=$build/quorvel
bare=$build/tests/shell/quorvel_bare_webview_bench
probe=$build/tests/shell/quorvel_startup_probe
rpc_bench=$build/tests/shell/quorvel_shell_bench
for program in "$console" "$bare" "$probe"; do
  [[ -x $program ]] || { echo "bench: $program is not built" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME

# The console's phases: a label and the log text that ends it (alternatives split by '|').
phases=(
  "Main window created hidden|Main window created hidden"
  "services registered|All services registered successfully"
  "update check done|Startup update check completed|Failed to check for updates on startup"
  "Page loaded|Page loaded"
  "Main window shown|Main window shown"
)

start_one() { # label title program run
  local label=$1 title=$2 program=$3 run=$4
  local home=$work/home-$label-$run
  mkdir -p "$home"
  if ! HOME=$home "$probe" "$title" 2000 -- "$program" >"$work/$label-$run.txt"; then
    echo "bench: $label run $run: the window was not shown" >&2
    sed 's/^/  /' "$work/$label-$run.txt" >&2
    exit 1
  fi
  rm -rf "$home"
}

value() { awk -v k="$1" '$1 == k {print $2; exit}' "$2"; }
line_at() { # file pattern|pattern...: ms of the first output line holding one of them
  local file=$1 alternatives=$2
  awk -v alts="$alternatives" 'BEGIN {n = split(alts, a, "|")}
    $1 == "line" {for (i = 1; i <= n; i++) if (index($0, a[i])) {print $2; exit}}' "$file"
}
median() { sort -n | awk '{v[NR] = $1} END {if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
spread() { sort -n | awk 'NR == 1 {lo = $1} {hi = $1} END {printf "%s-%s", lo, hi}'; }

echo "bench: $runs runs each, alternating; load before: $(uptime | sed 's/.*load average/load average/')"
for run in $(seq 1 "$runs"); do
  # Alternate which one starts first, so that neither always follows the other.
  if (( run % 2 )); then
    start_one bare Bare "$bare" "$run"; start_one console Quorvel "$console" "$run"
  else
    start_one console Quorvel "$console" "$run"; start_one bare Bare "$bare" "$run"
  fi
  echo "  run $run: bare $(value shown "$work/bare-$run.txt") ms, console $(value shown "$work/console-$run.txt") ms"
done
echo "bench: load after: $(uptime | sed 's/.*load average/load average/')"

collect() { # label key: one value per run
  for run in $(seq 1 "$runs"); do value "$2" "$work/$1-$run.txt"; done
}
bare_shown=$(collect bare shown | median)
console_shown=$(collect console shown | median)
echo
echo "window shown (median, min-max, ms from process start):"
echo "  bare WebKitGTK window  $bare_shown  ($(collect bare shown | spread))"
echo "  console                $console_shown  ($(collect console shown | spread))"
awk -v c="$console_shown" -v b="$bare_shown" 'BEGIN {printf "  ratio console / bare   %.2f\n", c / b}'

echo
echo "console phases (median, min-max, ms from process start, from its own log lines):"
for phase in "${phases[@]}"; do
  label=${phase%%|*}
  patterns=${phase#*|}
  values=$(for run in $(seq 1 "$runs"); do line_at "$work/console-$run.txt" "$patterns"; done)
  if [[ -z $values ]]; then
    printf "  %-28s -\n" "$label"
  else
    printf "  %-28s %s  (%s)\n" "$label" "$(median <<<"$values")" "$(spread <<<"$values")"
  fi
done

echo
echo "resident memory 2 s after the window was shown (median, MB, summed over the processes):"
for label in bare console; do
  rss=$(collect $label rss_kb | median)
  pss=$(collect $label pss_kb | median)
  procs=$(collect $label processes | median)
  # The console's figure moves in steps of several MB from run to run, so the spread is shown too.
  mb_spread() { collect "$1" "$2" | spread | awk -F- '{printf "%.1f-%.1f", $1 / 1024, $2 / 1024}'; }
  printf "  %-8s RSS %6.1f (%s)  PSS %6.1f (%s)  (%s processes)\n" "$label" "$(awk -v v="$rss" 'BEGIN {print v / 1024}')" \
    "$(mb_spread $label rss_kb)" "$(awk -v v="$pss" 'BEGIN {print v / 1024}')" "$(mb_spread $label pss_kb)" "$procs"
  declare "${label}_rss=$rss" "${label}_pss=$pss"
done
awk -v cr="$console_rss" -v br="$bare_rss" -v cp="$console_pss" -v bp="$bare_pss" \
  'BEGIN {printf "  ratio console / bare: RSS %.2f, PSS %.2f\n", cr / br, cp / bp}'

# Per process: the program itself is "UI process" (the probe lists it first); processes of one
# name are summed within a run.
per_process() { # label: "name rss_kb pss_kb" per run and process name
  for run in $(seq 1 "$runs"); do
    awk -v run="$run" '$1 == "process" {name = (++n == 1) ? "UI-process" : $2; rss[name] += $4; pss[name] += $6}
      END {for (k in rss) print k, rss[k], pss[k]}' "$work/$1-$run.txt"
  done
}
echo
echo "resident memory per process (median, MB; RSS / PSS):"
names=$( { per_process bare; per_process console; } | awk '{print $1}' | sort -u)
printf "  %-22s %17s %17s %17s\n" "" "bare" "console" "console - bare"
for name in $names; do
  row=()
  for label in bare console; do
    values=$(per_process $label | awk -v n="$name" '$1 == n')
    r=$(awk '{print $2}' <<<"$values" | median)
    p=$(awk '{print $3}' <<<"$values" | median)
    [[ $r == - ]] && r=0 && p=0
    row+=("$r" "$p")
  done
  awk -v n="$name" -v br="${row[0]}" -v bp="${row[1]}" -v cr="${row[2]}" -v cp="${row[3]}" \
    'BEGIN {printf "  %-22s %7.1f / %6.1f  %7.1f / %6.1f  %+7.1f / %+6.1f\n", n, br / 1024, bp / 1024, cr / 1024, cp / 1024, (cr - br) / 1024, (cp - bp) / 1024}'
done

if [[ -x $rpc_bench ]]; then
  echo
  HOME=$work "$rpc_bench"
fi
