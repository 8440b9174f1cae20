#pragma once
// Enumerations of the match and of the hub protocol. Records write them by member name and
// read a name or a number (core/json); the numbers are part of the protocol, never reorder.
//
// Declared elsewhere, on purpose: the board-drawing kinds (CellType, Arrow, PositionIndex,
// NumbersAlign, ChatPanel) in core/rules/BoardTypes.h, the account kinds (UserType,
// EnableStatus, ...) in core/wire/AccountEnums.h, the event codes in core/wire/EventCodes.h.
#include "core/json/Json.h"

namespace ludo {

// Kind of match. COMPUTER and LOCAL run on the device; ONLINE and PRIVATE are refereed by the server.
enum class GameType : int { ONLINE = 0, COMPUTER = 1, LOCAL = 2, PRIVATE = 3 };
LUDO_ENUM(GameType, ONLINE, COMPUTER, LOCAL, PRIVATE)

constexpr bool IsLocalGameType(GameType type) { return type == GameType::COMPUTER || type == GameType::LOCAL; }
constexpr bool IsOnlineGameType(GameType type) { return type == GameType::ONLINE || type == GameType::PRIVATE; }

// QUICK is the one-token game ("1 Goti"), TWOGOTI the two-token game.
enum class GameMode : int { CLASSIC = 0, QUICK = 1, TWOGOTI = 2 };
LUDO_ENUM(GameMode, CLASSIC, QUICK, TWOGOTI)

// Seats of a table; the member's number is the count (there is no member 0).
enum class PlayersCount : int { TWO = 2, THREE = 3, FOUR = 4 };
LUDO_ENUM(PlayersCount, TWO, THREE, FOUR)

// Pawn colour; also the quadrant id and the index into the colour order of the board.
enum class PinColor : int { red = 0, green = 1, yellow = 2, blue = 3 };
LUDO_ENUM(PinColor, red, green, yellow, blue)

// State of a seat in a match; a fresh player record is INACTIVE until the match starts.
enum class PlayerState : int { ACTIVE = 0, INACTIVE = 1, WIN = 2 };
LUDO_ENUM(PlayerState, ACTIVE, INACTIVE, WIN)

// The even-odd power-up choice, sent by name ("ALL", "EVEN", "ODD").
enum class NumberChoice : int { ALL = 0, EVEN = 1, ODD = 2 };
LUDO_ENUM(NumberChoice, ALL, EVEN, ODD)

// Emoji a player can send to a seat; written by name ("Like") in the "SendEmoji" broadcast.
enum class Emoji : int {
    Like = 0,
    Kiss = 1,
    Angry = 2,
    Claping = 3,
    Cry = 4,
    Music = 5,
    Smile = 6,
    Oops = 7,
    Smoking = 8,
    Tea = 9,
};
LUDO_ENUM(Emoji, Like, Kiss, Angry, Claping, Cry, Music, Smile, Oops, Smoking, Tea)

// Kind of a server message; MsgModel::MsgType carries the member's name.
enum class MessageType : int { Flash = 0, Wait = 1 };
LUDO_ENUM(MessageType, Flash, Wait)

// Open and close animation of a dialog.
enum class AnimationStyle : int { Pop = 0, LeftSlide = 1, RightSlide = 2 };
LUDO_ENUM(AnimationStyle, Pop, LeftSlide, RightSlide)

// Sound identifiers. BACKGROUND_MUSIC is played only through the background-music operations.
enum class AUDIO : int {
    COLLECT_REWARD = 0,
    BUTTON_CLICK = 1,
    DIALOG_OPEN = 2,
    DICE_ROLL = 3,
    MOVE_PAWN = 4,
    OPEN_PAWN = 5,
    BITE_PAWN = 6,
    SAFE_PLACE = 7,
    PAWN_AT_WIN_BOX = 8,
    WIN_PLAYER = 9,
    WARNING = 10,
    TURN = 11,
    CLOCK_TICK = 12,
    GAME_START_BEEP = 13,
    LETS_PLAY = 14,
    SEARCHING_PLAYER = 15,
    COLLECT_BET = 16,
    BEEP = 17,
    BACKGROUND_MUSIC = 18,
};
LUDO_ENUM(AUDIO, COLLECT_REWARD, BUTTON_CLICK, DIALOG_OPEN, DICE_ROLL, MOVE_PAWN, OPEN_PAWN, BITE_PAWN, SAFE_PLACE,
          PAWN_AT_WIN_BOX, WIN_PLAYER, WARNING, TURN, CLOCK_TICK, GAME_START_BEEP, LETS_PLAY, SEARCHING_PLAYER,
          COLLECT_BET, BEEP, BACKGROUND_MUSIC)

// What an envelope carries: a named request/reply call or a numbered game event.
enum class RequestType : int { RPC = 0, EVENT = 1 };
LUDO_ENUM(RequestType, RPC, EVENT)

// Hubs of the game server; the member's name is the hub name.
enum class Hubs : int { Event = 0 };
LUDO_ENUM(Hubs, Event)

// Reachability of the device's network, as the connection watch reports it.
enum class InternetState : int { Connect = 0, Disconnect = 1 };
LUDO_ENUM(InternetState, Connect, Disconnect)

// State of the hub connection (the SignalR client's states and numbers).
enum class ConnectionState : int {
    Initial = 0,
    Authenticating = 1,
    Negotiating = 2,
    Connecting = 3,
    Connected = 4,
    Reconnecting = 5,
    Closed = 6,
};
LUDO_ENUM(ConnectionState, Initial, Authenticating, Negotiating, Connecting, Connected, Reconnecting, Closed)

// How a match joins its room.
enum class GameJoinMode : int { RandomJoin = 0, Join = 1, CreateAndJoin = 2 };
LUDO_ENUM(GameJoinMode, RandomJoin, Join, CreateAndJoin)

// The "Method" key of a room request, sent as the decimal number in text ("2").
enum class Methods : int { JoinOrCreateRoom = 1, JoinRandomRoom = 2, JoinRoom = 3, ReJoinRoom = 4, SwitchRoom = 5 };
LUDO_ENUM(Methods, JoinOrCreateRoom, JoinRandomRoom, JoinRoom, ReJoinRoom, SwitchRoom)

}  // namespace ludo
