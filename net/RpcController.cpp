/*
 * Collects named requests in a pending list, sends them through the server manager once the
 * connection is confirmed, and routes replies back to member functions by method name. WebRPC
 * fills the list and SendPendingRequests empties it, called either from the connection check or
 * from the reconnect listener. OnEnable publishes the instance and adds that listener, Start
 * attaches the reply handler, and OnDestroy undoes the listener and the handler.
 */
#include "net/RpcController.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "core/text/Case.h"
#include "core/wire/RpcCatalogue.h"
#include "net/RpcReply.h"
#include "net/ServerManager.h"
#include "platform/screens/ScreenManager.h"

namespace ludo {

RpcController::RpcController(ClientSettings settings)
    : settings_(std::move(settings)), http_(std::make_unique<HttpClient>()) {
    // Reads settings_ because `settings` has already been moved from. IsAllowHttp is passed
    // inverted, and doing it in the constructor puts the policy in place before any post can be
    // made.
    http_->SetTlsPolicy(!settings_.IsAllowHttp, settings_.TlsCaFile);
}

RpcController::~RpcController() {
    // Clears the pointer only if it still names this object, so destroying an older controller
    // does not blank one enabled after it.
    if (instance_ == this) instance_ = nullptr;
}

void RpcController::Awake() {
    if (auto* screens = ScreenManager::CurrentOrNull()) screens->DontDestroyOnLoad(GetNode());
}

void RpcController::OnEnable() {
    instance_ = this;
    // The id doubles as a flag: zero means not listening, so enabling the object again does not
    // add a second listener.
    if (!reconnectListener_) {
        // A request queued while the connection was closed lost its continuation to the
        // reconnect (which replaces it); it goes out as soon as the connection is back rather
        // than waiting for some later request.
        reconnectListener_ = SignalRConnection::ReconnectedToServer.AddListener([this] {
            if (!rpcRequestsList_.empty()) SendPendingRequests();
        });
    }
}

void RpcController::Start() {
    // The server manager has to exist by now, as attaching is not tried again here.
    if (auto* server = ServerManager::Instance())
        server->AttachRpc([this](const BaseDataModel& reply) { RpcResponse(reply); });
}

void RpcController::OnDestroy() {
    // The listener and the reply handler both capture `this`, so they must be removed before the
    // object goes away.
    SignalRConnection::ReconnectedToServer.RemoveListener(reconnectListener_);
    reconnectListener_ = 0;
    if (auto* server = ServerManager::Instance()) server->DetachRpc();
    http_.reset();
}

// ---- sending --------------------------------------------------------------------------------

const std::vector<RpcRequestModel>& RpcController::ManageRPCRequest(const RpcRequestModel& rpcData,
                                                                    bool IsRequestToAdd) {
    // Only the name is compared, not the data: with GetUserData("7") still pending,
    // GetUserData("9") adds nothing and the request sent carries user 7.
    auto same = std::find_if(rpcRequestsList_.begin(), rpcRequestsList_.end(),
                             [&](const RpcRequestModel& r) { return r.Method == rpcData.Method; });
    if (IsRequestToAdd) {
        if (same == rpcRequestsList_.end()) rpcRequestsList_.push_back(rpcData);
    } else if (same != rpcRequestsList_.end()) {
        rpcRequestsList_.erase(same);
    }
    // This is the live list, not a copy; the next send empties it.
    return rpcRequestsList_;
}

void RpcController::WebRPC(const std::string& rpcName, json::Json data, int actionCode) {
    RpcRequestModel request;
    request.Method = rpcName;
    request.ActionCode = actionCode;
    request.Data = std::move(data);
    ManageRPCRequest(request, true);
    auto* server = ServerManager::Instance();
    if (!server) return;  // stays queued
    // Makes this call send at most once even if its continuation runs again: the first exchange
    // returns false and sends, later ones return true and stop. The flag is shared because
    // std::function may copy the lambda, and all copies must see the same value.
    auto ran = std::make_shared<bool>(false);
    server->IsAlive(
        [this, ran] {
            if (std::exchange(*ran, true)) return;
            // Sends the whole list, not just this request. If A and B are both waiting, A's
            // continuation sends both and B's finds the list empty.
            SendPendingRequests();
        },
        {});
}

void RpcController::SendPendingRequests() {
    auto* server = ServerManager::Instance();
    // Tested before the list is taken, so a missing server manager loses no requests.
    if (!server) return;
    // Taking the list out first means a request queued during the loop goes into the new list and
    // cannot invalidate the iteration. It also frees the names, so the same RPC can be queued
    // again before its reply arrives.
    const std::vector<RpcRequestModel> copy = std::exchange(rpcRequestsList_, {});
    for (const auto& request : copy) server->RaiseEvent(request.Method, request.Data, request.ActionCode, RequestType::RPC);
}

// ---- replies --------------------------------------------------------------------------------

const std::unordered_map<std::string, RpcController::Handler>& RpcController::Handlers() {
    // Built once, on first use. Lookups lower-case the name they are given, so the keys must be
    // lower case to be found, and a new RPC needs an entry here for its reply to be handled.
    static const std::unordered_map<std::string, Handler> handlers = {
        {std::string(RPC::GET_OTP), &RpcController::OnGetOtp},
        {std::string(RPC::VALIDATE_REFERRAL), &RpcController::OnValidateReferral},
        {std::string(RPC::REGISTER_USER), &RpcController::OnRegisterUser},
        {std::string(RPC::LOGIN_USER), &RpcController::OnLoginUser},
        {std::string(RPC::RETRIEVE_PIN), &RpcController::OnRetrievePin},
        {std::string(RPC::PIN_CHANGE), &RpcController::OnChangePassword},
        {std::string(RPC::EDIT_PROFILE), &RpcController::OnEditProfile},
        {std::string(RPC::GET_PROFILE), &RpcController::OnGetUserData},
        {std::string(RPC::GET_GAME_WIN_DETAILS), &RpcController::OnGetGameWinDetails},
        {std::string(RPC::N_LOGOUT), &RpcController::OnLogout},
        {std::string(RPC::GET_USER_COIN_BALANCE), &RpcController::OnGetUserCoinBalance},
        {std::string(RPC::GET_WITHDRAW_OTP), &RpcController::OnGetWithdrawOtp},
        {std::string(RPC::WITHDRAW_AMOUNT), &RpcController::OnWithdrawAmount},
        {std::string(RPC::WITHDRAWAL_LIST), &RpcController::OnWithdrawHistory},
        {std::string(RPC::WITHDRAW_CANCEL), &RpcController::OnCancelWithdraw},
        {std::string(RPC::GET_KYC_DATA), &RpcController::OnGetKycData},
        {std::string(RPC::GET_KYC_UPLOAD_TOKEN), &RpcController::OnGetKycUploadToken},
        {std::string(RPC::GET_SHOP_PLAN), &RpcController::OnGetShopPlan},
        {std::string(RPC::GIFT_LIST), &RpcController::OnGetGiftList},
        {std::string(RPC::WITHDRAWAL_REQUEST), &RpcController::OnWithdrawGift},
        {std::string(RPC::GET_ONLINE_GAME_BETLIST), &RpcController::OnGetOnlineGameBetlist},
        {std::string(RPC::CREATE_PVT_TABLE), &RpcController::OnCreatePvtTable},
        {std::string(RPC::JOIN_PVT_TABLE), &RpcController::OnJoinPvtTable},
        {std::string(RPC::PRIVATE_TABLE_GET), &RpcController::OnGetPrivateGameInfo},
        {std::string(RPC::CURRENT_GAME), &RpcController::OnGetCurrentGame},
        {std::string(RPC::GET_ONLINE_PLAYERS), &RpcController::OnGetOnlinePlayers},
        {std::string(RPC::GET_NOTICE), &RpcController::OnGetNoticeData},
        {std::string(RPC::LEADER_BOARD_RULES), &RpcController::OnGetLeaderboardRules},
        {std::string(RPC::GAME_RULES), &RpcController::OnGetGameRules},
        {std::string(RPC::GET_LEADERBOARD_LIST), &RpcController::OnGetLeaderboardList},
        {std::string(RPC::LEADER_BOARD_PREVIOUS), &RpcController::OnGetLeaderboardPrevious},
        {std::string(RPC::LEADER_BOARD_WIN), &RpcController::OnGetLeaderboardWinList},
        {std::string(RPC::BANNER_LIST), &RpcController::OnBannerList},
        {std::string(RPC::GET_CONTACT_US_DATA), &RpcController::OnGetContactUsData},
        {std::string(RPC::CHECK_FOR_UPDATE), &RpcController::OnCheckForUpdate},
    };
    return handlers;
}

// Uses the same table and lower-casing as RpcResponse, so the two agree on which names are
// handled.
bool RpcController::HandlesReply(std::string_view rpcName) { return Handlers().count(ToLower(rpcName)) != 0; }

void RpcController::RpcResponse(const BaseDataModel& responseData) {
    if (responseData.Method.empty()) return;
    const auto& handlers = Handlers();
    // A Method of "LoginUser" is looked up as "loginuser" and reaches OnLoginUser; a name not in
    // the table is dropped without a log line.
    auto it = handlers.find(ToLower(responseData.Method));
    if (it == handlers.end()) return;
    (this->*(it->second))(responseData);
}

}  // namespace ludo
