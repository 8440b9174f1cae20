#pragma once
// LGameEventHandler: what the online match does with the server's game events and the room's
// broadcasts. LEventController decodes each payload into its record and calls the operation of
// the event's code; the match controller (LGameController) implements them. Every operation
// has an empty default so that a screen can implement only what it shows.
// Main thread only; an operation may not destroy the event controller.
#include <string>
#include <vector>

#include "core/wire/GameRecords.h"
#include "core/wire/OnlineRecords.h"

namespace ludo {

class LGameEventHandler {
public:
    virtual ~LGameEventHandler() = default;

    virtual void SetTableStructure(const TableInfoModel& table) {}                          // TABLE_INFO
    virtual void SetPlayerPosition(const std::vector<PlayerPositionModel>& seats) {}        // SEAT_POSITION, by Pos
    virtual void ShowToastMessage(const MsgModel& message) {}                               // FLASH_MESSAGE
    virtual void SetPlayersData(const std::vector<LPlayerData>& players) {}                  // SET_PLAYER_DATA
    virtual void SetPlayerTurn(const LTurnModel& turn) {}                                   // SET_PLAYER_TURN
    virtual void SetTurnSkip(const TurnSkipDataModel& skip) {}                              // TURN_SKIP
    virtual void SetWinner(const std::vector<LWinningDataModel>& winners) {}                 // SET_WINNER
    virtual void SetPlayerDiceTimer(const PawnSelectenTimeDataModel& timer) {}              // PAWN_SELECTION_TIMER
    virtual void SetWaitGameInfo(const PrivateGameDataModel& info) {}                       // SET_PRIVATE_GAME_INFO
    virtual void SetReadyButtonIsEnable(const std::vector<ReadyDataModel>& ready) {}         // SET_READY_BUTTON_IS_ENABLE
    virtual void SetGameHandId(const HandIdDataModel& hand) {}                              // GAME_HAND_ID
    virtual void SyncGameData(const std::vector<SyncGameDataModel>& players) {}              // SYNC_GAME_DATA
    virtual void GameStartAnimation() {}                                                    // GAME_START_RESPONSE
    virtual void OnDiceRollResponse(const DiceRollData& dice) {}                            // ON_DICE_ROLL_RESPONSE
    virtual void SetMovePawnData(const PawnClickData& move) {}                              // ON_PAWN_CLICK_RESPONSE
    virtual void LeavePlayerResponse() {}                                                   // GAME_LEAVE_RESPONSE
    virtual void StandUpPlayerResponse(const PlayerInfoModel& player) {}                    // STANDUP_RESPONSE
    // PURCHASES_EVEN_ODD_RESPONSE (isPurchase true) and UPDATE_EVEN_ODD_COUNT (false).
    virtual void UpdateEvenOdd(const EvenOddDataModel& data, bool isPurchase) {}
    virtual void SetReadyStatus(const ReadyDataModel& ready) {}                             // PLAYER_READY_STATUS_RESPONSE

    // Broadcasts: the JSON text of the payload; each handler parses its own record
    // (ChatModel, EmojiDataModel).
    virtual void ShowChatMessage(const std::string& chatJson) {}
    virtual void SendEmoji(const std::string& emojiJson) {}
};

}  // namespace ludo
