#!/usr/bin/env bash
# Start-up and sign-in end to end, as a person meets them: the real back end (ludo-server
# --dev on 127.0.0.1, any free port, a fresh data folder) and the real client, headless, driven by
# scripts, started again and again with the same client data folder:
#   1. the input checks of the sign-in screen show their toasts;
#   2. registration with the referral code WELCOME and the OTP from DATA_DIR/dev-otp/MOBILE lands
#      in the lobby;
#   3. the next start lands on the sign-in screen (registration stores no sign-in);
#   4. a wrong OTP shows the server's refusal and stays there;
#   5. an OTP sign-in lands in the lobby;
#   6. every later start lands in the lobby, signed in automatically.
# Every run's exit code is checked. Usage: sign_in_e2e.sh LUDO LUDO_SERVER [KEEP_DIR]
# (KEEP_DIR keeps the screenshots and logs there).
set -uo pipefail

ludo="$1"
server_bin="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/ludo-e2e.XXXXXX")"
keep="${3:-}"
mobile=9812345670

source "$(dirname "$0")/e2e_common.sh"

fail() {
  echo "e2e: FAILED: $*" >&2
  echo "--- server log ---" >&2
  tail -n 30 "$work/server.log" >&2
  exit 1
}

start_server 127.0.0.1:0
echo "e2e: back end on $address"
otp_file="$work/server/dev-otp/$mobile"

# 1. Input checks (an unregistered number reaches the OTP panel; the server refuses its code).
cat >"$work/checks.txt" <<SCRIPT
wait-screen _Login 15
type LoginDialog/MainPanel/InputFieldMobileNo 98765
tap LoginDialog/MainPanel/BtnLogin
expect-toast Invalid Mobile No. or PIN!
tap BtnRegister
type RegistrationDialog/MainPanel/InputFieldMobileNo 981234567
type InputFieldReferral WELCOME
tap BtnGetOtp
expect-toast All fields are mandatory!
type RegistrationDialog/MainPanel/InputFieldUsername Asha
tap BtnGetOtp
expect-toast Invalid Mobile No.!
set RegistrationDialog/MainPanel/ToggleUserAgreement off
tap BtnGetOtp
expect-toast Please agree to the terms and conditions before Registering!
tap RegistrationDialog/MainPanel/BtnBack
tap BtnForgotPin
type ForgotPasswordDialog/MainPanel/InputFieldMobileNo 12345
tap BtnSend
expect-toast Invalid Mobile No.!
tap ForgotPasswordDialog/MainPanel/BtnBack
type LoginDialog/MainPanel/InputFieldMobileNo 9000000001
tap LoginDialog/MainPanel/BtnLogin
expect-toast Mobile No. is not registered! Please register first.
type OtpLoginVerificationDialog/MainPanel/InputFieldOtp 123
tap OtpLoginVerificationDialog/MainPanel/BtnLogin
expect-toast Invalid OTP!
screenshot $work/checks.png
SCRIPT
run checks

# 2. Registration: the referral code is confirmed before an OTP can be asked for.
cat >"$work/register.txt" <<SCRIPT
wait-screen _Login 15
tap BtnRegister
type RegistrationDialog/MainPanel/InputFieldUsername Asha Rao
type RegistrationDialog/MainPanel/InputFieldMobileNo $mobile
type RegistrationDialog/MainPanel/InputFieldPin 123456
type InputFieldReferral WELCOME
tap BtnGetOtp
wait 1
screenshot $work/register-otp.png
type OtpVerificationDialog/MainPanel/InputFieldOtp @file:$otp_file
tap BtnSignup
wait-screen _Lobby 15
wait 1
screenshot $work/register-lobby.png
SCRIPT
run register

# 3. Registration stored no sign-in.
cat >"$work/restart.txt" <<SCRIPT
wait-screen _Login 15
wait 1
expect-screen _Login
SCRIPT
run restart

# 4. A wrong OTP: the code the server sent, plus one.
rm -f "$otp_file" "$work/wrong-otp"
(
  for _ in $(seq 1 200); do
    if [ -s "$otp_file" ]; then
      code=$(tr -dc 0-9 <"$otp_file")
      printf '%04d\n' $(((10#$code + 1) % 10000)) >"$work/wrong-otp.tmp" && mv "$work/wrong-otp.tmp" "$work/wrong-otp"
      exit 0
    fi
    sleep 0.05
  done
) &
watcher=$!
cat >"$work/wrong-otp.txt" <<SCRIPT
wait-screen _Login 15
type LoginDialog/MainPanel/InputFieldMobileNo $mobile
tap LoginDialog/MainPanel/BtnLogin
type OtpLoginVerificationDialog/MainPanel/InputFieldOtp @file:$work/wrong-otp
tap OtpLoginVerificationDialog/MainPanel/BtnLogin
expect-toast Invalid OTP!
wait 1
expect-screen _Login
screenshot $work/wrong-otp.png
SCRIPT
run wrong-otp
wait "$watcher" 2>/dev/null

# 5. OTP sign-in (the panel asks for a fresh code; the old file goes first so the new one is read).
rm -f "$otp_file"
cat >"$work/sign-in.txt" <<SCRIPT
wait-screen _Login 15
type LoginDialog/MainPanel/InputFieldMobileNo $mobile
tap LoginDialog/MainPanel/BtnLogin
type OtpLoginVerificationDialog/MainPanel/InputFieldOtp @file:$otp_file
tap OtpLoginVerificationDialog/MainPanel/BtnLogin
wait-screen _Lobby 15
SCRIPT
run sign-in

# 6. Every later start signs in automatically.
for n in 1 2; do
  cat >"$work/auto-$n.txt" <<SCRIPT
wait-screen _Lobby 15
wait 1
expect-screen _Lobby
screenshot $work/auto-$n.png
SCRIPT
  run "auto-$n"
done

echo "e2e: $runs passed, 0 failed"
