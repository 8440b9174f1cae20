// The account and profile RPCs of RpcController: OTP, referral check, registration and sign-in,
// PIN retrieval and change, profile editing and reading, win history and the server's sign-out.
#include "app/Constant.h"
#include "core/wire/RpcNames.h"
#include "net/RpcController.h"
#include "net/RpcReply.h"
#include "net/ServerManager.h"

namespace ludo {

using namespace rpc_reply;

// ---- requests -------------------------------------------------------------------------------

void RpcController::GetOtp(const OtpReqModel& data, Reply<OtpResModel> callback) {
    // The slot is filled before the request is queued, so it is ready however soon the reply
    // arrives.
    OnResponseGetOtp = std::move(callback);
    NetApp::ShowLoader(kRequestingOtp);
    WebRPC(std::string(RPC::GET_OTP), json::ToJson(data));
}

// Shows no loader, and OnValidateReferral accordingly hides none.
void RpcController::ValidateReferral(const std::string& referralCode, ValidateReferralReply callback) {
    OnResponseValidateReferral = std::move(callback);
    WebRPC(std::string(RPC::VALIDATE_REFERRAL), json::ToJson(RpcMap{{"ReferralCode", referralCode}}));
}

void RpcController::RegisterUser(const RegisterReqModel& data, Reply<UserProfileModel> callback) {
    OnResponseRegisterUser = std::move(callback);
    NetApp::ShowLoader(kRegisteringUser);
    WebRPC(std::string(RPC::REGISTER_USER), json::ToJson(data));
}

// `data` is taken by value because the device id is filled in here, replacing whatever the caller
// put there. Both slots are overwritten, so an empty `onFailed` also removes the one left by an
// earlier login.
void RpcController::LoginUser(LoginReqModel data, Reply<UserProfileModel> callback, std::function<void()> onFailed) {
    OnResponseLoginUser = std::move(callback);
    OnLoginFailed = std::move(onFailed);
    data.DeviceId = NetApp::GetDeviceId();
    WebRPC(std::string(RPC::LOGIN_USER), json::ToJson(data));
}

void RpcController::RetrievePin(const RetrievePinReqModel& data, Reply<RetrievePinResModel> callback) {
    OnResponseRetrievePin = std::move(callback);
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::RETRIEVE_PIN), json::ToJson(data));
}

void RpcController::ChangePassword(const ChangePinReqModel& data, Reply<ChangePinResModel> callback) {
    OnResponseChangePassword = std::move(callback);
    NetApp::ShowLoader(kRequestingOtp);
    WebRPC(std::string(RPC::PIN_CHANGE), json::ToJson(data));
}

// There is no callback: the outcome is announced through EventDelegateEditProfile or
// EventDelegateEditProfileRefused. A reply that is accepted but does not parse raises neither. The
// Guid always comes from the stored user, not from the caller.
void RpcController::EditProfile(EditProfileReqModel data) {
    data.Guid = StoredUser().Guid;
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::EDIT_PROFILE), json::ToJson(data));
}

void RpcController::GetUserData(const std::string& userId, Reply<UserProfileModel> callback) {
    OnResponseGetUserData = std::move(callback);
    WebRPC(std::string(RPC::GET_PROFILE), json::ToJson(RpcMap{{"UserId", userId}}));
}

void RpcController::GetGameWinDetails(GameWinType gameWinType, ListReply<GameDetails> callback) {
    OnResponseGetGameWinDetails = std::move(callback);
    NetApp::ShowDataLoader();
    RpcMap map = UserMap();
    map.emplace_back("WinType", std::string(json::EnumName(gameWinType)));
    WebRPC(std::string(RPC::GET_GAME_WIN_DETAILS), json::ToJson(map));
}

// ---- replies --------------------------------------------------------------------------------

void RpcController::OnGetOtp(const BaseDataModel& r) {
    NetApp::HideLoader();
    if (Refused(r)) return;
    if (auto otp = Read<OtpResModel>(r)) Call(OnResponseGetOtp, *otp);
}

// A refusal is an ordinary answer here, so the Refused test and its toast are left out; the
// callback gets the status and message in both cases and decides what to show.
void RpcController::OnValidateReferral(const BaseDataModel& r) {
    Call(OnResponseValidateReferral, r.Status, MessageOf(r));
}

// Ends a sign-in in a fixed order: parse, store, post the device data, connect the user, then run
// the screen's callback. A failure to store is only logged and the sign-in goes on. With no server
// manager it stops after the device data, so the profile is already stored but the callback never
// runs.
void RpcController::CompleteSignIn(const BaseDataModel& r, bool isLogin) {
    auto profile = Read<UserProfileModel>(r);
    if (!profile) return;
    // Set before storing, so that the saved profile and the copy given to the callback both carry
    // it, whatever the reply held.
    profile->userType = UserType::Registered;
    if (auto stored = PreferenceManager::SetUserProfile(*profile); !stored)
        LogLine("rpc: the signed-in profile was not stored: " + stored.error());
    UpdateDeviceInfo();
    auto* server = ServerManager::Instance();
    if (!server) return;
    // The server must know the user of this connection before anything else; the screen's
    // callback runs once it has confirmed that (a refusal only ends the sign-in here).
    server->ConnectUser(
        profile->UserId,
        [this, user = *profile, isLogin] {
            // `user` is a copy because `profile` is local and the confirmation may come after
            // CompleteSignIn has returned; `this` is a plain pointer, so the controller must still
            // exist then. The callback runs before the current game is requested, and a
            // registration makes no such request.
            Call(isLogin ? OnResponseLoginUser : OnResponseRegisterUser, user);
            if (isLogin) GetCurrentGame(user.UserId);
        },
        [] { LogLine("rpc: the server refused to connect the signed-in user"); });
}

void RpcController::OnRegisterUser(const BaseDataModel& r) {
    NetApp::HideLoader();
    // Tests Status directly instead of calling Refused, because a refused registration must also
    // drop the saved login and the Google session before its message is shown.
    if (!r.Status) {
        PreferenceManager::ClearLoginCred();
        NetApp::SignOutGoogle();
        NetApp::ShowToast(MessageOf(r));
        return;
    }
    CompleteSignIn(r, false);
}

void RpcController::OnLoginUser(const BaseDataModel& r) {
    NetApp::HideLoader();
    // Only a refusal reaches OnLoginFailed. A profile that does not parse, or a user the server
    // then refuses to connect, runs neither login callback.
    if (Refused(r)) {
        Call(OnLoginFailed);
        return;
    }
    CompleteSignIn(r, true);
}

void RpcController::OnRetrievePin(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    // The message of an accepted reply is shown too, before the record is read, so the toast
    // appears even if the record does not parse.
    NetApp::ShowToast(MessageOf(r));
    if (auto pin = Read<RetrievePinResModel>(r)) Call(OnResponseRetrievePin, *pin);
}

void RpcController::OnChangePassword(const BaseDataModel& r) {
    NetApp::HideLoader();
    if (Refused(r)) return;
    auto changed = Read<ChangePinResModel>(r);
    if (!changed) return;
    UserProfileUpdate update;
    update.Pin = changed->Pin;
    if (auto stored = PreferenceManager::UpdateUserProfile(update); !stored)
        LogLine("rpc: the new PIN was not stored in the profile: " + stored.error());
    auto credentials = PreferenceManager::GetLoginCred();
    // The saved login is replaced only if one with a mobile number exists, so changing a PIN does
    // not create saved credentials where there were none. The number is taken from the reply, not
    // from the old record.
    if (credentials && !credentials->MobNo.empty()) {
        LoginReqModel replaced;
        replaced.MobNo = changed->MobNo;
        replaced.Pin = changed->Pin;
        if (auto saved = PreferenceManager::SaveLoginCred(replaced); !saved)
            LogLine("rpc: the new PIN was not stored in the credentials: " + saved.error());
    }
    Call(OnResponseChangePassword, *changed);
}

void RpcController::OnEditProfile(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) {
        EventDelegateEditProfileRefused.Invoke(MessageOf(r));
        return;
    }
    auto edited = Read<EditProfileResModel>(r);
    if (!edited) return;
    // The old profile has to be read before UpdateUserProfile below changes the lock flag. Banners
    // go out only on the step from unlocked to locked: stored false and reply true raises the
    // event, while true and true, or no stored profile, does not.
    const auto stored = PreferenceManager::GetUserProfile();
    if (stored && !stored->IsProfileLock && edited->IsProfileLock)
        OnBannerResponse.Invoke(PreferenceManager::GetBannerData());
    UserProfileUpdate update;
    update.PPic = edited->PPic;
    update.UName = edited->UName;
    update.CountryId = edited->CountryId;
    update.MobNo = edited->MobNo;
    update.ReferredBy = edited->ReferredBy;
    update.IsProfileLock = edited->IsProfileLock;
    if (auto saved = PreferenceManager::UpdateUserProfile(update); !saved)
        LogLine("rpc: the edited profile was not stored: " + saved.error());
    // Raised after the update, and also when saving failed, so listeners should take the new
    // values from the argument.
    EventDelegateEditProfile.Invoke(*edited);
}

void RpcController::OnGetUserData(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    auto profile = Read<UserProfileModel>(r);
    if (!profile) return;
    // Tested before anything is stored, so a closed account's profile does not replace the saved
    // one, and neither the event nor the callback runs.
    if (!profile->IsActive) {
        NetApp::ForceLogout(MessageOf(r));  // a closed account: sign out on this device
        return;
    }
    profile->userType = UserType::Registered;
    if (auto stored = PreferenceManager::SetUserProfile(*profile); !stored)
        LogLine("rpc: the profile was not stored: " + stored.error());
    EventUserProfileUpdated.Invoke();
    Call(OnResponseGetUserData, *profile);
}

void RpcController::OnGetGameWinDetails(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto games = ReadOrEmpty<std::vector<GameDetails>>(r)) Call(OnResponseGetGameWinDetails, *games);
}

void RpcController::OnLogout(const BaseDataModel& r) { NetApp::ForceLogout(MessageOf(r)); }

}  // namespace ludo
