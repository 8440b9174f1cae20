// The match trace: one JSON object per line, in time order, telling a whole match so that it can
// be replayed and audited.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "game/MatchTrace.h"

namespace ludo::testing {
namespace {

// Plays a whole computer match into a temporary file, then reads the file back and checks the
// lines against each other. Reading starts with a rewind and parses one JSON object per line into
// memory. The board line supplies the paths and safe squares, the start line supplies each user's
// corner, and later moves and captures are checked against those two and against the last known
// place of every pawn.
std::vector<nlohmann::json> ReadLines(std::FILE* f) {
    std::rewind(f);
    std::vector<nlohmann::json> out;
    char buf[65536];
    while (std::fgets(buf, sizeof buf, f)) out.push_back(nlohmann::json::parse(buf));
    return out;
}

TEST(MatchTraceTest, AWholeMatchReadsBackInOrderAndEveryCaptureIsOffTheSafeSquares) {
    Runtime runtime;
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    MatchTrace trace(f);
    trace.WriteBoard(Board(), LGameController::GetBoardColorOrder(0));
    auto shell = std::make_unique<StoredMatchShell>();
    shell->table = ComputerTable(4);
    shell->players = ComputerSeats(4, shell->profile.UserId, true);
    HeadlessMatch match(runtime, Board(), std::move(shell));
    // The game number must be set before Start, because the start event already carries it.
    trace.BeginGame(0, runtime.engine.Time().time);
    match.Start(11, &trace);
    ASSERT_TRUE(match.RunToEnd());
    // The same stream is written and then read, so buffered output is flushed before the switch.
    std::fflush(f);
    const std::vector<nlohmann::json> lines = ReadLines(f);
    std::fclose(f);

    ASSERT_GT(lines.size(), 10u);
    const auto& board = lines[0];
    ASSERT_EQ(board["ev"], "board");
    ASSERT_EQ(board["paths"].size(), 4u);
    const std::set<int> safe = board["safe"].get<std::set<int>>();
    EXPECT_EQ(board["winbox"].size(), 4u);

    std::map<std::string, int> home;
    std::map<std::pair<std::string, int>, int> at;  // (user, pawn) -> path index after its last move
    double last = 0;
    int turns = 0, rolls = 0, ends = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto& l = lines[i];
        EXPECT_EQ(l["game"], 0);
        // Equal times are allowed, since several events can fall on the same instant of the
        // virtual clock.
        EXPECT_GE(l["t"].get<double>(), last);
        last = l["t"].get<double>();
        const std::string ev = l["ev"];
        if (ev == "start") {
            for (const auto& p : l["players"]) {
                home[p["user"]] = p["home"];
                EXPECT_TRUE(p["bot"].get<bool>());
            }
        } else if (ev == "turn") {
            ++turns;
            EXPECT_GE(l["dice"].get<int>(), 1);
            EXPECT_LE(l["dice"].get<int>(), 6);
        } else if (ev == "roll") {
            ++rolls;
        } else if (ev == "move") {
            const int from = l["from"], to = l["to"];
            // A pawn leaving the yard (-1) must land on index 0. Any other move goes forward and
            // ends at 56 at the latest, so 50 to 56 passes and 54 to 57 fails.
            EXPECT_TRUE(from == -1 ? to == 0 : to > from && to <= 56) << l.dump();
            at[{l["user"], l["pawn"]}] = to;
        } else if (ev == "capture") {
            const std::string victim = l["user"];
            const int from = l["from"];
            // The victim must be taken from the square where its last move ended. The extra
            // parentheses keep the commas inside the braces from splitting the macro's arguments.
            EXPECT_EQ((at[{victim, l["pawn"].get<int>()}]), from);
            // The captured pawn's index counts along its owner's path, so the owner's corner picks
            // the path that turns it into a cell id.
            const int cell = board["paths"][static_cast<size_t>(home[victim])][static_cast<size_t>(from)];
            EXPECT_EQ(safe.count(cell), 0u) << "captured on a safe square: " << l.dump();
        } else if (ev == "end") {
            ++ends;
            std::vector<int> ranks;
            for (const auto& r : l["ranks"]) ranks.push_back(r["rank"]);
            // The order matters too: the result lists the players from first to last.
            EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4}));
        }
    }
    EXPECT_EQ(lines[1]["ev"], "start");
    EXPECT_EQ(turns, rolls) << "every computer turn rolls once";
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(home.size(), 4u);
}

}  // namespace
}  // namespace ludo::testing
