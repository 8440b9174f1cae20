#pragma once
// A local match on a real "_Game" screen, driven by the real engine loop on the virtual clock,
// with dice values chosen by the test. Seats are set up as the set-up screens store them.
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/Cell.h"
#include "game/DiceController.h"
#include "game/DiceValues.h"
#include "game/GameScreen.h"
#include "game/HeadlessMatch.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/MatchObserver.h"
#include "game/Pawn.h"
#include "platform/screens/Runtime.h"

namespace ludo::testing {

inline const rules::BoardAsset& Board() {
    static const std::shared_ptr<const rules::BoardAsset> board = [] {
        auto loaded = LoadGameBoard(std::string(LUDO_SOURCE_DIR) + "/assets");
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
        return loaded.ok() ? *loaded : std::make_shared<const rules::BoardAsset>();
    }();
    return *board;
}

// Makes the weighted dice draw the values the test lists, in order. Each dice list has its own
// length, so the list being drawn from is known from the range asked for; a value that list
// cannot give fails the test. Without scripted values, the first entry is drawn.
class DiceScript final : public GameRandom {
public:
    std::deque<int> values;
    std::vector<int> listLengths;  // the length of each list drawn from, in order

    int Range(int minInclusive, int maxExclusive) override {
        const int length = maxExclusive + 1;
        listLengths.push_back(length);
        if (values.empty()) return minInclusive;
        const int wanted = values.front();
        values.pop_front();
        for (DiceList list : {DiceList::A, DiceList::B, DiceList::C, DiceList::D, DiceList::E}) {
            const auto entries = DiceLists::Of(list);
            if (static_cast<int>(entries.size()) != length) continue;
            for (int i = 0; i < maxExclusive; ++i)
                if (entries[static_cast<size_t>(i)] == wanted) return i;
        }
        ADD_FAILURE() << "no drawable " << wanted << " in the dice list of length " << length;
        return minInclusive;
    }
};

// Records the match as (virtual seconds since the start, event) lines.
struct Recorder final : MatchObserver {
    struct Line {
        double t;
        std::string ev;
        std::string user;
        int a = 0, b = 0, c = 0;
    };
    std::vector<Line> lines;
    double start = 0;

    double Now(const LGameController& m) const { return m.Time().time - start; }
    void OnTurnStart(const LGameController& m, const LTurnModel& t) override {
        lines.push_back({Now(m), "turn", t.UserId, t.DiceNumber});
    }
    void OnDiceRolled(const LGameController& m, const DiceRollData& r) override {
        lines.push_back({Now(m), "roll", r.UserId, r.DiceNumber});
    }
    void OnMoveStart(const LGameController& m, const std::string& u, int pawn, int from, int to) override {
        lines.push_back({Now(m), "move", u, pawn, from, to});
    }
    void OnCapture(const LGameController& m, const std::string& by, const std::string& victim, int pawn,
                   int from) override {
        lines.push_back({Now(m), "capture", victim, pawn, from});
        (void)by;
    }
    void OnRank(const LGameController& m, const std::string& u, int rank) override {
        lines.push_back({Now(m), "rank", u, rank});
    }
    void OnMatchEnd(const LGameController& m, const std::vector<LWinningDataModel>&) override {
        lines.push_back({Now(m), "end", ""});
    }
    std::vector<Line> Of(const std::string& ev) const {
        std::vector<Line> out;
        for (const Line& l : lines)
            if (l.ev == ev) out.push_back(l);
        return out;
    }
};

class GameTest : public ::testing::Test {
protected:
    // Seats as the computer set-up stores them; `bots` marks every seat a computer player.
    void Build(int players, bool bots = true, GameType type = GameType::COMPUTER) {
        auto shell = std::make_unique<StoredMatchShell>();
        shell->table = ComputerTable(players);
        shell->table.gameType = type;
        shell->players = ComputerSeats(players, shell->profile.UserId, bots);
        for (auto& p : shell->players) p.IsBot = bots;
        BuildWith(std::move(shell));
    }
    void BuildWith(std::unique_ptr<StoredMatchShell> shell) {
        match = std::make_unique<HeadlessMatch>(runtime, Board(), std::move(shell));
        game().SetRandom(&dice);
    }
    // Shows the screen and runs the start up to the pawns standing in their yards (0.2 s).
    void StartAndSeat() {
        match->Start(1, &recorder);
        game().SetRandom(&dice);
        recorder.start = runtime.engine.Time().time;
        runtime.engine.Advance(0.25);
    }
    // Runs to the first turn (3.5 s after the seats were filled).
    void RunToFirstTurn() { runtime.engine.Advance(3.5); }
    double Now() const { return runtime.engine.Time().time - recorder.start; }

    LGameController& game() { return match->Controller(); }
    LPlayerController* Seat(int pos) { return game().GetPlayer("", pos); }
    Pawn* PawnOf(int pos, int id) { return Seat(pos)->Pawns[static_cast<size_t>(id)]; }
    // Puts pawns of the seat at path indexes, as player data does.
    void Place(int pos, std::vector<LPawnDataModel> pawns) {
        LPlayerController* seat = Seat(pos);
        game().SetPawnPosition(seat, pawns, *game().GetPath(seat->HomePosition));
    }

    Runtime runtime;
    DiceScript dice;
    Recorder recorder;
    std::unique_ptr<HeadlessMatch> match;
};

}  // namespace ludo::testing
