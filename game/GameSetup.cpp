// LGameController: the screen being shown, the start, the board, the seats and player data.
#include <algorithm>

#include "core/rules/BoardTypes.h"
#include "core/text/Extensions.h"
#include "game/BoardColor.h"
#include "game/Cell.h"
#include "game/DiceController.h"
#include "game/GameShell.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/MatchObserver.h"
#include "game/Motion.h"
#include "game/Pawn.h"
#include "game/PlayerHudDialogController.h"
#include "game/SeatWidgets.h"
#include "net/LGameEventHandler.h"

namespace ludo {

using ExtensionsLibrary::Extensions;

// Carries a match from the screen being enabled to its first turn: OnEnable wires the shell, dice
// and buttons, then schedules StartGame, which resets the match, numbers the seats, paints the
// board and branches. A local table runs a timed routine that loads the stored players, plays the
// start animation and asks for a turn, while an online table joins through the event side. The
// seat and quadrant tables filled here are what the query methods read, so seats need positions
// before the board is painted and before player records are applied. OnDisable undoes the wiring
// and cancels pending work.
LGameController* LGameController::Instance = nullptr;

LGameController::LGameController()
    : eventHandler_(MakeOnlineEventHandler(*this)),
      ownRandom_(std::make_unique<SeededRandom>(SeededRandom::DeviceSeed())),
      random_(ownRandom_.get()) {}

LGameController::~LGameController() {
    // The pointer is cleared only when it still names this object, so a controller enabled later
    // keeps its registration when an older one goes away.
    if (Instance == this) Instance = nullptr;
}

// The given generator is borrowed, so it must outlive its use here; null goes back to the owned
// one. The dice receive the pointer in OnEnable, so a source chosen before the screen is enabled
// reaches them too.
void LGameController::SetRandom(GameRandom* random) { random_ = random ? random : ownRandom_.get(); }

// Reseeds the owned generator and makes it current again, dropping one passed to SetRandom, so
// that later draws follow this seed.
void LGameController::SetSeed(std::uint64_t seed) {
    ownRandom_->Seed(seed);
    random_ = ownRandom_.get();
}

// ---- the screen is shown / hidden ------------------------------------------------------------

void LGameController::OnEnable() {
    if (!shell) shell = &NullGameShell();
    Motion::Refresh();
    shell->StopBackgroundMusic();
    UserProfile = shell->GetUserProfile();
    Instance = this;
    if (BtnMenu) BtnMenu->GetNode()->SetActive(false);
    // With no stored table the previous tableInfo stays in force, and its pinColor still decides
    // the board angle on the next line.
    if (auto table = shell->GetTableInfo()) tableInfo = *table;
    SetBoardAngle(static_cast<int>(tableInfo.pinColor));
    if (SearchingPanel) SearchingPanel->SetActive(false);  // the search panel belongs to online tables
    // Shell and random source are handed to the seats before StartGame runs, since the start
    // already works through them.
    for (LPlayerController* seat : Players) {
        seat->shell = shell;
        if (seat->diceController) {
            seat->diceController->shell = shell;
            seat->diceController->random = random_;
        }
    }
    ConnectButtons();
    ResetMatchState();
    if (IsOnlineGame()) ConnectOnlineEvents();
    // The seats, dice and pawns below finish waking up in this frame; the match starts after.
    shell->CollectGarbage();
    Invoke("StartGame", 0, [this] { StartGame(); });
}

void LGameController::OnDisable() {
    LBaseGameController::OnDisable();
    DisconnectButtons();
    DisconnectOnlineEvents();
    StopAllMatchWork();
    if (Instance == this) Instance = nullptr;
}

void LGameController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Each registration is kept in listeners_ as a button and listener id, which is what lets
// DisconnectButtons take off exactly these handlers. The handlers capture this and seat pointers,
// so they must be removed before those objects die.
void LGameController::ConnectButtons() {
    auto connect = [this](ui::Button* button, std::function<void()> fn) {
        if (button) listeners_.emplace_back(button, button->onClick.AddListener(std::move(fn)));
    };
    connect(BtnMenu, [this] {
        shell->PlaySound(AUDIO::BUTTON_CLICK);
        shell->ShowGameMenu(tableInfo.gameType);
    });
    connect(BtnChat, [this] {
        shell->PlaySound(AUDIO::BUTTON_CLICK);
        OnClickChat();
    });
    connect(BtnRemovePlayer, [this] {
        // A vector of derived pointers does not convert to a vector of base pointers, so the list
        // is copied element by element.
        std::vector<LPlayerBaseController*> players;
        for (LPlayerController* seat : GetPlayers()) players.push_back(seat);
        shell->ShowRemovePlayerDialog(players, [this](const std::string& userId) { RemovePlayer(userId); });
    });
    for (LPlayerController* seat : Players) {
        connect(seat->BtnProfile, [this, seat] { OnClickPlayer(seat); });
    }
}

// The buttons must still be alive here. Clearing the list makes a second call harmless and keeps a
// later OnEnable from starting with stale ids.
void LGameController::DisconnectButtons() {
    for (auto& [button, id] : listeners_) button->onClick.RemoveListener(id);
    listeners_.clear();
}

// Delayed calls live separately on the controller, the seats, the dice and the pawns, so each one
// is cancelled on its own; otherwise a callback could fire after the screen is hidden.
void LGameController::StopAllMatchWork() {
    CancelInvoke();
    if (startRoutine_) StopCoroutine(startRoutine_);
    for (LPlayerController* seat : Players) {
        seat->CancelInvoke();
        if (seat->diceController) {
            seat->diceController->StopRoll();
            seat->diceController->CancelInvoke();
        }
    }
    for (Pawn* pawn : Pawns) pawn->CancelInvoke();
}

// ---- queries ---------------------------------------------------------------------------------

std::vector<LPlayerController*> LGameController::GetPlayers() const {
    std::vector<LPlayerController*> out;
    for (LPlayerController* seat : GamePlayers)
        if (seat->IsPlayer) out.push_back(seat);
    // Callers get the players in order of Position, whatever order GamePlayers holds.
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Position < b->Position; });
    return out;
}

std::vector<LPlayerController*> LGameController::GetActivePlayers() const {
    std::vector<LPlayerController*> out = GetPlayers();
    std::erase_if(out, [](auto* seat) { return seat->state != PlayerState::ACTIVE; });
    return out;
}

// Applies the same test as GetActivePlayers but builds and sorts no list.
int LGameController::ActivePlayerCount() const {
    int n = 0;
    for (LPlayerController* seat : GamePlayers)
        if (seat->IsPlayer && seat->state == PlayerState::ACTIVE) ++n;
    return n;
}

// A non-empty id decides alone and Pos is then ignored; only an empty id searches by Pos, where a
// negative value finds nothing.
LPlayerController* LGameController::GetPlayer(const std::string& UserId, int Pos) const {
    if (!UserId.empty()) {
        // The last hit is a shortcut that is checked again on every call, so a seat that has since
        // been given another user id is not returned by mistake.
        if (lastSeat_ && SameId(lastSeat_->UserId, UserId)) return lastSeat_;
        for (LPlayerController* seat : GamePlayers)
            if (SameId(seat->UserId, UserId)) return lastSeat_ = seat;
        return nullptr;
    }
    if (Pos < 0) return nullptr;
    for (LPlayerController* seat : GamePlayers)
        if (seat->Position == Pos) return seat;
    return nullptr;
}

LPlayerController* LGameController::GetMePlayer() const {
    // An empty id would turn GetPlayer into a search by position, so a missing profile id ends
    // here with null.
    if (UserProfile.UserId.empty()) return nullptr;
    return GetPlayer(UserProfile.UserId);
}

HomePanel* LGameController::GetHomePanel(int position) const {
    if (position < 0 || position >= static_cast<int>(homePanels.size())) return nullptr;
    return homePanels[static_cast<size_t>(position)];
}

// The pointer refers to the panel's own list, so it is valid only as long as the panel, and it is
// null for a position without a quadrant.
const std::vector<Cell*>* LGameController::GetPath(int position) const {
    HomePanel* panel = GetHomePanel(position);
    return panel ? &panel->GetPath() : nullptr;
}

// Works from HomePosition, the corner where the seat is shown, not from Position, its number in
// the match. The result is -1 when that corner has no quadrant.
int LGameController::SeatColor(const LPlayerController& seat) const {
    // Quadrant k is painted BoardColorIndexList[k] (SetBoardUI), so no look-up is needed.
    if (seat.HomePosition < 0 || seat.HomePosition >= static_cast<int>(homePanels.size())) return -1;
    return BoardColorIndexList[static_cast<size_t>(seat.HomePosition)];
}

// ---- board -----------------------------------------------------------------------------------

std::array<int, 4> LGameController::GetBoardColorOrder(int ColorIndex) { return rules::GetBoardColorOrder(ColorIndex); }

// Pawns and labels get the opposite angle so the two turns cancel: colour 2 turns the board by -90
// and the pawns by 90, which sums to 0. Name rotations return to 0 here, so SetBoardUI has to run
// afterwards for its own name angles to last.
void LGameController::SetBoardAngle(int color) {
    switch (color) {
        case 0: boardAngle_ = 90; break;
        case 1: boardAngle_ = 180; break;
        case 2: boardAngle_ = -90; break;
        case 3: boardAngle_ = 0; break;
        default: boardAngle_ = 90; break;
    }
    if (GameBoard) GameBoard->SetRotation(boardAngle_);
    // Pawns and labels stand upright on the turned board.
    for (Pawn* pawn : Pawns) pawn->GetNode()->SetRotation(-boardAngle_);
    for (HomePanel* panel : boardPanels) {
        panel->counterRotation = -boardAngle_;
        panel->SetNameRotation(0);
    }
}

void LGameController::SetBoardUI(int defaultColor, GameType gameType) {
    BoardColorIndexList = GetBoardColorOrder(defaultColor);
    // Quadrant k is the one painted in colour k of the order: the turned board puts it at seat
    // corner k, so its path, its paint and its seat agree.
    if (boardPanels.size() == 4) {
        homePanels.assign(4, nullptr);
        // Board panels are indexed by colour and home panels by corner. If the order were {2, 3,
        // 0, 1}, corner 0 would take board panel 2 and corner 1 would take board panel 3.
        for (size_t k = 0; k < 4; ++k) homePanels[k] = boardPanels[static_cast<size_t>(BoardColorIndexList[k])];
    }
    for (size_t k = 0; k < homePanels.size() && k < 4; ++k) {
        homePanels[k]->SetName("");
        homePanels[k]->SetColor(BoardColorIndexList[k]);
        homePanels[k]->ResetWinPanel();
    }
    for (LPlayerController* seat : GamePlayers)
        if (seat->Position >= 0 && seat->Position < 4)
            seat->SetPlayerColor(BoardColorIndexList[static_cast<size_t>(seat->Position)]);
    // In a local match the names and profiles at 1 and 2 are turned half round; for other game
    // types the same calls set them back to 0.
    const float angle = gameType == GameType::LOCAL ? 180.0f : 0.0f;
    for (int k : {1, 2})
        if (HomePanel* panel = GetHomePanel(k)) panel->SetNameRotation(angle);
    for (LPlayerController* seat : GamePlayers)
        if (seat->Position == 1 || seat->Position == 2) seat->SetProfileRotation(angle);
}

// ---- start -----------------------------------------------------------------------------------

void LGameController::StartGame() {
    LBaseGameController::StartGame();
    ResetMatchState();
    SetDefaultPlayer();
    SetGameMaxPlayers(4);
    // At most four seats take part, and a shorter Players list is taken whole. This must come
    // before SetPlayerPosition and SetBoardUI, which both work on GamePlayers.
    GamePlayers.assign(Players.begin(), Players.begin() + std::min<size_t>(4, Players.size()));
    SetPlayerPosition({{0}, {1}, {2}, {3}});
    if (BtnChat) BtnChat->GetNode()->SetActive(false);
    if (EvenOddPanel) EvenOddPanel->SetActive(false);
    if (AutoDiceRollToggle) AutoDiceRollToggle->SetActive(false);
    if (YourTurn) YourTurn->SetActive(false);
    if (SyncLoader) SyncLoader->SetActive(false);
    SetBoardUI(static_cast<int>(tableInfo.pinColor), tableInfo.gameType);
    if (IsLocalGame()) {
        SetTableStructure(tableInfo);
        // A start still waiting from an earlier call is stopped first, so two routines cannot both
        // load players and begin turns.
        if (startRoutine_) StopCoroutine(startRoutine_);
        startRoutine_ = StartCoroutine(LocalStartRoutine());
    } else {
        JoinGame();
    }
}

// Runs from OnEnable as well as StartGame. It walks Players rather than GamePlayers because the
// latter is filled only later in StartGame.
void LGameController::ResetMatchState() {
    matchOver_ = false;
    result_.clear();
    IsTokenSet = false;
    TurnSixCountList.clear();
    for (Pawn* pawn : Pawns) pawn->IsActiveOnBoard = false;
    GameActivePawns.clear();
    EvenOddCount = 0;
    HandId.clear();
    CurrentTurnPos = 0;
    ResetTurnProperties();
    turnPlayerList.clear();
    CurrentTurn = LTurnModel{};
    HasCurrentTurn = false;
    GameWinRank = 0;
    lastComputerRule_ = rules::ComputerRule::None;
    for (LPlayerController* seat : Players) {
        seat->SetRank(0);
        seat->SetState(PlayerState::INACTIVE);
    }
}

// Player data comes before the animation because loading it may set IsTokenSet, which decides
// whether the pawns are sent to their yards. The first turn is requested 3.5 seconds after the
// animation begins, and StopAllMatchWork can end the routine during either wait.
Routine LGameController::LocalStartRoutine() {
    co_await Wait(0.2);
    SetPlayersData(shell->GetPlayersGameData());
    shell->HideGameWaitingToast();
    GameStartAnimation();
    co_await Wait(3.5);
    HasCurrentTurn = false;
    GetPlayerTurn();
}

// Hides all seats and pawns; SetPlayerPosition then switches on the seats that are given a
// position.
void LGameController::SetDefaultPlayer() {
    for (LPlayerController* seat : Players) seat->SetActive(false);
    for (Pawn* pawn : Pawns) pawn->GetNode()->SetActive(false);
}

void LGameController::SetTableStructure(const TableInfoModel& data) {
    tableInfo = data;
    if (TxtWinAmt) {
        TxtWinAmt->SetText(Extensions::ToNumberFormat(data.WinAmount, false, false));
        // The win amount is hidden for computer and local tables, though its text is set either
        // way.
        TxtWinAmt->GetNode()->SetActive(data.gameType != GameType::COMPUTER && data.gameType != GameType::LOCAL);
    }
    if (TxtGameMode) {
        TxtGameMode->SetText(data.gameMode == GameMode::TWOGOTI ? "Game Mode: 2 Goti"
                             : data.gameMode == GameMode::QUICK ? "Game Mode: 1 Goti"
                                                                : "Game Mode: Classic");
    }
    for (LPlayerController* seat : GamePlayers) {
        seat->SetMaxSkipTurn(data.MaxTurnSkip);
        seat->SetIsEnablePinIndex(data.IsEnablePinIndex);
    }
}

// Entries pair with seats by index and surplus ones on either side are ignored. Numbering comes
// first because the placement that follows sorts by it.
void LGameController::SetPlayerPosition(const std::vector<PlayerPositionModel>& positionList) {
    for (size_t i = 0; i < positionList.size() && i < GamePlayers.size(); ++i) {
        GamePlayers[i]->SetPosition(positionList[i].Pos);
        GamePlayers[i]->SetActive(true);
    }
    SetPlayersTransformPosition(0, true);
    ResetAllPlayer();
}

// Orders the seats as a ring beginning at DefaultPosition and puts them on the screen places in
// turn. With DefaultPosition 2, positions 0 to 3 become the order 2, 3, 0, 1, so seat 2 takes
// place 0 and seat 1 takes place 3.
void LGameController::SetPlayersTransformPosition(int DefaultPosition, bool IsDefaultSetup) {
    std::vector<LPlayerController*> order = GamePlayers;
    std::stable_sort(order.begin(), order.end(), [DefaultPosition](auto* a, auto* b) {
        const bool aFirst = a->Position >= DefaultPosition;
        const bool bFirst = b->Position >= DefaultPosition;
        if (aFirst != bFirst) return aFirst;
        return a->Position < b->Position;
    });
    for (size_t i = 0; i < order.size() && i < PlayerPositionTransform.size(); ++i)
        order[i]->PlaceAt(PlayerPositionTransform[i], IsDefaultSetup);
}

void LGameController::ResetAllPlayer() {
    for (LPlayerController* seat : GamePlayers) seat->SetAsDefault();
}

// Occupied seats are left alone; only those without a player lose their mine and playing marks and
// return to the default look.
void LGameController::SetPlayerAsEmptyOrTakeSeat() {
    for (LPlayerController* seat : GamePlayers) {
        if (seat->IsPlayer) continue;
        seat->SetIsMine(false);
        seat->SetIsPlaying(false);
        seat->SetAsDefault();
    }
}

// ---- player data -----------------------------------------------------------------------------

void LGameController::SetPlayersData(std::vector<LPlayerData> playerDataList) {
    auto mine = std::find_if(playerDataList.begin(), playerDataList.end(),
                             [this](const LPlayerData& d) { return d.UserId == UserProfile.UserId; });
    // Moves the user's record to the front and keeps the others in order: A, B, Me, C becomes Me,
    // A, B, C. That record moves the seats round the board, so it must be applied before the
    // others look up their quadrants.
    if (mine != playerDataList.end()) std::rotate(playerDataList.begin(), mine, mine + 1);
    for (Pawn* pawn : GameActivePawns) pawn->IsActiveOnBoard = false;
    GameActivePawns.clear();
    // Paths are reset before any record is applied, because SetPawnPosition adds each pawn to its
    // cell again and old entries would otherwise remain.
    for (HomePanel* panel : homePanels) panel->ResetPath();
    for (const LPlayerData& data : playerDataList) SetPlayerData(data);
    GameWinRank = 0;
    // Computed after all records are in, so the highest stored rank stands: ranks 1, 0, 2, 0 give
    // 2, and a match without ranks gives 0.
    for (const LPlayerData& data : playerDataList) GameWinRank = std::max(GameWinRank, data.WinRank);
    Invoke("SortPawns", 1.0, [this] { SortAllPawnOnBoard(); });
}

// Applies one record to the seat with the same Position; a position outside 0 to 3, or one no seat
// has, is ignored.
void LGameController::SetPlayerData(const LPlayerData& data) {
    if (data.Pos < 0 || data.Pos > 3) return;
    LPlayerController* seat = GetPlayer("", data.Pos);
    if (!seat) return;
    seat->SetData(data);
    seat->SetIsMine(!data.UserId.empty() && data.UserId == UserProfile.UserId);
    if (seat->IsMine) {
        // The user's own position becomes the start of the ring, which brings that seat to the
        // first screen place. HomePosition is read only after this step.
        SetPlayersTransformPosition(data.Pos, false);
        SetPlayerAsEmptyOrTakeSeat();
    }
    if (IsOnlineGame()) OnOnlinePlayerData(*seat, data);
    if (seat->HomePosition >= 0 && seat->HomePosition < 4)
        seat->SetPlayerColor(BoardColorIndexList[static_cast<size_t>(seat->HomePosition)]);
    HomePanel* quadrant = GetHomePanel(seat->HomePosition);
    if (quadrant) {
        std::string label = Extensions::ToShortner(data.Name, 10);
        // With a mobile number the label has two lines: number 12345678 and name Ann give
        // "123456****" above "Ann".
        if (!data.MobNo.empty()) label = data.MobNo.substr(0, std::min<size_t>(6, data.MobNo.size())) + "****\n" + label;
        quadrant->SetName(label);
        quadrant->Reset();
        SetPawnPosition(seat, data.PawnData, quadrant->GetPath());
    }
    SetWinRank(data.UserId, data.WinRank);
}

// Puts saved pawns back on the board or in the yard. Records with an index outside 0 to 3, or for
// a missing pawn, are skipped.
void LGameController::SetPawnPosition(LPlayerController* player, const std::vector<LPawnDataModel>& dataList,
                                      const std::vector<Cell*>& path) {
    if (!player) return;
    HomePanel* quadrant = GetHomePanel(player->HomePosition);
    for (const LPawnDataModel& record : dataList) {
        if (record.Index < 0 || record.Index > 3) continue;
        Pawn* pawn = player->Pawns[static_cast<size_t>(record.Index)];
        if (!pawn) continue;
        pawn->UserId = player->UserId;
        pawn->Owner = player;
        // The owner is recorded even for a seat that is not active, but its pawns are not placed
        // and do not count as restored.
        if (player->state != PlayerState::ACTIVE) continue;
        // One restored record is enough to make GameStartAnimation skip its own activation and
        // yard placement, which would undo the saved positions.
        IsTokenSet = true;
        // A position that is not an index into the path means the yard: with a path of 10 cells, 0
        // to 9 are on the board, while -1 and 10 go to the yard spot.
        if (record.Position == -1 || record.Position < -1 || record.Position >= static_cast<int>(path.size())) {
            if (quadrant) pawn->PlaceAt(quadrant->YardSpotPosition(record.Index));
            pawn->SetAsDefault(false);
            continue;
        }
        Cell* cell = path[static_cast<size_t>(record.Position)];
        // The pawn is reset before the saved values are written, so that they are the ones that
        // remain.
        pawn->Reset();
        pawn->SetAsDefault(false);
        pawn->SetPosition(record.Position);
        pawn->IsWin = record.Position == TotalPosition;
        // Without a cell the pawn keeps its position and win mark but joins no tile.
        if (!cell) continue;
        pawn->PlaceAt(cell->DesignPosition());
        pawn->CellId = cell->Id();
        pawn->SortIndexOnBoard = cell->SortIndex();
        pawn->IsSafe = cell->IsSafe();
        cell->AddPinToTile(pawn);
        if (IsLocalGame()) ManageActivePawns(pawn, false);
    }
}

// Sends the pawns of active players to their yard spots, so the seats must have been made ACTIVE
// before the call.
void LGameController::SetPawnDefaultPosition() {
    for (LPlayerController* seat : GamePlayers) {
        if (!seat->IsPlayer || seat->state != PlayerState::ACTIVE) continue;
        HomePanel* quadrant = GetHomePanel(seat->HomePosition);
        for (Pawn* pawn : seat->Pawns) {
            if (!pawn) continue;
            pawn->UserId = seat->UserId;
            pawn->Owner = seat;
            if (quadrant) pawn->PlaceAt(quadrant->YardSpotPosition(pawn->id));
            pawn->SetAsDefault(false);
        }
    }
}

void LGameController::GameStartAnimation() {
    shell->HideGameWaitingToast();
    shell->HidePrivateRoomDialog();
    // A fresh match activates each seated player here, ahead of SetPawnDefaultPosition, which
    // passes over other states. A restored match keeps the states that came with its data.
    if (!IsTokenSet) {
        for (LPlayerController* seat : GamePlayers) {
            if (!seat->IsPlayer) continue;
            seat->SetState(PlayerState::ACTIVE);
            // Nothing of a stake table applies on the device: no coins, no dice-number strip,
            // no skipped-turn marks (local turns have no time limit).
            if (IsLocalGame()) {
                seat->SetActiveSkipTurnOption(false);
                seat->SetActiveDiceNumberPanel(false);
                if (seat->txtChips) seat->txtChips->GetNode()->SetActive(false);
            }
        }
        SetPawnDefaultPosition();
    }
    // Only the local branch plays the beep, shows the countdown and tells the observer from here;
    // online tables continue in OnlineGameStart.
    if (IsLocalGame()) {
        shell->PlaySound(AUDIO::GAME_START_BEEP);
        if (GameStartPanel) GameStartPanel->SetActive(true);
        shell->ShowGameStartCountdown();
        if (observer_) observer_->OnMatchStart(*this);
    } else {
        OnlineGameStart();
    }
}

}  // namespace ludo
