#pragma once
// MatchObserver: a read-only listener on the match controller, for replays, fairness audits,
// bug reports and the simulator's trace. Every callback runs on the main thread at the moment
// the match does the thing it names (virtual seconds on the engine's clock). The controller
// holds at most one observer and tests a null pointer before each call, so a match without one
// pays nothing. An observer must not change the match.
#include <string>
#include <vector>

#include "core/wire/GameRecords.h"

namespace ludo {

class LGameController;

class MatchObserver {
public:
    virtual ~MatchObserver() = default;
    // The seats are filled and the pawns stand in their yards (after the start animation began).
    virtual void OnMatchStart(const LGameController& match) {}
    // A turn or extra turn starts; `turn.DiceNumber` is the value its dice will show.
    virtual void OnTurnStart(const LGameController& match, const LTurnModel& turn) {}
    // A seat's dice reported its value.
    virtual void OnDiceRolled(const LGameController& match, const DiceRollData& roll) {}
    // A pawn starts to walk; `from` is -1 for a pawn leaving its yard.
    virtual void OnMoveStart(const LGameController& match, const std::string& userId, int pawn, int from, int to) {}
    // A pawn of `victimUserId` at path index `from` was captured by `byUserId`.
    virtual void OnCapture(const LGameController& match, const std::string& byUserId, const std::string& victimUserId,
                           int pawn, int from) {}
    // A player got a rank.
    virtual void OnRank(const LGameController& match, const std::string& userId, int rank) {}
    // The match is over; the result list as handed to SetWinner.
    virtual void OnMatchEnd(const LGameController& match, const std::vector<LWinningDataModel>& result) {}
};

}  // namespace ludo
