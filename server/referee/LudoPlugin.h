#pragma once
// LudoPlugin: the referee of one room. It owns the match: it seats the players, takes the
// stakes, chooses every dice value (provably fair, FairDice.h), checks every roll and pawn
// choice against the shared move rules (core/rules, the same code as the local match), runs the
// turn and pawn-selection clocks, counts skipped turns, ranks the players and pays the prizes.
// The clients only show what its events say.
//
// Match life: Resolving (the table's stake is read from the stake lists or the private table)
// -> Filling (players join; public tables count down their search time) -> ReadyCheck (private
// tables, once full) -> Starting (every stake taken in one transaction) -> Playing -> Finished
// (SET_WINNER sent, prizes booked). A public table whose search time runs out, or a table that
// does not resolve, is Closed: its players are told to leave and no coin moves.
//
// Anything a client sends that does not fit the match (not its turn, another dice value, a pawn
// that cannot move, a malformed payload) is ignored and logged; it never changes the match.
//
// Not for: seating rules across rooms, sign-in checks or sender checks (the room service did
// those before an event reaches here).
//
// Threading: the room logic thread only (RoomPlugin's rule); storage goes through the host and
// comes back as a continuation on the same thread.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/PawnRules.h"
#include "core/wire/EventPayloads.h"
#include "server/referee/MatchLog.h"
#include "server/referee/RefereeHost.h"
#include "server/rooms/RoomPlugin.h"
#include "server/storage/StorageTypes.h"

namespace ludo::server {

class LudoPlugin final : public RoomPlugin {
public:
    explicit LudoPlugin(RefereeHost& host);

    void OnCreated(RoomContext& room) override;
    void OnPlayerJoined(RoomContext& room, const RoomPlayer& player) override;
    void OnPlayerRejoined(RoomContext& room, const RoomPlayer& player) override;
    void OnPlayerLeft(RoomContext& room, const RoomPlayer& player, LeaveReason reason) override;
    EventRelay OnEvent(RoomContext& room, const RoomPlayer& sender, const ReceivedEnvelope& event) override;
    bool OnBroadcast(RoomContext& room, const RoomPlayer& sender, const ReceivedBroadcast& broadcast) override;
    void OnClosing(RoomContext& room) override;

    enum class Phase { Resolving, Filling, ReadyCheck, Starting, Playing, Finished, Closed };
    // Where the current turn stands.
    enum class Step { None, AwaitRoll, Rolled, AwaitPawn, Moving };

    struct Seat {
        std::string UserId;
        int Pos = 0;
        std::string Name;
        std::string PicUrl;
        std::string HudData;
        Paise Coins = 0;
        bool loaded = false;  // the user's record has been read
        bool inited = false;  // GAME_INIT seen: the client takes the table's events
        bool ready = false;
        bool leaving = false;  // left while the stakes were being taken: forfeits at the start
        PlayerState state = PlayerState::INACTIVE;
        int rank = 0;
        int skipped = 0;
        bool autoRoll = false;
        int eoCount = 0;
        int eoPurchases = 0;
        bool eoBuying = false;
        NumberChoice choice = NumberChoice::ALL;
    };

private:
    // ---- set-up (LudoTable.cpp) ----
    void Resolved(RoomContext& room, std::optional<TableInfoModel> table, std::string why);
    void LoadSeat(RoomContext& room, const std::string& userId);
    void SendTable(RoomContext& room, const Seat& to);
    void SendPlayers(RoomContext& room);
    void SendWaitInfo(RoomContext& room, const Seat& to);
    void CheckFull(RoomContext& room);
    void OnReady(RoomContext& room, Seat& seat, const ReceivedEnvelope& event);
    void StartMatch(RoomContext& room);
    void Started(RoomContext& room, const MatchStartOutcome& outcome);
    void ArmWait(RoomContext& room, int seconds);
    void SearchTimedOut(RoomContext& room);
    void CloseTable(RoomContext& room, const std::string& message);
    void RemoveSeat(RoomContext& room, const std::string& userId);
    // A player who cannot pay the stake: told so and sent back (nobody is charged).
    void RefuseUnpaid(RoomContext& room, const std::string& userId);
    LPlayerData PlayerDataOf(const Seat& seat) const;
    int FreePos() const;

    // ---- turns (LudoTurns.cpp) ----
    void BeginTurn(RoomContext& room, int pos);
    void NextTurn(RoomContext& room);
    void RollTimedOut(RoomContext& room);
    void Roll(RoomContext& room, bool byServer);
    void AfterRoll(RoomContext& room);
    void PawnTimedOut(RoomContext& room);
    void MovePawn(RoomContext& room, int pawn);
    void AfterMove(RoomContext& room);
    void OnDiceRoll(RoomContext& room, Seat& seat, const ReceivedEnvelope& event);
    void OnPawnClick(RoomContext& room, Seat& seat, const ReceivedEnvelope& event);
    void OnSetEvenOdd(RoomContext& room, Seat& seat, const ReceivedEnvelope& event);
    void OnPurchaseEvenOdd(RoomContext& room, Seat& seat);
    void OnAutoRoll(RoomContext& room, Seat& seat, const ReceivedEnvelope& event);
    void OnFocus(RoomContext& room, Seat& seat);
    void SendTurnState(RoomContext& room, const Seat& to, bool isJoiner);
    LTurnModel TurnModel(const Seat& seat, bool setTimer, double now) const;
    int UpcomingValue(const Seat& seat) const;
    void ServerRoll(RoomContext& room);
    void Schedule(RoomContext& room, double seconds, std::function<void(RoomContext&)> step);
    void CancelClock(RoomContext& room);
    double Pause(double seconds) const;

    // ---- the end (LudoEnd.cpp) ----
    void OnLeaveRequest(RoomContext& room, Seat& seat);
    // The seat leaves the match: ranked last of those still playing, its pawns taken off.
    void PutOut(RoomContext& room, Seat& seat, bool tellSelf);
    void RankFinisher(RoomContext& room, Seat& seat);
    bool EndIfDecided(RoomContext& room);
    void EndMatch(RoomContext& room);
    int LastFreeRank() const;
    int ActiveCount() const;

    // ---- helpers ----
    Seat* FindSeat(const std::string& userId);
    Seat* SeatAt(int pos);
    template <class T>
    static void ToAll(RoomContext& room, LEventCode code, const T& payload) {
        room.SendEventToAll(MakeEventEnvelope(code, payload, RoomInfo{}));
    }
    template <class T>
    static void ToUser(RoomContext& room, const std::string& userId, LEventCode code, const T& payload) {
        room.SendEvent(userId, MakeEventEnvelope(code, payload, RoomInfo{}));
    }
    template <class T>
    static void ToOthers(RoomContext& room, const std::string& exceptUserId, LEventCode code, const T& payload) {
        room.SendEventToOthers(exceptUserId, MakeEventEnvelope(code, payload, RoomInfo{}));
    }
    void Flash(RoomContext& room, const std::string& userId, const std::string& message, MessageType type);
    void Ignore(const Seat& seat, const char* event, const std::string& why);
    void FlushLog(bool last = false);
    // Pawns a seat plays with (4 classic, 2 TWOGOTI, 1 QUICK); the rest rest in the win box
    // of the rules' board and are never sent.
    int PawnsInPlay() const;
    std::vector<LPawnDataModel> PawnDataOf(const Seat& seat) const;

    RefereeHost& host_;
    Phase phase_ = Phase::Resolving;
    TableInfoModel table_;
    Paise bet_ = 0;
    Paise win_ = 0;
    std::string tableLobby_;  // the stake list or private table the match counts under
    std::vector<Seat> seats_;  // in seating order
    double searchEnds_ = 0;
    RoomTimerId searchTimer_ = 0;

    // the match
    std::string seed_;
    std::string handId_;
    std::uint64_t nextRoll_ = 0;
    rules::BoardPawns board_ = rules::kEmptyBoard;
    int turnPos_ = -1;
    Step step_ = Step::None;
    int dice_ = 0;
    rules::MoveOutcome lastMove_;
    int sixes_ = 0;
    double clockEnds_ = 0;  // when the running roll or pawn clock runs out
    int clockTotal_ = 0;
    RoomTimerId clock_ = 0;
    int nextRank_ = 1;
    double startedAt_ = 0;
    std::int64_t startedUnix_ = 0;
    MatchLog log_;
};

}  // namespace ludo::server
