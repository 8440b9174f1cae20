#!/usr/bin/env bash
# Online matches end to end, as people play them: the real back end (ludo-server --dev on
# 127.0.0.1, any free port, a fresh data folder, the referee's pauses scaled to 0) and real
# clients, headless, driven by scripts, running at the same time:
#   online N   N clients (2 or 4) register through the development OTP, tap the same stake row
#              ("Entry: 10"), are matched through the search panel, play the whole match with
#              autoplay to the result dialog and go back to the lobby; each lobby's balance has
#              then moved by exactly the stake and the prize (the welcome bonus is 10).
#   online N quick   the same in the one-token mode ("1 Goti"), a short match (the CI form)
#   private    one client creates a private table (save-text of the room code), the other joins
#              with the keypad, both tap ready, and the match is played to the result.
#   restart    a 2-player match whose server is restarted mid-match: the room is gone, and both
#              clients end in the lobby (never on a dead board)
#   drop       a 2-player match in which one client's connection is cut mid-match (through a
#              relay): it reconnects, resynchronises (SYNC_GAME_DATA) and finishes
#   resume     a 2-player match in which one client is killed mid-match and started again: it
#              signs in automatically, "currentgame" takes it back into the match, and it finishes.
# Usage: online_match_e2e.sh LUDO LUDO_SERVER MODE [PLAYERS] [classic|quick] [KEEP_DIR]
set -uo pipefail

ludo="$1"
server_bin="$2"
mode="${3:-online}"
arg="${4:-2}"
variant="${5:-classic}"
keep="${6:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/ludo-online.XXXXXX")"
pids=()

source "$(dirname "$0")/e2e_common.sh"

fail() {
  echo "e2e: FAILED: $*" >&2
  for f in "$work"/*.log; do
    [ -f "$f" ] || continue
    echo "--- $(basename "$f") ---" >&2
    tail -n 25 "$f" >&2
  done
  echo "--- server log ---" >&2
  tail -n 40 "$work/server.log" >&2
  exit 1
}

start_server 127.0.0.1:0 --referee-pause-scale 0
echo "e2e: back end on $address"

# start NAME [ADDRESS]: runs client NAME (data folder $work/NAME) on the script $work/NAME.txt in
# the background, connected to ADDRESS (default: the back end); its pid goes to pids and to
# $work/NAME.pid.
start() {
  local name="$1"
  "$ludo" --headless --script "$work/$name.txt" --data-dir "$work/$name" --server "${2:-$address}" \
    >"$work/$name.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  echo "$pid" >"$work/$name.pid"
}

# expect_ok NAME: waits for client NAME and checks that it ended with code 0.
expect_ok() {
  local name="$1" pid
  pid=$(cat "$work/$name.pid")
  wait "$pid"
  local code=$?
  [ "$code" -eq 0 ] || fail "client '$name' ended with exit code $code"
  echo "e2e: $name: ok"
}

# register NAME MOBILE: the script lines that register and land in the lobby.
register() {
  cat <<SCRIPT
wait-screen _Login 20
tap BtnRegister
type RegistrationDialog/MainPanel/InputFieldUsername Player $1
type RegistrationDialog/MainPanel/InputFieldMobileNo $2
type RegistrationDialog/MainPanel/InputFieldPin 123456
type InputFieldReferral WELCOME
tap BtnGetOtp
type OtpVerificationDialog/MainPanel/InputFieldOtp @file:$work/server/dev-otp/$2
tap BtnSignup
$(close_notice)
expect-text TxtCoins 10
SCRIPT
}

# close_notice: the lobby shows the server's notice at each start; close it as a player would.
close_notice() {
  cat <<SCRIPT
wait-screen _Lobby 20
wait-shown NoticeDialog 10
wait 0.5
tap NoticeDialog/MainPanel/BtnClose
wait 0.5
SCRIPT
}

# play_to_lobby NAME: autoplay to the result, back to the lobby, the balance saved.
play_to_lobby() {
  cat <<SCRIPT
wait-screen _Game 20
autoplay on
wait-shown GameWinDialog 600
wait 1
screenshot $work/$1-result.png
tap BtnBackToLobby
wait-screen _Lobby 30
wait 2
save-text TxtCoins $work/$1.coins
SCRIPT
}

# check_coins STAKE PRIZE NAME...: one winner got the prize, every other player lost the stake.
check_coins() {
  local stake="$1" prize="$2" winners=0 losers=0
  shift 2
  for name in "$@"; do
    local coins
    coins=$(cat "$work/$name.coins" 2>/dev/null) || fail "no balance saved by $name"
    if [ "$coins" = "$((10 - stake + prize))" ]; then winners=$((winners + 1))
    elif [ "$coins" = "$((10 - stake))" ]; then losers=$((losers + 1))
    else fail "$name shows $coins coins after the match"
    fi
  done
  [ "$winners" -eq 1 ] || fail "$winners winners"
  [ "$losers" -eq $(($# - 1)) ] || fail "$losers players lost the stake"
  echo "e2e: balances: 1 winner with $((10 - stake + prize)), $losers with $((10 - stake))"
}

case "$mode" in
online)
  players="$arg"
  names=()
  for n in $(seq 1 "$players"); do
    name="p$n"
    names+=("$name")
    {
      register "$n" "98100000$(printf '%02d' "$n")"
      if [ "$players" -eq 4 ]; then echo "tap BtnPlayOneGoti"; else echo "tap BtnPlayOnlineGame"; fi
      [ "$variant" = quick ] && echo "set ToggleOneGoti on" && echo "wait 1"
      echo "tap-text Entry: 10"
      echo "wait-screen _Game 20"
      [ "$n" -eq 1 ] && echo "screenshot $work/search.png"
      play_to_lobby "$name"
    } >"$work/$name.txt"
    start "$name"
    # One at a time into the lobby: two first searches at the same moment would each open a room.
    sleep 2.5
  done
  for name in "${names[@]}"; do expect_ok "$name"; done
  check_coins 10 $((10 * players * 9 / 10)) "${names[@]}"
  ;;
private)
  # The creator: a 10-coin table, its code saved; both players then tap ready.
  {
    register 1 9810000101
    echo "tap BtnPlayPrivateGame"
    [ "$variant" = quick ] && echo "set CreatePanel/GameModes/ToggleOneGoti on" && echo "wait 1"
    echo "tap-text Entry: 10"
    echo "tap BtnCreate"
    echo "wait-screen _Game 20"
    echo "wait-shown PrivateRoomInfoDialog 20"
    echo "save-text TxtRoomCode $work/room-code"
    echo "screenshot $work/private-room.png"
    echo "wait-shown BtnReady 120"
    echo "tap BtnReady"
    play_to_lobby c1
  } >"$work/c1.txt"
  start c1
  for _ in $(seq 1 600); do [ -s "$work/room-code" ] && break; sleep 0.1; done
  [ -s "$work/room-code" ] || fail "no room code saved"
  code=$(tr -dc 0-9 <"$work/room-code")
  echo "e2e: private table $code"
  {
    register 2 9810000102
    echo "tap BtnPlayPrivateGame"
    echo "tap ToggleJoinPrivateGame"
    for ((k = 0; k < ${#code}; k++)); do echo "tap Btn_${code:$k:1}"; done
    echo "expect-text InputFieldPrivateTableCode $code"
    echo "tap BtnJoin"
    echo "wait-shown ConfirmationDialog 10"
    echo "tap ConfirmationDialog/MainPanel/BtnConfirm"
    echo "wait-screen _Game 20"
    echo "wait-shown BtnReady 60"
    echo "tap BtnReady"
    play_to_lobby c2
  } >"$work/c2.txt"
  start c2
  expect_ok c1
  expect_ok c2
  check_coins 10 18 c1 c2
  ;;
resume)
  # r1 signs in by OTP once (registration stores no sign-in), so that a restart signs in alone.
  register 1 9810000201 >"$work/r1-register.txt"
  cp "$work/r1-register.txt" "$work/r1.txt"
  start r1
  expect_ok r1
  rm -f "$work/server/dev-otp/9810000201"
  {
    echo "wait-screen _Login 20"
    echo "type LoginDialog/MainPanel/InputFieldMobileNo 9810000201"
    echo "tap LoginDialog/MainPanel/BtnLogin"
    echo "type OtpLoginVerificationDialog/MainPanel/InputFieldOtp @file:$work/server/dev-otp/9810000201"
    echo "tap OtpLoginVerificationDialog/MainPanel/BtnLogin"
    close_notice
    echo "tap BtnPlayOnlineGame"
    [ "$variant" = quick ] && echo "set ToggleOneGoti on" && echo "wait 1"
    echo "tap-text Entry: 10"
    echo "wait-screen _Game 20"
    echo "autoplay on"
    echo "wait-shown BtnMenu 60"
    echo "save-text TxtGameMode $work/r1-playing"
    echo "wait 600"
  } >"$work/r1.txt"
  start r1
  {
    register 2 9810000202
    echo "tap BtnPlayOnlineGame"
    [ "$variant" = quick ] && echo "set ToggleOneGoti on" && echo "wait 1"
    echo "tap-text Entry: 10"
    play_to_lobby p2
  } >"$work/p2.txt"
  sleep 4
  start p2
  for _ in $(seq 1 900); do [ -s "$work/r1-playing" ] && break; sleep 0.1; done
  [ -s "$work/r1-playing" ] || fail "r1 never saw its match start"
  sleep 2
  kill -KILL "$(cat "$work/r1.pid")"
  echo "e2e: r1 killed mid-match"
  {
    echo "wait-screen _Game 40"
    echo "autoplay on"
    echo "wait 2"
    echo "screenshot $work/r1-resumed.png"
    play_to_lobby r1 | sed 1d
  } >"$work/r1.txt"
  start r1
  expect_ok r1
  expect_ok p2
  check_coins 10 18 r1 p2
  ;;
restart | drop)
  for n in 1 2; do
    {
      register "$n" "98100003$(printf '%02d' "$n")"
      echo "tap BtnPlayOnlineGame"
      [ "$variant" = quick ] && echo "set ToggleOneGoti on" && echo "wait 1"
      echo "tap-text Entry: 10"
      echo "wait-screen _Game 20"
      echo "autoplay on"
      echo "wait-shown BtnMenu 60"
      echo "save-text TxtGameMode $work/s$n-playing"
      if [ "$mode" = restart ]; then
        echo "wait-screen _Lobby 90"
        echo "wait 1"
        echo "expect-screen _Lobby"
        echo "screenshot $work/s$n-lobby.png"
      else
        play_to_lobby "s$n" | sed 1,2d
      fi
    } >"$work/s$n.txt"
    if [ "$mode" = drop ] && [ "$n" -eq 1 ]; then
      # s1 reaches the back end through a relay that can cut its connections.
      node "$(dirname "$0")/drop_proxy.js" "$work/proxy.port" 127.0.0.1 "${address##*:}" >"$work/proxy.log" 2>&1 &
      proxy_pid=$!
      pids+=("$proxy_pid")
      for _ in $(seq 1 100); do [ -s "$work/proxy.port" ] && break; sleep 0.1; done
      [ -s "$work/proxy.port" ] || fail "the relay did not start"
      start "s$n" "127.0.0.1:$(cat "$work/proxy.port")"
    else
      start "s$n"
    fi
    sleep 2.5
  done
  for _ in $(seq 1 900); do [ -s "$work/s1-playing" ] && [ -s "$work/s2-playing" ] && break; sleep 0.1; done
  [ -s "$work/s2-playing" ] || fail "the match did not start"
  sleep 1
  if [ "$mode" = restart ]; then
    kill -TERM "$server_pid"
    wait "$server_pid" 2>/dev/null
    echo "e2e: server stopped mid-match"
    start_server "$address" --referee-pause-scale 0
    echo "e2e: server back on $address"
    expect_ok s1
    expect_ok s2
  else
    # s1's connections are cut under it: its hub client reconnects, the match rejoins the room
    # and resynchronises, and s1 plays on to the result.
    kill -USR1 "$proxy_pid"
    sleep 0.5
    grep -q "^dropped [1-9]" "$work/proxy.log" || fail "the relay cut nothing"
    echo "e2e: s1's connection cut"
    expect_ok s1
    expect_ok s2
    grep -q "match: resynchronised" "$work/s1.log" || fail "s1 did not resynchronise"
    check_coins 10 18 s1 s2
  fi
  ;;
*)
  fail "unknown mode $mode"
  ;;
esac
echo "e2e: $mode passed"
