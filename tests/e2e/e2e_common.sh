# Shared steps of the end-to-end scripts, sourced after they set ludo, server_bin, work and keep
# (and define fail MESSAGE; e2e_tag names the script in its lines). Each script keeps its own
# checks.

server_pid=""

# finish: the EXIT trap: stops the clients in `pids` (when the script keeps one) and the back
# end, keeps the work folder's files in $keep when given, and removes the work folder.
finish() {
  local code=$?
  if declare -p pids >/dev/null 2>&1; then
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; done
  fi
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$work"/. "$keep"/; fi
  rm -rf "$work"
  exit "$code"
}
trap finish EXIT

# start_server LISTEN [FLAGS...]: starts ludo-server --dev on LISTEN (127.0.0.1:0 for any free
# port) with the data folder $work/server, and sets server_pid and address once it listens.
start_server() {
  local listen="$1"
  shift
  : >"$work/server.out"
  "$server_bin" --listen "$listen" --data-dir "$work/server" --dev "$@" \
    >>"$work/server.out" 2>>"$work/server.log" &
  server_pid=$!
  address=""
  local line
  for _ in $(seq 1 300); do
    if line=$(grep -m1 '^listening on ' "$work/server.out" 2>/dev/null); then
      address="${line#listening on }"
      break
    fi
    kill -0 "$server_pid" 2>/dev/null || fail "ludo-server did not start"
    sleep 0.1
  done
  [ -n "$address" ] || fail "ludo-server did not report its address"
}

# run NAME [FLAGS...]: the headless client on $work/NAME.txt, run in $work with the data folder
# client/ against the back end at $address; it must end with code 0 (else its log, and fail).
runs=0
run() {
  local name="$1"
  shift
  (cd "$work" && "$ludo" --headless --script "$name.txt" --data-dir client --server "$address" "$@" \
    >"$name.log" 2>&1)
  local code=$?
  if [ "$code" -ne 0 ]; then
    cat "$work/$name.log" >&2
    fail "run '$name' ended with exit code $code"
  fi
  runs=$((runs + 1))
  echo "${e2e_tag:-e2e}: $name: ok"
}
