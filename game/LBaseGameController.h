#pragma once
// LBaseGameController: the abstract base of the "_Game" screen's controller. It holds the
// screen's parts (board, seats, pawns, quadrants, seat anchors, buttons, banners, dialogs) and
// the table record, and declares the match's operations in their fixed order. The base
// implements the start (version text, loader), the choice of seat anchors, the version text
// and the server messages; LGameController implements the rest. Main thread only.
#include <string>
#include <vector>

#include "core/rules/BoardAsset.h"
#include "core/wire/GameRecords.h"
#include "core/wire/OnlineRecords.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class GameShell;
class HomePanel;
class LPlayerController;
class Pawn;
class PlayerHudDialogController;
class YourTurnItem;
class ButtonReady;

class LBaseGameController : public ui::Behaviour {
public:
    // --- parts of the screen (any may be missing) ---
    ui::Text* TxtAppVersion = nullptr;
    bool EnableAppVersion = false;
    ui::Text* TxtHandId = nullptr;
    ui::Text* TxtGameMode = nullptr;
    ui::Text* TxtWinAmt = nullptr;
    ui::Node* MenuDialog = nullptr;
    ui::Node* RemovePlayerDialog = nullptr;
    ui::Node* LocalPlayerWinDialog = nullptr;
    ui::Node* PrivateRoomInfoDialog = nullptr;
    ui::Node* GameWinDialog = nullptr;
    ui::Node* ChatDialog = nullptr;
    PlayerHudDialogController* PlayerHudDialog = nullptr;
    ui::Node* GameBoard = nullptr;
    ui::Node* PawnLayer = nullptr;  // parent of the sixteen pawn nodes: sibling order = drawing order
    ui::Button* BtnMenu = nullptr;
    ui::Button* BtnChat = nullptr;
    ui::Button* BtnRemovePlayer = nullptr;
    std::vector<LPlayerController*> Players;
    std::vector<Pawn*> Pawns;
    std::vector<rules::SeatAnchorData> PlayerPositions;          // the four seat corners
    std::vector<rules::SeatAnchorData> PlayerPositionTransform;  // the corners in use
    std::vector<HomePanel*> homePanels;                          // by quadrant (HomePosition)
    std::vector<HomePanel*> boardPanels;                         // by colour, as the board data has them
    ui::Node* GameStartPanel = nullptr;
    YourTurnItem* YourTurn = nullptr;
    ui::Node* gameMessage = nullptr;
    ui::Node* emojiItem = nullptr;
    ui::Node* EmojiParent = nullptr;
    ui::Node* SyncLoader = nullptr;
    ui::Node* SearchingPanel = nullptr;
    ui::Node* EvenOddPanel = nullptr;
    ui::Node* AutoDiceRollToggle = nullptr;
    ButtonReady* ReadyButton = nullptr;
    const rules::BoardAsset* board = nullptr;  // non-owning; outlives the screen
    GameShell* shell = nullptr;                // non-owning; never null once the screen is built
    TableInfoModel tableInfo;

    // --- operations, in slot order ---
    virtual void StartGame();
    virtual void SetDefaultPlayer() = 0;
    virtual void SetGameMaxPlayers(int MaxPlayer);
    virtual void SetTableStructure(const TableInfoModel& data) = 0;
    virtual void SetPlayerPosition(const std::vector<PlayerPositionModel>& positionList) = 0;
    virtual void SetPlayersTransformPosition(int DefaultPosition, bool IsDefaultSetup) = 0;
    virtual void GameStartAnimation() = 0;
    virtual void SetWinner(const std::vector<LWinningDataModel>& WinningDataList) = 0;
    virtual void SetPawnStyle() = 0;
    virtual void SetBoardStyle() = 0;
    // Seat taking, standing up and sitting out belong to tables this client does not offer.
    virtual void TakeSeat(int Position) {}
    virtual void StandupRequest() {}
    virtual void GameLeaveRequest() {}
    virtual void SittingOut(bool value) {}
    virtual void ResetAllPlayer() = 0;
    virtual void SetPlayerAsEmptyOrTakeSeat() = 0;
    virtual void SetPlayersData(std::vector<LPlayerData> playerDataList) = 0;
    virtual void SetPlayerData(const LPlayerData& data) = 0;
    virtual void StandUpPlayerResponse(const PlayerInfoModel& data) = 0;
    virtual void LeavePlayerResponse() = 0;
    virtual void SetPlayerTurn(const LTurnModel& data) = 0;
    virtual void FindMoveablePawn(LPlayerController* player, int DiceNumber) = 0;
    virtual void OnPawnClick(Pawn* pawn, int DiceNumber) = 0;
    virtual void OnClickPlayer(LPlayerController* player) = 0;
    virtual void SetPlayerHudData(const std::string& UserId, const std::string& HudData) {}
    virtual void SendEmoji(const std::string& FromUserId, const std::string& ToUserId, const std::string& emoji) {}
    virtual void SendEmoji(const EmojiDataModel& data) = 0;
    virtual void DisplayVersion();
    // A server message: "Flash" shows a short message, any other type a waiting message.
    virtual void ShowToastMessage(const MsgModel& data);
    virtual void ShowChatMessage(const ChatModel& data) = 0;

protected:
    void OnDisable() override;

private:
    bool versionRunning_ = false;
};

}  // namespace ludo
