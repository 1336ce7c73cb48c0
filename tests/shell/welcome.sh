#!/usr/bin/env bash
# The console as shipped, with the page it embeds, under a display (ctest starts it inside
# xvfb-run): a fresh HOME, no stored account, so the page must mount, ask for the window and
# show its welcome screen. The screenshot is kept under the artifacts folder.
#   welcome.sh CONSOLE ARTIFACTS_DIR
set -euo pipefail
console=$1
artifacts=$2
mkdir -p "$artifacts"
work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then kill "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
log=$work/home/.local/state/studio.halvenby.quorvel/quorvel.log
fail() { echo "welcome: $*" >&2; [[ -f $log ]] && sed 's/^/  log: /' "$log" >&2; exit 1; }

export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"
"$console" >"$work/stdout" 2>&1 &
pid=$!

# The page asks for the window only once it has mounted and read the accounts.
for _ in $(seq 1 1200); do
  kill -0 "$pid" 2>/dev/null || fail "the console ended early: $(cat "$work/stdout")"
  [[ -f $log ]] && grep -q 'Main window shown' "$log" && break
  sleep 0.05
done
grep -q 'Main window shown' "$log" || fail "the page never asked for the window"

# The welcome card's button is the only area of the theme's primary green (#00B550) on the
# screen; wait until it is painted.
shot=$artifacts/console-welcome.png
found=no
for _ in $(seq 1 60); do
  import -window root "$shot"
  green=$(convert "$shot" -fuzz 2% -fill black +opaque "#00B550" -fill white -opaque "#00B550" -format '%[fx:round(mean*w*h)]' info:)
  if (( green > 2000 )); then
    found=yes
    break
  fi
  sleep 0.25
done
[[ $found == yes ]] || fail "the welcome screen was not painted; see $shot"
grep -q 'Refused host command' "$log" && fail "the page was refused a host command"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
echo "welcome: the shipped page mounted, showed the window and its welcome screen ($shot)"
