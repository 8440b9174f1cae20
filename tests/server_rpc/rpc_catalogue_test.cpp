// Every name of the RPC catalogue gets a reply under its name whose Data has exactly the form
// of the catalogue's reply record.
#include <functional>
#include <map>

#include "core/wire/RpcCatalogue.h"
#include "tests/server_rpc/RpcFixture.h"

namespace ludo::server::test {
namespace {

using json::Json;

// The keys of a record's JSON form, in order.
std::vector<std::string> KeysOf(const Json& object) {
    // Both sides of the comparison in Shape pass through this loop, the reply as well as the
    // default-built record, so the two lists follow the same iteration rule.
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}
// The expected keys come from serialising a value-initialised T, not from a handwritten list, so a
// field added to a record's JSON form is expected here at once. T therefore has to be
// default-constructible.
template <class T>
std::vector<std::string> KeysOf() {
    return KeysOf(json::ToJson(T{}));
}

// Checks that `data` is the reply record (or a list of them): it reads, and its keys are the
// record's fields in declaration order.
using ShapeCheck = std::function<::testing::AssertionResult(const Json& data, RpcDataShape shape)>;
// The returned lambda captures nothing: the record type is fixed by the template argument and then
// hidden behind ShapeCheck, which lets checks for unrelated records sit in one map. The first item
// that fails ends the check with its own message.
template <class T>
ShapeCheck Shape() {
    return [](const Json& data, RpcDataShape shape) -> ::testing::AssertionResult {
        std::vector<Json> items;
        // A list is unpacked into its elements and each one is checked on its own. An empty array
        // passes, because the loop below then has nothing to look at; the rows prepared in SetUp
        // are what give the history lists something to check.
        if (shape == RpcDataShape::List) {
            if (!data.is_array()) return ::testing::AssertionFailure() << "Data is not a list: " << data.dump();
            items.assign(data.begin(), data.end());
        } else {
            // Any shape other than List is treated as one item, so a single reply and a list share
            // the loop below.
            items.push_back(data);
        }
        for (const auto& item : items) {
            // This test has to come before KeysOf, which asks each iterator for its key, and only
            // an object's iterators have one.
            if (!item.is_object()) return ::testing::AssertionFailure() << "not an object: " << item.dump();
            if (auto read = json::FromJson<T>(item); !read) return ::testing::AssertionFailure() << read.error();
            // The key lists are compared element by element, so a missing, an extra or a misplaced
            // key fails even when the read above succeeded.
            if (KeysOf(item) != KeysOf<T>()) return ::testing::AssertionFailure() << "keys differ: " << item.dump();
        }
        return ::testing::AssertionSuccess();
    };
}

// Maps the reply name that a catalogue entry carries to the check for that record. The catalogue
// test fails for a reply name it can't find here, so a new reply record needs an entry in this
// table as well. The keys are views of string literals, which live as long as the program.
const std::map<std::string_view, ShapeCheck>& Shapes() {
    static const std::map<std::string_view, ShapeCheck> shapes = {
        {"GameRulesModel", Shape<GameRulesModel>()},
        {"NoticeModel", Shape<NoticeModel>()},
        {"UpdateAppModel", Shape<UpdateAppModel>()},
        {"ChangePinResModel", Shape<ChangePinResModel>()},
        {"PlanModel", Shape<PlanModel>()},
        {"ContactModel", Shape<ContactModel>()},
        {"OnlinePlayers", Shape<OnlinePlayers>()},
        {"OtpResModel", Shape<OtpResModel>()},
        {"UserProfileModel", Shape<UserProfileModel>()},
        {"RetrievePinResModel", Shape<RetrievePinResModel>()},
        {"EditProfileResModel", Shape<EditProfileResModel>()},
        {"UserCoinBalanceResModel", Shape<UserCoinBalanceResModel>()},
        {"OnlineGameBetResModel", Shape<OnlineGameBetResModel>()},
        {"CreatePvtTblResModel", Shape<CreatePvtTblResModel>()},
        {"JoinPvtTblResModel", Shape<JoinPvtTblResModel>()},
        {"GameInfoResModel", Shape<GameInfoResModel>()},
        {"GiftModel", Shape<GiftModel>()},
        {"WithdrawHistoryModel", Shape<WithdrawHistoryModel>()},
        {"KycModel", Shape<KycModel>()},
        {"KycUploadTokenModel", Shape<KycUploadTokenModel>()},
        {"CurrentGameDataModel", Shape<CurrentGameDataModel>()},
        {"GameDetails", Shape<GameDetails>()},
        {"WithdrawAmountResModel", Shape<WithdrawAmountResModel>()},
        {"LeaderboardDataModel", Shape<LeaderboardDataModel>()},
        {"LeaderBoardPrevious", Shape<LeaderBoardPrevious>()},
        {"LeaderBoardWin", Shape<LeaderBoardWin>()},
        {"BannerDataModel", Shape<BannerDataModel>()},
        {"PvtTblInfoModel", Shape<PvtTblInfoModel>()},
    };
    return shapes;
}

// Holds one signed-in player with enough history for the catalogue requests to succeed. The
// members are public because the payload lambdas in the rows reach them through a
// RpcCatalogueTest&, which protected access would not allow from inside the derived test class.
class RpcCatalogueTest : public RpcFixture {
public:
    void SetUp() override {
        // The base class goes first, since the steps after it use what it provides, such as
        // storage_ and now_. A fatal assertion anywhere in SetUp keeps the test body from running.
        RpcFixture::SetUp();
        me_ = Register("9876543210");
        // What the rows below lean on: winnings, an approved KYC, a match in the history, a
        // running game, a private table, a pending withdrawal and a referral in an earlier month.
        ASSERT_TRUE(storage_->CreditCoins(me_.userId(), CoinKind::Win, 200000, "test").ok());
        ASSERT_TRUE(storage_->PutKyc({me_.userId(), "Asha", "1 Lake Road", "pan", "front", "back", "Approved"}, now_).ok());
        // The match is a TWO_PLAYER one because the GET_GAME_WIN_DETAILS row asks for exactly that
        // win type.
        ASSERT_TRUE(storage_->RecordGameResult({me_.userId(), GameWinType::TWO_PLAYER, "Classic", 1000, 1, 1800, now_ - 60,
                                                now_})
                        .ok());
        ASSERT_TRUE(storage_->SetCurrentGame(me_.userId(), {"ONLINE_CLASSIC_10", "lobby-1", "room-1",
                                                            "ONLINE_CLASSIC_2_10", "CLASSIC", true, 2, 1000, now_})
                        .ok());
        // The table is made through the request itself, so its id is one the server handed out.
        // The JOIN_PVT_TABLE and PRIVATE_TABLE_GET rows then use that id.
        auto table = SendRecord(me_.ctx, RPC::CREATE_PVT_TABLE, CreatePvtTblReqModel{me_.userId(), 10, 2, "Ludo", "Classic"});
        ASSERT_TRUE(table.reply.Status) << Message(table);
        tableId_ = table.reply.Data["TblId"].get<std::string>();
        WithdrawAmountReqModel w;
        w.UserId = me_.userId();
        w.Guid = me_.guid;
        w.Type = "UPI";
        w.Upi = "asha@bank";
        // Request amounts are text in rupees while storage counts paise: this takes 15000 of the
        // 200000 credited above and leaves 185000, enough for the 200 rupee bank withdrawal among
        // the rows.
        w.Amount = "150";
        auto withdrawal = SendRecord(me_.ctx, RPC::WITHDRAW_AMOUNT, w);
        ASSERT_TRUE(withdrawal.reply.Status) << Message(withdrawal);
        auto history = SendMap(me_.ctx, RPC::WITHDRAWAL_LIST, {{"UserId", me_.userId()}});
        // The id is read while this is the only withdrawal, so element 0 can't be another one. It
        // becomes text because WITHDRAW_CANCEL sends it in a string map, and keeping it here means
        // the cancel row targets this request and not the later bank one.
        withdrawalId_ = std::to_string(history.reply.Data[0]["Id"].get<int>());
        Player friendOfMine = Register("9876500000", "Ravi");
        (void)friendOfMine;
    }

    Player me_;
    std::string tableId_;
    std::string withdrawalId_;
};

// The payload is a function and not a value, so it runs just before its request is sent and can do
// work of its own first, such as asking for a one-time code. An empty replyName means that the
// reply must carry the catalogue name.
struct Row {
    std::string_view name;
    std::function<Json(RpcCatalogueTest&)> payload;  // built against the signed-in user
    bool status = true;
    std::string_view replyName = {};  // when the reply comes under another name
};

// Requests go out in the order of kRpcCatalogue, not of the rows, and all share one user and one
// connection. Each request therefore meets the state left by those before it, which matters when a
// name is added or moved.
TEST_F(RpcCatalogueTest, every_catalogue_name_is_answered_under_its_name_with_its_reply_record) {
    // Gives a braced list the type RpcMap before it is serialised, so that a row can write map({})
    // for an empty payload.
    auto map = [](RpcMap m) { return json::ToJson(m); };
    auto uid = [](RpcCatalogueTest& t) { return t.me_.userId(); };
    const Row rows[] = {
        {RPC::GAME_RULES, [](auto&) { return Json(); }},
        {RPC::LEADER_BOARD_RULES, [](auto&) { return Json(); }},
        {RPC::CHECK_FOR_UPDATE, [&](auto&) { return map({}); }},
        {RPC::PIN_CHANGE, [&](auto& t) { return json::ToJson(ChangePinReqModel{uid(t), "123456", "654321"}); }},
        {RPC::GET_SHOP_PLAN, [&](auto& t) { return map({{"UserId", uid(t)}}); }},
        {RPC::GET_CONTACT_US_DATA, [&](auto&) { return map({{"AppVer", "1.0"}, {"Platform", "Android"}}); }},
        {RPC::GET_ONLINE_PLAYERS, [](auto&) { return Json(); }},
        {RPC::GET_OTP, [](auto& t) { return json::ToJson(OtpReqModel{t.me_.mobile, "", "", "", std::string("Login")}); }},
        {RPC::VALIDATE_REFERRAL, [&](auto&) { return map({{"ReferralCode", "WELCOME"}}); }},
        {RPC::REGISTER_USER,
         [](auto& t) {
             // The code is requested on a connection of its own, while the REGISTER_USER request
             // goes out on the main one. Number, name, PIN and referral code are the same in both
             // requests.
             ConnectionContext other;
             (void)t.SendRecord(other, RPC::GET_OTP, OtpReqModel{"9000000001", "Meera", "111111", "WELCOME", std::nullopt});
             RegisterReqModel r;
             r.MobNo = "9000000001";
             r.UName = "Meera";
             r.PIN = "111111";
             // DevOtp is read only after the GET_OTP request above, which is what makes the server
             // issue a code for this number.
             r.Otp = t.DevOtp("9000000001");
             r.DeviceId = "dev-M";
             r.ReferralCode = "WELCOME";
             return json::ToJson(r);
         }},
        {RPC::LOGIN_USER,
         [](auto& t) {
             (void)t.SendRecord(t.me_.ctx, RPC::GET_OTP, OtpReqModel{t.me_.mobile, "", "", "", std::string("Login")});
             return json::ToJson(LoginReqModel{t.me_.mobile, "", t.DevOtp(t.me_.mobile), "dev-A", ""});
         }},
        {RPC::RETRIEVE_PIN, [](auto& t) { return json::ToJson(RetrievePinReqModel{t.me_.mobile}); }},
        {RPC::EDIT_PROFILE,
         [&](auto& t) {
             // The mobile number is sent unchanged, because the OTP, login and PIN rows keep using
             // me_.mobile.
             return json::ToJson(EditProfileReqModel{t.me_.guid, uid(t), "Asha K", "91", "3", "", t.me_.mobile});
         }},
        {RPC::GET_USER_COIN_BALANCE, [&](auto& t) { return map({{"UserId", uid(t)}, {"Guid", t.me_.guid}}); }},
        {RPC::GET_ONLINE_GAME_BETLIST,
         [&](auto& t) { return json::ToJson(OnlineGameBetReqModel{uid(t), "ONLINE_CLASSIC_2", 2}); }},
        {RPC::CREATE_PVT_TABLE,
         [&](auto& t) { return json::ToJson(CreatePvtTblReqModel{uid(t), 50, 4, "Ludo", "Classic"}); }},
        {RPC::JOIN_PVT_TABLE, [&](auto& t) { return json::ToJson(JoinPvtTblReqModel{uid(t), t.tableId_}); }},
        {RPC::GET_GAME_INFO, [](auto&) { return Json(); }},
        {RPC::UPDATE_USER_PEER, [&](auto& t) { return map({{"UserId", uid(t)}, {"IsLogout", "False"}}); }},
        {RPC::GET_PROFILE, [&](auto& t) { return map({{"UserId", uid(t)}}); }},
        {RPC::GIFT_LIST, [&](auto&) { return map({}); }},
        {RPC::WITHDRAWAL_REQUEST, [&](auto& t) { return map({{"UserId", uid(t)}, {"ID", "1"}}); }},
        {RPC::WITHDRAWAL_LIST, [&](auto& t) { return map({{"UserId", uid(t)}}); }},
        {RPC::GET_KYC_DATA, [&](auto& t) { return map({{"UserId", uid(t)}}); }},
        {RPC::CURRENT_GAME, [&](auto& t) { return map({{"UserId", uid(t)}}); }},
        {RPC::GET_GAME_WIN_DETAILS, [&](auto& t) { return map({{"UserId", uid(t)}, {"WinType", "TWO_PLAYER"}}); }},
        {RPC::GET_NOTICE, [&](auto&) { return map({}); }},
        {RPC::UPDATE_FCM_TOKEN,
         [&](auto& t) { return map({{"UserId", uid(t)}, {"DeviceId", "dev-A"}, {"DeviceToken", "fcm:abc"}}); }},
        {RPC::GET_WITHDRAW_OTP, [&](auto& t) { return map({{"UserId", uid(t)}}); }},
        {RPC::WITHDRAW_AMOUNT,
         [&](auto& t) {
             WithdrawAmountReqModel w;
             w.UserId = uid(t);
             w.Guid = t.me_.guid;
             w.Type = "BANK";
             w.AccountHolderName = "Asha K";
             w.AccountNumber = "123456789012";
             // The lower-case code is deliberate input: the row expects success, so the server has
             // to accept it in this form.
             w.IfscCode = "sbin0001234";
             w.Amount = "200";
             return json::ToJson(w);
         }},
        {RPC::WITHDRAW_CANCEL, [&](auto& t) { return map({{"UserId", uid(t)}, {"Id", t.withdrawalId_}}); }},
        {RPC::GET_LEADERBOARD_LIST, [&](auto& t) { return map({{"UserId", uid(t)}, {"Time", "CurrentMonth"}}); }},
        {RPC::LEADER_BOARD_PREVIOUS, [&](auto& t) { return map({{"UserId", uid(t)}, {"Time", "LastMonth"}}); }},
        {RPC::LEADER_BOARD_WIN, [&](auto& t) { return map({{"UserId", uid(t)}, {"Time", "Daily"}}); }},
        {RPC::N_LOGOUT, [](auto&) { return Json(); }, false},
        {RPC::BANNER_LIST, [](auto&) { return Json(); }},
        {RPC::PRIVATE_TABLE_GET, [&](auto& t) { return map({{"UserId", uid(t)}, {"TblId", t.tableId_}}); }},
        {RPC::GET_KYC_UPLOAD_TOKEN, [&](auto& t) { return map({{"UserId", uid(t)}}); }},
        {RPC::SEND_CHAT_MESSAGE, [](auto&) { return Json::object(); }, false},
        {RPC::SEND_EMOJI, [](auto&) { return Json::object(); }, false},
    };
    // The count catches a row left over after a name is dropped, and the lookup in the loop
    // catches a row whose name is wrong although the count fits.
    ASSERT_EQ(std::size(rows), kRpcCatalogue.size()) << "one row per catalogue name";
    for (const auto& entry : kRpcCatalogue) {
        SCOPED_TRACE(std::string(entry.Name));
        const Row* row = nullptr;
        for (const auto& r : rows)
            if (r.name == entry.Name) row = &r;
        // Has to be fatal, since row is dereferenced right below.
        ASSERT_NE(row, nullptr) << "no row for this name";
        ConnectionContext& ctx = me_.ctx;
        auto out = Send(ctx, entry.Name, row->payload(*this));
        EXPECT_EQ(out.reply.Type, RequestType::RPC);
        EXPECT_EQ(out.reply.Method, row->replyName.empty() ? entry.Name : row->replyName);
        ASSERT_EQ(out.reply.Status, row->status) << Message(out);
        // A message must be present on success too, though it may be empty there; a refusal must
        // also say something, which is checked next.
        ASSERT_TRUE(out.reply.Message.has_value());
        // The logout, chat and emoji rows expect a refusal, so their Data has no reply record to
        // compare.
        if (!row->status) {
            EXPECT_FALSE(out.reply.Message->empty());
            continue;
        }
        // For an entry without a reply record the envelope checks above are the whole test.
        if (entry.ReplyShape == RpcDataShape::None || entry.Reply.empty()) continue;
        auto shape = Shapes().find(entry.Reply);
        ASSERT_NE(shape, Shapes().end()) << "no shape check for " << entry.Reply;
        EXPECT_TRUE(shape->second(out.reply.Data, entry.ReplyShape));
    }
}

// The reply has to repeat the name in the spelling the caller used, so a client can match it to
// its request.
TEST_F(RpcCatalogueTest, request_names_match_without_regard_to_letter_case) {
    auto out = SendMap(me_.ctx, "GetProfile", {{"UserId", me_.userId()}});
    EXPECT_TRUE(out.reply.Status) << Message(out);
    EXPECT_EQ(out.reply.Method, "GetProfile");
}

TEST_F(RpcCatalogueTest, a_last_month_referral_board_comes_as_the_previous_month_list) {
    // A referral made in May counts for "last month" on 1 June.
    now_ -= 86400 * 3;
    // Three days before 1 June is 29 May, so the referral falls in the previous month. Using the
    // code of me_ makes me_ the referrer.
    Register("9111111111", "Kiran", "dev-K", User(me_.userId()).ReferralCode);
    // The clock goes back before the board is requested; if it stayed in May, "LastMonth" would
    // mean April and the referral would not count.
    now_ += 86400 * 3;

    auto out = SendMap(me_.ctx, RPC::GET_LEADERBOARD_LIST, {{"UserId", me_.userId()}, {"Time", "LastMonth"}});
    ASSERT_TRUE(out.reply.Status) << Message(out);
    // The reply comes under another name than the request. The CurrentMonth row in the catalogue
    // test asks for the same board and is answered under GET_LEADERBOARD_LIST.
    EXPECT_EQ(out.reply.Method, RPC::LEADER_BOARD_PREVIOUS);
    auto months = json::FromJson<std::vector<LeaderBoardPrevious>>(out.reply.Data);
    ASSERT_TRUE(months.ok()) << months.error();
    ASSERT_EQ(months->size(), 1u);
    EXPECT_EQ(months->front().MonthYear, "May 2024");
    ASSERT_EQ(months->front().Players.size(), 1u);
    // The listed player is the referrer, not Kiran, who only used the code.
    EXPECT_EQ(months->front().Players[0].UserId, me_.userId());
    // Rows carry two digits of the number, never eight.
    EXPECT_EQ(months->front().Players[0].MobNo, "98********");
}

}  // namespace
}  // namespace ludo::server::test
