/*
 * Checks the RPC catalogue against the RPC name constants and against the record types that its
 * entries refer to by name. One test fixes the names and their order, others cover lookup by name
 * and the key lists of map requests. The consistency test walks every entry and uses KnownRecords
 * to turn a record name, which is only text in the catalogue, into a call that really reads that
 * type. A new RPC therefore usually needs a row in the name table and, if it brings a new record,
 * a row in KnownRecords.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "core/wire/AccountRecords.h"
#include "core/wire/RpcCatalogue.h"
#include "core/wire/RpcRecords.h"

namespace ludo {
namespace {

// The wire name cannot be derived from the constant, which is why each pair is spelled out:
// EDIT_PROFILE is sent as "editprofileguid" and GET_NOTICE as "notice". Most names are lower case,
// but "ChatMessage" and "SendEmoji" are not.
TEST(RpcCatalogue, every_rpc_constant_has_its_wire_name_and_one_entry_in_order) {
    struct Case { std::string_view constant; std::string_view value; std::string_view expected; };
    // Rows stand in catalogue order, because the loop below compares them by position.
    const Case cases[] = {
        {"GAME_RULES", RPC::GAME_RULES, "gamerules"},
        {"LEADER_BOARD_RULES", RPC::LEADER_BOARD_RULES, "leaderboardrules"},
        {"CHECK_FOR_UPDATE", RPC::CHECK_FOR_UPDATE, "checkforupdate"},
        {"PIN_CHANGE", RPC::PIN_CHANGE, "pinchange"},
        {"GET_SHOP_PLAN", RPC::GET_SHOP_PLAN, "shopplanlist"},
        {"GET_CONTACT_US_DATA", RPC::GET_CONTACT_US_DATA, "getcontactusdata"},
        {"GET_ONLINE_PLAYERS", RPC::GET_ONLINE_PLAYERS, "getonlineplayers"},
        {"GET_OTP", RPC::GET_OTP, "getotp"},
        {"VALIDATE_REFERRAL", RPC::VALIDATE_REFERRAL, "validatereferral"},
        {"REGISTER_USER", RPC::REGISTER_USER, "registeruser"},
        {"LOGIN_USER", RPC::LOGIN_USER, "loginuser"},
        {"RETRIEVE_PIN", RPC::RETRIEVE_PIN, "retrievepin"},
        {"EDIT_PROFILE", RPC::EDIT_PROFILE, "editprofileguid"},
        {"GET_USER_COIN_BALANCE", RPC::GET_USER_COIN_BALANCE, "getusercoinbalanceguid"},
        {"GET_ONLINE_GAME_BETLIST", RPC::GET_ONLINE_GAME_BETLIST, "getonlinegamebetlist"},
        {"CREATE_PVT_TABLE", RPC::CREATE_PVT_TABLE, "createpvttable"},
        {"JOIN_PVT_TABLE", RPC::JOIN_PVT_TABLE, "joinpvttable"},
        {"GET_GAME_INFO", RPC::GET_GAME_INFO, "getgameinfo"},
        {"UPDATE_USER_PEER", RPC::UPDATE_USER_PEER, "updateuserpeer"},
        {"GET_PROFILE", RPC::GET_PROFILE, "getprofile"},
        {"GIFT_LIST", RPC::GIFT_LIST, "giftlist"},
        {"WITHDRAWAL_REQUEST", RPC::WITHDRAWAL_REQUEST, "withdrawalrequest"},
        {"WITHDRAWAL_LIST", RPC::WITHDRAWAL_LIST, "withdrawallist"},
        {"GET_KYC_DATA", RPC::GET_KYC_DATA, "getkycdata"},
        {"CURRENT_GAME", RPC::CURRENT_GAME, "currentgame"},
        {"GET_GAME_WIN_DETAILS", RPC::GET_GAME_WIN_DETAILS, "getgamewindetails"},
        {"GET_NOTICE", RPC::GET_NOTICE, "notice"},
        {"UPDATE_FCM_TOKEN", RPC::UPDATE_FCM_TOKEN, "updatefcmtoken"},
        {"GET_WITHDRAW_OTP", RPC::GET_WITHDRAW_OTP, "getwithdrawotp"},
        {"WITHDRAW_AMOUNT", RPC::WITHDRAW_AMOUNT, "withdrawamountguid"},
        {"WITHDRAW_CANCEL", RPC::WITHDRAW_CANCEL, "withdrawcancel"},
        {"GET_LEADERBOARD_LIST", RPC::GET_LEADERBOARD_LIST, "getleaderboardlist"},
        {"LEADER_BOARD_PREVIOUS", RPC::LEADER_BOARD_PREVIOUS, "getleaderboardlistprevious"},
        {"LEADER_BOARD_WIN", RPC::LEADER_BOARD_WIN, "getwinleaderboardlist"},
        {"N_LOGOUT", RPC::N_LOGOUT, "n_logout"},
        {"BANNER_LIST", RPC::BANNER_LIST, "banner_list"},
        {"PRIVATE_TABLE_GET", RPC::PRIVATE_TABLE_GET, "getpvttable"},
        {"GET_KYC_UPLOAD_TOKEN", RPC::GET_KYC_UPLOAD_TOKEN, "getkycuploadtoken"},
        {"SEND_CHAT_MESSAGE", RPC::SEND_CHAT_MESSAGE, "ChatMessage"},
        {"SEND_EMOJI", RPC::SEND_EMOJI, "SendEmoji"},
    };
    // Must stop the test on a mismatch, as the loop uses one index for both lists and could
    // otherwise run past the end of the catalogue.
    ASSERT_EQ(std::size(cases), kRpcCatalogue.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The constant and the catalogue entry are each compared with the literal, so changing
        // both in the same way still fails.
        EXPECT_EQ(cases[i].value, cases[i].expected) << cases[i].constant;
        EXPECT_EQ(kRpcCatalogue[i].Constant, cases[i].constant);
        EXPECT_EQ(kRpcCatalogue[i].Name, cases[i].expected);
    }
}

// Only letter case is ignored. "login" does not match as a prefix of "loginuser", and a trailing
// space is not trimmed. A match gives back the catalogue's own spelling, so "chatmessage" finds
// "ChatMessage".
TEST(RpcCatalogue, reply_names_are_found_without_regard_to_letter_case) {
    struct Case { std::string_view name; std::string_view found; };
    const Case cases[] = {
        {"loginuser", "loginuser"}, {"LoginUser", "loginuser"}, {"BANNER_LIST", "banner_list"},
        {"chatmessage", "ChatMessage"}, {"login", ""}, {"", ""}, {"loginuser ", ""},
    };
    for (const auto& c : cases) {
        const RpcCatalogueEntry* entry = FindRpc(c.name);
        // FindRpc returns null for an unknown name. Mapping that to an empty view lets found and
        // missing names share one comparison, with "" in the table meaning not found.
        EXPECT_EQ(entry ? entry->Name : std::string_view{}, c.found) << c.name;
    }
}

// Readers of every record the catalogue names, so each name is checked to be a real type.
template <class T>
bool ReadsFromEmptyObject() {
    // An empty object reads only if the record treats all of its fields as optional, so this also
    // shows that a reply with missing keys is accepted.
    return json::FromJsonText<T>("{}").ok();
}

// Maps a record name as the catalogue spells it to a reader for the type of that name. The text
// and the template argument on each row must agree, since nothing else ties them together.
// Removing or renaming a type breaks the build here, while a catalogue name without a row fails
// the consistency test below.
const std::map<std::string_view, std::function<bool()>>& KnownRecords() {
    // Built once, on the first call, and shared afterwards. The keys are views of string literals,
    // which live as long as the program, so they cannot dangle. Returning the same map each time
    // also matters to the caller, which compares an iterator from one call with the end from
    // another.
    static const std::map<std::string_view, std::function<bool()>> records = {
        {"ChangePinReqModel", ReadsFromEmptyObject<ChangePinReqModel>},
        {"ChangePinResModel", ReadsFromEmptyObject<ChangePinResModel>},
        {"ContactModel", ReadsFromEmptyObject<ContactModel>},
        {"CreatePvtTblReqModel", ReadsFromEmptyObject<CreatePvtTblReqModel>},
        {"CreatePvtTblResModel", ReadsFromEmptyObject<CreatePvtTblResModel>},
        {"CurrentGameDataModel", ReadsFromEmptyObject<CurrentGameDataModel>},
        {"EditProfileReqModel", ReadsFromEmptyObject<EditProfileReqModel>},
        {"EditProfileResModel", ReadsFromEmptyObject<EditProfileResModel>},
        {"GameDetails", ReadsFromEmptyObject<GameDetails>},
        {"GameInfoResModel", ReadsFromEmptyObject<GameInfoResModel>},
        {"GameRulesModel", ReadsFromEmptyObject<GameRulesModel>},
        {"GiftModel", ReadsFromEmptyObject<GiftModel>},
        {"BannerDataModel", ReadsFromEmptyObject<BannerDataModel>},
        {"JoinPvtTblReqModel", ReadsFromEmptyObject<JoinPvtTblReqModel>},
        {"JoinPvtTblResModel", ReadsFromEmptyObject<JoinPvtTblResModel>},
        {"KycModel", ReadsFromEmptyObject<KycModel>},
        {"KycUploadTokenModel", ReadsFromEmptyObject<KycUploadTokenModel>},
        {"LeaderBoardPrevious", ReadsFromEmptyObject<LeaderBoardPrevious>},
        {"LeaderBoardWin", ReadsFromEmptyObject<LeaderBoardWin>},
        {"LeaderboardDataModel", ReadsFromEmptyObject<LeaderboardDataModel>},
        {"LoginReqModel", ReadsFromEmptyObject<LoginReqModel>},
        {"NoticeModel", ReadsFromEmptyObject<NoticeModel>},
        {"OnlineGameBetReqModel", ReadsFromEmptyObject<OnlineGameBetReqModel>},
        {"OnlineGameBetResModel", ReadsFromEmptyObject<OnlineGameBetResModel>},
        {"OnlinePlayers", ReadsFromEmptyObject<OnlinePlayers>},
        {"OtpReqModel", ReadsFromEmptyObject<OtpReqModel>},
        {"OtpResModel", ReadsFromEmptyObject<OtpResModel>},
        {"PlanModel", ReadsFromEmptyObject<PlanModel>},
        {"PvtTblInfoModel", ReadsFromEmptyObject<PvtTblInfoModel>},
        {"RegisterReqModel", ReadsFromEmptyObject<RegisterReqModel>},
        {"RetrievePinReqModel", ReadsFromEmptyObject<RetrievePinReqModel>},
        {"RetrievePinResModel", ReadsFromEmptyObject<RetrievePinResModel>},
        {"UpdateAppModel", ReadsFromEmptyObject<UpdateAppModel>},
        {"UserCoinBalanceResModel", ReadsFromEmptyObject<UserCoinBalanceResModel>},
        {"UserProfileModel", ReadsFromEmptyObject<UserProfileModel>},
        {"WithdrawAmountReqModel", ReadsFromEmptyObject<WithdrawAmountReqModel>},
        {"WithdrawAmountResModel", ReadsFromEmptyObject<WithdrawAmountResModel>},
        {"WithdrawHistoryModel", ReadsFromEmptyObject<WithdrawHistoryModel>},
    };
    return records;
}

// Checks rules that hold between the fields of one entry, which the catalogue's type alone does
// not enforce. The checks on names and kinds use EXPECT, so one run can report several broken
// entries.
TEST(RpcCatalogue, every_entry_is_consistent_and_names_records_that_exist) {
    std::set<std::string, std::less<>> lowerNames;
    for (const auto& e : kRpcCatalogue) {
        // Adds the RPC name to each failure inside this pass of the loop, so the checks below need
        // not repeat it.
        SCOPED_TRACE(std::string(e.Name));
        std::string lower(e.Name);
        // The cast to unsigned char is required: std::tolower has undefined behaviour for negative
        // values other than EOF, and plain char may be signed.
        for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // insert reports false in second when the name is already there. Two names differing only
        // in case would be ambiguous, because FindRpc ignores case.
        EXPECT_TRUE(lowerNames.insert(lower).second) << "names must differ in more than letter case";

        // Comparing two booleans checks both directions: a Record request must name its record,
        // and any other kind must leave the name empty.
        EXPECT_EQ(e.RequestKind == RpcRequestKind::Record, !e.Request.empty());
        // One direction only, because a map request may have no keys, as "notice" does.
        if (e.RequestKind != RpcRequestKind::Map) {
            EXPECT_TRUE(e.MapKeys.empty());
        }
        // As with the request, this works both ways: no reply shape means no reply record, and any
        // other shape must name one.
        EXPECT_EQ(e.ReplyShape == RpcDataShape::None, e.Reply.empty());
        // Entries of these two origins must not be marked as having their reply handled by the
        // client.
        if (e.Origin == RpcOrigin::Declared || e.Origin == RpcOrigin::Broadcast) {
            EXPECT_FALSE(e.ClientHandlesReply);
        }
        // An RPC that originates at the server has no request from the client to describe.
        if (e.Origin == RpcOrigin::Server) {
            EXPECT_EQ(e.RequestKind, RpcRequestKind::None);
        }

        // Request and reply go through the same lookup. An empty name is skipped, as the checks
        // above have already decided whether it is allowed.
        for (std::string_view record : {e.Request, e.Reply}) {
            if (record.empty()) continue;
            auto known = KnownRecords().find(record);
            // An ASSERT, because the next line calls through the iterator and must not do so at
            // the end of the map.
            ASSERT_NE(known, KnownRecords().end()) << record;
            EXPECT_TRUE(known->second()) << record;
        }
    }
}

// Keys are compared as a sequence, so their order counts: "updatefcmtoken" lists UserId, DeviceId,
// then DeviceToken.
TEST(RpcCatalogue, map_keys_are_listed_in_request_order) {
    struct Case { std::string_view name; std::vector<std::string_view> keys; };
    const Case cases[] = {
        {"getusercoinbalanceguid", {"UserId", "Guid"}},
        {"updatefcmtoken", {"UserId", "DeviceId", "DeviceToken"}},
        {"withdrawalrequest", {"UserId", "ID"}},
        {"notice", {}},
        {"loginuser", {}},
    };
    for (const auto& c : cases) {
        const RpcCatalogueEntry* entry = FindRpc(c.name);
        // Needed before the entry is dereferenced; it also stops the test before the direct use of
        // FindRpc("notice") after the loop.
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(RpcMapKeys(*entry), c.keys) << c.name;
    }
    // An empty key list does not tell the kind of a request. "notice" sends a map that happens to
    // be empty, while "getonlineplayers" has no request data at all.
    EXPECT_EQ(FindRpc("notice")->RequestKind, RpcRequestKind::Map);
    EXPECT_EQ(FindRpc("getonlineplayers")->RequestKind, RpcRequestKind::None);
}

}  // namespace
}  // namespace ludo
