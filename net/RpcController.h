#pragma once
// RpcController: the app's one RPC client (RpcController::Instance), living with the other
// long-lived objects. Each named request operation stores the caller's reply callback in that
// RPC's one slot, shows its loader if it has one, and hands the request to WebRPC. WebRPC keeps a
// pending list: a request whose name is already pending is not queued again, and the whole list
// is sent, once and in order, when the connection is confirmed. Replies come back through the
// server manager to RpcResponse and find their handler by the RPC name (any letter case); the
// handler hides the loader, shows a refused reply's Message as a toast, and otherwise parses the
// reply record, applies the side effects (stored preferences, follow-up requests, events) and
// calls the slot. Two requests of one RPC in flight both answer to the second caller: there is
// no request id.
//
// The HTTP form posts of the back end live here too (see RpcHttp.cpp): they bypass the hub and
// the pending list; their completions arrive on the main thread.
//
// A reply that does not parse, or finds an empty slot, is dropped (after its loader is hidden).
// Main thread only. Warning: callbacks and event listeners run inside RpcResponse; they may
// start new requests but must not destroy this object.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/wire/AccountEnums.h"
#include "core/wire/Envelope.h"
#include "core/wire/HttpRecords.h"
#include "core/wire/RpcRecords.h"
#include "core/wire/StartupRecords.h"
#include "net/ClientSettings.h"
#include "platform/http/HttpClient.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"

namespace ludo {

class RpcController : public ui::Behaviour {
public:
    template <class T>
    using Reply = std::function<void(const T&)>;
    template <class T>
    using ListReply = std::function<void(const std::vector<T>&)>;
    using ValidateReferralReply = std::function<void(bool status, const std::string& message)>;
    using OnApiSuccessMaintenanceAndUpdate =
        std::function<void(const RpcResponseModel& reply, const std::optional<MaintenanceUpdateModel>& startup)>;
    using OnApiFailureMaintenanceAndUpdate = std::function<void(const std::string& error)>;
    using OnApiSuccessKyc = std::function<void(const KycModel& kyc)>;
    using OnApiFailureKyc = std::function<void(const std::string& message)>;

    explicit RpcController(ClientSettings settings = {});
    ~RpcController() override;

    static RpcController* Instance() { return instance_; }

    // --- events ---
    // An edit-profile reply newly locked the profile: the stored banners.
    static inline Event<const std::vector<BannerDataModel>&> OnBannerResponse;
    // The start-up reply stored a new screen scale.
    static inline Event<> OnGetScaleRatio;
    Event<const EditProfileResModel&> EventDelegateEditProfile;
    Event<const std::string&> EventDelegateEditProfileRefused;  // the refusal's message (after its toast)
    Event<const UserCoinBalanceResModel&> EventDelegateClaimGiftRes;
    Event<const std::string&> EventDelegateProfilePicUpdated;  // the new picture address
    Event<> EventUserProfileUpdated;
    Event<double> EventWithdrawAmount;  // coins
    Event<const OnlinePlayers&> EventGetOnlinePlayers;
    Event<double> EventWithdrawRequestResponse;  // coins

    // --- the layer ---
    // Queues the request (unless one of that name is pending) and sends the list once connected.
    void WebRPC(const std::string& rpcName, json::Json data, int actionCode = 0);
    // Adds (unless the name is pending) or removes the first request of that name.
    const std::vector<RpcRequestModel>& ManageRPCRequest(const RpcRequestModel& rpcData, bool IsRequestToAdd);
    const std::vector<RpcRequestModel>& RpcRequestsList() const { return rpcRequestsList_; }
    // The reply handler (attached to the server manager when this object starts).
    void RpcResponse(const BaseDataModel& responseData);
    // True when RpcResponse has a handler for the name (any letter case).
    static bool HandlesReply(std::string_view rpcName);

    // --- account and profile ---
    void GetOtp(const OtpReqModel& data, Reply<OtpResModel> callback);
    void ValidateReferral(const std::string& referralCode, ValidateReferralReply callback);
    void RegisterUser(const RegisterReqModel& data, Reply<UserProfileModel> callback);
    void LoginUser(LoginReqModel data, Reply<UserProfileModel> callback, std::function<void()> onFailed);
    void RetrievePin(const RetrievePinReqModel& data, Reply<RetrievePinResModel> callback);
    void ChangePassword(const ChangePinReqModel& data, Reply<ChangePinResModel> callback);
    void EditProfile(EditProfileReqModel data);
    void GetUserData(const std::string& userId, Reply<UserProfileModel> callback);
    void GetGameWinDetails(GameWinType gameWinType, ListReply<GameDetails> callback);

    // --- wallet and KYC ---
    void GetUserCoinBalance(Reply<UserCoinBalanceResModel> callback);
    void GetWithdrawOtp(Reply<OtpResModel> callback);
    void WithdrawAmount(WithdrawAmountReqModel data);
    void GetWithdrawHistory(ListReply<WithdrawHistoryModel> callback);
    void CancelWithdraw(const WithdrawHistoryModel& record, Reply<WithdrawHistoryModel> callback);
    void GetKycData(Reply<KycModel> callback);
    // The one-use token the KYC form must carry; asked for right before each KYC post.
    void GetKycUploadToken(Reply<KycUploadTokenModel> callback);
    void GetShopPlan(const RpcMap& data, ListReply<PlanModel> callback);
    void GetGiftList(const RpcMap& data);
    void WithdrawGift(const RpcMap& data);

    // --- lobby, tables and content ---
    void GetOnlineGameBetlist(const OnlineGameBetReqModel& data, ListReply<OnlineGameBetResModel> callback);
    void CreatePvtTable(const CreatePvtTblReqModel& data, Reply<CreatePvtTblResModel> callback);
    void JoinPvtTable(const JoinPvtTblReqModel& data, Reply<JoinPvtTblResModel> callback);
    void GetPrivateGameInfo(const std::string& roomCode, Reply<PvtTblInfoModel> callback);
    void GetCurrentGame(const std::string& userId);
    void GetOnlinePlayers();
    void GetNoticeData(const RpcMap& data, Reply<NoticeModel> callback);
    void GetLeaderboardRules(Reply<NoticeModel> callback);
    void GetGameRules(ListReply<GameRulesModel> callback);
    void GetLeaderboardList(const RpcMap& data, Reply<LeaderboardDataModel> callback,
                            ListReply<LeaderBoardPrevious> previousMonthCallback);
    void GetLeaderboardWinList(const RpcMap& data, Reply<LeaderBoardWin> callback);
    void GetContactUsData();
    void CheckForUpdate(const RpcMap& data, Reply<UpdateAppModel> callback);
    void UpdateFcmToken(const std::string& token);

    // --- HTTP endpoints ---
    void CheckForMaintenanceAndUpdateApi(OnApiSuccessMaintenanceAndUpdate success,
                                         OnApiFailureMaintenanceAndUpdate failure);
    void UpdateDeviceInfo();
    // `uploadToken` comes from GetKycUploadToken: the back end takes the form only with it.
    void KycApi(OnApiSuccessKyc success, OnApiFailureKyc failure, const KycModel& data,
                const std::string& uploadToken = {});
    void UploadMediaApi(const UploadMediaModel& data);

    // --- reply slots: the callback of the last caller of each RPC ---
    Reply<PvtTblInfoModel> OnResponseGetPrivateGameInfo;
    ListReply<GameRulesModel> OnResponseGetGameRules;
    Reply<NoticeModel> OnResponseGetLeaderboardRules;
    ListReply<PlanModel> OnResponseGetShopPlan;
    Reply<NoticeModel> OnResponseNoticeData;
    Reply<UpdateAppModel> OnResponseUpdateApp;
    Reply<ChangePinResModel> OnResponseChangePassword;
    Reply<LeaderBoardWin> OnResponseGetLeaderboardWinList;
    Reply<LeaderboardDataModel> OnResponseGetLeaderboardList;
    ListReply<LeaderBoardPrevious> OnResponseGetLeaderboardPrevMonthData;
    ValidateReferralReply OnResponseValidateReferral;
    Reply<OtpResModel> OnResponseGetOtp;
    Reply<UserProfileModel> OnResponseRegisterUser;
    Reply<UserProfileModel> OnResponseLoginUser;
    std::function<void()> OnLoginFailed;
    Reply<RetrievePinResModel> OnResponseRetrievePin;
    Reply<UserCoinBalanceResModel> OnResponseGetUserCoinBalance;
    Reply<UserProfileModel> OnResponseGetUserData;
    ListReply<OnlineGameBetResModel> OnResponseGetOnlineGameBetlist;
    Reply<CreatePvtTblResModel> OnResponseCreatePvtTable;
    Reply<JoinPvtTblResModel> OnResponseJoinPvtTable;
    Reply<OtpResModel> OnResGetWithdrawOtp;
    ListReply<WithdrawHistoryModel> OnResponseWithdrawlList;
    Reply<WithdrawHistoryModel> OnResponseCancelWithdraw;
    Reply<KycModel> OnResponseGetKycData;
    Reply<KycUploadTokenModel> OnResponseGetKycUploadToken;
    ListReply<GameDetails> OnResponseGetGameWinDetails;

    // Loader texts of the requests.
    static constexpr const char* kRequestingOtp = "Requesting OTP";
    static constexpr const char* kRegisteringUser = "Registering User";
    static constexpr const char* kProfilePictureUpdated = "Profile picture updated successfully!";

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    using Handler = void (RpcController::*)(const BaseDataModel&);
    static const std::unordered_map<std::string, Handler>& Handlers();

    // Sends every pending request, in order, and empties the list.
    void SendPendingRequests();
    // The sign-in completion shared by "loginuser" and "registeruser".
    void CompleteSignIn(const BaseDataModel& reply, bool isLogin);
    // A form post; `handle` runs on the main thread with the result.
    void PostForm(std::string url, HttpFields fields, std::function<void(const HttpResult&)> handle);

    // Reply handlers, one per RPC name.
    void OnGetOtp(const BaseDataModel& r);
    void OnValidateReferral(const BaseDataModel& r);
    void OnRegisterUser(const BaseDataModel& r);
    void OnLoginUser(const BaseDataModel& r);
    void OnRetrievePin(const BaseDataModel& r);
    void OnChangePassword(const BaseDataModel& r);
    void OnEditProfile(const BaseDataModel& r);
    void OnGetUserData(const BaseDataModel& r);
    void OnGetGameWinDetails(const BaseDataModel& r);
    void OnLogout(const BaseDataModel& r);
    void OnGetUserCoinBalance(const BaseDataModel& r);
    void OnGetWithdrawOtp(const BaseDataModel& r);
    void OnWithdrawAmount(const BaseDataModel& r);
    void OnWithdrawHistory(const BaseDataModel& r);
    void OnCancelWithdraw(const BaseDataModel& r);
    void OnGetKycData(const BaseDataModel& r);
    void OnGetKycUploadToken(const BaseDataModel& r);
    void OnGetShopPlan(const BaseDataModel& r);
    void OnGetGiftList(const BaseDataModel& r);
    void OnWithdrawGift(const BaseDataModel& r);
    void OnGetOnlineGameBetlist(const BaseDataModel& r);
    void OnCreatePvtTable(const BaseDataModel& r);
    void OnJoinPvtTable(const BaseDataModel& r);
    void OnGetPrivateGameInfo(const BaseDataModel& r);
    void OnGetCurrentGame(const BaseDataModel& r);
    void OnGetOnlinePlayers(const BaseDataModel& r);
    void OnGetNoticeData(const BaseDataModel& r);
    void OnGetLeaderboardRules(const BaseDataModel& r);
    void OnGetGameRules(const BaseDataModel& r);
    void OnGetLeaderboardList(const BaseDataModel& r);
    void OnGetLeaderboardPrevious(const BaseDataModel& r);
    void OnGetLeaderboardWinList(const BaseDataModel& r);
    void OnBannerList(const BaseDataModel& r);
    void OnGetContactUsData(const BaseDataModel& r);
    void OnCheckForUpdate(const BaseDataModel& r);

    static inline RpcController* instance_ = nullptr;
    ClientSettings settings_;
    std::vector<RpcRequestModel> rpcRequestsList_;
    std::unique_ptr<HttpClient> http_;
    ListenerId reconnectListener_ = 0;
};

}  // namespace ludo
