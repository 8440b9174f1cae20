#!/usr/bin/env bash
# Money end to end, as a player and an operator meet it: the real back end (ludo-server --dev on
# 127.0.0.1, a free port, a fresh data folder), the real client headless from scripts, and the
# operator's `ludo-server admin` commands on the same data folder between the runs:
#   1. register and sign in (later starts sign in automatically);
#   2. KYC: the gift list's claim opens the KYC form; documents picked through the image-picker
#      stand-in; submitted, shown as pending; the operator rejects it, the player sees the
#      rejection and sends new pictures; the operator approves the second form;
#   3. (the same run) a shop plan paid on the simulated payment page (its "Pay" form posted with
#      curl while the browser stand-in is open, then once more: no second credit) and the balance
#      refreshed when the browser closes;
#   4. the KYC dialog shows "approved"; a gift is claimed;
#   5. a withdrawal by UPI with its fee lines, pending in the history; the operator rejects it and
#      the balance is back where it was; another is approved; a third is cancelled by the player;
#   6. `ludo-server admin audit` reports no difference.
# A match prize is booked straight into the database with its ledger row (winnings come from
# matches, which this script does not play). Needs sqlite3 and curl (scripts/setup).
# Usage: money_e2e.sh LUDO LUDO_SERVER [KEEP_DIR]  (KEEP_DIR keeps screenshots and logs there)
set -uo pipefail

ludo="$1"
server_bin="$2"
keep="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/ludo-money.XXXXXX")"
root="$(cd "$(dirname "$0")/../.." && pwd)"
document="$root/assets/pictures/app_icon.png"
mobile=9812345671

e2e_tag=money-e2e
source "$(dirname "$0")/e2e_common.sh"

fail() {
  echo "money-e2e: FAILED: $*" >&2
  echo "--- server log ---" >&2
  tail -n 30 "$work/server.log" >&2
  exit 1
}

admin() {
  "$server_bin" admin "$@" --data-dir "$work/server" >"$work/admin.out" 2>&1
  local code=$?
  cat "$work/admin.out" >>"$work/admin.log"
  return $code
}

start_server 127.0.0.1:0
echo "money-e2e: back end on $address"
otp_file="$work/server/dev-otp/$mobile"

# What every run that starts in the lobby does first: the lobby's notice of this start is closed.
lobby_ready="wait-screen _Lobby 15
wait-shown NoticeDialog 10
wait 0.5
tap NoticeDialog/MainPanel/BtnClose
wait 0.5"

# 1. Register, then sign in once with an OTP: later starts land in the lobby by themselves.
cat >"$work/register.txt" <<SCRIPT
wait-screen _Login 15
tap BtnRegister
type RegistrationDialog/MainPanel/InputFieldUsername Ravi Kumar
type RegistrationDialog/MainPanel/InputFieldMobileNo $mobile
type RegistrationDialog/MainPanel/InputFieldPin 123456
type InputFieldReferral WELCOME
tap BtnGetOtp
type OtpVerificationDialog/MainPanel/InputFieldOtp @file:$otp_file
tap BtnSignup
wait-screen _Lobby 15
SCRIPT
run register
rm -f "$otp_file"
cat >"$work/sign-in.txt" <<SCRIPT
wait-screen _Login 15
type LoginDialog/MainPanel/InputFieldMobileNo $mobile
tap LoginDialog/MainPanel/BtnLogin
type OtpLoginVerificationDialog/MainPanel/InputFieldOtp @file:$otp_file
tap OtpLoginVerificationDialog/MainPanel/BtnLogin
$lobby_ready
screenshot $work/1-lobby.png
SCRIPT
run sign-in
user_id=$(sqlite3 "$work/server/ludo.db" "SELECT user_id FROM users WHERE mob_no = '$mobile'")
[ -n "$user_id" ] || fail "the new user is not in the database"

# 2. KYC through the gift list (no approved KYC yet), the pictures from the picker stand-in.
cat >"$work/kyc.txt" <<SCRIPT
$lobby_ready
tap BtnGifts
wait 0.5
tap ItemGift1/BtnClaim
wait-shown KycDialog 5
wait 0.5
type InputFieldFullName "Ravi Kumar"
type InputFieldShippingAddress "4 Hill Street, Mysuru 570001"
pick-image $document
tap BtnUploadPanCard
wait 0.5
tap BtnUploadAdhaarCardFront
wait 0.5
tap BtnUploadAdhaarCardBack
wait 0.5
screenshot $work/2-kyc-picked.png
tap BtnSubmit
wait 1
screenshot $work/2-kyc-pending.png
tap KycDialog/MainPanel/BtnClose
wait 0.5
tap GiftListDialog/MainPanel/BtnClose
wait 0.5
SCRIPT

# 3. The shop (same run): plan 4 on the simulated payment page, paid while the browser is open.
(
  for _ in $(seq 1 300); do
    url=$(grep -o 'web-view: open "Shop" [^ ]*' "$work/kyc.log" 2>/dev/null | head -1 | awk '{print $4}')
    if [ -n "$url" ]; then
      page=$(curl -s "$url")
      payment=$(printf '%s' "$page" | grep -o 'name="paymentid" value="[0-9a-f]*"' | grep -o '[0-9a-f]\{32\}')
      curl -s -o "$work/paid.html" --data "plan=4&userid=$user_id&paymentid=$payment&pay=Pay" "http://$address/pay/"
      curl -s -o "$work/paid-again.html" --data "plan=4&userid=$user_id&paymentid=$payment&pay=Pay" "http://$address/pay/"
      printf '%s' "$page" >"$work/payment-page.html"
      exit 0
    fi
    sleep 0.1
  done
) &
payer=$!
cat >>"$work/kyc.txt" <<SCRIPT
tap BtnAddCoin
wait 1
screenshot $work/3-shop.png
tap ItemShop4/BtnPurchase
expect-browser
wait 0.5
screenshot $work/3-browser.png
wait 2
close-browser
wait 1
screenshot $work/3-balance-after-payment.png
SCRIPT
run kyc
wait "$payer" 2>/dev/null
admin kyc list || fail "admin kyc list"
grep -q "user $user_id  pending" "$work/admin.out" || fail "the KYC record is not pending: $(cat "$work/admin.out")"
admin kyc reject "$user_id" PAN card unreadable || fail "admin kyc reject: $(cat "$work/admin.out")"

# The rejected record is shown with its state; sent again with new pictures, it waits again.
cat >"$work/kyc-again.txt" <<SCRIPT
$lobby_ready
tap BtnGifts
wait 0.5
tap BtnKyc
wait-shown KycDialog 5
wait 1
screenshot $work/2-kyc-rejected.png
tap BtnSubmit
expect-toast Please upload document again!
pick-image $document
tap BtnUploadPanCard
wait 0.5
tap BtnUploadAdhaarCardFront
wait 0.5
tap BtnUploadAdhaarCardBack
wait 0.5
tap BtnSubmit
wait 1
screenshot $work/2-kyc-sent-again.png
SCRIPT
run kyc-again
admin kyc list || fail "admin kyc list"
grep -q "user $user_id  pending" "$work/admin.out" || fail "the second KYC form is not pending: $(cat "$work/admin.out")"
admin kyc approve "$user_id" || fail "admin kyc approve: $(cat "$work/admin.out")"
grep -q "Payment successful! 600 coins were added." "$work/paid.html" || fail "the payment page did not credit the plan"
grep -q "completed before" "$work/paid-again.html" || fail "a second submit of the payment credited again"

# 4. KYC approved, shown; a gift claimed.
cat >"$work/gift.txt" <<SCRIPT
$lobby_ready
tap BtnGifts
wait 0.5
tap BtnKyc
wait-shown KycDialog 5
wait 1
screenshot $work/4-kyc-approved.png
tap KycDialog/MainPanel/BtnClose
wait 0.5
tap ItemGift1/BtnClaim
expect-toast Gift claimed successfully! It will be shipped to your KYC address.
wait 0.5
screenshot $work/4-gift-claimed.png
tap GiftListDialog/MainPanel/BtnClose
wait 0.5
screenshot $work/4-lobby-after-gift.png
tap BtnWithdrawAmount
wait 1
set ToggleBankAccount on
wait 0.5
screenshot $work/4-withdraw-bank-fields.png
tap WithdrawAmountDialog/MainPanel/BtnClose
wait 1
SCRIPT
run gift

# A match prize, booked as the referee books one: the balance and its ledger row together.
sqlite3 "$work/server/ludo.db" "BEGIN; UPDATE users SET win_paise = win_paise + 100000 WHERE user_id = $user_id;
  INSERT INTO coin_ledger(user_id, kind, delta_paise, reason, ref, created_at) VALUES($user_id, 'win', 100000, 'match prize', 'e2e', 0);
  COMMIT;" || fail "the prize was not booked"

# 5. Withdrawals: by UPI with its fee lines, pending; rejected and refunded; approved; cancelled.
withdraw_script() {  # NAME AMOUNT [UPI ID to type; later requests find the last one filled in]
  local upi=""
  [ -n "${3:-}" ] && upi="type InputFieldUPI $3"
  cat >"$work/$1.txt" <<SCRIPT
$lobby_ready
screenshot $work/$1-lobby-before.png
tap BtnWithdrawAmount
wait 1
$upi
type InputFieldAmount $2
wait 0.5
screenshot $work/$1-fee-lines.png
tap BtnWithdraw
expect-toast Withdrawal request sent successfully!
wait 0.5
tap BtnWithdrawHistory
wait 1
screenshot $work/$1-history.png
SCRIPT
}
withdraw_script 5-withdraw-a 200 ravi@okbank
run 5-withdraw-a
admin withdrawals list || fail "admin withdrawals list"
first=$(grep "user $user_id  Withdrawal  Pending" "$work/admin.out" | head -1 | sed 's/^#\([0-9]*\).*/\1/')
admin withdrawals reject "$first" UPI id not found || fail "admin withdrawals reject"
cat >"$work/5-rejected.txt" <<SCRIPT
$lobby_ready
screenshot $work/5-lobby-after-reject.png
tap BtnWithdrawHistory
wait 1
screenshot $work/5-history-rejected.png
tap WithdrawlHistoryDialog/MainPanel/BtnClose
wait 0.5
SCRIPT
withdraw_script 5-withdraw-b 300
tail -n +6 "$work/5-withdraw-b.txt" >>"$work/5-rejected.txt"  # without the lobby_ready lines
cat >>"$work/5-rejected.txt" <<SCRIPT
tap WithdrawlHistoryDialog/MainPanel/BtnClose
wait 0.5
SCRIPT
run 5-rejected
admin withdrawals list || fail "admin withdrawals list"
second=$(grep "user $user_id  Withdrawal  Pending" "$work/admin.out" | head -1 | sed 's/^#\([0-9]*\).*/\1/')
admin withdrawals approve "$second" paid by UPI || fail "admin withdrawals approve"
withdraw_script 5-withdraw-c 150
third=$(sqlite3 "$work/server/ludo.db" "SELECT COALESCE(MAX(id), 0) + 1 FROM withdrawals")
cat >>"$work/5-withdraw-c.txt" <<SCRIPT
tap ItemWithdrawHistory$third/BtnCancel
wait 1
screenshot $work/5-history-cancelled.png
tap WithdrawlHistoryDialog/MainPanel/BtnClose
wait 1
screenshot $work/5-lobby-after-cancel.png
SCRIPT
run 5-withdraw-c

sqlite3 "$work/server/ludo.db" "SELECT action FROM withdrawals WHERE id = $third" | grep -q Cancelled ||
  fail "the player's cancel did not reach request #$third"

# 6. Every coin accounted for.
admin audit || fail "the audit found a difference: $(cat "$work/admin.out")"
grep -q "no difference" "$work/admin.out" || fail "the audit said: $(cat "$work/admin.out")"
cat "$work/admin.out"
echo "money-e2e: $runs runs passed"
