/*
 * Builds a game screen outside the node tree, attaches it to begin a match and advances the
 * engine's clock until the controller reports the end. Two free functions make the seat list and
 * table record that a shell can serve. The match object owns the screen until Start moves it into
 * the tree, and afterwards reaches it through a node reference.
 */
#include "game/HeadlessMatch.h"

#include "game/GameScreen.h"
#include "game/LGameController.h"

namespace ludo {

std::vector<LPlayerData> ComputerSeats(int players, const std::string& userId, bool allBots) {
    std::vector<int> positions;
    // A count below 2 still gives two seats, and one above 3 gives four.
    if (players <= 2)
        positions = {0, 2};
    else if (players == 3)
        positions = {0, 1, 2};
    else
        positions = {0, 1, 2, 3};
    std::vector<LPlayerData> seats;
    for (size_t i = 0; i < positions.size(); ++i) {
        LPlayerData seat;
        seat.Pos = positions[i];
        // With userId "u" and three players the ids are "u", "u2" and "u3", while the names run
        // "You", "Computer 1", "Computer 2".
        seat.UserId = i == 0 ? userId : userId + std::to_string(i + 1);
        seat.IsBot = i != 0 || allBots;
        if (i == 0) {
            seat.Name = "You";
            seat.PicUrl = "default/User/1";
        } else {
            seat.Name = players <= 2 ? "Computer" : "Computer " + std::to_string(i);
            seat.PicUrl = "default/User/comp_" + std::to_string(i);
        }
        seats.push_back(std::move(seat));
    }
    return seats;
}

TableInfoModel ComputerTable(int players, PinColor userColor) {
    TableInfoModel table;
    table.gameType = GameType::COMPUTER;
    table.gameMode = GameMode::CLASSIC;
    table.MaxPlayer = players;
    table.BetAmount = 0;
    table.pinColor = userColor;
    return table;
}

HeadlessMatch::HeadlessMatch(Runtime& runtime, const rules::BoardAsset& board, std::unique_ptr<StoredMatchShell> shell)
    : HeadlessMatch(runtime.engine, runtime.tree, board, std::move(shell)) {}

HeadlessMatch::HeadlessMatch(Engine& engine, ui::Tree& tree, const rules::BoardAsset& board,
                             std::unique_ptr<StoredMatchShell> shell)
    : engine_(engine), tree_(tree), shell_(std::move(shell)) {
    detached_ = ui::Node::Create("GameScreen");
    root_ = detached_.get();
    controller_ = BuildGameScreen(*detached_, board, *shell_);
}

HeadlessMatch::~HeadlessMatch() {
    if (ui::Node* root = root_.Get()) {
        // An attached screen belongs to the tree, so it is destroyed here, while shell_ still
        // exists; one that was never started is freed through detached_, which goes before shell_.
        if (!detached_) {
            root->Destroy();
            engine_.Advance(0);  // deletions happen at the end of the frame
        }
    }
}

void HeadlessMatch::Start(std::uint64_t seed, MatchObserver* observer) {
    controller_->SetSeed(seed);
    controller_->SetObserver(observer);
    startTime_ = engine_.Time().time;
    if (detached_) tree_.Root()->AddChild(std::move(detached_));
}

void HeadlessMatch::Restart(std::uint64_t seed, MatchObserver* observer) {
    if (detached_) {
        Start(seed, observer);
        return;
    }
    ui::Node* root = root_.Get();
    if (!root) return;
    // Hiding comes before the new seed and observer, and showing comes last, so the old match sees
    // neither and the new one starts with both.
    root->SetActive(false);
    controller_->SetSeed(seed);
    controller_->SetObserver(observer);
    startTime_ = engine_.Time().time;
    root->SetActive(true);
}

bool HeadlessMatch::RunToEnd(double maxSeconds) {
    LGameController* c = controller_;
    return engine_.AdvanceUntil([c] { return c->IsMatchOver(); }, maxSeconds);
}

}  // namespace ludo
