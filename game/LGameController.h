#pragma once
// LGameController: the one controller of the "_Game" screen. It owns the turn state and runs a
// local match (pass-and-play or against the computer) from the set-up to the result list:
// turn order, weighted dice values, extra turns, the six limit, moves, captures, ranks and the
// end. Online matches reuse its set-up, player-data, arming and move code; their event handlers
// arrive as overrides of the virtual operations and of the protected online hooks below.
//
// Every pause of the match is a scheduled call or routine on the engine's clock, so a match is
// exact and reproducible in virtual time (with an injected random source). Split by concern:
// GameSetup.cpp (screen shown, start, seats, player data), TurnCycle.cpp (turns and dice),
// PawnMoves.cpp (arming, walking, arrival, capture), GameEnd.cpp (ranks, result, leaving),
// ComputerOpponent.cpp (the computer's rule chain). Main thread only.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/rules/ComputerRules.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/Rooms.h"
#include "game/GameRandom.h"
#include "game/LBaseGameController.h"

namespace ludo {

class Cell;
class LGameEventHandler;
class MatchObserver;

// One opponent slot (1-3) of the search panel: the user id it shows, while taken.
struct SearchingIndexModel {
    std::string UserId;
    int Index = 0;
    bool IsActive = false;
};

// User ids are short texts compared on every turn; this stays inline for them.
inline bool SameId(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

class LGameController;
// The event channel's handler of a match: each decoded event goes to the controller (OnlineMatch.cpp).
std::unique_ptr<LGameEventHandler> MakeOnlineEventHandler(LGameController& match);

class LGameController : public LBaseGameController {
public:
    LGameController();
    ~LGameController() override;

    // The controller of the shown game screen (null when none is shown).
    static LGameController* Instance;

    // --- state, with the names of the match ---
    static constexpr const char* kNextTurnCall = "NextTurn";  // the scheduled GetPlayerTurn
    static constexpr double kNoMoveDelay = 0.5;     // after a roll that moves nothing, or a third six
    static constexpr double kAfterMoveDelay = 0.1;  // after a move without a capture

    double moveDelay = 0.35;
    double biteDelay = 0.3;
    std::vector<LPlayerController*> GamePlayers;
    std::array<int, 4> BoardColorIndexList = {0, 1, 2, 3};
    bool IsTokenSet = false;
    int TotalPosition = 56;
    std::vector<DiceInfoData> TurnSixCountList;
    std::vector<Pawn*> GameActivePawns;
    int EvenOddCount = 0;
    std::string HandId;
    int CurrentTurnPos = 0;
    bool IsPlayerGet6 = false;
    int Player6Count = 0;
    int Player6MaxLimit = 3;
    bool IsPlayerBite = false;
    bool IsPlayerPawnInWinBox = false;
    std::vector<LTurnModel> turnPlayerList;
    LTurnModel CurrentTurn;
    bool HasCurrentTurn = false;  // false = "none" (before the first turn)
    int GameWinRank = 0;
    UserProfileModel UserProfile;

    // --- injection (tests, ludo-sim) ---
    void SetRandom(GameRandom* random);  // null = the controller's own seeded source
    void SetSeed(std::uint64_t seed);
    GameRandom& Random() { return *random_; }
    void SetObserver(MatchObserver* observer) { observer_ = observer; }
    MatchObserver* Observer() const { return observer_; }

    // --- queries ---
    bool IsLocalGame() const { return IsLocalGameType(tableInfo.gameType); }
    bool IsOnlineGame() const { return IsOnlineGameType(tableInfo.gameType); }
    std::vector<LPlayerController*> GetAllPlayers() const { return GamePlayers; }
    std::vector<LPlayerController*> GetPlayers() const;
    std::vector<LPlayerController*> GetActivePlayers() const;
    int ActivePlayerCount() const;
    LPlayerController* GetPlayer(const std::string& UserId, int Pos = -1) const;
    LPlayerController* GetMePlayer() const;
    HomePanel* GetHomePanel(int position) const;
    const std::vector<HomePanel*>& GetAllHomePanel() const { return homePanels; }
    const std::vector<Cell*>* GetPath(int position) const;
    // The colour (path) a seat's pawns travel: the colour of its quadrant.
    int SeatColor(const LPlayerController& seat) const;
    bool IsMatchOver() const { return matchOver_; }
    const std::vector<LWinningDataModel>& Result() const { return result_; }
    float BoardAngle() const { return boardAngle_; }

    // --- board ---
    static std::array<int, 4> GetBoardColorOrder(int ColorIndex);
    void SetBoardAngle(int color);
    void SetBoardUI(int defaultColor, GameType gameType);

    // --- set-up ---
    void StartGame() override;
    void SetDefaultPlayer() override;
    void SetTableStructure(const TableInfoModel& data) override;
    void SetPlayerPosition(const std::vector<PlayerPositionModel>& positionList) override;
    void SetPlayersTransformPosition(int DefaultPosition, bool IsDefaultSetup) override;
    void ResetAllPlayer() override;
    void SetPlayerAsEmptyOrTakeSeat() override;
    void SetPlayersData(std::vector<LPlayerData> playerDataList) override;
    void SetPlayerData(const LPlayerData& data) override;
    void SetPawnPosition(LPlayerController* player, const std::vector<LPawnDataModel>& dataList,
                         const std::vector<Cell*>& path);
    void SetPawnDefaultPosition();
    void GameStartAnimation() override;
    void SetPawnStyle() override {}
    void SetBoardStyle() override {}

    // --- turn cycle ---
    void GetPlayerTurn();
    // The next entry of the turn order after `lastTurn` (null: build the order, return the first).
    std::optional<LTurnModel> ManageTurnList(const LTurnModel* lastTurn);
    std::vector<LTurnModel> GetDefaultTurnList() const;
    int GetDiceValue(const std::string& UserId);
    void SetPlayerTurn(const LTurnModel& data) override;
    void ResetActiveTurn();
    void ResetTurnProperties();
    void OnPlayerDiceRolled(const DiceRollData& data);

    // --- moves ---
    void FindMoveablePawn(LPlayerController* player, int DiceNumber) override;
    void OnPawnClick(Pawn* pawn, int DiceNumber) override;
    void SetMovePawnData(const PawnClickData& data);
    void MovePawn(LPlayerController* player, Pawn* pawn, int sourcePosition, int targetPosition,
                  const std::vector<Cell*>* path);
    void OnMoveDone(LPlayerController* player, Pawn* pawn, Cell* cell);
    // One square of a walk reached (the walk's state is on the pawn).
    void OnWalkStep(Pawn* pawn);
    void ResetEnabledPawn(LPlayerController* player);
    void ManageActivePawns(Pawn* pawn, bool IsRemove);
    // Both mark the pawns' drawing order as changed; it is applied before the next drawn frame
    // (headless: when ApplyPawnDrawingOrder is called).
    void SortPawnOnBoard(Pawn* pawn);
    void SortAllPawnOnBoard();
    // Orders the pawn layer by the squares' ranks, then the arrival ranks (later drawn over).
    void ApplyPawnDrawingOrder();

    // --- computer opponent ---
    void PlayAIMove(LPlayerController* player, int DiceNumber);
    // The board as the computer reads it: its own pawns, and every pawn in GameActivePawns.
    rules::BoardPawns ComputerView(const LPlayerController& player) const;
    // The rule that picked the computer's last pawn.
    rules::ComputerRule LastComputerRule() const { return lastComputerRule_; }

    // --- end ---
    void SetWinRank(const std::string& UserId, int Rank);
    void SetWinner(const std::vector<LWinningDataModel>& WinningDataList) override;
    void LeavePlayerResponse() override;
    void GameRules();
    void StandUpPlayerResponse(const PlayerInfoModel& data) override;
    // The remove-player dialog's action: empties that player's seat.
    void RemovePlayer(const std::string& UserId);

    // --- seats and messages ---
    void OnClickPlayer(LPlayerController* player) override;
    void SendEmoji(const EmojiDataModel& data) override;
    void ShowChatMessage(const ChatModel& data) override;

    // Ends every scheduled call and routine of the match (its own, its seats', dice and pawns).
    void StopAllMatchWork();

    // --- online match (OnlineMatch.cpp: joining, filling, ready check, start, leaving,
    //     reconnection; OnlineTurn.cpp: turns, dice, pawn clock, resynchronisation;
    //     OnlineExtras.cpp: chat, emoji, the even-odd power-up and the auto-roll switch) ---
    static constexpr const char* kExitToLobby = "Exit To Lobby";
    static constexpr const char* kLoadingData = "Loading Data";
    static constexpr double kLeaveFallbackSeconds = 6;  // a leave the server never confirms
    static constexpr double kJoinTimeoutSeconds = 30;   // a join the server never answers
    std::array<SearchingIndexModel, 3> searchingIndex{};  // slots 1-3
    ui::Button* BtnEvenOdd = nullptr;
    ui::Toggle* toggleEven = nullptr;
    ui::Toggle* toggleOdd = nullptr;
    ui::Text* txtEvenOddStatus = nullptr;
    ui::Toggle* toggleAutoDiceRoll = nullptr;
    ui::Node* ChatButtonLook = nullptr;  // the node whose opacity shows the chat setting

    // The event channel's handler: forwards every decoded event to the operations below.
    LGameEventHandler& EventHandler() { return *eventHandler_; }
    void SetTurnSkip(const TurnSkipDataModel& data);
    void SetPlayerDiceTimer(const PawnSelectenTimeDataModel& data);
    void SetWaitGameInfo(const PrivateGameDataModel& data);
    void SetReadyButtonIsEnable(const std::vector<ReadyDataModel>& list);
    void SetReadyStatus(const ReadyDataModel& data);
    void SetGameHandId(const HandIdDataModel& data);
    void SyncGameData(const std::vector<SyncGameDataModel>& list);
    void OnDiceRollResponse(const DiceRollData& data);
    void GameLeaveRequest() override;
    // The connection is up again: announce the user, rejoin the room, ask for the state.
    void OnReconnectedToServer();
    // The app is back from the background.
    void OnApplicationForground();
    void OnJoinGame(const RoomInfo& room);
    // The search slot (1-3) of an opponent: its own, else the first free one (taken for it).
    int SearchSlotFor(const std::string& UserId);
    // A leaving player's slot searches again (it keeps the id for the player's return).
    void FreeSearchSlot(const std::string& UserId);
    void ShowChatMessage(const std::string& chatJson);
    using LBaseGameController::SendEmoji;
    void SendEmoji(const std::string& emojiJson);
    void OnClickChat();
    // Full opacity while chat is enabled, 0.4 when not.
    void SetChatButtonLook();
    // Part of the even-odd power-up and the auto-roll switch.
    void SetEvenOddStatus(int count);
    void SetActiveEvenOddPabel(bool value);
    void EnableEvenOddOption();
    void SetEvenOdd();
    void UpdateEvenOdd(const EvenOddDataModel& data, bool IsPurchases);
    void SetAutoDiceRoll();
    void SetActiveAutoDiceRoll(bool value);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // --- the online match's parts of the shared steps ---
    void JoinGame();
    void SendPawnClick(const Pawn& pawn, int DiceNumber);
    // Every seat that player data fills, in an online match.
    void OnOnlinePlayerData(LPlayerController& seat, const LPlayerData& data);
    void SetOnlinePlayerTurn(const LTurnModel& data);
    void OnOnlineDiceRolled(LPlayerController& seat, const DiceRollData& data);
    void OnlineGameStart();
    void LeaveOnlineRoom();
    void ConnectOnlineEvents();
    void DisconnectOnlineEvents();
    void ConnectOnlineControls();
    void ShowEmojiDialog(LPlayerController& target);

private:
    Routine LocalStartRoutine();
    // A shown screen starts a new match: everything of the previous one is forgotten.
    void ResetMatchState();
    void EndLocalMatch();
    void ScheduleNextTurn(double delay);
    bool HasPawnInPlay(const LPlayerController* seat) const;
    static bool IsFinished(const Pawn& pawn);
    void ConnectButtons();
    void DisconnectButtons();
    void EmptySeat(LPlayerController* seat);
    void QueuePawnDrawingOrder();

    // Six counting after the user's roll; false when the third six stops it.
    bool CountSix(int DiceNumber);
    void RejoinRoom(bool raiseFocus);
    void FailToLobby();

    std::unique_ptr<LGameEventHandler> eventHandler_;
    std::vector<std::function<void()>> onlineUnsubscribe_;
    std::vector<std::pair<ui::Toggle*, ListenerId>> toggleListeners_;
    ListenerId evenOddListener_ = 0;
    ListenerId readyListener_ = 0;
    bool ownRollHandled_ = false;  // the user's roll of this turn was armed from the tap
    bool leaving_ = false;
    std::unique_ptr<SeededRandom> ownRandom_;
    GameRandom* random_ = nullptr;
    MatchObserver* observer_ = nullptr;
    RoutineHandle startRoutine_;
    std::vector<LWinningDataModel> result_;
    std::vector<std::pair<ui::Button*, ListenerId>> listeners_;
    rules::ComputerRule lastComputerRule_ = rules::ComputerRule::None;
    float boardAngle_ = 0;
    mutable LPlayerController* lastSeat_ = nullptr;  // GetPlayer's last answer
    bool matchOver_ = false;
    bool drawingOrderDirty_ = false;
    bool drawingOrderQueued_ = false;
};

}  // namespace ludo
