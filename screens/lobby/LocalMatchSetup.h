#pragma once
// LocalMatchSetup: the match descriptions of the two local set-up dialogs (pass-and-play and
// against the computer) as plain functions, and the hand-over to the match: the table record
// and the seat list are stored ("pk_game_data", "pk_players_game_data"), offline mode is
// switched on and "_Game" is loaded. Seats follow the colours: Pos 0 red, 1 green, 2 yellow,
// 3 blue; the user's seat is Pos 0 and every other seat's UserId is the user's id followed by
// its place in the list (2, 3, 4). Main thread only (the hand-over).
#include <array>
#include <string>
#include <vector>

#include "core/wire/GameRecords.h"

namespace ludo {

// A fresh pass-and-play table: LOCAL, CLASSIC, no stake, red, two players.
TableInfoModel FreshPassAndPlayTable();
// A fresh table against the computer: COMPUTER, CLASSIC, no stake, red, two players.
TableInfoModel FreshComputerTable();

// The pass-and-play seats for `players` (2, 3 or 4; others give no seats). `names` holds the
// name fields by colour (red, green, yellow, blue); a field that is empty or only blanks gives
// the seat's default name ("Player1".."Player4"), any other text is used as typed.
// The name of the pass-and-play seat at `place` (0 = first seat in seat order) when its field is
// left empty: "Player1" to "Player4". The set-up shows it as the field's placeholder.
std::string PassAndPlayDefaultName(int place);
// The longest name a pass-and-play field takes, in characters.
inline constexpr int kPassAndPlayNameLimit = 12;

std::vector<LPlayerData> BuildPassAndPlaySeats(const std::string& userId, int players,
                                               const std::array<std::string, 4>& names);
// The seats against the computer for `players` (2 or 4; others give no seats): "You" at Pos 0,
// then the computer seats, marked IsBot.
std::vector<LPlayerData> BuildComputerSeats(const std::string& userId, int players);

// "default/User/" + a built-in picture name.
std::string DefaultUserPicture(const std::string& pictureName);

// Stores the table and the seats, switches offline mode on and asks for "_Game". An error when
// the screen cannot be loaded (nothing else is undone: the records describe the match asked for).
Result<void> StartLocalMatch(const TableInfoModel& table, const std::vector<LPlayerData>& seats);

}  // namespace ludo
