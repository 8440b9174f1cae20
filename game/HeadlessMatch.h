#pragma once
// HeadlessMatch: one local match played on a built "_Game" screen without a window: the table
// and seat list a set-up screen would store, served by a shell that plays no sound and shows no
// dialog, and the real controller, seats, dice and pawns on the engine's clock. Used by the
// simulator, the benchmarks and the tests. With every seat a computer player, RunToEnd plays
// the whole match in virtual time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rules/BoardAsset.h"
#include "core/wire/GameRecords.h"
#include "game/GameShell.h"
#include "platform/screens/Runtime.h"

namespace ludo {

class LGameController;
class MatchObserver;

// Serves one stored table, seat list and profile; records what the match asked of the app.
class StoredMatchShell : public GameShell {
public:
    TableInfoModel table;
    std::vector<LPlayerData> players;
    UserProfileModel profile;
    std::vector<std::string> loadedScreens;
    int resultDialogs = 0;

    std::optional<TableInfoModel> GetTableInfo() override { return table; }
    std::vector<LPlayerData> GetPlayersGameData() override { return players; }
    UserProfileModel GetUserProfile() override { return profile; }
    void LoadScreen(std::string_view name) override { loadedScreens.emplace_back(name); }
    void ShowResultDialog(const std::vector<LWinningDataModel>&, std::function<void()>, bool) override {
        ++resultDialogs;
    }
};

// Seats as the computer set-up stores them: the user at 0 and computers after it (two players
// sit at 0 and 2, three at 0-2). `allBots` makes the user's seat a computer player too.
std::vector<LPlayerData> ComputerSeats(int players, const std::string& userId, bool allBots);
TableInfoModel ComputerTable(int players, PinColor userColor = PinColor::red);

class HeadlessMatch {
public:
    // Builds the screen for the runtime's tree (not yet attached).
    HeadlessMatch(Runtime& runtime, const rules::BoardAsset& board, std::unique_ptr<StoredMatchShell> shell);
    // The same on a bare engine and node tree: a match needs neither screens nor tweens, and a
    // simulation saves their per-frame cost.
    HeadlessMatch(Engine& engine, ui::Tree& tree, const rules::BoardAsset& board,
                  std::unique_ptr<StoredMatchShell> shell);
    ~HeadlessMatch();
    HeadlessMatch(const HeadlessMatch&) = delete;
    HeadlessMatch& operator=(const HeadlessMatch&) = delete;

    LGameController& Controller() const { return *controller_; }
    StoredMatchShell& Shell() const { return *shell_; }
    ui::Node* Root() const { return root_.Get(); }

    // Attaches the screen (its controller starts the match) at engine time `StartTime()`.
    void Start(std::uint64_t seed, MatchObserver* observer = nullptr);
    double StartTime() const { return startTime_; }
    // Plays again on the same screen: hidden (the match's work ends) and shown again (a new
    // match starts), as when the screen is reloaded.
    void Restart(std::uint64_t seed, MatchObserver* observer = nullptr);
    // Advances virtual time until the match is over or `maxSeconds` passed; true when it ended.
    bool RunToEnd(double maxSeconds = 36000);

private:
    Engine& engine_;
    ui::Tree& tree_;
    std::unique_ptr<StoredMatchShell> shell_;
    std::unique_ptr<ui::Node> detached_;
    ui::NodeRef root_;
    LGameController* controller_ = nullptr;
    double startTime_ = 0;
};

}  // namespace ludo
