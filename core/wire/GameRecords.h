#pragma once
// Records of a match that both the local and the online game use: the table, the players and
// their pawns, turns, dice, moves, results, seat statistics and the even-odd power-up. They
// are stored as JSON ("pk_game_data", "pk_players_game_data") and travel as game-event
// payloads. A fresh record carries the defaults a set-up screen relies on.
//
// Texts are plain strings, empty when absent: no reader of these records tells an absent text
// from an empty one, and a null read from a peer keeps the empty default.
#include <string>
#include <vector>

#include "core/json/Json.h"
#include "core/wire/Enums.h"

namespace ludo {

// The table of a match: what the set-up screens hand to the game screen and what the server
// may replace (TABLE_INFO). PlayerTTL, RoomTTL and Plugin reach the room options when joining.
struct TableInfoModel {
    std::string LobbyName;
    std::string RoomName;
    int MaxPlayer = 4;  // 2, 3 or 4; also the rank of the last player left
    GameType gameType = GameType::ONLINE;
    GameMode gameMode = GameMode::CLASSIC;
    PinColor pinColor = PinColor::red;  // the local user's colour: turns the board
    double BetAmount = 0;
    double WinAmount = 0;
    bool IsJoinRoom = false;  // join a known room (LobbyId, RoomId) instead of searching
    int EvenOddCost = 0;
    int EvenOddCount = 0;
    int MaxTurnSkip = 0;
    bool IsEnablePinIndex = false;
    bool IsEvenOddEnable = false;
    bool IsEnableAutoDiceRoll = false;
    int PlayerTTL = 120;
    int RoomTTL = 360;
    std::string Plugin = "LudoPlugin";
    std::string LobbyId;
    std::string RoomId;
    std::string TableCharge;
    bool IsSearchingEnable = false;
};
LUDO_RECORD(TableInfoModel, LobbyName, RoomName, MaxPlayer, gameType, gameMode, pinColor, BetAmount, WinAmount,
            IsJoinRoom, EvenOddCost, EvenOddCount, MaxTurnSkip, IsEnablePinIndex, IsEvenOddEnable,
            IsEnableAutoDiceRoll, PlayerTTL, RoomTTL, Plugin, LobbyId, RoomId, TableCharge, IsSearchingEnable)

// One pawn of a seat: `Index` 0-3, `Position` a path index (-1 in the yard, 56 the win box).
struct LPawnDataModel {
    int Index = 0;
    int Position = -1;
};
LUDO_RECORD(LPawnDataModel, Index, Position)

// The four pawns of a seat, all in the yard.
inline std::vector<LPawnDataModel> PawnsInYard() { return {{0, -1}, {1, -1}, {2, -1}, {3, -1}}; }

// One player of a match (SET_PLAYER_DATA, and the local seat list).
struct LPlayerData {
    std::string UserId;
    int Pos = 0;  // seat number 0-3
    std::string Name;
    std::string MobNo;
    double Coins = 0;
    std::string PicUrl;  // a built-in picture name or path, or a picture address
    bool IsBot = false;
    int WinRank = 0;  // 0 = no rank yet
    PlayerState state = PlayerState::INACTIVE;
    std::vector<LPawnDataModel> PawnData = PawnsInYard();
    std::string HudData;  // the player's HudDataModel as JSON text
    bool IsCanBuyEO = false;
    int EOCount = 0;
};
LUDO_RECORD(LPlayerData, UserId, Pos, Name, MobNo, Coins, PicUrl, IsBot, WinRank, state, PawnData, HudData,
            IsCanBuyEO, EOCount)

// A turn (SET_PLAYER_TURN) and one entry of the local turn order. Times in whole seconds;
// local turns leave them 0. SetTimer false: the event only updates the preset dice value.
struct LTurnModel {
    std::string UserId;
    int Pos = 0;
    int TableActionTime = 0;
    int ActionTime = 0;  // seconds left
    bool IsWin = false;
    int DiceNumber = 0;
    bool SetTimer = false;
};
LUDO_RECORD(LTurnModel, UserId, Pos, TableActionTime, ActionTime, IsWin, DiceNumber, SetTimer)

// A rolled dice (ON_DICE_ROLL_RESPONSE, and the seat's report to the match).
struct DiceRollData {
    std::string UserId;
    int Pos = 0;
    int DiceNumber = 0;
};
LUDO_RECORD(DiceRollData, UserId, Pos, DiceNumber)

// Dice history of one player in a local match, which weights its next values.
struct DiceInfoData {
    std::string UserId;
    int TurnCount = 0;
    int SixCount = 0;
    int LastNon6Turn = 0;  // non-six values in a row while no pawn was in play
};
LUDO_RECORD(DiceInfoData, UserId, TurnCount, SixCount, LastNon6Turn)

struct PlayerRankModel {
    std::string UserId;
    int Rank = 0;
};
LUDO_RECORD(PlayerRankModel, UserId, Rank)

// One seat number of SEAT_POSITION.
struct PlayerPositionModel {
    int Pos = 0;
};
LUDO_RECORD(PlayerPositionModel, Pos)

// One line of the result (SET_WINNER).
struct LWinningDataModel {
    std::string UserId;
    std::string Name;
    int Rank = 0;
    int Pos = 0;
    double WinAmt = 0;
    std::string PicUrl;
};
LUDO_RECORD(LWinningDataModel, UserId, Name, Rank, Pos, WinAmt, PicUrl)

// A chosen move. Local moves fill the first three fields; the server's reply
// (ON_PAWN_CLICK_RESPONSE) fills all five.
struct PawnClickData {
    std::string UserId;
    int Index = 0;
    int DiceNumber = 0;
    int FromPos = 0;
    int ToPos = 0;
};
LUDO_RECORD(PawnClickData, UserId, Index, DiceNumber, FromPos, ToPos)

// A player's statistics as the seat dialog shows them, every value as text.
struct HudDataModel {
    std::string Earnings;
    std::string GWon;
    std::string WinR;
    std::string TwoPWin;
    std::string FourPWin;
    std::string PvtTblWin;
};
LUDO_RECORD(HudDataModel, Earnings, GWon, WinR, TwoPWin, FourPWin, PvtTblWin)

// Even-odd power-up state of a player (PURCHASES_EVEN_ODD_RESPONSE, UPDATE_EVEN_ODD_COUNT).
struct EvenOddDataModel {
    std::string UserId;
    int EOCount = 0;
    double Coins = 0;
    bool IsCanBuyEO = false;
};
LUDO_RECORD(EvenOddDataModel, UserId, EOCount, Coins, IsCanBuyEO)

}  // namespace ludo
