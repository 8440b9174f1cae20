// Wallet RPCs: balance, withdrawals (OTP, request, cancel, history), KYC state, shop plans,
// gifts and their claim.
#include <cmath>

#include "server/rpc/KycRecords.h"
#include "server/rpc/KycUploadTokens.h"
#include "server/rpc/RpcHandlers.h"
#include "server/rpc/Validation.h"

namespace ludo::server::rpc {

namespace {

// Counted in UTF-8 characters, not bytes, because CleanName measures with Utf8Length.
constexpr size_t kMaxHolderChars = 64;

// The charge of a withdrawal in paise: a fixed rupee amount, or a percentage rounded to the paisa.
Paise WithdrawalFee(const WithdrawalConfig& w, WD_TYPE type, Paise amount) {
    // Whatever is neither PAYTM nor UPI takes the bank values. The flag below is chosen by the
    // same order of tests, so a charge and its fixed/percent flag stay a pair; a new method has to
    // be added to both.
    double charge = type == WD_TYPE::PAYTM ? w.WithdrawChargePaytm : type == WD_TYPE::UPI ? w.WithdrawChargeUpi
                                                                                          : w.WithdrawChargeBank;
    bool fixed = type == WD_TYPE::PAYTM ? w.IsPaytmFixed : type == WD_TYPE::UPI ? w.IsUpiFixed : w.IsBankFixed;
    // The charge is in rupees here. Rounding matters because a double product can fall just short:
    // 1.15 * 100.0 gives 114.999..., which a plain cast would cut to 114 paise instead of 115.
    if (fixed) return static_cast<Paise>(std::llround(charge * 100.0));
    // The charge is a percentage here and the amount is already in paise, so the result is too: 2
    // percent of 12345 paise is 246.9, rounded to 247.
    return static_cast<Paise>(std::llround(static_cast<double>(amount) * charge / 100.0));
}

// The payout details of the chosen method, checked; a refusal text when they do not fit.
std::optional<UserAccountDetail> PayoutDetails(const WithdrawAmountReqModel& req, WD_TYPE type, Answer& refusal) {
    // Only the fields of the chosen method are filled; the others keep their defaults in the
    // stored request.
    UserAccountDetail d;
    switch (type) {
        case WD_TYPE::PAYTM: {
            auto number = NormaliseMobile(req.PaytmNo);
            if (!number) {
                refusal = Answer::Refuse("Invalid Paytm No.!");
                return std::nullopt;
            }
            d.PaytmNo = *number;
            return d;
        }
        case WD_TYPE::UPI: {
            std::string upi = Trimmed(req.Upi);
            if (!IsValidUpi(upi)) {
                refusal = Answer::Refuse("Invalid UPI ID.!");
                return std::nullopt;
            }
            d.Upi = upi;
            return d;
        }
        case WD_TYPE::BANK: {
            auto holder = CleanName(req.AccountHolderName, kMaxHolderChars);
            std::string account = Trimmed(req.AccountNumber);
            auto ifsc = NormaliseIfsc(req.IfscCode);
            // The first field that fails decides the message, in the order holder, account, IFSC.
            // Details are filled only when all three fit, so a half-checked account never leaves
            // this function.
            if (!holder) refusal = Answer::Refuse("Invalid account holder name!");
            else if (!IsDigits(account, 6, 20)) refusal = Answer::Refuse("Invalid account number!");
            else if (!ifsc) refusal = Answer::Refuse("Invalid IFSC code!");
            else {
                d.AccountHolderName = *holder;
                d.AccountNumber = account;
                d.IfscCode = *ifsc;
                return d;
            }
            return std::nullopt;
        }
    }
    // Each case above returns by itself, so this is reached only by a WD_TYPE value without a
    // case, such as one added to the enum later.
    refusal = Answer::Refuse("Invalid withdrawal method!");
    return std::nullopt;
}

}  // namespace

// Reads the map itself instead of using AuthorizeMap because the request's Guid goes to Authorize
// along with the UserId. The balance comes from the user record that Authorize hands back, with no
// further store call here.
Answer GetUserCoinBalance(Env& env, Call& call) {
    auto map = ReadMap(call.data);
    if (!map) return Answer::Refuse(msg::kBadData);
    std::string guid = MapText(*map, "Guid");
    auto caller = Authorize(env, call.ctx, MapText(*map, "UserId"), &guid);
    if (!caller) return caller.refusal;
    return Answer::Ok(json::ToJson(BalanceOf(*caller.user, env.config)));
}

Answer GetWithdrawOtp(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    // The code goes to the number on the caller's profile; a number in the request is not looked
    // at. WithdrawAmount checks against the same profile number and the same OtpPurpose::Withdraw,
    // so the two must change together.
    const auto& mob = caller.user->MobNo;
    if (mob.empty()) return Answer::Refuse("Please add your mobile number to your profile first!");
    if (auto issued = IssueOtp(env, mob, OtpPurpose::Withdraw); issued != OtpIssue::Sent) return RefuseIssue(issued);
    return Answer::Ok(json::ToJson(OtpResModel{"", mob}), "OTP sent successfully!");
}

// Runs the checks from cheap to costly and puts the OTP last, after format, limits, payout
// details, fee and balance. A code is single-use, so a request refused for a mistyped amount must
// not have spent it. Nothing is stored until RequestWithdrawal.
Answer WithdrawAmount(Env& env, Call& call) {
    auto req = ReadRecord<WithdrawAmountReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, req->UserId, &req->Guid);
    if (!caller) return caller.refusal;
    const UserRecord& user = *caller.user;
    const auto& limits = env.config.Withdrawal;

    auto type = json::EnumFromName<WD_TYPE>(Trimmed(req->Type));
    if (!type) return Answer::Refuse("Invalid withdrawal method!");
    auto amount = ParseRupeeText(req->Amount);
    if (!amount) return Answer::Refuse("Invalid amount!");
    // A limit that does not convert becomes 0. For the minimum that means no lower bound; for the
    // maximum it refuses every request, since ParseRupeeText yields only positive amounts. Both
    // limits are inclusive.
    Paise min = PaiseFromRupees(limits.MinWithdraw).value_or(0);
    Paise max = PaiseFromRupees(limits.MaxWithdraw).value_or(0);
    if (*amount < min) return Answer::Refuse("Min. withdrawal amount is " + PaiseText(min));
    if (*amount > max) return Answer::Refuse("Max. withdrawal amount is " + PaiseText(max));
    Answer refusal;
    auto details = PayoutDetails(*req, *type, refusal);
    if (!details) return refusal;
    Paise fee = WithdrawalFee(limits, *type, *amount);
    // The client shows a negative payout when a fixed fee exceeds the amount; nothing would be paid.
    if (fee >= *amount) return Answer::Refuse("Amount is too small to cover the withdrawal fee!");
    // Only WinCoins can be withdrawn, not the whole balance. The record was loaded by Authorize,
    // so this is an early answer; the balance may change before the request is stored, and the
    // refusal of RequestWithdrawal below covers that case.
    if (*amount > user.WinCoins) return Answer::Refuse("Insufficient Withdrawable Balance!");

    std::string otp = Trimmed(req->Otp);
    // With RequireOtp off an empty code skips the check, but a code that was sent is still
    // verified, and a wrong one refuses the withdrawal.
    if (limits.RequireOtp || !otp.empty()) {
        if (otp.empty()) return Answer::Refuse("Please enter OTP!");
        if (user.MobNo.empty()) return Answer::Refuse("Please add your mobile number to your profile first!");
        auto check = CheckOtp(env, user.MobNo, OtpPurpose::Withdraw, otp);
        if (check != OtpCheck::Accepted) return RefuseOtp(env, check);
    }
    auto change = env.storage.RequestWithdrawal({user.UserId, *type, *details, *amount, fee, env.Now()});
    // Storage answers on two levels: an empty result is a store failure and goes through Failed,
    // while a result that is not accepted is a refusal the user can understand. The other changing
    // handlers follow the same pattern.
    if (!change) return Failed(env, "withdraw", change.error());
    if (!change->accepted()) return Answer::Refuse("Insufficient Withdrawable Balance!");
    // The total comes from the user returned with the change, not from the record loaded before
    // it, and is turned from paise into rupees.
    return Answer::Ok(json::ToJson(WithdrawAmountResModel{RupeesFromPaise(change->value.User.TotalCoins())}),
                      "Withdrawal request sent successfully!");
}

Answer WithdrawCancel(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    std::string idText = MapText(map, "Id");
    // The bound of 18 digits keeps std::stoll below from throwing: the largest such id,
    // 999999999999999999, fits a signed 64-bit value, while 19 digits might not.
    if (!IsDigits(idText, 1, 18)) return Answer::Refuse("Invalid request id!");
    auto change = env.storage.CancelWithdrawal(caller.user->UserId, std::stoll(idText), env.Now());
    if (!change) return Failed(env, "withdrawcancel", change.error());
    // NotPending has its own message; every other refusal reads as not found.
    if (change->refusal == StorageRefusal::NotPending) return Answer::Refuse("This request can't be cancelled!");
    if (!change->accepted()) return Answer::Refuse("Request not found!");
    return Answer::Ok(json::ToJson(HistoryOf(change->value.Withdrawal)), "Request cancelled successfully!");
}

Answer WithdrawalList(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto rows = env.storage.ListWithdrawals(caller.user->UserId);
    if (!rows) return Failed(env, "withdrawallist", rows.error());
    std::vector<WithdrawHistoryModel> list;
    for (const auto& row : *rows) list.push_back(HistoryOf(row));
    return Answer::Ok(json::ToJson(list));
}

Answer GetKycData(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto kyc = env.storage.GetKyc(caller.user->UserId);
    if (!kyc) return Failed(env, "getkycdata", kyc.error());
    // GetKyc wraps an optional record, and KycReplyOf takes that optional, so a user without a KYC
    // record gets a normal reply rather than a refusal.
    return Answer::Ok(json::ToJson(KycReplyOf(*kyc, caller.user->UserId)));
}

Answer GetKycUploadToken(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    if (!env.options.kycTokens) return Answer::Refuse(msg::kFailed);
    auto token = env.options.kycTokens->Issue(caller.user->UserId, env.Now());
    if (!token) return Failed(env, "kyc token", token.error());
    return Answer::Ok(json::ToJson(KycUploadTokenModel{*token}));
}

Answer ShopPlanList(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    auto plans = env.storage.ListShopPlans();
    if (!plans) return Failed(env, "shopplanlist", plans.error());
    return Answer::Ok(json::ToJson(*plans));
}

Answer GiftList(Env& env, Call& call) {
    if (!ReadMap(call.data)) return Answer::Refuse(msg::kBadData);
    auto gifts = env.storage.ListGifts();
    if (!gifts) return Failed(env, "giftlist", gifts.error());
    return Answer::Ok(json::ToJson(*gifts));
}

Answer ClaimGift(Env& env, Call& call) {
    RpcMap map;
    auto caller = AuthorizeMap(env, call, map);
    if (!caller) return caller.refusal;
    std::string giftId = MapText(map, "ID");
    // A malformed id gets the same answer as an unknown gift, before any store call.
    if (!IsToken(giftId, 64)) return Answer::Refuse("Gift not found!");
    auto kyc = env.storage.GetKyc(caller.user->UserId);
    if (!kyc) return Failed(env, "claim gift", kyc.error());
    // The delivery text is "Name, Address" from the KYC record as it stands at the claim. Without
    // a record it is empty, and the decision stays with ClaimGift, which can answer NotKyc.
    std::string shipping = *kyc ? (*kyc)->Name + ", " + (*kyc)->Address : std::string();
    auto change = env.storage.ClaimGift({caller.user->UserId, giftId, shipping, env.Now()});
    if (!change) return Failed(env, "claim gift", change.error());
    switch (change->refusal) {
        case StorageRefusal::None: break;
        case StorageRefusal::NotKyc: return Answer::Refuse("Please complete your KYC first!");
        case StorageRefusal::AlreadyClaimed: return Answer::Refuse("You have already claimed this gift!");
        case StorageRefusal::InsufficientBalance: return Answer::Refuse("Insufficient Balance!");
        // A refusal not named above, including one added later, ends here, so it can't be mistaken
        // for a successful claim.
        default: return Answer::Refuse("Gift not found!");
    }
    // Uses the user returned by the claim; caller.user was loaded before it and could show the old
    // balance.
    return Answer::Ok(json::ToJson(BalanceOf(change->value.User, env.config)),
                      "Gift claimed successfully! It will be shipped to your KYC address.");
}

}  // namespace ludo::server::rpc
