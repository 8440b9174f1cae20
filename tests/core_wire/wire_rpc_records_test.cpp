/*
 * Checks how the account, start-up and RPC records are read from server replies and written into
 * requests. Reading tests feed JSON shaped like real replies, with numbers for ids, nulls, missing
 * keys and nested lists, and then look at the fields. Writing tests compare whole strings, and
 * ExpectRoundTrip covers filled records by writing, reading and writing again. Replies arrive in
 * two steps: the envelope is read first with its Data left as JSON, and that is then read as the
 * record the call expects.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/wire/HttpRecords.h"
#include "core/wire/RpcRecords.h"
#include "core/wire/StartupRecords.h"

namespace ludo {
namespace {

using json::FromJson;
using json::FromJsonText;
using json::ToJsonText;

// The defaults are meaningful values and not blanks: user id "1", name "Guest" and a win rate of
// "0%". Most of the statistics are text, so their zeros are quoted, while Coins is a number
// written as 0.0.
TEST(RpcRecords, a_fresh_profile_is_the_offline_guest) {
    EXPECT_EQ(ToJsonText(UserProfileModel{}),
              R"({"Guid":"","LoginId":"","Pin":"","PPic":"","UName":"Guest","UserId":"1","MobNo":"","Email":"",)"
              R"("ReferredBy":"","IsProfileLock":false,"CountryId":"0","Earnings":"0","Coins":0.0,"GWon":"0",)"
              R"("WinR":"0%","TwoPWin":"0","FourPWin":"0","PvtTblWin":"0","IsKYC":false,"userType":"Guest",)"
              R"("RefferCode":"","IsActive":false})");
}

TEST(RpcRecords, a_sign_in_reply_reads_as_the_server_writes_it) {
    // Ids as numbers, absent pictures as null, the user type by number, keys the client lacks.
    auto profile = FromJsonText<UserProfileModel>(
        R"({"Guid":"9f1c","UserId":1042,"UName":"Asha","PPic":null,"Coins":150.5,"IsKYC":true,)"
        R"("userType":1,"RefferCode":"ASH42","IsActive":true,"LastSeen":"2024-01-01"})");
    ASSERT_TRUE(profile.ok()) << profile.error();
    EXPECT_EQ(profile->UserId, "1042");
    EXPECT_EQ(profile->UName, "Asha");
    // A null for a text field leaves an empty string and is not an error.
    EXPECT_EQ(profile->PPic, "");
    EXPECT_DOUBLE_EQ(profile->Coins, 150.5);
    // The reply sends the user type as 1, which must read as Registered; the fresh value is Guest.
    EXPECT_EQ(profile->userType, UserType::Registered);
    EXPECT_EQ(profile->WinR, "0%");  // missing keys keep the fresh record's values
    EXPECT_TRUE(profile->IsKYC);
}

// A list is read straight into a vector. Amounts may come with or without a fraction, so 10 and
// 18.5 both fit a floating field, while OnlinePlayer stays text.
TEST(RpcRecords, a_list_reply_reads_every_row_in_order) {
    auto bets = FromJsonText<std::vector<OnlineGameBetResModel>>(
        R"([{"BetId":"b0","WinAmt":0,"BetAmt":0,"OnlinePlayer":"0"},)"
        R"({"BetId":"b1","WinAmt":18.5,"BetAmt":10,"OnlinePlayer":"3"}])");
    ASSERT_TRUE(bets.ok()) << bets.error();
    ASSERT_EQ(bets->size(), 2u);
    EXPECT_EQ((*bets)[1].BetId, "b1");
    EXPECT_DOUBLE_EQ((*bets)[1].WinAmt, 18.5);
    EXPECT_DOUBLE_EQ((*bets)[1].BetAmt, 10);
    EXPECT_EQ((*bets)[1].OnlinePlayer, "3");
}

TEST(RpcRecords, nested_replies_read_their_inner_records_and_lists) {
    auto balance = FromJsonText<UserCoinBalanceResModel>(
        R"({"UserId":"7","Coins":250,"MinWithdraw":100,"WithdrawChargeUpi":2.5,"IsUpiFixed":false,)"
        R"("AccountDetail":{"Upi":"asha@upi","AccountHolderName":"Asha"}})");
    ASSERT_TRUE(balance.ok()) << balance.error();
    EXPECT_DOUBLE_EQ(balance->WithdrawChargeUpi, 2.5);
    EXPECT_EQ(balance->AccountDetail.Upi, "asha@upi");
    // The inner object was sent without this key, so the rule for missing keys holds inside nested
    // records too.
    EXPECT_EQ(balance->AccountDetail.PaytmNo, "");

    auto board = FromJsonText<LeaderboardDataModel>(
        R"({"Img":"http://h/b.png","Rules":"r","LeaderBoardData":[)"
        R"({"UserId":"1","Name":"A","Rank":1,"Points":99.5,"Pic":"3"},)"
        R"({"UserId":"2","Name":"B","Rank":5000000000,"Points":1}]})");
    ASSERT_TRUE(board.ok()) << board.error();
    ASSERT_EQ(board->LeaderBoardData.size(), 2u);
    // 5000000000 is above 2147483647, the largest 32-bit signed value, so Rank has to be a 64-bit
    // field.
    EXPECT_EQ(board->LeaderBoardData[1].Rank, 5000000000LL);
    EXPECT_DOUBLE_EQ(board->LeaderBoardData[0].Points, 99.5);

    // A list of records that each hold a list of their own, to cover nesting below a top-level
    // array.
    auto months = FromJsonText<std::vector<LeaderBoardPrevious>>(
        R"([{"Img":"i","MonthYear":"May 2024","Players":[{"Name":"C","Rank":2,"Points":7,"UserId":"9"}]}])");
    ASSERT_TRUE(months.ok()) << months.error();
    EXPECT_EQ((*months)[0].Players[0].UserId, "9");
}

// Covers the three shapes of start-up answer: no maintenance, maintenance announced, and a refused
// call with no data.
TEST(RpcRecords, the_start_up_reply_reads_with_and_without_maintenance) {
    auto reply = FromJsonText<RpcResponseModel>(
        R"({"Method":"authorize","Status":true,"ActionCode":0,"Message":"","Data":{)"
        R"("MaintenanceModel":null,"ActiveAppVersion":{"UpdatedAndroidAppVersion":"1.10","BlockVersion":"2.0",)"
        R"("IsForcefulUpdate":false},"ScaleRatio":0.75}})");
    ASSERT_TRUE(reply.ok()) << reply.error();
    // Data is still parsed JSON here, not text, hence FromJson where the other reads use
    // FromJsonText.
    auto startup = FromJson<MaintenanceUpdateModel>(reply->Data);
    ASSERT_TRUE(startup.ok()) << startup.error();
    // Null means that no maintenance is announced, and the optional keeps this distinct from a
    // maintenance record with default fields.
    EXPECT_FALSE(startup->MaintenanceModel.has_value());
    EXPECT_EQ(startup->ActiveAppVersion.UpdatedAndroidAppVersion, "1.10");
    EXPECT_DOUBLE_EQ(startup->ScaleRatio, 0.75);

    // ActiveAppVersion and ScaleRatio are missing from this reply, and it must still be readable.
    auto down = FromJsonText<MaintenanceUpdateModel>(
        R"({"MaintenanceModel":{"IsForefull":true,"Msg":"Back at 6","AndroidVersion":1.5,)"
        R"("StartDate":"2024-05-01T10:00:00","EndDate":"2024-05-01T18:00:00"}})");
    ASSERT_TRUE(down.ok()) << down.error();
    ASSERT_TRUE(down->MaintenanceModel.has_value());
    EXPECT_TRUE(down->MaintenanceModel->IsForefull);
    EXPECT_EQ(down->MaintenanceModel->Msg, "Back at 6");

    auto bare = FromJsonText<RpcResponseModel>(R"({"Method":"authorize","Status":false,"Message":"x"})");
    ASSERT_TRUE(bare.ok());
    // An absent Data key reads as JSON null, so callers can test for it before reading a record
    // from it.
    EXPECT_TRUE(bare->Data.is_null());
}

// The message gives the dotted path to the field, such as AccountDetail.Upi for a nested one, then
// what was expected and what was found. If the outermost value is wrong there is no field to name,
// so the message starts with "expected".
TEST(RpcRecords, a_reply_that_does_not_fit_its_record_is_an_error_naming_the_field) {
    struct Case { const char* json; const char* error; };
    const Case cases[] = {
        {R"({"Coins":"lots"})", "Coins: expected a number, found text"},
        {R"({"AccountDetail":{"Upi":{}}})", "AccountDetail.Upi: expected text, found an object"},
        {R"({"IsBankFixed":"maybe"})", "IsBankFixed: expected a boolean, found text"},
        {R"([])", "expected an object, found a list"},
    };
    for (const auto& c : cases) {
        auto r = FromJsonText<UserCoinBalanceResModel>(c.json);
        ASSERT_FALSE(r.ok()) << c.json;
        EXPECT_EQ(r.error(), c.error) << c.json;
    }
    // An unknown enumeration name is an error; it does not fall back to the default user type.
    auto profile = FromJsonText<UserProfileModel>(R"({"userType":"Admin"})");
    EXPECT_FALSE(profile.ok());
}

TEST(RpcRecords, requests_are_written_with_every_field_in_order) {
    OtpReqModel login;
    login.MobNo = "9876543210";
    // EnumName's result is turned into a std::string for the field, which spells the OTP type as
    // text and not as an enumeration.
    login.OTPType = std::string(json::EnumName(OtpType::Login));
    EXPECT_EQ(ToJsonText(login), R"({"MobNo":"9876543210","UName":"","PIN":"","ReferralCode":"","OTPType":"Login"})");
    // An unset OTPType is written as null, whereas the other unset fields are empty strings. The
    // key is present in both cases.
    EXPECT_EQ(ToJsonText(OtpReqModel{}), R"({"MobNo":"","UName":"","PIN":"","ReferralCode":"","OTPType":null})");

    // The bet is given as the whole number 10 but written as 10.0, because the field is a floating
    // number.
    CreatePvtTblReqModel table{"7", 10, 2, "Ludo", "Classic"};
    EXPECT_EQ(ToJsonText(table), R"({"UserId":"7","BetAmount":10.0,"Players":2,"Game":"Ludo","GameMode":"Classic"})");

    // The map keeps the order in which pairs were added: UserId comes before Time, although
    // sorting by key would put Time first.
    RpcMap map{{"UserId", "7"}, {"Time", std::string(json::EnumName(LEADERBOARD_PERIOD::LastMonth))}};
    EXPECT_EQ(ToJsonText(map), R"({"UserId":"7","Time":"LastMonth"})");
    ASSERT_NE(FindRpcMapValue(map, "Time"), nullptr);
    EXPECT_EQ(*FindRpcMapValue(map, "Time"), "LastMonth");
    // A missing key gives a null pointer, so callers must test the result before using it.
    EXPECT_EQ(FindRpcMapValue(map, "Guid"), nullptr);

    // An empty map is written as {} and not as null, so Data is an object even for a call without
    // parameters.
    EXPECT_EQ(ToJsonText(RpcRequestModel{"notice", 0, json::ToJson(RpcMap{})}),
              R"({"Method":"notice","ActionCode":0,"Data":{}})");
    // A record without fields still has a shape: it is written as {}, ignores unknown keys, but
    // refuses a list.
    EXPECT_EQ(ToJsonText(JoinPvtTblResModel{}), "{}");
    EXPECT_TRUE(FromJsonText<JoinPvtTblResModel>(R"({"Anything":1})").ok());
    EXPECT_FALSE(FromJsonText<JoinPvtTblResModel>("[]").ok());
}

// Compares the text of the first and second writing, so T needs no equality operator. A failed
// ASSERT in here leaves only this helper, and the calling test goes on with its next record.
template <class T>
void ExpectRoundTrip(const T& value) {
    auto text = ToJsonText(value);
    auto back = FromJsonText<T>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(ToJsonText(*back), text);
}

// Uses values that differ from the defaults, because a field lost on reading would otherwise come
// back as its default and go unnoticed.
TEST(RpcRecords, filled_records_read_back_unchanged) {
    // The values are matched to fields by position, so reordering fields of the same type in the
    // record would silently shift them.
    RegisterReqModel reg{"9876543210", "a@b.c", "g-1", "Asha", "1234", "5678", "dev", "tok", "REF1",
                         REGISTER_TYPE::FACEBOOK};
    // The round trip would pass just as well if the enumeration were written as a number, so the
    // name is checked separately.
    EXPECT_NE(ToJsonText(reg).find(R"("RegisterType":"FACEBOOK")"), std::string::npos);
    ExpectRoundTrip(reg);

    UserProfileModel profile;
    profile.UName = "Asha";
    profile.Coins = 12.25;
    profile.userType = UserType::Registered;
    profile.IsProfileLock = true;
    ExpectRoundTrip(profile);

    ExpectRoundTrip(WithdrawHistoryModel{42, "Phone", "500", "http://p", "addr", "Approved", "d1", "ok", "GIFT", "d0", "d2"});
    ExpectRoundTrip(CurrentGameDataModel{"ABC123", "L1", "R1", true, 4, 10});
    ContactModel contact;
    contact.BaseUrl = "http://h/";
    contact.IsActive = true;
    contact.BonusAmt = 50;
    ExpectRoundTrip(contact);

    MaintenanceUpdateModel startup;
    // Filling the optional makes the round trip go through the nested record instead of a null.
    startup.MaintenanceModel = MaintenanceModel{true, "m", 1.5, 0, "s", "e"};
    startup.ScaleRatio = 0.5;
    ExpectRoundTrip(startup);

    // GameInfoResModel writes PlayersCount by name, so four players appear as "FOUR" and not as 4,
    // while PinColor is given as plain text.
    GameInfoResModel info{GameType::PRIVATE, GameMode::QUICK, PlayersCount::FOUR, "b1", "green"};
    EXPECT_EQ(ToJsonText(info), R"({"GameType":"PRIVATE","GameMode":"QUICK","PlayersCount":"FOUR","BetId":"b1","PinColor":"green"})");
    ExpectRoundTrip(info);
}

}  // namespace
}  // namespace ludo
