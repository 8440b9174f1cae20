// The wallet RPCs of RpcController: balance, withdrawals and their history, KYC data, the shop's
// plans, gifts and gift claims.
#include <algorithm>
#include <cctype>

#include "core/wire/RpcNames.h"
#include "net/RpcController.h"
#include "net/RpcReply.h"

namespace ludo {

using namespace rpc_reply;

// ---- requests -------------------------------------------------------------------------------

void RpcController::GetUserCoinBalance(Reply<UserCoinBalanceResModel> callback) {
    OnResponseGetUserCoinBalance = std::move(callback);
    // The profile is read once, so UserId and Guid in the request come from the same record.
    const auto user = StoredUser();
    WebRPC(std::string(RPC::GET_USER_COIN_BALANCE), json::ToJson(RpcMap{{"UserId", user.UserId}, {"Guid", user.Guid}}));
}

void RpcController::GetWithdrawOtp(Reply<OtpResModel> callback) {
    OnResGetWithdrawOtp = std::move(callback);
    // This is the loader with a text, not the data loader used by the other wallet requests, which
    // is why OnGetWithdrawOtp hides both kinds.
    NetApp::ShowLoader(kRequestingOtp);
    WebRPC(std::string(RPC::GET_WITHDRAW_OTP), json::ToJson(UserMap()));
}

void RpcController::WithdrawAmount(WithdrawAmountReqModel data) {
    // The request is taken by value so that the Guid can be filled in here. A Guid set by the
    // caller is overwritten with the stored user's.
    data.Guid = StoredUser().Guid;
    NetApp::ShowDataLoader();
    // No callback is stored for this request: OnWithdrawAmount reports the outcome through two
    // events.
    WebRPC(std::string(RPC::WITHDRAW_AMOUNT), json::ToJson(data));
}

void RpcController::GetWithdrawHistory(ListReply<WithdrawHistoryModel> callback) {
    OnResponseWithdrawlList = std::move(callback);
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::WITHDRAWAL_LIST), json::ToJson(UserMap()));
}

void RpcController::CancelWithdraw(const WithdrawHistoryModel& record, Reply<WithdrawHistoryModel> callback) {
    OnResponseCancelWithdraw = std::move(callback);
    NetApp::ShowDataLoader();
    RpcMap map = UserMap();
    // The numeric record id travels as text, so Id 42 is sent as "42" next to the UserId.
    map.emplace_back("Id", std::to_string(record.Id));
    WebRPC(std::string(RPC::WITHDRAW_CANCEL), json::ToJson(map));
}

void RpcController::GetKycData(Reply<KycModel> callback) {
    OnResponseGetKycData = std::move(callback);
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::GET_KYC_DATA), json::ToJson(UserMap()));
}

void RpcController::GetKycUploadToken(Reply<KycUploadTokenModel> callback) {
    OnResponseGetKycUploadToken = std::move(callback);
    WebRPC(std::string(RPC::GET_KYC_UPLOAD_TOKEN), json::ToJson(UserMap()));
}

void RpcController::GetShopPlan(const RpcMap& data, ListReply<PlanModel> callback) {
    OnResponseGetShopPlan = std::move(callback);
    WebRPC(std::string(RPC::GET_SHOP_PLAN), json::ToJson(data));
}

// The list has no callback. OnGetGiftList puts it into PreferenceManager, and readers take it from
// there.
void RpcController::GetGiftList(const RpcMap& data) {
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::GIFT_LIST), json::ToJson(data));
}

void RpcController::WithdrawGift(const RpcMap& data) {
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::WITHDRAWAL_REQUEST), json::ToJson(data));
}

// ---- replies --------------------------------------------------------------------------------

void RpcController::OnGetUserCoinBalance(const BaseDataModel& r) {
    if (Refused(r)) return;
    auto balance = Read<UserCoinBalanceResModel>(r);
    if (!balance) return;
    // The caller's callback runs first, then the event passes the same Coins to its listeners. A
    // refused or unreadable reply reaches neither.
    Call(OnResponseGetUserCoinBalance, *balance);
    EventWithdrawAmount.Invoke(balance->Coins);
}

void RpcController::OnGetWithdrawOtp(const BaseDataModel& r) {
    // Both loaders go before the status is tested, so a refused OTP request does not leave the
    // screen blocked.
    NetApp::HideLoader();
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto otp = Read<OtpResModel>(r)) Call(OnResGetWithdrawOtp, *otp);
}

void RpcController::OnWithdrawAmount(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    auto done = Read<WithdrawAmountResModel>(r);
    if (!done) return;
    // This is the event that a balance reply raises too, so its listeners get the new Coins
    // without asking for the balance again. The second event is raised only for a withdrawal.
    EventWithdrawAmount.Invoke(done->Coins);
    EventWithdrawRequestResponse.Invoke(done->Coins);
}

void RpcController::OnWithdrawHistory(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto list = Read<std::vector<WithdrawHistoryModel>>(r)) Call(OnResponseWithdrawlList, *list);
}

void RpcController::OnCancelWithdraw(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto record = Read<WithdrawHistoryModel>(r)) Call(OnResponseCancelWithdraw, *record);
}

void RpcController::OnGetKycData(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    // A reply without data gives a default KycModel, so the callback still runs for a user who has
    // no KYC record. Data that is present but does not fit ends the handler.
    auto kyc = ReadOrEmpty<KycModel>(r);
    if (!kyc) return;
    Call(OnResponseGetKycData, *kyc);
    std::string status = kyc->KycStatus;
    // The status is lowered in a copy, so "Approved" and "APPROVED" both match "approved". The
    // parameter is unsigned char because std::tolower is undefined for negative char values.
    std::transform(status.begin(), status.end(), status.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto stored = PreferenceManager::GetUserProfile();
    // The stored flag moves only from false to true here. Another status does not clear it, and
    // without a stored profile nothing is written.
    if (stored && !stored->IsKYC && status == "approved") {
        UserProfileUpdate update;
        update.IsKYC = true;
        if (auto saved = PreferenceManager::UpdateUserProfile(update); !saved)
            LogLine("rpc: the KYC flag was not stored: " + saved.error());
    }
}

void RpcController::OnGetKycUploadToken(const BaseDataModel& r) {
    // The KYC dialog's "Uploading Data!" waits on this reply first: a refusal ends it.
    if (!r.Status) NetApp::HideLoader();
    // By now a refusal has lost its loader, and this adds the toast. On success the loader stays
    // up, because the upload itself still has to follow.
    if (Refused(r)) return;
    if (auto token = Read<KycUploadTokenModel>(r)) Call(OnResponseGetKycUploadToken, *token);
}

void RpcController::OnGetShopPlan(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto plans = Read<std::vector<PlanModel>>(r)) Call(OnResponseGetShopPlan, *plans);
}

void RpcController::OnGetGiftList(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto gifts = Read<std::vector<GiftModel>>(r)) PreferenceManager::SetGiftList(*gifts);
}

void RpcController::OnWithdrawGift(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    // Refused is not used because the server's message is shown for both outcomes. A granted claim
    // first passes the new balance to the event's listeners.
    if (r.Status) {
        if (auto balance = Read<UserCoinBalanceResModel>(r)) EventDelegateClaimGiftRes.Invoke(*balance);
    }
    // This stands outside the branch, so a granted claim gets its toast even when its balance
    // could not be read.
    NetApp::ShowToast(MessageOf(r));
}

}  // namespace ludo
