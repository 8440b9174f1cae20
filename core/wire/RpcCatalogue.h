#pragma once
// The RPC catalogue as data: for every RPC name, who sends it, what the request carries and
// what the reply's Data holds. The server checks against it that every name is answered with
// the right record; the client checks that every reply name reaches a handler.
// Record names are the C++ type names of the wire headers (RpcNames.h, Rpc*Records.h,
// AccountRecords.h).
#include <array>
#include <string_view>
#include <vector>

#include "core/wire/RpcNames.h"

namespace ludo {

enum class RpcOrigin : int {
    Client,     // the client sends it and the server answers under the same name
    Server,     // the server sends it unasked (or as the answer to another request)
    Declared,   // named but never sent by this client; a reply is ignored
    Broadcast,  // a room broadcast method, not an RPC
};

enum class RpcRequestKind : int {
    None,    // no request data
    Record,  // the record named by `Request`
    Map,     // a text-to-text map with the keys `MapKeys`
};

enum class RpcDataShape : int {
    None,    // Data is not read (Status and Message only, or no reply at all)
    Object,  // one record named by `Reply`
    List,    // a JSON list of records named by `Reply`
};

struct RpcCatalogueEntry {
    std::string_view Constant;  // the RPC:: constant's name
    std::string_view Name;      // the wire name
    RpcOrigin Origin;
    RpcRequestKind RequestKind;
    std::string_view Request;   // request record type, for RequestKind::Record
    std::string_view MapKeys;   // comma-separated map keys in order, for RequestKind::Map ("" = empty map)
    std::string_view Reply;     // reply record type; empty for RpcDataShape::None
    RpcDataShape ReplyShape;
    bool ClientHandlesReply;    // the client has a reply handler for this name
};

namespace rpc_catalogue_detail {
using O = RpcOrigin;
using K = RpcRequestKind;
using S = RpcDataShape;
}  // namespace rpc_catalogue_detail

// Every name of the RPC holder, in its order.
inline constexpr std::array<RpcCatalogueEntry, 40> kRpcCatalogue = [] {
    using namespace rpc_catalogue_detail;
    return std::array<RpcCatalogueEntry, 40>{{
        {"GAME_RULES", RPC::GAME_RULES, O::Client, K::None, "", "", "GameRulesModel", S::List, true},
        {"LEADER_BOARD_RULES", RPC::LEADER_BOARD_RULES, O::Client, K::None, "", "", "NoticeModel", S::Object, true},
        {"CHECK_FOR_UPDATE", RPC::CHECK_FOR_UPDATE, O::Client, K::Map, "", "", "UpdateAppModel", S::Object, true},
        {"PIN_CHANGE", RPC::PIN_CHANGE, O::Client, K::Record, "ChangePinReqModel", "", "ChangePinResModel", S::Object, true},
        {"GET_SHOP_PLAN", RPC::GET_SHOP_PLAN, O::Client, K::Map, "", "UserId", "PlanModel", S::List, true},
        {"GET_CONTACT_US_DATA", RPC::GET_CONTACT_US_DATA, O::Client, K::Map, "", "AppVer,Platform", "ContactModel", S::Object, true},
        {"GET_ONLINE_PLAYERS", RPC::GET_ONLINE_PLAYERS, O::Client, K::None, "", "", "OnlinePlayers", S::Object, true},
        {"GET_OTP", RPC::GET_OTP, O::Client, K::Record, "OtpReqModel", "", "OtpResModel", S::Object, true},
        {"VALIDATE_REFERRAL", RPC::VALIDATE_REFERRAL, O::Client, K::Map, "", "ReferralCode", "", S::None, true},
        {"REGISTER_USER", RPC::REGISTER_USER, O::Client, K::Record, "RegisterReqModel", "", "UserProfileModel", S::Object, true},
        {"LOGIN_USER", RPC::LOGIN_USER, O::Client, K::Record, "LoginReqModel", "", "UserProfileModel", S::Object, true},
        {"RETRIEVE_PIN", RPC::RETRIEVE_PIN, O::Client, K::Record, "RetrievePinReqModel", "", "RetrievePinResModel", S::Object, true},
        {"EDIT_PROFILE", RPC::EDIT_PROFILE, O::Client, K::Record, "EditProfileReqModel", "", "EditProfileResModel", S::Object, true},
        {"GET_USER_COIN_BALANCE", RPC::GET_USER_COIN_BALANCE, O::Client, K::Map, "", "UserId,Guid", "UserCoinBalanceResModel", S::Object, true},
        {"GET_ONLINE_GAME_BETLIST", RPC::GET_ONLINE_GAME_BETLIST, O::Client, K::Record, "OnlineGameBetReqModel", "", "OnlineGameBetResModel", S::List, true},
        {"CREATE_PVT_TABLE", RPC::CREATE_PVT_TABLE, O::Client, K::Record, "CreatePvtTblReqModel", "", "CreatePvtTblResModel", S::Object, true},
        {"JOIN_PVT_TABLE", RPC::JOIN_PVT_TABLE, O::Client, K::Record, "JoinPvtTblReqModel", "", "JoinPvtTblResModel", S::Object, true},
        {"GET_GAME_INFO", RPC::GET_GAME_INFO, O::Declared, K::None, "", "", "GameInfoResModel", S::Object, false},
        {"UPDATE_USER_PEER", RPC::UPDATE_USER_PEER, O::Declared, K::Map, "", "UserId,IsLogout", "", S::None, false},
        {"GET_PROFILE", RPC::GET_PROFILE, O::Client, K::Map, "", "UserId", "UserProfileModel", S::Object, true},
        {"GIFT_LIST", RPC::GIFT_LIST, O::Client, K::Map, "", "", "GiftModel", S::List, true},
        {"WITHDRAWAL_REQUEST", RPC::WITHDRAWAL_REQUEST, O::Client, K::Map, "", "UserId,ID", "UserCoinBalanceResModel", S::Object, true},
        {"WITHDRAWAL_LIST", RPC::WITHDRAWAL_LIST, O::Client, K::Map, "", "UserId", "WithdrawHistoryModel", S::List, true},
        {"GET_KYC_DATA", RPC::GET_KYC_DATA, O::Client, K::Map, "", "UserId", "KycModel", S::Object, true},
        {"CURRENT_GAME", RPC::CURRENT_GAME, O::Client, K::Map, "", "UserId", "CurrentGameDataModel", S::Object, true},
        {"GET_GAME_WIN_DETAILS", RPC::GET_GAME_WIN_DETAILS, O::Client, K::Map, "", "UserId,WinType", "GameDetails", S::List, true},
        {"GET_NOTICE", RPC::GET_NOTICE, O::Client, K::Map, "", "", "NoticeModel", S::Object, true},
        {"UPDATE_FCM_TOKEN", RPC::UPDATE_FCM_TOKEN, O::Client, K::Map, "", "UserId,DeviceId,DeviceToken", "", S::None, false},
        {"GET_WITHDRAW_OTP", RPC::GET_WITHDRAW_OTP, O::Client, K::Map, "", "UserId", "OtpResModel", S::Object, true},
        {"WITHDRAW_AMOUNT", RPC::WITHDRAW_AMOUNT, O::Client, K::Record, "WithdrawAmountReqModel", "", "WithdrawAmountResModel", S::Object, true},
        {"WITHDRAW_CANCEL", RPC::WITHDRAW_CANCEL, O::Client, K::Map, "", "UserId,Id", "WithdrawHistoryModel", S::Object, true},
        {"GET_LEADERBOARD_LIST", RPC::GET_LEADERBOARD_LIST, O::Client, K::Map, "", "UserId,Time", "LeaderboardDataModel", S::Object, true},
        {"LEADER_BOARD_PREVIOUS", RPC::LEADER_BOARD_PREVIOUS, O::Server, K::None, "", "", "LeaderBoardPrevious", S::List, true},
        {"LEADER_BOARD_WIN", RPC::LEADER_BOARD_WIN, O::Client, K::Map, "", "UserId,Time", "LeaderBoardWin", S::Object, true},
        {"N_LOGOUT", RPC::N_LOGOUT, O::Server, K::None, "", "", "", S::None, true},
        {"BANNER_LIST", RPC::BANNER_LIST, O::Server, K::None, "", "", "BannerDataModel", S::List, true},
        {"PRIVATE_TABLE_GET", RPC::PRIVATE_TABLE_GET, O::Client, K::Map, "", "UserId,TblId", "PvtTblInfoModel", S::Object, true},
        {"GET_KYC_UPLOAD_TOKEN", RPC::GET_KYC_UPLOAD_TOKEN, O::Client, K::Map, "", "UserId", "KycUploadTokenModel", S::Object, true},
        {"SEND_CHAT_MESSAGE", RPC::SEND_CHAT_MESSAGE, O::Broadcast, K::None, "", "", "", S::None, false},
        {"SEND_EMOJI", RPC::SEND_EMOJI, O::Broadcast, K::None, "", "", "", S::None, false},
    }};
}();

// The entry of an RPC name, matched without regard to letter case; nullptr when unknown.
const RpcCatalogueEntry* FindRpc(std::string_view name);

// The map keys of an entry, in order (empty for an empty map or a request without a map).
std::vector<std::string_view> RpcMapKeys(const RpcCatalogueEntry& entry);

}  // namespace ludo
