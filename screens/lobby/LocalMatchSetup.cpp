/*
 * Prepares offline matches, either several people on one device or one person against the
 * computer. The Fresh functions give the starting table settings and the Build functions give the
 * seats for a chosen number of players. StartLocalMatch then stores both in the preferences and
 * loads the game scene, so the match is handed over through stored data and not through arguments.
 */
#include "screens/lobby/LocalMatchSetup.h"

#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "core/text/Extensions.h"
#include "platform/screens/ScreenManager.h"

namespace ludo {

namespace {

LPlayerData MakeLocalSeat(int pos, std::string userId, std::string name, const std::string& picture, bool isBot) {
    LPlayerData seat;  // every other field keeps its fresh value: INACTIVE, four pawns in the yard
    seat.Pos = pos;
    seat.UserId = std::move(userId);
    seat.Name = std::move(name);
    seat.PicUrl = DefaultUserPicture(picture);
    seat.IsBot = isBot;
    return seat;
}

// The place counts players in order and is not the seat position: with two players, yellow sits at
// position 2 but has place 1, so an empty name becomes "Player2".
std::string LocalSeatName(const std::string& typed, int place) {
    return ExtensionsLibrary::Extensions::IsNullOrEmpty(typed) ? PassAndPlayDefaultName(place) : typed;
}

}  // namespace

// MaxPlayer is only a starting value. The seat builders take their own player count, so the caller
// has to keep the two equal.
TableInfoModel FreshPassAndPlayTable() {
    TableInfoModel table;
    table.gameType = GameType::LOCAL;
    table.gameMode = GameMode::CLASSIC;
    table.BetAmount = 0;
    table.pinColor = PinColor::red;
    table.MaxPlayer = 2;
    return table;
}

TableInfoModel FreshComputerTable() {
    TableInfoModel table;
    table.gameType = GameType::COMPUTER;
    table.gameMode = GameMode::CLASSIC;
    table.BetAmount = 0;
    table.pinColor = PinColor::red;
    table.MaxPlayer = 2;
    return table;
}

std::string PassAndPlayDefaultName(int place) { return "Player" + std::to_string(place + 1); }

std::string DefaultUserPicture(const std::string& pictureName) {
    return ApplicationManager::GetDefaultUserImagePath(pictureName, "");
}

// Names are indexed by colour, not by player: with two players only names[0] and names[2] are
// read, for opposite seats 0 and 2. The first seat keeps the real user id and the others append a
// number to stay distinct, so "u7" gives "u7", "u72", "u73".
std::vector<LPlayerData> BuildPassAndPlaySeats(const std::string& userId, int players,
                                               const std::array<std::string, 4>& names) {
    const auto& [red, green, yellow, blue] = names;
    switch (players) {
        case 2:
            return {MakeLocalSeat(0, userId, LocalSeatName(red, 0), "1", false),
                    MakeLocalSeat(2, userId + "2", LocalSeatName(yellow, 1), "2", false)};
        case 3:
            return {MakeLocalSeat(0, userId, LocalSeatName(red, 0), "1", false),
                    MakeLocalSeat(1, userId + "2", LocalSeatName(green, 1), "2", false),
                    MakeLocalSeat(2, userId + "3", LocalSeatName(yellow, 2), "3", false)};
        case 4:
            return {MakeLocalSeat(0, userId, LocalSeatName(red, 0), "1", false),
                    MakeLocalSeat(1, userId + "2", LocalSeatName(green, 1), "2", false),
                    MakeLocalSeat(2, userId + "3", LocalSeatName(yellow, 2), "3", false),
                    MakeLocalSeat(3, userId + "4", LocalSeatName(blue, 3), "4", false)};
        // Other counts give an empty list, not an error.
        default: return {};
    }
}

// Only two or four players are offered here; three gives an empty list. Every seat but the first
// is a bot.
std::vector<LPlayerData> BuildComputerSeats(const std::string& userId, int players) {
    switch (players) {
        case 2: return {MakeLocalSeat(0, userId, "You", "1", false), MakeLocalSeat(2, userId + "2", "Computer", "comp_1", true)};
        case 4:
            return {MakeLocalSeat(0, userId, "You", "1", false), MakeLocalSeat(1, userId + "2", "Computer 1", "comp_1", true),
                    MakeLocalSeat(2, userId + "3", "Computer 2", "comp_2", true),
                    MakeLocalSeat(3, userId + "4", "Computer 3", "comp_3", true)};
        default: return {};
    }
}

// Table, seats and offline mode are set before the scene is requested, so they are in place when
// it loads. They stay set when an error is returned.
Result<void> StartLocalMatch(const TableInfoModel& table, const std::vector<LPlayerData>& seats) {
    PreferenceManager::SetTableInfo(table);
    PreferenceManager::SetPlayersGameData(seats);
    ApplicationManager::SetOfflineMode(true);
    auto* screens = ScreenManager::CurrentOrNull();
    if (!screens) return MakeError("no screen manager to load the game");
    return screens->LoadScreen(Constant::SCENE_GAME);
}

}  // namespace ludo
