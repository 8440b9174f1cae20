// LGameController, online match: the event channel's handler, joining the room, seats while the
// room fills (search slots), the private table's waiting room and ready check, the start,
// leaving, and coming back after a lost connection or a pause in the background.
#include <algorithm>

#include "app/ApplicationManager.h"
#include "core/crypto/Random.h"
#include "game/GameShell.h"
#include "game/HomePanel.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "game/Pawn.h"
#include "game/SeatWidgets.h"
#include "net/LEventController.h"
#include "net/LGameEventHandler.h"
#include "net/ServerManager.h"
#include "platform/time/Log.h"
#include "platform/ui/Tree.h"

namespace ludo {

namespace {

// Every decoded event of the channel, handed to the match controller.
class OnlineEventHandler final : public LGameEventHandler {
public:
    // Keeps a plain reference, so the match must outlive this handler. Each override below passes
    // its event straight on, without filtering or queueing, so the match handles events in the
    // order the channel delivers them.
    explicit OnlineEventHandler(LGameController& match) : match_(match) {}

    void SetTableStructure(const TableInfoModel& table) override { match_.SetTableStructure(table); }
    void SetPlayerPosition(const std::vector<PlayerPositionModel>& seats) override { match_.SetPlayerPosition(seats); }
    void ShowToastMessage(const MsgModel& message) override { match_.ShowToastMessage(message); }
    void SetPlayersData(const std::vector<LPlayerData>& players) override { match_.SetPlayersData(players); }
    void SetPlayerTurn(const LTurnModel& turn) override { match_.SetPlayerTurn(turn); }
    void SetTurnSkip(const TurnSkipDataModel& skip) override { match_.SetTurnSkip(skip); }
    void SetWinner(const std::vector<LWinningDataModel>& winners) override { match_.SetWinner(winners); }
    void SetPlayerDiceTimer(const PawnSelectenTimeDataModel& timer) override { match_.SetPlayerDiceTimer(timer); }
    void SetWaitGameInfo(const PrivateGameDataModel& info) override { match_.SetWaitGameInfo(info); }
    void SetReadyButtonIsEnable(const std::vector<ReadyDataModel>& ready) override {
        match_.SetReadyButtonIsEnable(ready);
    }
    void SetGameHandId(const HandIdDataModel& hand) override { match_.SetGameHandId(hand); }
    void SyncGameData(const std::vector<SyncGameDataModel>& players) override { match_.SyncGameData(players); }
    void GameStartAnimation() override { match_.GameStartAnimation(); }
    void OnDiceRollResponse(const DiceRollData& dice) override { match_.OnDiceRollResponse(dice); }
    void SetMovePawnData(const PawnClickData& move) override { match_.SetMovePawnData(move); }
    void LeavePlayerResponse() override { match_.LeavePlayerResponse(); }
    void StandUpPlayerResponse(const PlayerInfoModel& player) override { match_.StandUpPlayerResponse(player); }
    void UpdateEvenOdd(const EvenOddDataModel& data, bool isPurchase) override { match_.UpdateEvenOdd(data, isPurchase); }
    void SetReadyStatus(const ReadyDataModel& ready) override { match_.SetReadyStatus(ready); }
    void ShowChatMessage(const std::string& chatJson) override { match_.ShowChatMessage(chatJson); }
    void SendEmoji(const std::string& emojiJson) override { match_.SendEmoji(emojiJson); }

private:
    LGameController& match_;
};

// A new room name: a random GUID in its usual text form.
std::string NewGuid() {
    auto hex = RandomHex(16);
    // The cuts below need 32 hex digits, which 16 bytes give: 8 + 4 + 4 + 4 + 12. If no random
    // digits are available, zeros keep the length right.
    std::string h = hex ? *hex : std::string(32, '0');
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20, 12);
}

}  // namespace

// Lets the match own a handler through its interface while the concrete class stays private to
// this file.
std::unique_ptr<LGameEventHandler> MakeOnlineEventHandler(LGameController& match) {
    return std::make_unique<OnlineEventHandler>(match);
}

// ---- shown / hidden ----------------------------------------------------------------------------

void LGameController::ConnectOnlineEvents() {
    // Drops whatever an earlier showing left connected, so that no event is handled twice.
    DisconnectOnlineEvents();
    // A new stay in a room begins. Left set, the flag would make LeaveOnlineRoom return early and
    // keep the reconnect and foreground handlers from doing anything.
    leaving_ = false;
    // The channel gets a raw pointer while the match keeps ownership, which is why
    // DisconnectOnlineEvents has to take it back.
    if (LEventController* channel = LEventController::Instance()) channel->SetHandler(eventHandler_.get());
    const ui::Ref<LGameController> self(this);
    const ListenerId state = SignalRConnection::ConnectionStateChanged.AddListener(
        [self](SignalRConnection*, ConnectionState, ConnectionState now) {
            // Only arriving at Connected matters; the other state changes are ignored. The first
            // connection can also end up here, and OnReconnectedToServer sorts it out by the empty
            // room id.
            if (LGameController* match = self.Get(); match && now == ConnectionState::Connected)
                match->OnReconnectedToServer();
        });
    const ListenerId foreground = ApplicationManager::OnApplicationForground.AddListener([self] {
        if (LGameController* match = self.Get()) match->OnApplicationForground();
    });
    // These events are static and outlive the screen, so each subscription stores the call that
    // undoes it.
    onlineUnsubscribe_.push_back([state] { SignalRConnection::ConnectionStateChanged.RemoveListener(state); });
    onlineUnsubscribe_.push_back([foreground] { ApplicationManager::OnApplicationForground.RemoveListener(foreground); });
    // The back key opens the game menu, whose leave entry is the way out even while the room
    // fills (the menu button itself shows only from the first turn on).
    if (ui::Tree* tree = GetNode() ? GetNode()->GetTree() : nullptr) {
        const ListenerId back = tree->onBackKey.AddListener([self] {
            // Once the match is over, the back key no longer opens the menu from here.
            if (LGameController* match = self.Get(); match && !match->IsMatchOver())
                match->shell->ShowGameMenu(match->tableInfo.gameType);
        });
        onlineUnsubscribe_.push_back([tree, back] { tree->onBackKey.RemoveListener(back); });
    }
}

// Undoes ConnectOnlineEvents and ConnectOnlineControls together. Ids are reset and lists emptied
// as it goes, so running it again, or before anything was connected, has no effect.
void LGameController::DisconnectOnlineEvents() {
    for (auto& undo : onlineUnsubscribe_) undo();
    onlineUnsubscribe_.clear();
    for (auto& [toggle, id] : toggleListeners_) toggle->onValueChanged.RemoveListener(id);
    toggleListeners_.clear();
    if (BtnEvenOdd && evenOddListener_) BtnEvenOdd->onClick.RemoveListener(evenOddListener_);
    evenOddListener_ = 0;
    if (ui::Button* ready = ReadyButton ? ReadyButton->GetNode()->GetBehaviour<ui::Button>() : nullptr; ready && readyListener_)
        ready->onClick.RemoveListener(readyListener_);
    readyListener_ = 0;
    // Taken back only if it is still this match's handler; another match may already have set its
    // own, which must stay.
    if (LEventController* channel = LEventController::Instance(); channel && channel->Handler() == eventHandler_.get())
        channel->SetHandler(nullptr);
}

// ---- joining -----------------------------------------------------------------------------------

void LGameController::JoinGame() {
    // The in-game panels (even-odd, auto roll) are joined to the screen after it was shown.
    ConnectOnlineControls();
    // Forgets the players of an earlier search, including the ids kept for those who left.
    for (SearchingIndexModel& slot : searchingIndex) slot = {};
    // Slots count from 1 because 0 stands for the user's own place in the search panel (see
    // OnOnlinePlayerData).
    for (size_t i = 0; i < searchingIndex.size(); ++i) searchingIndex[i].Index = static_cast<int>(i) + 1;
    if (tableInfo.IsSearchingEnable)
        shell->ShowSearchingPanel(tableInfo);
    else
        shell->HideSearchingPanel();
    ServerManager* server = ServerManager::Instance();
    if (!server) {
        LogLine("match: no connection to join the room with");
        return;
    }
    LogLine("match: joining a room of " + tableInfo.LobbyName);
    // A join the server never answers (or that could not be sent) must not leave the user here.
    Invoke("JoinTimeout", kJoinTimeoutSeconds, [this] { FailToLobby(); });
    const ui::Ref<LGameController> self(this);
    // The callbacks hold a Ref, since the answer may come after the user has left this screen.
    auto joined = [self](const RoomInfo& room) {
        if (LGameController* match = self.Get()) match->OnJoinGame(room);
    };
    auto toLobby = [self](const RoomInfo&) {
        if (LGameController* match = self.Get()) match->FailToLobby();
    };
    // There are three ways in. A known room is joined by its ids, a private table is created and
    // joined, and any other game tries a random room first. Only the last has a second attempt
    // before giving up.
    if (tableInfo.IsJoinRoom) {
        server->JoinGame(tableInfo.LobbyId, tableInfo.RoomId, tableInfo.LobbyName, tableInfo.RoomName, tableInfo.Plugin,
                         joined, [self](const RoomInfo& room) {
                             LGameController* match = self.Get();
                             if (!match) return;
                             // The reason given with the refusal is shown before the screen
                             // changes; an empty one is skipped.
                             if (!room.Msg.empty()) match->shell->ShowToast(room.Msg);
                             match->FailToLobby();
                         });
        return;
    }
    if (tableInfo.gameType == GameType::PRIVATE) {
        server->JoinGame(tableInfo, GameJoinMode::CreateAndJoin, joined, toLobby, false);
        return;
    }
    // When the random join fails, a new room is created under a fresh name. The join timeout was
    // started once above and isn't renewed, so it covers both attempts together.
    server->JoinGame(tableInfo, GameJoinMode::RandomJoin, joined, [self, joined, toLobby](const RoomInfo&) {
        LGameController* match = self.Get();
        ServerManager* server = ServerManager::Instance();
        if (!match || !server) return;
        // Must be set before the call below, which takes the room name from the table info.
        match->tableInfo.RoomName = NewGuid();
        server->JoinGame(match->tableInfo, GameJoinMode::CreateAndJoin, joined, toLobby, true);
    }, true);
}

void LGameController::OnJoinGame(const RoomInfo& room) {
    // Comes first, because the timer would otherwise send a user who is already in the room back
    // to the lobby.
    CancelInvoke("JoinTimeout");
    LogLine("match: in room " + room.RoomId + " of lobby " + room.LobbyId);
    // Ids are filled in only where the table had none, as after a random or created join.
    // RejoinRoom needs them later to find the same room again.
    if (tableInfo.LobbyId.empty()) tableInfo.LobbyId = room.LobbyId;
    if (tableInfo.RoomId.empty()) tableInfo.RoomId = room.RoomId;
    LEventController* channel = LEventController::Instance();
    // The channel must know the room before InitGame below uses it.
    if (ServerManager* server = ServerManager::Instance(); channel && server) channel->SetActiveRoom(server->ActiveRoom());
    shell->HideLoader();
    if (channel) channel->InitGame();
}

// The common way out when joining or rejoining fails. It goes straight to the lobby and asks the
// server for nothing; cancelling the timer keeps it from running a second time after a refusal.
void LGameController::FailToLobby() {
    CancelInvoke("JoinTimeout");
    LogLine("match: the room could not be joined; back to the lobby");
    shell->ShowLoader(kLoadingData);
    shell->LoadScreen("_Lobby");
}

// ---- seats while the room fills ---------------------------------------------------------------

int LGameController::SearchSlotFor(const std::string& UserId) {
    // An active slot with the same id wins, so repeated data for one player never takes a second
    // slot. Example: A, B and C hold slots 1, 2 and 3, and B leaves. If B returns first, B gets
    // slot 2 again; if D comes first, D takes slot 2 and overwrites B's id.
    for (SearchingIndexModel& slot : searchingIndex)
        if (slot.IsActive && SameId(slot.UserId, UserId)) return slot.Index;
    // A player who left keeps the slot's id, so coming back finds the same slot while it is free.
    for (SearchingIndexModel& slot : searchingIndex)
        if (!slot.IsActive && SameId(slot.UserId, UserId)) {
            slot.IsActive = true;
            return slot.Index;
        }
    for (SearchingIndexModel& slot : searchingIndex)
        if (!slot.IsActive) {
            slot.IsActive = true;
            slot.UserId = UserId;
            return slot.Index;
        }
    // Every slot is taken; the caller checks for this and shows nothing.
    return -1;
}

void LGameController::FreeSearchSlot(const std::string& UserId) {
    if (!shell->IsSearchingPanelShown()) return;
    for (SearchingIndexModel& slot : searchingIndex)
        if (slot.IsActive && SameId(slot.UserId, UserId)) {
            // Only the flag is cleared. The id stays so that SearchSlotFor can give a returning
            // player the same slot.
            slot.IsActive = false;
            shell->OnSearchLeftPlayer(slot.Index);
        }
}

void LGameController::OnOnlinePlayerData(LPlayerController& seat, const LPlayerData& data) {
    if (shell->IsSearchingPanelShown()) {
        // The user's own place is fixed at 0 and uses no search slot, so only the others are
        // looked up.
        const int slot = seat.IsMine ? 0 : SearchSlotFor(data.UserId);
        if (slot >= 0) shell->OnSearchJoinPlayer(slot, data.PicUrl, data.Name);
    }
    // What follows concerns the user's own controls; other players' data must not change them.
    if (!seat.IsMine) return;
    seat.SetIsCanBuyEvenOdd(data.IsCanBuyEO);
    // The power-up counter and the chat button are set up only for a user who is actively playing.
    if (data.state == PlayerState::ACTIVE) {
        if (tableInfo.IsEvenOddEnable && EvenOddPanel) EvenOddPanel->SetActive(true);
        SetEvenOddStatus(data.EOCount);
        if (BtnChat) BtnChat->GetNode()->SetActive(true);
        SetChatButtonLook();
    }
}

void LGameController::SetWaitGameInfo(const PrivateGameDataModel& data) {
    if (tableInfo.gameType == GameType::PRIVATE) {
        // Leaving the waiting room (asked, or its time up) asks the server to leave the table.
        const ui::Ref<LGameController> self(this);
        shell->ShowPrivateRoomDialog(data, [self] {
            if (LGameController* match = self.Get()) match->GameLeaveRequest();
        });
        return;
    }
    // Other games show no waiting room, only the time left in the search panel.
    shell->SetSearchRoomTimer(data.ActionTime);
}

void LGameController::SetTurnSkip(const TurnSkipDataModel& data) {
    LPlayerController* seat = GetPlayer(data.UserId, data.Pos);
    if (!seat) return;
    // Marks are set from index 0 up to the smaller of the two numbers: with 3 visible marks, 2
    // skipped turns set marks 0 and 1, while 5 set all three. Marks already set are not cleared
    // here.
    for (int i = 0; i < data.TurnSkiped && i < seat->VisibleSkipMarks(); ++i) seat->SetSkipTurn(i);
}

// ---- ready check (private tables) --------------------------------------------------------------

void LGameController::SetReadyButtonIsEnable(const std::vector<ReadyDataModel>& list) {
    // The ready check follows the waiting phase, so its dialog and toast are taken away first.
    shell->HidePrivateRoomDialog();
    shell->HideGameWaitingToast();
    for (const ReadyDataModel& entry : list) {
        // The list covers several players, but the button belongs to the user, so the other
        // entries are passed over.
        if (!SameId(entry.UserId, UserProfile.UserId) || !ReadyButton) continue;
        ReadyButton->SetIsReady(entry.IsReady);
        // The button is offered only while the user has yet to confirm.
        ReadyButton->SetActive(!entry.IsReady);
    }
}

void LGameController::SetReadyStatus(const ReadyDataModel& data) {
    LPlayerController* seat = GetPlayer(data.UserId);
    if (!seat) return;
    // The button follows only the user's own state, while the mark on the seat below is updated
    // for whichever player the message names.
    if (seat->IsMine && ReadyButton) ReadyButton->SetIsReady(data.IsReady);
    seat->SetIsReady(data.IsReady);
}

void LGameController::SetGameHandId(const HandIdDataModel& data) {
    HandId = data.HandId;
    // The automatic roll control appears with the hand id, and only at tables that allow it.
    if (tableInfo.IsEnableAutoDiceRoll) SetActiveAutoDiceRoll(true);
    if (TxtHandId) TxtHandId->SetText(data.HandId);
}

// ---- start -------------------------------------------------------------------------------------

void LGameController::OnlineGameStart() {
    // Runs for spectators too, as everyone has to get past the search display. The lines after the
    // check are for a user who holds a seat and plays.
    shell->OnSearchGameStart();
    LPlayerController* me = GetMePlayer();
    if (!me || !me->IsPlayer) return;
    if (BtnChat) BtnChat->GetNode()->SetActive(true);
    if (tableInfo.IsEvenOddEnable && EvenOddPanel) EvenOddPanel->SetActive(true);
    SetChatButtonLook();
    // The ready check is over once the game starts, so the button and the seats' ready marks go.
    if (ReadyButton) ReadyButton->SetActive(false);
    for (LPlayerController* seat : GamePlayers) seat->SetIsReady(false);
}

// ---- leaving -----------------------------------------------------------------------------------

void LGameController::GameLeaveRequest() {
    // Leaving takes two steps: this asks the table for permission to go, and LeaveOnlineRoom then
    // leaves the room itself. Offline games have no room and are ignored.
    if (!IsOnlineGame()) return;
    LEventController* channel = LEventController::Instance();
    ServerManager* server = ServerManager::Instance();
    // Without a connection or a room there is nobody to ask: the way out must still work.
    if (!channel || !server || server->GetConnectionState() != ConnectionState::Connected || !channel->ActiveRoom() ||
        channel->ActiveRoom()->RoomId.empty()) {
        // Goes directly to the second step, which copes with a missing connection on its own.
        LeaveOnlineRoom();
        return;
    }
    LogLine("match: leave asked for");
    channel->GameLeaveRequest();
    // The answer (GAME_LEAVE_RESPONSE) leaves the room; should it never come, leave all the same.
    Invoke("LeaveRequestFallback", kLeaveFallbackSeconds, [this] { LeaveOnlineRoom(); });
}

void LGameController::LeaveOnlineRoom() {
    // Cancelled before the check below, so that an answered request never triggers the fallback
    // later.
    CancelInvoke("LeaveRequestFallback");
    // The answer, the fallback timer and a request without a connection can all lead here; only
    // the first one starts the leave. The flag also stops a reconnect or a return to the
    // foreground from rejoining the room being left.
    if (leaving_) return;
    leaving_ = true;
    LogLine("match: leaving the room");
    shell->ShowLoader(kExitToLobby);
    const ui::Ref<LGameController> self(this);
    // Run by the server's confirmation, by the timer, or at once when there is no connection.
    // Cancelling the timer first means a confirmed leave isn't followed by a second screen change.
    auto toLobby = [self] {
        LGameController* match = self.Get();
        if (!match) return;
        match->CancelInvoke("LeaveFallback");
        if (match->ReadyButton) match->ReadyButton->SetActive(false);
        match->shell->CollectGarbage();
        match->shell->LoadScreen("_Lobby");
    };
    ServerManager* server = ServerManager::Instance();
    // With no live connection no confirmation could arrive, so waiting for one would only delay
    // the user.
    if (!server || server->GetConnectionState() != ConnectionState::Connected) {
        toLobby();
        return;
    }
    // A leave is sent only over a live connection and confirmed by the server; should the
    // confirmation never come, the user still reaches the lobby.
    Invoke("LeaveFallback", kLeaveFallbackSeconds, toLobby);
    server->LeaveRoom([toLobby](const RoomInfo&) { toLobby(); });
}

// ---- lost connection, background ---------------------------------------------------------------

void LGameController::RejoinRoom(bool raiseFocus) {
    ServerManager* server = ServerManager::Instance();
    if (!server) return;
    const std::shared_ptr<RoomInfo>& room = server->ActiveRoom();
    // The room object is shared with the server manager, so writing the table's ids here makes
    // both sides aim at the same room.
    room->LobbyId = tableInfo.LobbyId;
    room->RoomId = tableInfo.RoomId;
    if (LEventController* channel = LEventController::Instance()) channel->SetActiveRoom(room);
    const ui::Ref<LGameController> self(this);
    // A copy, because the callbacks run later, when the shared room object may hold something
    // else.
    const RoomInfo target = *room;
    // The steps run in sequence: the user is connected first, and only then is the room rejoined.
    // A failure of either one leads to the lobby.
    server->ConnectUser(
        UserProfile.UserId,
        [self, target, raiseFocus] {
            ServerManager* server = ServerManager::Instance();
            if (!self || !server) return;
            server->ReJoinRoom(
                target,
                [self, raiseFocus](const RoomInfo&) {
                    LGameController* match = self.Get();
                    if (!match) return;
                    if (LEventController* channel = LEventController::Instance()) {
                        // Read again after rejoining, because the server manager's active room may
                        // be a different object by now.
                        if (ServerManager* s = ServerManager::Instance()) channel->SetActiveRoom(s->ActiveRoom());
                        // With raiseFocus the channel is told of the return just as after a pause
                        // in the background, and the loader is left up here. Without it, nothing
                        // more is requested, so the loader is hidden at once.
                        if (raiseFocus) channel->OnApplicationForground();
                        else match->shell->HideLoader();
                    }
                },
                [self](const std::optional<RoomInfo>&) {
                    if (LGameController* match = self.Get()) match->FailToLobby();
                });
        },
        [self] {
            if (LGameController* match = self.Get()) match->FailToLobby();
        });
}

void LGameController::OnReconnectedToServer() {
    // An empty room id means the first join hasn't finished; JoinGame is still handling it, and
    // there is no room to return to.
    if (!IsOnlineGame() || leaving_ || tableInfo.RoomId.empty()) return;
    shell->ShowLoader("");
    // The turn shown before the break may be long over, so it is cleared before the current state
    // arrives.
    ResetActiveTurn();
    RejoinRoom(true);
}

void LGameController::OnApplicationForground() {
    if (!IsOnlineGame() || leaving_) return;
    shell->ShowLoader("");
    ResetActiveTurn();
    ServerManager* server = ServerManager::Instance();
    if (!server) return;
    // The connection survived the pause, so the room is still joined and telling the channel is
    // enough.
    if (server->GetConnectionState() == ConnectionState::Connected) {
        if (LEventController* channel = LEventController::Instance()) channel->OnApplicationForground();
        return;
    }
    // Reconnected from scratch; the connection's state change then rejoins (OnReconnectedToServer).
    server->Disconnect([] {
        // Connecting starts only once the disconnect has finished. Its callbacks are empty because
        // the state listener from ConnectOnlineEvents carries on from there.
        if (ServerManager* s = ServerManager::Instance()) s->Connect({}, {});
    });
}

}  // namespace ludo
