#!/usr/bin/env bash
# SIGTERM and SIGINT end the real client cleanly: a script parked in `wait 600` in the lobby ends
# within a few seconds of the signal, with exit code 128 + the signal's number and its preferences
# on disk, headless and in a window. Usage: termination_signals.sh LUDO [XVFB_RUN]
# The window runs use an X server of this script's own (Xvfb, which picks a free display itself),
# with the client as this shell's direct child: its exit code is read without a wrapper in between
# (xvfb-run's own clean-up can fail after the client has ended and report its own code instead).
set -uo pipefail
ludo="$1"
xvfb_run="${2:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/ludo-signals.XXXXXX")"
xvfb_pid=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
failed=0

# Starts Xvfb (found beside xvfb-run, or on the PATH) and sets DISPLAY; fails without one.
start_x() {
  local xvfb
  xvfb="$(dirname "$xvfb_run")/Xvfb"
  [ -x "$xvfb" ] || xvfb="$(command -v Xvfb)" || return 1
  exec 3< <("$xvfb" -displayfd 1 -screen 0 800x1400x24 -nolisten tcp 2>"$work/xvfb.log")
  xvfb_pid=$!
  local number=""
  read -r -t 20 number <&3 || return 1
  export DISPLAY=":$number"
}

# one MODE SIGNAL EXPECTED_CODE
one() {
  local mode=$1 signal=$2 expected=$3 dir="$work/$1-$2"
  mkdir -p "$dir"
  cat > "$dir/script.txt" <<SCRIPT
tap BtnConfirm
wait-screen _Lobby 10
screenshot $dir/ready.png
wait 600
SCRIPT
  local -a run=("$ludo" --no-network --screen _Login --data-dir "$dir/data" --script "$dir/script.txt")
  if [ "$mode" = window ]; then
    "${run[@]}" > "$dir/log" 2>&1 &
  else
    "${run[@]}" --headless > "$dir/log" 2>&1 &
  fi
  local launcher=$!
  for _ in $(seq 200); do [ -f "$dir/ready.png" ] && break; sleep 0.1; done
  if [ ! -f "$dir/ready.png" ]; then
    echo "FAILED $mode $signal: the lobby never showed"; cat "$dir/log"; failed=1
    kill -KILL "$launcher" 2>/dev/null; return
  fi
  local pid=$launcher
  kill -"$signal" "$pid"
  local code=""
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAILED $mode $signal: still running 10 s after the signal"; failed=1
    kill -KILL "$pid" 2>/dev/null
  fi
  wait "$launcher"; code=$?
  if [ "$code" != "$expected" ]; then
    echo "FAILED $mode $signal: exit code $code, expected $expected"; cat "$dir/log"; failed=1
  elif [ ! -s "$dir/data/preferences.json" ]; then
    echo "FAILED $mode $signal: no preferences saved"; failed=1
  else
    echo "ok $mode $signal: exit code $code"
  fi
}

one headless TERM 143
one headless INT 130
if [ -n "$xvfb_run" ] && start_x; then
  one window TERM 143
  one window INT 130
else
  echo "no X server: window runs skipped"
fi
exit $failed
