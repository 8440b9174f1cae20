#pragma once
// Records that exist only in an online match: the server's game-event payloads beyond the
// shared game records, and the chat and emoji broadcasts of a room. Texts are plain strings,
// empty when absent (no reader tells the two apart).
#include <string>
#include <vector>

#include "core/json/Json.h"
#include "core/wire/Enums.h"
#include "core/wire/GameRecords.h"

namespace ludo {

// Pawn positions of one player after a reconnection (SYNC_GAME_DATA).
struct SyncGameDataModel {
    std::string UserId;
    int Pos = 0;
    std::vector<LPawnDataModel> PawnData = PawnsInYard();
};
LUDO_RECORD(SyncGameDataModel, UserId, Pos, PawnData)

// Turns a player has let run out so far (TURN_SKIP).
struct TurnSkipDataModel {
    std::string UserId;
    int Pos = 0;
    int TurnSkiped = 0;
};
LUDO_RECORD(TurnSkipDataModel, UserId, Pos, TurnSkiped)

// The pawn-selection clock of a seat (PAWN_SELECTION_TIMER); times in whole seconds.
struct PawnSelectenTimeDataModel {
    std::string UserId;
    int Pos = 0;
    int TableActionTime = 0;
    int ActionTime = 0;
    int DiceNumber = 0;
    bool IsJoiner = false;  // the user has just rejoined: re-arm the movable pawns
};
LUDO_RECORD(PawnSelectenTimeDataModel, UserId, Pos, TableActionTime, ActionTime, DiceNumber, IsJoiner)

// Ready state of one player of a private table (SET_READY_BUTTON_IS_ENABLE,
// PLAYER_READY_STATUS_RESPONSE).
struct ReadyDataModel {
    std::string UserId;
    bool IsReady = false;
};
LUDO_RECORD(ReadyDataModel, UserId, IsReady)

// The server's id of the running game (GAME_HAND_ID).
struct HandIdDataModel {
    std::string HandId;
};
LUDO_RECORD(HandIdDataModel, HandId)

// The waiting room of a table (SET_PRIVATE_GAME_INFO). MaxPlayer and GameMode come as text.
struct PrivateGameDataModel {
    std::string RoomCode;
    int ActionTime = 0;  // seconds
    std::string MaxPlayer;
    std::string GameMode;
};
LUDO_RECORD(PrivateGameDataModel, RoomCode, ActionTime, MaxPlayer, GameMode)

// A server message (FLASH_MESSAGE). MsgType is a MessageType member name: "Flash" shows a short
// message, anything else a waiting message.
struct MsgModel {
    std::string MsgType;
    std::string Msg;
};
LUDO_RECORD(MsgModel, MsgType, Msg)

// A player leaving a seat (STANDUP_RESPONSE).
struct PlayerInfoModel {
    std::string UserId;
    int Pos = 0;
};
LUDO_RECORD(PlayerInfoModel, UserId, Pos)

// The "ChatMessage" broadcast.
struct ChatModel {
    std::string UserId;
    std::string Message;
};
LUDO_RECORD(ChatModel, UserId, Message)

// The "SendEmoji" broadcast; `emojiType` is written by name ("Tea").
struct EmojiDataModel {
    std::string FromUserId;
    std::string ToUserId;
    int ToUserPosition = 0;  // the target's seat
    Emoji emojiType = Emoji::Like;
};
LUDO_RECORD(EmojiDataModel, FromUserId, ToUserId, ToUserPosition, emojiType)

}  // namespace ludo
