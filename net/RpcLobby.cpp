// The lobby, table and content RPCs of RpcController: stakes, private tables, the running-game
// recovery, online counts, notices, rules, leaderboards, banners, the app configuration, the
// update check and the push token.
#include "app/Constant.h"
#include "core/wire/RpcNames.h"
#include "net/RpcController.h"
#include "net/RpcReply.h"
#include "platform/device/Device.h"

namespace ludo {

using namespace rpc_reply;

// ---- requests -------------------------------------------------------------------------------

void RpcController::GetOnlineGameBetlist(const OnlineGameBetReqModel& data, ListReply<OnlineGameBetResModel> callback) {
    // There is one slot per kind of request. A second call before the reply arrives replaces the
    // first caller's callback, and OnGetOnlineGameBetlist does not empty the slot after use.
    OnResponseGetOnlineGameBetlist = std::move(callback);
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::GET_ONLINE_GAME_BETLIST), json::ToJson(data));
}

void RpcController::CreatePvtTable(const CreatePvtTblReqModel& data, Reply<CreatePvtTblResModel> callback) {
    OnResponseCreatePvtTable = std::move(callback);
    // OnCreatePvtTable takes this loader down before it looks at the reply, so a refusal or an
    // unreadable reply ends the wait too.
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::CREATE_PVT_TABLE), json::ToJson(data));
}

void RpcController::JoinPvtTable(const JoinPvtTblReqModel& data, Reply<JoinPvtTblResModel> callback) {
    OnResponseJoinPvtTable = std::move(callback);
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::JOIN_PVT_TABLE), json::ToJson(data));
}

void RpcController::GetPrivateGameInfo(const std::string& roomCode, Reply<PvtTblInfoModel> callback) {
    OnResponseGetPrivateGameInfo = std::move(callback);
    // UserMap supplies the stored user's UserId and the room code joins it as TblId, so code
    // "1234" gives a request with UserId and TblId "1234". No loader is raised here.
    RpcMap map = UserMap();
    map.emplace_back("TblId", roomCode);
    WebRPC(std::string(RPC::PRIVATE_TABLE_GET), json::ToJson(map));
}

// The user id comes from the caller, not from the stored profile. There is no callback either:
// OnGetCurrentGame acts on the answer itself by storing the table and opening the game screen.
void RpcController::GetCurrentGame(const std::string& userId) {
    WebRPC(std::string(RPC::CURRENT_GAME), json::ToJson(RpcMap{{"UserId", userId}}));
}

// The request carries a null payload, and the count comes back through EventGetOnlinePlayers, so
// several screens can listen at once.
void RpcController::GetOnlinePlayers() { WebRPC(std::string(RPC::GET_ONLINE_PLAYERS), nullptr); }

void RpcController::GetNoticeData(const RpcMap& data, Reply<NoticeModel> callback) {
    OnResponseNoticeData = std::move(callback);
    WebRPC(std::string(RPC::GET_NOTICE), json::ToJson(data));
}

void RpcController::GetLeaderboardRules(Reply<NoticeModel> callback) {
    OnResponseGetLeaderboardRules = std::move(callback);
    WebRPC(std::string(RPC::LEADER_BOARD_RULES), nullptr);
}

void RpcController::GetGameRules(ListReply<GameRulesModel> callback) {
    OnResponseGetGameRules = std::move(callback);
    WebRPC(std::string(RPC::GAME_RULES), nullptr);
}

void RpcController::GetLeaderboardList(const RpcMap& data, Reply<LeaderboardDataModel> callback,
                                       ListReply<LeaderBoardPrevious> previousMonthCallback) {
    // Both slots are filled before the single request goes out. The board and the previous months
    // are delivered by separate handlers, OnGetLeaderboardList and OnGetLeaderboardPrevious, and
    // each uses its own slot.
    OnResponseGetLeaderboardList = std::move(callback);
    OnResponseGetLeaderboardPrevMonthData = std::move(previousMonthCallback);
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::GET_LEADERBOARD_LIST), json::ToJson(data));
}

void RpcController::GetLeaderboardWinList(const RpcMap& data, Reply<LeaderBoardWin> callback) {
    OnResponseGetLeaderboardWinList = std::move(callback);
    NetApp::ShowDataLoader();
    WebRPC(std::string(RPC::LEADER_BOARD_WIN), json::ToJson(data));
}

// The reply is stored in PreferenceManager instead of going to a callback. KycApi and
// UploadMediaApi build their addresses from the BaseUrl of that stored record, so they depend on
// it.
void RpcController::GetContactUsData() {
    const auto& device = Device::Profile();
    WebRPC(std::string(RPC::GET_CONTACT_US_DATA),
           json::ToJson(RpcMap{{"AppVer", device.AppVersion}, {"Platform", device.Platform}}));
}

void RpcController::CheckForUpdate(const RpcMap& data, Reply<UpdateAppModel> callback) {
    OnResponseUpdateApp = std::move(callback);
    WebRPC(std::string(RPC::CHECK_FOR_UPDATE), json::ToJson(data));
}

void RpcController::UpdateFcmToken(const std::string& token) {
    // With no stored profile, StoredUser gives a default record, and the token is then sent with
    // that record's UserId.
    WebRPC(std::string(RPC::UPDATE_FCM_TOKEN),
           json::ToJson(RpcMap{{"UserId", StoredUser().UserId}, {"DeviceId", NetApp::GetDeviceId()}, {"DeviceToken", token}}));
}

// ---- replies --------------------------------------------------------------------------------

void RpcController::OnGetOnlineGameBetlist(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    // The callback runs only for a reply that was accepted and could be read. A refusal ends in a
    // toast and a misfit in a log line, so the caller gets no failure signal through this slot.
    if (auto bets = Read<std::vector<OnlineGameBetResModel>>(r)) Call(OnResponseGetOnlineGameBetlist, *bets);
}

void RpcController::OnCreatePvtTable(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto table = Read<CreatePvtTblResModel>(r)) Call(OnResponseCreatePvtTable, *table);
}

void RpcController::OnJoinPvtTable(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    // The reply record has no fields: a reply without data is as good as an empty object.
    if (auto joined = ReadOrEmpty<JoinPvtTblResModel>(r)) Call(OnResponseJoinPvtTable, *joined);
}

void RpcController::OnGetPrivateGameInfo(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto info = Read<PvtTblInfoModel>(r)) Call(OnResponseGetPrivateGameInfo, *info);
}

void RpcController::OnGetCurrentGame(const BaseDataModel& r) {
    NetApp::HideLoader();
    // Refused is not used here because it shows a toast even for an empty message. This lookup
    // stays silent unless the server gave a reason.
    if (!r.Status) {
        if (!MessageOf(r).empty()) NetApp::ShowToast(MessageOf(r));
        return;
    }
    // Testing for null before Read also keeps this normal answer out of the log, where Read would
    // report it as a dropped reply.
    if (r.Data.is_null()) return;  // no running game
    auto game = Read<CurrentGameDataModel>(r);
    if (!game) return;
    // The table information must be stored before the game screen loads. When
    // SetTableInfoFromCurrentGame returns false, the player stays on the present screen.
    if (PreferenceManager::SetTableInfoFromCurrentGame(*game)) NetApp::LoadScreen(Constant::SCENE_GAME);
}

void RpcController::OnGetOnlinePlayers(const BaseDataModel& r) {
    NetApp::HideLoader();
    if (Refused(r)) return;
    if (auto players = Read<OnlinePlayers>(r)) EventGetOnlinePlayers.Invoke(*players);
}

void RpcController::OnGetNoticeData(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto notice = Read<NoticeModel>(r)) Call(OnResponseNoticeData, *notice);
}

void RpcController::OnGetLeaderboardRules(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto rules = Read<NoticeModel>(r)) Call(OnResponseGetLeaderboardRules, *rules);
}

void RpcController::OnGetGameRules(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto rules = Read<std::vector<GameRulesModel>>(r)) Call(OnResponseGetGameRules, *rules);
}

void RpcController::OnGetLeaderboardList(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto board = Read<LeaderboardDataModel>(r)) Call(OnResponseGetLeaderboardList, *board);
}

// This is the second half of GetLeaderboardList. It does not wait for the board, so the two
// callbacks must not rely on the order in which they run.
void RpcController::OnGetLeaderboardPrevious(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto months = Read<std::vector<LeaderBoardPrevious>>(r)) Call(OnResponseGetLeaderboardPrevMonthData, *months);
}

void RpcController::OnGetLeaderboardWinList(const BaseDataModel& r) {
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto board = Read<LeaderBoardWin>(r)) Call(OnResponseGetLeaderboardWinList, *board);
}

void RpcController::OnBannerList(const BaseDataModel& r) {
    // Banners are optional content: a refusal or a reply without data ends here with no toast and
    // no log line, and the banners already stored are left alone.
    if (!r.Status || r.Data.is_null()) return;
    if (auto banners = Read<std::vector<BannerDataModel>>(r)) PreferenceManager::SetBannerData(*banners);
}

void RpcController::OnGetContactUsData(const BaseDataModel& r) {
    // A refused or empty answer leaves the stored contact record as it is, so a BaseUrl received
    // earlier stays in use for the uploads.
    if (!r.Status || r.Data.is_null()) return;
    if (auto contact = Read<ContactModel>(r)) PreferenceManager::SetContactUsData(*contact);
}

void RpcController::OnCheckForUpdate(const BaseDataModel& r) {
    // CheckForUpdate raises no loader itself, so what this takes down is a loader that was shown
    // elsewhere.
    NetApp::HideDataLoader();
    if (Refused(r)) return;
    if (auto update = Read<UpdateAppModel>(r)) Call(OnResponseUpdateApp, *update);
}

}  // namespace ludo
