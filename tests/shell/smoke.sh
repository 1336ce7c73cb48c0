#!/usr/bin/env bash
# Smoke run of the console under a display (ctest starts it inside xvfb-run): a fresh HOME and
# machine id, the window hidden until the fixture page has its RPC answer and asks to be
# shown, a screenshot kept under the artifacts folder, the process ended by its own id.
#   smoke.sh CONSOLE ARTIFACTS_DIR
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
fail() { echo "smoke: $*" >&2; [[ -f $log ]] && sed 's/^/  log: /' "$log" >&2; exit 1; }

export HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$HOME"
log=$HOME/.local/state/studio.halvenby.quorvel/quorvel.log
echo 5ad0c3f1e2b94c7d8a6f0e1d2c3b4a59 > "$work/machine-id"

# The machine id is read from /etc/machine-id: give this run its own in a private mount
# namespace where we may (as root); elsewhere the machine's own id is used.
if [[ $(id -u) == 0 ]] && unshare -m true 2>/dev/null; then
  unshare -m sh -c 'mount --bind "$1" /etc/machine-id && exec "$2"' smoke "$work/machine-id" "$console" >"$work/stdout" 2>&1 &
else
  echo "smoke: not root; the console reads this machine's own id" >&2
  "$console" >"$work/stdout" 2>&1 &
fi
pid=$!

# Watch the main window: it must exist unmapped before the page shows it.
seen_hidden=no
shown=no
for _ in $(seq 1 1200); do
  kill -0 "$pid" 2>/dev/null || fail "the console ended early: $(cat "$work/stdout")"
  # awk reads to the end (leaving early ends xwininfo by SIGPIPE), and a window that goes away
  # mid-query is no failure: under pipefail either would end this script without a word.
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Quorvel"/ && !w {w = $1} END {print w}' || true)
  if [[ -n $window ]]; then
    state=$(xwininfo -id "$window" 2>/dev/null | awk -F': *' '/Map State/ {print $2}' || true)
    if [[ $state == IsUnMapped ]]; then
      seen_hidden=yes
    elif [[ $state == IsViewable ]]; then
      shown=yes
      break
    fi
  fi
  sleep 0.05
done
[[ $shown == yes ]] || fail "the window was never shown"
[[ $seen_hidden == yes ]] || fail "the window was never seen hidden before it was shown"

shot=$artifacts/shell-smoke.png
# The fixture page paints itself green only when settings.get_accounts came back over
# rpc:transport:resp and an ungranted command was refused. The first paint after showing may
# take a moment on a loaded machine.
pixel=
for _ in $(seq 1 60); do
  import -window root "$shot"
  pixel=$(convert "$shot" -format '%[pixel:p{300,300}]' info:)
  [[ $pixel == "srgb(22,163,74)" || $pixel == "srgb(220,38,38)" ]] && break
  sleep 0.25
done
[[ $pixel == "srgb(22,163,74)" ]] || fail "the page did not report success (pixel $pixel); see $shot"

grep -q 'Main window created hidden' "$log" || fail "no record of the hidden window"
created=$(grep -n 'Main window created hidden' "$log" | head -1 | cut -d: -f1)
shown_at=$(grep -n 'Main window shown' "$log" | head -1 | cut -d: -f1)
[[ -n $shown_at && $created -lt $shown_at ]] || fail "the log does not show the window hidden, then shown"
grep -q 'Refused host command plugin:window|set_title' "$log" || fail "no record of the refused command"
# The start-up records, in their order, with no stored account: the hidden window first (it is
# recorded once the logger is set up, though the page began loading before), then the service
# registry's.
expected=(
  "Main window created hidden"
  "Starting service registration..."
  "StoreService registered successfully"
  "KeygenService registered successfully"
  "AccountService registered successfully"
  "UpdaterService registered successfully"
  "Keygen configuration initialized successfully"
  "Updater service initialized"
  "All services registered successfully"
)
last=0
for record in "${expected[@]}"; do
  at=$(grep -n -F "$record" "$log" | head -1 | cut -d: -f1)
  [[ -n $at && $at -gt $last ]] || fail "start-up record out of order or missing: $record"
  last=$at
done
grep -q 'Registering ' "$log" && fail "a DEBUG record reached the log"
cp "$log" "$artifacts/shell-smoke.log"

kill "$pid"
wait "$pid" 2>/dev/null || true
pid=

# A settings file that cannot be decrypted (one copied from another machine): start-up stops.
# A desktop user gets a dialog with the reason and the file's path; once it is closed the
# process ends non-zero and the file is as it was. Without a display, standard error alone.
here=$(cd "$(dirname "$0")" && pwd)
settings=$HOME/.local/share/studio.halvenby.quorvel/settings.dat
mkdir -p "$(dirname "$settings")"
printf '{"nonce":"AAAAAAAAAAAAAAAA","ciphertext":"%s"}' "$(head -c 48 /dev/urandom | base64 -w0)" > "$settings"
before=$(sha256sum "$settings")
report=$(dbus-run-session -- /usr/bin/python3 "$here/fatal_dialog.py" "$console" 2>/dev/null | tail -1)
field() { /usr/bin/python3 -c 'import json,sys; v=json.loads(sys.argv[1])[sys.argv[2]]; print("\n".join(v) if isinstance(v, list) else v)' "$report" "$1"; }
[[ -n $report ]] || fail "no report from the dialog watcher"
texts=$(field texts)
[[ -n $texts ]] || fail "no dialog appeared for the undecryptable settings file: $report"
grep -qF "Quorvel could not start" <<<"$texts" || fail "the dialog lacks its title text: $texts"
grep -qF "Failed to decrypt data" <<<"$texts" || fail "the dialog lacks the error text: $texts"
grep -qF "$settings" <<<"$texts" || fail "the dialog lacks the settings file's path: $texts"
[[ $(field status) != 0 ]] || fail "the console ended with status 0 after a failed start-up"
grep -qF "error while running the application" <<<"$(field stderr)" || fail "nothing on standard error: $report"
[[ $(sha256sum "$settings") == "$before" ]] || fail "the settings file was changed"

status=0
headless=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$console" 2>&1 >/dev/null) || status=$?
[[ $status != 0 && $status != 124 ]] || fail "a headless start ended with status $status"
grep -qF "error while running the application" <<<"$headless" || fail "a headless start said nothing on standard error"
[[ $(sha256sum "$settings") == "$before" ]] || fail "the settings file was changed"

echo "smoke: window hidden until the page asked, RPC answered, screenshot $shot; a failed start-up shows its dialog"
