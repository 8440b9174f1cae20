// The referee ("LudoPlugin") in the real ludo-server, played by protocol-level bots over real
// hub connections: matches to SET_WINNER with the stakes and prizes booked, the dice replayed
// from the revealed seed, private tables, clocks, forged moves, drops and a crash mid-match.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "core/crypto/Hash.h"
#include "core/wire/Constants.h"
#include "core/wire/RpcLobbyRecords.h"
#include "core/wire/RpcNames.h"
#include "server/referee/MatchLog.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/SuiteServer.h"
#include "tests/fixtures/LudoBot.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo::testing {
namespace {

using server::HandRecord;

// Bots play with no animation pauses; registration gives 100 rupees of bonus to stake with.
std::string Config(int actionTime = 15, int maxTurnSkip = 3, int searchSeconds = 60, int privateWaitSeconds = 300) {
    // The JSON is joined from raw pieces in the order of the parameters. actionTime is written
    // twice, as the time to roll and as the time to choose a pawn, so a test that shortens one
    // shortens both.
    return R"({"PinHashIterations": 1000, "WelcomeBonus": 100, "Referee": {"PauseScale": 0, "ActionTime": )" +
           std::to_string(actionTime) + R"(, "PawnSelectTime": )" + std::to_string(actionTime) +
           R"(, "MaxTurnSkip": )" + std::to_string(maxTurnSkip) + R"(, "SearchSeconds": )" +
           std::to_string(searchSeconds) + R"(, "PrivateWaitSeconds": )" + std::to_string(privateWaitSeconds) + "}}";
}

// Returns null after recording the failure, so callers check the pointer before using it. A test
// that restarts a server passes the same folder each time; without one, the choice is left to
// LoopbackServer.
std::unique_ptr<LoopbackServer> StartServer(const std::string& config, std::filesystem::path dataDir = {}) {
    LoopbackServerOptions options;
    options.configJson = config;
    options.dataDir = std::move(dataDir);
    auto started = LoopbackServer::Start(options);
    if (!started) {
        // ADD_FAILURE can be used in a function that returns a value, where the ASSERT macros do
        // not compile.
        ADD_FAILURE() << started.error();
        return nullptr;
    }
    return std::move(*started);
}

// The database read directly: balances in paise and the sum of each user's ledger rows.
struct Books {
    // Opened read-only beside the running server, so checking the books cannot alter them. A Books
    // object can be kept through a whole match: each query reads what has been committed by then.
    explicit Books(const std::filesystem::path& dataDir) {
        sqlite3_open_v2((dataDir / "ludo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Books() { sqlite3_close(db); }
    // Runs a statement with the user id as its one parameter and returns the first column of the
    // first row. A failed statement or an empty result gives -1, which matches none of the
    // expected balances or counts.
    long long Query(const std::string& sql, const std::string& userId) const {
        sqlite3_stmt* s = nullptr;
        long long value = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on how
            // long the caller's string lives.
            sqlite3_bind_text(s, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int64(s, 0);
        }
        // Also right after a failed prepare: the statement is then null, and finalizing null does
        // nothing.
        sqlite3_finalize(s);
        return value;
    }
    long long Balance(const std::string& userId) const {
        // The three kinds of coins are added up, because a stake may be drawn from any of them;
        // the tests care about the total and not about which kind paid.
        return Query("SELECT deposit_paise + bonus_paise + win_paise FROM users WHERE user_id = ?", userId);
    }
    long long Ledger(const std::string& userId) const {
        // SUM over no rows is NULL, so COALESCE turns a user without ledger rows into 0. Comparing
        // this with Balance shows whether each change of coins has its row.
        return Query("SELECT COALESCE(SUM(delta_paise), 0) FROM coin_ledger WHERE user_id = ?", userId);
    }
    long long LedgerRows(const std::string& userId, const std::string& reason) const {
        return Query("SELECT COUNT(*) FROM coin_ledger WHERE user_id = ? AND reason = '" + reason + "'", userId);
    }
    sqlite3* db = nullptr;
};

// The bot is sent out of the room and no coin of it moved (a signed-up bot holds 10000 paise).
void ExpectSentAwayUncharged(LudoBot& bot, const std::filesystem::path& dataDir) {
    // The wait comes before the database is read, so the figures are taken after the server has
    // dealt with the player.
    EXPECT_TRUE(bot.WaitFor(LEventCode::GAME_LEAVE_RESPONSE).has_value());
    Books books(dataDir);
    EXPECT_EQ(books.Balance(bot.Profile().UserId), 10000);
    // The balance alone would look the same if the stake had been taken and then returned. Having
    // no stake row shows that it was never taken.
    EXPECT_EQ(books.LedgerRows(bot.Profile().UserId, "match stake"), 0);
}

// Bots sign up on their own threads (registration hashes a PIN) and then play.
std::vector<std::unique_ptr<LudoBot>> SignUpBots(const LoopbackServer& server, const std::string& firstMobile, int count) {
    std::vector<std::unique_ptr<LudoBot>> bots;
    for (int i = 0; i < count; ++i) {
        std::string mobile = firstMobile;
        // The last digit is replaced by the bot's index, whatever it was: "9800000010" with two
        // bots gives numbers ending in 10 and 11. One digit allows at most ten bots, and a given
        // last digit has no effect.
        mobile.back() = static_cast<char>('0' + i);
        bots.push_back(std::make_unique<LudoBot>(server.Port(), server.DataDir(), mobile));
    }
    std::vector<std::thread> threads;
    for (auto& bot : bots)
        threads.emplace_back([&bot] {
            auto done = bot->SignUp();
            EXPECT_TRUE(done.ok()) << done.error();
        });
    for (auto& t : threads) t.join();
    return bots;
}

// Every bot plays on its own thread until SET_WINNER; the lists they got.
std::vector<std::vector<LWinningDataModel>> PlayAll(std::vector<std::unique_ptr<LudoBot>>& bots) {
    // The list has its full size before the threads start, so each writes only to its own slot and
    // no lock is needed.
    std::vector<std::vector<LWinningDataModel>> results(bots.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < bots.size(); ++i)
        threads.emplace_back([&, i] {
            auto played = bots[i]->Play();
            EXPECT_TRUE(played.ok()) << played.error();
            // A bot that failed leaves an empty list in its slot. Callers check the size of a list
            // before they read ranks from it.
            if (played) results[i] = *played;
        });
    for (auto& t : threads) t.join();
    return results;
}

// The dice rule written out from its description, independent of the server's code.
int ReplayDice(const std::string& seed, const std::string& handId, long long k, NumberChoice choice) {
    // The k-th roll depends only on the seed, the hand id and k, so one roll can be checked
    // without replaying those before it.
    std::string message = handId + ":" + std::to_string(k);
    for (;;) {
        for (unsigned char b : HmacSha256(seed, message)) {
            // 252 is 6 times 42, so the values 0 to 251 give each face equally often. Keeping 252
            // to 255 would favour the faces 1 to 4.
            if (b >= 252) continue;
            // The same byte serves all three choices. A byte of 10 gives 5 for a free roll (10 % 6
            // is 4), 4 for EVEN (10 % 3 is 1) and 3 for ODD.
            if (choice == NumberChoice::EVEN) return 2 + 2 * (b % 3);
            if (choice == NumberChoice::ODD) return 1 + 2 * (b % 3);
            return 1 + b % 6;
        }
        // Reached only if every byte of the digest was 252 or more. The longer message gives a new
        // digest, so the loop continues without reusing bytes.
        message += ":x";
    }
}

// An empty result covers both a refusal by the server and a body that does not parse. The crash
// test relies on this to show that a void hand is not handed out.
std::optional<HandRecord> RevealedHand(const LoopbackServer& server, const std::string& handId) {
    auto reply = HttpGet(server.Port(), "/api/hand/" + handId);
    if (reply.status != 200) return std::nullopt;
    auto hand = json::FromJsonText<HandRecord>(reply.body);
    if (!hand) return std::nullopt;
    return *hand;
}

// The dice values the bots saw, in order: each roll once (the roller's own value from its
// turn, the others' from ON_DICE_ROLL_RESPONSE).
void ExpectHandReplays(const LoopbackServer& server, const LudoBot& anyBot, size_t players) {
    const std::string handId = anyBot.HandId();
    // 64 hex digits are 32 bytes, the size of a SHA-256 digest. The id is the hash of the seed, so
    // players hold a commitment to the dice before the seed is shown.
    ASSERT_EQ(handId.size(), 64u);
    auto hand = RevealedHand(server, handId);
    ASSERT_TRUE(hand.has_value()) << "GET /api/hand/" << handId;
    auto seed = HexDecode(hand->Seed);
    ASSERT_TRUE(seed.ok());
    EXPECT_EQ(seed->size(), 32u);
    // The link between the two: the revealed seed must hash to the id the bots were given,
    // otherwise the replay below would prove nothing about the match they played.
    EXPECT_EQ(Sha256Hex(*seed), handId);
    EXPECT_EQ(hand->Players.size(), players);
    ASSERT_FALSE(hand->Rolls.empty());
    for (size_t i = 0; i < hand->Rolls.size(); ++i) {
        const auto& roll = hand->Rolls[i];
        // Rolls are numbered from 0 without gaps, so a roll left out of the record or drawn and
        // thrown away would show here.
        EXPECT_EQ(roll.K, static_cast<long long>(i));
        EXPECT_EQ(roll.Value, ReplayDice(*seed, handId, roll.K, roll.Choice)) << "roll " << i;
    }
    // What one player was shown of the others' dice is what the hand says.
    std::vector<int> seen;
    // This holds for a bot that rolls its own dice. When the server rolls for a player, that
    // player receives this event too, as the power-up test expects, and the two lists would no
    // longer match.
    for (const auto& e : anyBot.Events())
        if (e.Method == EventMethod(LEventCode::ON_DICE_ROLL_RESPONSE))
            if (auto r = ReadData<DiceRollData>(e)) seen.push_back(r->DiceNumber);
    std::vector<int> others;
    // The bot's own rolls are left out and the order is kept, so a missing, repeated or reordered
    // message also fails the comparison.
    for (const auto& roll : hand->Rolls)
        if (roll.UserId != anyBot.Profile().UserId) others.push_back(roll.Value);
    EXPECT_EQ(seen, others);
    EXPECT_EQ(hand->Ranks.size(), players);
}

// One server with the default clocks serves all these tests. Fifteen seconds for a roll leave room
// for the steps a test takes by hand before a turn runs out.
class RefereeMatch : public SuiteServer<RefereeMatch> {
public:
    static void SetUpTestSuite() { StartSharedServer(Config()); }
};

TEST_F(RefereeMatch, a_two_player_public_match_is_played_to_the_winner_and_books_stake_and_prize) {
    auto bots = SignUpBots(*server_, "9800000010", 2);
    ASSERT_EQ(bots.size(), 2u);
    Books books(server_->DataDir());
    // Read after sign-up and before joining, so it holds the welcome bonus alone and the later
    // sums can start from it.
    const long long before = books.Balance(bots[0]->Profile().UserId);
    ASSERT_EQ(before, 10000);
    for (auto& bot : bots) {
        ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_2_10", 2).ok());
        bot->Init();
    }
    // Returns once both bots have their winner list. The prize is then expected in the database,
    // and the same Books object reads the new figures.
    auto results = PlayAll(bots);
    ASSERT_EQ(results[0].size(), 2u);
    // Comparing the lists as text covers every field that is written out, not only the ranks and
    // prizes checked below.
    EXPECT_EQ(json::ToJsonText(results[0]), json::ToJsonText(results[1]));
    const auto& winner = results[0][0];
    EXPECT_EQ(winner.Rank, 1);
    // Two stakes of 10 make 20, of which 18 go to the winner. In paise the winner ends at 10000 -
    // 1000 + 1800 = 10800 and the loser at 9000.
    EXPECT_EQ(winner.WinAmt, 18);
    EXPECT_EQ(results[0][1].Rank, 2);
    EXPECT_EQ(results[0][1].WinAmt, 0);
    for (auto& bot : bots) {
        // The bot works out moves by itself and counts those of the server that differ, so zero
        // means both followed the same rules through the whole match.
        EXPECT_EQ(bot->Mismatches(), 0) << "a move the rules do not give";
        const bool won = bot->Profile().UserId == winner.UserId;
        const std::string& id = bot->Profile().UserId;
        // Exactly the stake out and the prize in; the ledger says the same as the balance.
        EXPECT_EQ(books.Balance(id), before - 1000 + (won ? 1800 : 0)) << id;
        EXPECT_EQ(books.Ledger(id), books.Balance(id)) << id;
    }
    ExpectHandReplays(*server_, *bots[0], 2);
    // The match file starts with the board and ends with the end.
    std::ifstream file(server_->DataDir() / "matches" / (bots[0]->HandId() + ".jsonl"));
    std::string first, line, last;
    // The first line is taken out before the loop, which then keeps overwriting last until the
    // file ends. A file with a single line would leave last empty and fail the final check.
    std::getline(file, first);
    while (std::getline(file, line)) last = line;
    EXPECT_NE(first.find("\"ev\":\"board\""), std::string::npos);
    EXPECT_NE(last.find("\"ev\":\"end\""), std::string::npos);
}

TEST_F(RefereeMatch, a_four_player_match_ends_with_four_ranks_and_one_prize) {
    auto bots = SignUpBots(*server_, "9800000020", 4);
    ASSERT_EQ(bots.size(), 4u);
    for (auto& bot : bots) {
        ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_4_10", 4).ok());
        bot->Init();
    }
    // One player leaves the running match: it forfeits and takes the last free rank.
    auto& leaver = *bots[3];
    // The player leaves only after the start, when the stake is already taken. Leaving earlier
    // would test a different case, one without a forfeit.
    ASSERT_TRUE(leaver.WaitFor(LEventCode::GAME_START_RESPONSE).has_value());
    leaver.Raise(LEventCode::GAME_LEAVE_REQUEST, UserEventData(leaver.Profile().UserId));
    ASSERT_TRUE(leaver.WaitFor(LEventCode::GAME_LEAVE_RESPONSE).has_value());
    std::vector<std::unique_ptr<LudoBot>> playing;
    // PlayAll runs every bot it is given, so the three who stay are moved to a list of their own.
    // Until they are moved back, bots[0] to bots[2] are null; the leaver reference stays valid
    // because its bot is not moved.
    for (int i = 0; i < 3; ++i) playing.push_back(std::move(bots[i]));
    auto results = PlayAll(playing);
    for (int i = 0; i < 3; ++i) bots[i] = std::move(playing[i]);
    EXPECT_EQ(results[0].back().UserId, leaver.Profile().UserId);
    bool standUp = false;
    // The others must be told that the seat is empty. The flag gathers over all events, so it does
    // not matter when in the match the message came.
    for (const auto& e : bots[0]->Events())
        standUp |= e.Method == EventMethod(LEventCode::STANDUP_RESPONSE) && e.Data["UserId"] == leaver.Profile().UserId;
    EXPECT_TRUE(standUp);
    ASSERT_EQ(results[0].size(), 4u);
    Books books(server_->DataDir());
    for (int rank = 1; rank <= 4; ++rank) EXPECT_EQ(results[0][rank - 1].Rank, rank);
    for (auto& bot : bots) {
        // The distance between the addresses is the bot's index. Only the first three have a list
        // in results, so the leaver, at index 3, is not compared.
        if (&bot - &bots[0] < 3) EXPECT_EQ(json::ToJsonText(results[0]), json::ToJsonText(results[&bot - &bots[0]]));
        EXPECT_EQ(bot->Mismatches(), 0);
        const std::string& id = bot->Profile().UserId;
        const bool won = id == results[0][0].UserId;
        // Four stakes of 10 make 40 and the winner gets 36: 10000 - 1000 + 3600 = 12600 paise. The
        // others, the leaver included, stay at 9000, so forfeiting returns nothing.
        EXPECT_EQ(books.Balance(id), 10000 - 1000 + (won ? 3600 : 0)) << id;
        EXPECT_EQ(books.Ledger(id), books.Balance(id)) << id;
    }
    // A bot that stayed to the end is used, since the leaver did not see all the rolls.
    ExpectHandReplays(*server_, *bots[2], 4);
}

TEST_F(RefereeMatch, each_mode_plays_with_its_tokens_to_a_winner) {
    // Pairs a free two-seat lobby with the number of tokens each player has there. That number is
    // checked twice: in the player data at the table and in the winner's moves at the end.
    struct Case {
        const char* lobby;
        size_t tokens;
    };
    const Case cases[] = {{"ONLINE_CLASSIC_2_0", 4}, {"ONLINE_QUICK_2_0", 1}, {"ONLINE_TWOGOTI_2_0", 2}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lobby);
        // Each round uses fresh users: n gives the prefixes 98000012 followed by 0, 1 and 2, and
        // SignUpBots fills in the last digit.
        auto bots = SignUpBots(*server_, "98000012" + std::to_string(n++) + "0", 2);
        ASSERT_EQ(bots.size(), 2u);
        for (auto& bot : bots) {
            ASSERT_TRUE(bot->JoinPublic(c.lobby, 2).ok());
            bot->Init();
        }
        auto results = PlayAll(bots);
        ASSERT_EQ(results[0].size(), 2u);
        EXPECT_EQ(results[0][0].Rank, 1);
        EXPECT_EQ(results[0][0].WinAmt, 0) << "a free table";
        for (auto& bot : bots) EXPECT_EQ(bot->Mismatches(), 0);
        for (const auto& e : bots[0]->Events())
            if (e.Method == EventMethod(LEventCode::SET_PLAYER_DATA))
                for (const auto& player : e.Data) EXPECT_EQ(player["PawnData"].size(), c.tokens);
        auto hand = RevealedHand(*server_, bots[0]->HandId());
        ASSERT_TRUE(hand.has_value());
        // The winner brought every token home: its last move ends in the win box.
        const std::string winner = results[0][0].UserId;
        int home = 0;
        // Counts the winner's moves that end on 56. A token that has arrived moves no further, so
        // the count equals the tokens brought home: 4, 1 or 2, depending on the mode.
        for (const auto& m : hand->Moves) home += m.UserId == winner && m.To == 56;
        EXPECT_EQ(home, static_cast<int>(c.tokens));
    }
}

TEST_F(RefereeMatch, a_player_who_cannot_pay_the_stake_is_refused_before_the_start_and_nobody_is_charged) {
    auto bots = SignUpBots(*server_, "9800000130", 1);
    ASSERT_EQ(bots.size(), 1u);
    auto& poor = *bots[0];
    ASSERT_TRUE(poor.JoinPublic("ONLINE_CLASSIC_2_500", 2).ok());  // 500 rupees; the bot has 100
    poor.Init();
    // No second player ever joins this two-seat table, so the message can only come from a check
    // made before the match starts.
    auto flash = poor.WaitFor(LEventCode::FLASH_MESSAGE);
    ASSERT_TRUE(flash.has_value());
    EXPECT_EQ(flash->Data["Msg"], "Insufficient coin to play game!");
    ExpectSentAwayUncharged(poor, server_->DataDir());
}

TEST_F(RefereeMatch, a_private_table_is_created_joined_by_code_readied_and_played) {
    auto bots = SignUpBots(*server_, "9800000030", 2);
    ASSERT_EQ(bots.size(), 2u);
    auto& host = *bots[0];
    auto& guest = *bots[1];
    // Setting up a private table takes two steps: the request gives the host a code, and only
    // CreatePrivate with that code opens the room. Both state two seats.
    ASSERT_TRUE(host.Client().Rpc(RPC::CREATE_PVT_TABLE,
                                  json::ToJson(CreatePvtTblReqModel{host.Profile().UserId, 10, 2, "Ludo", "Classic"})));
    auto created = host.Client().NextReply(RPC::CREATE_PVT_TABLE);
    ASSERT_TRUE(created && created->Status);
    const std::string code = ReadData<CreatePvtTblResModel>(*created)->TblId;
    EXPECT_FALSE(code.empty());
    EXPECT_LT(code.size(), 11u);
    ASSERT_TRUE(host.CreatePrivate(code, 2).ok());
    host.Init();
    // The waiting room counts down the time the table waits for the friends.
    auto wait = host.WaitFor(LEventCode::SET_PRIVATE_GAME_INFO);
    ASSERT_TRUE(wait.has_value());
    EXPECT_EQ(wait->Data["RoomCode"], code);
    // The wait is 300 seconds and some time may have passed since the room was opened. The lower
    // limit accepts up to nine seconds of delay on a slow machine.
    EXPECT_GT(wait->Data["ActionTime"].get<int>(), 290);
    EXPECT_LE(wait->Data["ActionTime"].get<int>(), 300);
    // The guest also needs two steps: the request looks up the code, and JoinPrivate takes the
    // seat. Comparing the room ids shows that the code led to the host's room and not to a new
    // one.
    ASSERT_TRUE(guest.Client().Rpc(RPC::JOIN_PVT_TABLE, json::ToJson(JoinPvtTblReqModel{guest.Profile().UserId, code})));
    auto joined = guest.Client().NextReply(RPC::JOIN_PVT_TABLE);
    ASSERT_TRUE(joined && joined->Status);
    auto room = guest.JoinPrivate(code);
    ASSERT_TRUE(room.ok()) << room.error();
    EXPECT_EQ(room->RoomId, host.Room().RoomId);
    guest.Init();
    // Full: the ready check. One ready is not enough; both start the match.
    for (auto* bot : {&host, &guest}) ASSERT_TRUE(bot->WaitFor(LEventCode::SET_READY_BUTTON_IS_ENABLE).has_value());
    // Only the host is ready so far. Both players must be told so, with the host's id, before the
    // guest gives the signal that starts the match.
    host.Raise(LEventCode::SET_PLAYER_READY_STATUS, ReadyStatusEventData(host.Profile().UserId, true));
    for (auto* bot : {&host, &guest}) {
        auto ready = bot->WaitFor(LEventCode::PLAYER_READY_STATUS_RESPONSE);
        ASSERT_TRUE(ready.has_value());
        EXPECT_EQ(ready->Data["UserId"], host.Profile().UserId);
        EXPECT_EQ(ready->Data["IsReady"], true);
    }
    guest.Raise(LEventCode::SET_PLAYER_READY_STATUS, ReadyStatusEventData(guest.Profile().UserId, true));
    auto results = PlayAll(bots);
    ASSERT_EQ(results[0].size(), 2u);
    auto table = std::find_if(host.Events().begin(), host.Events().end(),
                              [](const BaseDataModel& e) { return e.Method == EventMethod(LEventCode::TABLE_INFO); });
    ASSERT_NE(table, host.Events().end());
    // The stake and prize below are the same as at a public table, so the type in TABLE_INFO is
    // what shows that this was played as a private one.
    EXPECT_EQ(ReadData<TableInfoModel>(*table)->gameType, GameType::PRIVATE);
    Books books(server_->DataDir());
    for (auto* bot : {&host, &guest}) {
        const std::string& id = bot->Profile().UserId;
        EXPECT_EQ(books.Balance(id), 10000 - 1000 + (id == results[0][0].UserId ? 1800 : 0));
        EXPECT_EQ(books.Ledger(id), books.Balance(id));
    }
}

TEST_F(RefereeMatch, forged_rolls_and_pawn_clicks_change_nothing) {
    auto bots = SignUpBots(*server_, "9800000040", 2);
    ASSERT_EQ(bots.size(), 2u);
    for (auto& bot : bots) {
        // The bots go on rolling but do not answer when asked to choose a pawn, so the match comes
        // to rest at the first real choice.
        bot->options.clickPawns = false;
        ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_2_50", 2).ok());
        bot->Init();
    }
    // Both play until someone has a pawn to choose (a six): the server then waits for a click.
    std::vector<std::thread> threads;
    std::vector<BaseDataModel> timers(2);
    for (size_t i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            // The callback ends Play early, at the first request to choose a pawn, and keeps that
            // event. Each bot writes to its own entry of timers, so the threads do not interfere.
            auto played = bots[i]->Play([&](const BaseDataModel& e) {
                if (e.Method != EventMethod(LEventCode::PAWN_SELECTION_TIMER)) return false;
                timers[i] = e;
                return true;
            });
            EXPECT_TRUE(played.ok()) << played.error();
        });
    for (auto& t : threads) t.join();
    ASSERT_FALSE(timers[0].Data.is_null());
    const std::string turnUser = timers[0].Data["UserId"];
    const int dice = timers[0].Data["DiceNumber"];
    // Who has the choice depends on the dice, so the roles are worked out from the event instead
    // of being fixed to an index.
    LudoBot& mover = bots[0]->Profile().UserId == turnUser ? *bots[0] : *bots[1];
    LudoBot& other = &mover == bots[0].get() ? *bots[1] : *bots[0];
    const std::string& me = mover.Profile().UserId;
    // Counts the rolls the other player has been shown so far. The same count after the forged
    // messages must be equal.
    const size_t rollsBefore = [&] {
        size_t n = 0;
        for (const auto& e : other.Events()) n += e.Method == EventMethod(LEventCode::ON_DICE_ROLL_RESPONSE);
        return n;
    }();
    // Out of turn: the other player rolls and clicks. In turn: another dice value, a pawn that
    // does not exist, one that cannot move, an Index that is no number, and a click naming
    // the other user (refused before it reaches the referee).
    other.Raise(LEventCode::ON_DICE_ROLL, DiceRollEventData(other.Profile().UserId, dice));
    other.Raise(LEventCode::ON_PAWN_CLICK, PawnClickEventData(other.Profile().UserId, 0, dice));
    // The false value is 6, or 5 if a 6 was rolled, so it is a possible dice value that still
    // differs from the real one.
    mover.Raise(LEventCode::ON_PAWN_CLICK, PawnClickEventData(me, 0, dice == 6 ? 5 : 6));
    mover.Raise(LEventCode::ON_PAWN_CLICK, PawnClickEventData(me, 7, dice));
    // Written out as JSON because the helper takes the index as a number and could not send "x".
    mover.Raise(LEventCode::ON_PAWN_CLICK, {{"UserId", me}, {"Index", "x"}, {"DiceNumber", std::to_string(dice)}});
    mover.Raise(LEventCode::ON_PAWN_CLICK, PawnClickEventData(other.Profile().UserId, 0, dice));
    // Negative when every pawn can move with this value, in which case there is no such click to
    // send.
    const int stuck = mover.FirstUnmovable(dice);
    if (stuck >= 0) mover.Raise(LEventCode::ON_PAWN_CLICK, PawnClickEventData(me, stuck, dice));
    const int legit = mover.FirstMovable(dice);
    ASSERT_GE(legit, 0);
    // Sent last and on the same connection as the mover's forged clicks. Had one of those been
    // accepted, the move shown to the other player could name a different pawn.
    mover.Raise(LEventCode::ON_PAWN_CLICK, PawnClickEventData(me, legit, dice));
    auto moved = other.WaitFor(LEventCode::ON_PAWN_CLICK_RESPONSE);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->Data["UserId"], me) << "the first move after the forgeries is the legitimate one";
    EXPECT_EQ(moved->Data["Index"], legit);
    size_t rollsAfter = 0;
    for (const auto& e : other.Events()) rollsAfter += e.Method == EventMethod(LEventCode::ON_DICE_ROLL_RESPONSE);
    EXPECT_EQ(rollsAfter, rollsBefore) << "the out-of-turn roll rolled nothing";
    // The match is resumed where it stopped. Playing it to the end with no mismatch shows that the
    // forged messages left no trace in the state of the board.
    for (auto& bot : bots) bot->options.clickPawns = true;
    auto results = PlayAll(bots);
    ASSERT_EQ(results[0].size(), 2u);
    for (auto& bot : bots) EXPECT_EQ(bot->Mismatches(), 0);
    // The log is read after the match is over, when the server has long handled every forged
    // message. Each line names the user and the reason, so a refusal for a different reason does
    // not pass.
    const std::string log = server_->Log();
    for (const std::string& line :
         {"ignored ON_PAWN_CLICK of user " + other.Profile().UserId + ": not the user's move",
          "ignored ON_DICE_ROLL of user " + other.Profile().UserId + ": not the user's roll",
          "ignored ON_PAWN_CLICK of user " + me + ": DiceNumber is not the rolled value",
          "ignored ON_PAWN_CLICK of user " + me + ": the pawn cannot move",
          "ignored ON_PAWN_CLICK of user " + me + ": Index or DiceNumber is missing or not a number"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(RefereeMatch, power_ups_auto_roll_and_emoji_are_the_servers_and_charged_by_it) {
    auto bots = SignUpBots(*server_, "9800000100", 2);
    ASSERT_EQ(bots.size(), 2u);
    for (auto& bot : bots) {
        // With rolling turned off, the first turn stays open until the test itself rolls, which
        // leaves time to buy and use the power-up.
        bot->options.roll = false;
        ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_2_10", 2).ok());
        bot->Init();
    }
    auto turn = bots[0]->WaitFor(LEventCode::SET_PLAYER_TURN);
    ASSERT_TRUE(turn.has_value());
    ASSERT_TRUE(bots[1]->WaitFor(LEventCode::SET_PLAYER_TURN).has_value());
    LudoBot& mover = bots[0]->Profile().UserId == turn->Data["UserId"].get<std::string>() ? *bots[0] : *bots[1];
    LudoBot& other = &mover == bots[0].get() ? *bots[1] : *bots[0];
    const std::string& me = mover.Profile().UserId;

    mover.Raise(LEventCode::PURCHASES_EVEN_ODD, PurchaseEvenOddEventData(me, 5));
    auto bought = mover.WaitFor(LEventCode::PURCHASES_EVEN_ODD_RESPONSE);
    ASSERT_TRUE(bought.has_value());
    // One purchase gives three uses. The price of 5 is sent along, and the remaining 85 coins show
    // what the server took.
    EXPECT_EQ(bought->Data["EOCount"], 3);
    EXPECT_EQ(bought->Data["Coins"], 85);  // 100 - the stake 10 - the power-up 5
    EXPECT_EQ(bought->Data["IsCanBuyEO"], false);
    // EVEN before the roll: the upcoming value is re-derived within the parity (from the same
    // byte, so it may change even when it was even) and a change is announced.
    mover.Raise(LEventCode::SET_EVEN_ODD, EvenOddChoiceEventData(me, NumberChoice::EVEN));
    // The roll carries the value announced when the turn began, although the choice of EVEN may
    // have replaced it since. The server is expected to accept it and to use its own value.
    mover.Raise(LEventCode::ON_DICE_ROLL, DiceRollEventData(me, turn->Data["DiceNumber"]));
    auto used = mover.WaitFor(LEventCode::UPDATE_EVEN_ODD_COUNT);
    ASSERT_TRUE(used.has_value());
    // Using the choice takes one of the three, and only once the roll has been made.
    EXPECT_EQ(used->Data["EOCount"], 2);
    // Starts from the announced value and takes the new one if the turn was sent again with
    // SetTimer false. If the value was not changed, no such event exists and the first one stands.
    int dice = turn->Data["DiceNumber"];
    for (const auto& e : mover.Events())
        if (e.Method == EventMethod(LEventCode::SET_PLAYER_TURN) && e.Data["UserId"] == me && e.Data["SetTimer"] == false)
            dice = e.Data["DiceNumber"];
    EXPECT_EQ(dice % 2, 0);
    // The other player hands its rolls to the server; an emoji costs its sender.
    other.Raise(LEventCode::SET_AUTO_DICE_ROLL, AutoDiceRollEventData(other.Profile().UserId, true));
    ASSERT_TRUE(mover.Client().Broadcast(mover.Room(), BroadcastMethod::SendEmoji,
                                         json::ToJsonTree(EmojiDataModel{me, other.Profile().UserId, other.MyPos(), Emoji::Tea})));
    // Only the mover rolls for itself from here on. The other bot's rolling stays off, so its dice
    // can only come from the server and the match ends only if the automatic roll works.
    mover.options.roll = true;
    auto results = PlayAll(bots);
    ASSERT_EQ(results[0].size(), 2u);

    auto hand = RevealedHand(*server_, mover.HandId());
    ASSERT_TRUE(hand.has_value());
    // The record keeps the choice with the roll, which is what allows anyone to replay it with the
    // right rule. Its value must be the one the player was shown.
    EXPECT_EQ(hand->Rolls[0].Choice, NumberChoice::EVEN);
    EXPECT_EQ(hand->Rolls[0].Value, dice);
    bool serverRolledForOther = false;
    for (const auto& e : other.Events())
        serverRolledForOther |= e.Method == EventMethod(LEventCode::ON_DICE_ROLL_RESPONSE) &&
                                e.Data["UserId"] == other.Profile().UserId;
    EXPECT_TRUE(serverRolledForOther) << "an auto roll reaches the roller too";
    // Both players receive the emoji, the sender as well. It waits in the client's queue until
    // asked for, so it can be checked after the match.
    for (auto* bot : {&mover, &other}) {
        auto emoji = bot->Client().Next(HubClientMethod::OnPublicBroadcast, 5);
        ASSERT_TRUE(emoji && emoji->plain);
        EXPECT_NE(emoji->plain->find("\"emojiType\":\"Tea\""), std::string::npos);
    }
    Books books(server_->DataDir());
    const bool won = results[0][0].UserId == me;
    // 10000 - 1000 stake - 500 power-up - 100 emoji = 8400 paise, or 10200 with the prize of 1800.
    EXPECT_EQ(books.Balance(me), 10000 - 1000 - 500 - 100 + (won ? 1800 : 0));
    EXPECT_EQ(books.Ledger(me), books.Balance(me));
    EXPECT_EQ(books.LedgerRows(me, "emoji"), 1);
}

// Short clocks: a roll waits 1 s, two missed rolls put a player out, a search and a private
// table's wait last 1 s.
class RefereeClocks : public SuiteServer<RefereeClocks> {
public:
    // The first argument also sets the time to choose a pawn, so that too is 1 s. Bots in this
    // suite must answer at once; a pause added to a test can cost a player its turn.
    static void SetUpTestSuite() { StartSharedServer(Config(1, 2, 1, 1)); }
};

TEST_F(RefereeClocks, a_search_that_times_out_closes_the_room_and_moves_no_coin) {
    auto bots = SignUpBots(*server_, "9800000050", 1);
    ASSERT_EQ(bots.size(), 1u);
    auto& bot = *bots[0];
    // One player at a table for four: the seats cannot fill, so the search has to run out.
    ASSERT_TRUE(bot.JoinPublic("ONLINE_CLASSIC_4_100", 4).ok());
    bot.Init();
    auto info = bot.WaitFor(LEventCode::SET_PRIVATE_GAME_INFO);
    ASSERT_TRUE(info.has_value());
    // An upper limit only, since part of the single second may already have passed when the
    // message is made.
    EXPECT_LE(info->Data["ActionTime"].get<int>(), 1);
    auto flash = bot.WaitFor(LEventCode::FLASH_MESSAGE);
    ASSERT_TRUE(flash.has_value());
    EXPECT_EQ(flash->Data["MsgType"], "Flash");
    ExpectSentAwayUncharged(bot, server_->DataDir());
}

TEST_F(RefereeClocks, a_private_table_nobody_joins_closes_when_its_wait_is_up_and_moves_no_coin) {
    auto bots = SignUpBots(*server_, "9800000055", 1);
    ASSERT_EQ(bots.size(), 1u);
    auto& host = *bots[0];
    ASSERT_TRUE(host.Client().Rpc(RPC::CREATE_PVT_TABLE,
                                  json::ToJson(CreatePvtTblReqModel{host.Profile().UserId, 10, 2, "Ludo", "Classic"})));
    auto created = host.Client().NextReply(RPC::CREATE_PVT_TABLE);
    ASSERT_TRUE(created && created->Status);
    // The code goes straight into the host's room and is given to nobody, so the second seat stays
    // empty until the time is up.
    ASSERT_TRUE(host.CreatePrivate(ReadData<CreatePvtTblResModel>(*created)->TblId, 2).ok());
    host.Init();
    auto info = host.WaitFor(LEventCode::SET_PRIVATE_GAME_INFO);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Data["ActionTime"].get<int>(), 1);
    EXPECT_TRUE(host.WaitFor(LEventCode::FLASH_MESSAGE).has_value());
    ExpectSentAwayUncharged(host, server_->DataDir());
}

TEST_F(RefereeClocks, a_player_who_never_returns_is_skipped_then_put_out) {
    auto bots = SignUpBots(*server_, "9800000060", 2);
    ASSERT_EQ(bots.size(), 2u);
    for (auto& bot : bots) {
        ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_2_10", 2).ok());
        bot->Init();
    }
    // The connection is closed only after the start, so the stake has been taken and the absence
    // counts as missed turns in a running match.
    ASSERT_TRUE(bots[0]->WaitFor(LEventCode::GAME_START_RESPONSE).has_value());
    bots[0]->Client().Close();  // gone for good: the seat waits PlayerTtl while its turns run out
    auto result = bots[1]->Play();
    ASSERT_TRUE(result.ok()) << result.error();
    ASSERT_EQ(result->size(), 2u);
    EXPECT_EQ((*result)[0].UserId, bots[1]->Profile().UserId);
    EXPECT_EQ((*result)[1].UserId, bots[0]->Profile().UserId);
    std::vector<int> skips;
    bool standUp = false;
    for (const auto& e : bots[1]->Events()) {
        // Keeps the running count the server sends with each missed turn of the absent player, in
        // order.
        if (e.Method == EventMethod(LEventCode::TURN_SKIP) && e.Data["UserId"] == bots[0]->Profile().UserId)
            skips.push_back(e.Data["TurnSkiped"]);
        if (e.Method == EventMethod(LEventCode::STANDUP_RESPONSE)) standUp = e.Data["UserId"] == bots[0]->Profile().UserId;
    }
    // The counts run 1, 2 and then stop: the limit in this suite is two missed turns, so the
    // player is put out before a third.
    EXPECT_EQ(skips, (std::vector<int>{1, 2}));
    EXPECT_TRUE(standUp);
    Books books(server_->DataDir());
    EXPECT_EQ(books.Balance(bots[0]->Profile().UserId), 9000) << "a failed connection is not refunded";
    // Both paid 1000 of their 10000. The one who stayed gets the prize of 1800 and ends at 10800;
    // the one who dropped out stays at 9000.
    EXPECT_EQ(books.Balance(bots[1]->Profile().UserId), 9000 + 1800);
}

TEST_F(RefereeClocks, a_dropped_player_comes_back_on_a_new_connection_resynchronises_and_finishes) {
    auto bots = SignUpBots(*server_, "9800000070", 2);
    ASSERT_EQ(bots.size(), 2u);
    for (auto& bot : bots) {
        ASSERT_TRUE(bot->JoinPublic("ONLINE_QUICK_2_10", 2).ok());
        bot->Init();
    }
    ASSERT_TRUE(bots[0]->WaitFor(LEventCode::GAME_START_RESPONSE).has_value());
    // The opponent keeps playing on its own thread while this one drops and returns, so the match
    // goes on during the absence. The return has to succeed before two of the missing player's
    // turns have run out.
    std::thread other([&] {
        auto played = bots[1]->Play();
        EXPECT_TRUE(played.ok()) << played.error();
    });
    auto& back = *bots[0];
    back.Client().Close();
    // A new connection: the device's credential signs it in again (no new OTP), the running
    // game is still the current one, the seat is taken back and the match state resent.
    auto again = back.Reconnect();
    ASSERT_TRUE(again.ok()) << again.error();
    ASSERT_TRUE(back.Client().Rpc(RPC::CURRENT_GAME, {{"UserId", back.Profile().UserId}}));
    auto current = back.Client().NextReply(RPC::CURRENT_GAME);
    ASSERT_TRUE(current && current->Status);
    // The room id must be the one from before the drop; this is how a client finds its way back to
    // the match it left.
    EXPECT_EQ(current->Data["RoomId"], back.Room().RoomId);
    ASSERT_TRUE(back.Rejoin().ok());
    // Taking the seat back is not enough for the bot to go on: this event asks for the state of
    // the board, which comes as SYNC_GAME_DATA before the confirmation.
    back.Raise(LEventCode::ON_APPLICATION_FOCUS, UserEventData(back.Profile().UserId));
    auto sync = back.WaitFor(LEventCode::SYNC_GAME_DATA);
    ASSERT_TRUE(sync.has_value());
    ASSERT_EQ(sync->Data.size(), 2u);
    EXPECT_EQ(sync->Data[0]["PawnData"].size(), 1u) << "one token each in the quick game";
    ASSERT_TRUE(back.WaitFor(LEventCode::ON_APPLICATION_FOCUS_RESPONSE).has_value());
    auto result = back.Play();
    other.join();
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result->size(), 2u);
    // The bot went on from the resent state alone. Had it been incomplete or out of date, later
    // moves would differ from the bot's own reckoning.
    EXPECT_EQ(back.Mismatches(), 0);
}

TEST(RefereeCrash, a_match_cut_by_a_crash_is_void_and_every_stake_refunded_once_at_the_next_start) {
    TempFolder data;
    // All three server processes of this test use this folder, so what the first one wrote is what
    // the later ones find. TempFolder is declared first and so outlives them.
    const auto dataDir = data.Path() / "server";
    std::string handId;
    std::vector<std::string> users;
    std::vector<std::unique_ptr<LudoBot>> waiting;  // seated at a table still filling
    {
        auto server = StartServer(Config(), dataDir);
        ASSERT_NE(server, nullptr);
        auto bots = SignUpBots(*server, "9800000080", 2);
        ASSERT_EQ(bots.size(), 2u);
        for (auto& bot : bots) {
            bot->options.roll = false;  // the match stays in its first turn
            ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_2_100", 2).ok());
            bot->Init();
            users.push_back(bot->Profile().UserId);
        }
        // A first turn means that the match is under way with the stakes taken. Killing the server
        // earlier might leave nothing to refund.
        for (auto& bot : bots) ASSERT_TRUE(bot->WaitFor(LEventCode::SET_PLAYER_TURN).has_value());
        handId = bots[0]->HandId();
        Books books(dataDir);
        waiting = SignUpBots(*server, "9800000090", 1);
        ASSERT_EQ(waiting.size(), 1u);
        // A single player at a table for four stays in the waiting state, so the crash also hits a
        // seat with no match behind it.
        ASSERT_TRUE(waiting[0]->JoinPublic("ONLINE_CLASSIC_4_10", 4).ok());
        // The seat's current game is written off the room thread: wait until it is stored.
        for (int i = 0; i < 200 && books.Query("SELECT COUNT(*) FROM current_games WHERE user_id = ?",
                                               waiting[0]->Profile().UserId) != 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Each bot had 10000 paise and the stake is 100 rupees, so nothing is left. This confirms
        // that there is something to refund before the server is killed.
        for (const auto& id : users) EXPECT_EQ(books.Balance(id), 0) << "both stakes taken";
        // Ends the process without an orderly stop, so the match gets no chance to finish or to
        // return the stakes itself.
        server->Kill();
    }
    // The first start must refund the stakes, and the second must find that done. The same figures
    // are expected both times; a repeated refund would show as 20000 paise and two rows.
    for (int start = 0; start < 2; ++start) {
        auto server = StartServer(Config(), dataDir);
        ASSERT_NE(server, nullptr);
        Books books(dataDir);
        for (const auto& id : users) {
            EXPECT_EQ(books.Balance(id), 10000) << "start " << start;
            EXPECT_EQ(books.Ledger(id), 10000);
            EXPECT_EQ(books.LedgerRows(id, "void match refund"), 1) << "refunded exactly once";
        }
        // Checked only for the first start, the one that finds the match unfinished and declares
        // it void.
        if (start == 0) EXPECT_NE(server->Log().find("match " + handId + " was left unfinished and is void"), std::string::npos);
        EXPECT_FALSE(RevealedHand(*server, handId).has_value()) << "a void hand is never revealed";
        if (start == 1) {
            // The waiting player's room is gone with the old process: its current game is
            // cleared, not sent.
            auto& bot = *waiting[0];
            // The stored entry has outlasted the crash and both starts: it is cleared when the
            // player asks for it and not while the server starts.
            EXPECT_EQ(books.Query("SELECT COUNT(*) FROM current_games WHERE user_id = ?", bot.Profile().UserId), 1);
            // The new process listens on its own port, so the bot has to be told before it can
            // sign in again.
            bot.SetPort(server->Port());
            ASSERT_TRUE(bot.Reconnect().ok());
            ASSERT_TRUE(bot.Client().Rpc(RPC::CURRENT_GAME, {{"UserId", bot.Profile().UserId}}));
            auto current = bot.Client().NextReply(RPC::CURRENT_GAME);
            ASSERT_TRUE(current && current->Status);
            // The request succeeds with empty ids instead of failing, so the client learns that
            // there is no game to return to.
            EXPECT_EQ(current->Data["RoomId"], "");
            EXPECT_EQ(current->Data["LobbyId"], "");
            EXPECT_EQ(books.Query("SELECT COUNT(*) FROM current_games WHERE user_id = ?", bot.Profile().UserId), 0);
        }
    }
    // Read after both restarts: the void mark must still be the last line, so the second start
    // added nothing after it.
    std::ifstream file(dataDir / "matches" / (handId + ".jsonl"));
    std::string line, last;
    while (std::getline(file, line)) last = line;
    EXPECT_NE(last.find("\"ev\":\"void\""), std::string::npos);
}

}  // namespace
}  // namespace ludo::testing
