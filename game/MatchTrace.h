#pragma once
// MatchTrace: a MatchObserver that writes what happens in matches as JSON lines (one object per
// line), for replays, fairness audits and bug reports. Each line carries "game" (the match's
// number in this trace) and "t" (virtual seconds since that match started), then "ev":
//   board   once per trace: the four quadrant paths (57 square ids each), the safe squares (the
//           win boxes among them) and the win-box squares
//   start   the players with seat, quadrant and computer flag
//   turn    a turn or extra turn starts, with the value its dice will show
//   roll    the dice reported its value
//   move    a pawn starts to walk (from -1 = the yard)
//   capture a pawn was captured
//   rank    a player got a rank
//   end     the ranks of the match
// Writing is plain formatting into one buffer per line; nothing is written between events.
#include <cstdio>
#include <string>

#include "core/rules/BoardAsset.h"
#include "game/MatchObserver.h"

namespace ludo {

class MatchTrace final : public MatchObserver {
public:
    // Writes to `out` (not owned; kept open by the caller).
    explicit MatchTrace(std::FILE* out) : out_(out) {}

    // The board line; quadrant k of the match is the panel painted in colour `colorOrder[k]`.
    void WriteBoard(const rules::BoardAsset& board, const std::array<int, 4>& colorOrder);
    // Starts numbering lines for match `game`, whose time 0 is engine time `startSeconds`.
    void BeginGame(int game, double startSeconds);

    void OnMatchStart(const LGameController& match) override;
    void OnTurnStart(const LGameController& match, const LTurnModel& turn) override;
    void OnDiceRolled(const LGameController& match, const DiceRollData& roll) override;
    void OnMoveStart(const LGameController& match, const std::string& userId, int pawn, int from, int to) override;
    void OnCapture(const LGameController& match, const std::string& byUserId, const std::string& victimUserId, int pawn,
                   int from) override;
    void OnRank(const LGameController& match, const std::string& userId, int rank) override;
    void OnMatchEnd(const LGameController& match, const std::vector<LWinningDataModel>& result) override;

private:
    void Begin(const LGameController* match, const char* event);
    void Key(const char* key);
    void Int(const char* key, long long value);
    void Str(const char* key, const std::string& value);
    void End();

    std::FILE* out_;
    std::string line_;
    int game_ = 0;
    double start_ = 0;
};

}  // namespace ludo
