#!/usr/bin/env bash
# The lobby's account dialogs end to end: the real back end (ludo-server --dev on 127.0.0.1, any
# free port, a fresh data folder) and the real client, headless, driven by scripts over one client
# data folder, each start a new process:
#   1. register and sign in; settings: every switch off, share, a link; the next start keeps the
#      switches; change of PIN; logout lands on the sign-in screen and the start after it too;
#   2. profile: a country found by search, a default picture saved (the profile locks), the
#      banners of the locked profile, an own picture uploaded;
#   3. the uploaded picture in the lobby of a start without network (from the picture cache);
#   4. a friend registers with the user's referral code: the user's own row on the leaderboard.
# Every run's exit code is checked. Usage: lobby_dialogs_e2e.sh LUDO LUDO_SERVER [KEEP_DIR]
# (KEEP_DIR keeps the screenshots and logs there).
set -uo pipefail

ludo="$1"
server_bin="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/ludo-e2e-lobby.XXXXXX")"
keep="${3:-}"
mobile=9812345670
friend=9812345671

source "$(dirname "$0")/e2e_common.sh"

fail() {
  echo "e2e: FAILED: $*" >&2
  tail -n 30 "$work/server.log" >&2
  exit 1
}

start_server 127.0.0.1:0

# The first lobby of every start shows the notice (and, for a locked profile, the banners).
close_start_dialogs='wait 1
tap NoticeDialog/MainPanel/BtnClose
wait 0.5'

cat >"$work/register.txt" <<S
wait-screen _Login 15
tap BtnRegister
type RegistrationDialog/MainPanel/InputFieldUsername Asha Rao
type RegistrationDialog/MainPanel/InputFieldMobileNo $mobile
type RegistrationDialog/MainPanel/InputFieldPin 123456
type InputFieldReferral WELCOME
tap BtnGetOtp
wait 0.6
type OtpVerificationDialog/MainPanel/InputFieldOtp @file:server/dev-otp/$mobile
tap BtnSignup
wait-screen _Lobby 15
S
run register
cat >"$work/login.txt" <<S
wait-screen _Login 15
type LoginDialog/MainPanel/InputFieldMobileNo $mobile
tap LoginDialog/MainPanel/BtnLogin
wait 0.6
type OtpLoginVerificationDialog/MainPanel/InputFieldOtp @file:server/dev-otp/$mobile
tap OtpLoginVerificationDialog/MainPanel/BtnLogin
wait-screen _Lobby 15
wait 0.6
screenshot notice.png
S
run login

# 1. Settings.
cat >"$work/settings.txt" <<S
wait-screen _Lobby 15
$close_start_dialogs
tap BtnSettings
wait 0.5
set ToggleSound off
set ToggleBackgroundSound off
set ToggleVibration off
set ToggleGameChat off
tap BtnShare
tap BtnPrivacyPolicy
screenshot settings-off.png
S
run settings
grep -q "device: share \"Let's Play" "$work/settings.log" || fail "nothing was shared"
grep -q "device: open-url http://$address/privacy" "$work/settings.log" || fail "the privacy page was not opened"
cat >"$work/settings-kept.txt" <<S
wait-screen _Lobby 15
$close_start_dialogs
tap BtnSettings
wait 0.5
screenshot settings-kept.png
set ToggleSound off
tap BtnChangePassword
wait 0.5
type ChangePasswordDialog/MainPanel/InputFieldCurrentPin 123456
type ChangePasswordDialog/MainPanel/InputFieldNewPin 654321
type ChangePasswordDialog/MainPanel/InputFieldReenterNewPin 654321
tap ChangePasswordDialog/MainPanel/BtnOk
expect-toast Password changes successfully!
wait 0.5
tap BtnLogout
wait-screen _Login 10
screenshot logout.png
S
run settings-kept
cat >"$work/after-logout.txt" <<S
wait-screen _Login 15
wait 1
expect-screen _Login
S
run after-logout
run login

# 2. Profile: country, default picture, own picture.
cp "$(dirname "$0")/../../server/content/banners/win.png" "$work/me.png"
cat >"$work/profile.txt" <<S
wait-screen _Lobby 15
$close_start_dialogs
tap BtnProfile
wait 0.6
tap BtnEditProfile
wait 0.6
tap BtnEditCountry
wait 0.6
type InputFieldSearch indi
tap ItemCountry
tap BtnConfirm
wait-shown bannerDialog 5
wait 0.6
screenshot banners.png
tap bannerDialog/MainPanel/BtnClose
wait 0.5
tap BtnEditProfile
wait 0.6
tap ToggleSelect
tap BtnSave
wait 1
screenshot profile.png
tap BtnEditProfile
wait 0.6
pick-image me.png
tap BtnUploadPicture
expect-toast Profile picture updated successfully!
wait 1
screenshot uploaded.png
S
run profile
ls "$work/server/uploads/profile/"*.jpg >/dev/null 2>&1 || fail "the server stored no picture"

# 3. No network: the lobby shows the stored picture from the picture cache.
cat >"$work/offline.txt" <<S
expect-screen _Lobby
wait 0.6
screenshot offline-lobby.png
S
run offline --no-network --screen _Lobby
grep -q "picture: " "$work/offline.log" && grep "picture: http" "$work/offline.log" && fail "the picture was fetched"

# 4. A friend registers with the user's code; the user's leaderboard shows the user's row.
code=$(grep -o 'Referral code is :[A-Z0-9]*' "$work/settings.log" | head -1 | sed 's/.*://')
[ -n "$code" ] || fail "no referral code in the shared text"
sed -e "s/InputFieldUsername Asha Rao/InputFieldUsername Ravi Kumar/" -e "s/$mobile/$friend/g" \
  -e "s/InputFieldReferral WELCOME/InputFieldReferral $code/" "$work/register.txt" >"$work/friend.txt"
(cd "$work" && "$ludo" --headless --script friend.txt --data-dir friend --server "$address" >friend.log 2>&1) ||
  fail "the friend's registration failed"
cat >"$work/board.txt" <<S
wait-screen _Lobby 15
$close_start_dialogs
tap bannerDialog/MainPanel/BtnClose
wait 0.5
tap BtnLeaderboard
wait 1
wait-shown ItemLeaderboard 5
screenshot board-refer.png
tap ToggleWin
wait 0.6
tap ToggleAllTime
wait 0.6
screenshot board-win.png
tap ToggleRefer
tap ToggleLastMonth
wait 0.6
screenshot board-previous.png
S
run board
echo "e2e: all runs passed"
