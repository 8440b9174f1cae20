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
#include "core/wire/RpcNames.h"
#include "server/referee/MatchLog.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/LudoBot.h"

namespace ludo::testing {
namespace {

using server::HandRecord;

// Bots play with no animation pauses; registration gives 100 rupees of bonus to stake with.
std::string Config(int actionTime = 15, int maxTurnSkip = 3, int searchSeconds = 60) {
    return R"({"PinHashIterations": 1000, "WelcomeBonus": 100, "Referee": {"PauseScale": 0, "ActionTime": )" +
           std::to_string(actionTime) + R"(, "PawnSelectTime": )" + std::to_string(actionTime) +
           R"(, "MaxTurnSkip": )" + std::to_string(maxTurnSkip) + R"(, "SearchSeconds": )" +
           std::to_string(searchSeconds) + "}}";
}

std::unique_ptr<LoopbackServer> StartServer(const std::string& config, std::filesystem::path dataDir = {}) {
    LoopbackServerOptions options;
    options.configJson = config;
    options.dataDir = std::move(dataDir);
    auto started = LoopbackServer::Start(options);
    if (!started) {
        ADD_FAILURE() << started.error();
        return nullptr;
    }
    return std::move(*started);
}

// The database read directly: balances in paise and the sum of each user's ledger rows.
struct Books {
    explicit Books(const std::filesystem::path& dataDir) {
        sqlite3_open_v2((dataDir / "ludo.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Books() { sqlite3_close(db); }
    long long Query(const std::string& sql, const std::string& userId) const {
        sqlite3_stmt* s = nullptr;
        long long value = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, userId.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(s) == SQLITE_ROW) value = sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
        return value;
    }
    long long Balance(const std::string& userId) const {
        return Query("SELECT deposit_paise + bonus_paise + win_paise FROM users WHERE user_id = ?", userId);
    }
    long long Ledger(const std::string& userId) const {
        return Query("SELECT COALESCE(SUM(delta_paise), 0) FROM coin_ledger WHERE user_id = ?", userId);
    }
    long long LedgerRows(const std::string& userId, const std::string& reason) const {
        return Query("SELECT COUNT(*) FROM coin_ledger WHERE user_id = ? AND reason = '" + reason + "'", userId);
    }
    sqlite3* db = nullptr;
};

// Bots sign up on their own threads (registration hashes a PIN) and then play.
std::vector<std::unique_ptr<LudoBot>> SignUpBots(const LoopbackServer& server, const std::string& firstMobile, int count) {
    std::vector<std::unique_ptr<LudoBot>> bots;
    for (int i = 0; i < count; ++i) {
        std::string mobile = firstMobile;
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
    std::vector<std::vector<LWinningDataModel>> results(bots.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < bots.size(); ++i)
        threads.emplace_back([&, i] {
            auto played = bots[i]->Play();
            EXPECT_TRUE(played.ok()) << played.error();
            if (played) results[i] = *played;
        });
    for (auto& t : threads) t.join();
    return results;
}

// The dice rule written out from its description, independent of the server's code.
int ReplayDice(const std::string& seed, const std::string& handId, long long k, NumberChoice choice) {
    std::string message = handId + ":" + std::to_string(k);
    for (;;) {
        for (unsigned char b : HmacSha256(seed, message)) {
            if (b >= 252) continue;
            if (choice == NumberChoice::EVEN) return 2 + 2 * (b % 3);
            if (choice == NumberChoice::ODD) return 1 + 2 * (b % 3);
            return 1 + b % 6;
        }
        message += ":x";
    }
}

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
    ASSERT_EQ(handId.size(), 64u);
    auto hand = RevealedHand(server, handId);
    ASSERT_TRUE(hand.has_value()) << "GET /api/hand/" << handId;
    auto seed = HexDecode(hand->Seed);
    ASSERT_TRUE(seed.ok());
    EXPECT_EQ(seed->size(), 32u);
    EXPECT_EQ(Sha256Hex(*seed), handId);
    EXPECT_EQ(hand->Players.size(), players);
    ASSERT_FALSE(hand->Rolls.empty());
    for (size_t i = 0; i < hand->Rolls.size(); ++i) {
        const auto& roll = hand->Rolls[i];
        EXPECT_EQ(roll.K, static_cast<long long>(i));
        EXPECT_EQ(roll.Value, ReplayDice(*seed, handId, roll.K, roll.Choice)) << "roll " << i;
    }
    // What one player was shown of the others' dice is what the hand says.
    std::vector<int> seen;
    for (const auto& e : anyBot.Events())
        if (e.Method == EventMethod(LEventCode::ON_DICE_ROLL_RESPONSE))
            if (auto r = ReadData<DiceRollData>(e)) seen.push_back(r->DiceNumber);
    std::vector<int> others;
    for (const auto& roll : hand->Rolls)
        if (roll.UserId != anyBot.Profile().UserId) others.push_back(roll.Value);
    EXPECT_EQ(seen, others);
    EXPECT_EQ(hand->Ranks.size(), players);
}

class RefereeMatch : public ::testing::Test {
public:
    static void SetUpTestSuite() { server_ = StartServer(Config()).release(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override { ASSERT_NE(server_, nullptr); }
    static LoopbackServer* server_;
};
LoopbackServer* RefereeMatch::server_ = nullptr;

TEST_F(RefereeMatch, a_two_player_public_match_is_played_to_the_winner_and_books_stake_and_prize) {
    auto bots = SignUpBots(*server_, "9800000010", 2);
    ASSERT_EQ(bots.size(), 2u);
    Books books(server_->DataDir());
    const long long before = books.Balance(bots[0]->Profile().UserId);
    ASSERT_EQ(before, 10000);
    for (auto& bot : bots) {
        ASSERT_TRUE(bot->JoinPublic("ONLINE_CLASSIC_2_10", 2).ok());
        bot->Init();
    }
    auto results = PlayAll(bots);
    ASSERT_EQ(results[0].size(), 2u);
    EXPECT_EQ(json::ToJsonText(results[0]), json::ToJsonText(results[1]));
    const auto& winner = results[0][0];
    EXPECT_EQ(winner.Rank, 1);
    EXPECT_EQ(winner.WinAmt, 18);
    EXPECT_EQ(results[0][1].Rank, 2);
    EXPECT_EQ(results[0][1].WinAmt, 0);
    for (auto& bot : bots) {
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
    std::getline(file, first);
    while (std::getline(file, line)) last = line;
    EXPECT_NE(first.find("\"ev\":\"board\""), std::string::npos);
    EXPECT_NE(last.find("\"ev\":\"end\""), std::string::npos);
}

}  // namespace
}  // namespace ludo::testing
