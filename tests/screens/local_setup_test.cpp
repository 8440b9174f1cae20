// The two local set-up dialogs, driven through the lobby as a person would: what they store as
// the table record and the seat list, the offline flag and the game screen, and their reset.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ClientFixture.h"

namespace ludo {
namespace {

using testing::ClientFixture;

// One expected entry of the stored seat list. The test compares it with the LPlayerData at the
// same index, so the order of a case's seats counts as much as their values.
struct ExpectedSeat {
    // The place on the board, not the index in the list: with two players the second entry is
    // index 1 but Pos 2, opposite the first.
    int pos;
    // The first seat keeps the profile's id and each later one appends its number in the list,
    // starting at 2. It follows the list and not Pos: the player at Pos 2 is "50212" in a match of
    // two but "50213" in a match of three.
    std::string userId;
    std::string name;
    std::string picUrl;
    bool isBot;
};

// One pass through a set-up dialog with the record it must leave behind. The title becomes the
// last part of the gtest name, so it has to be unique and made of letters, digits or underscores.
struct SetupCase {
    const char* title;
    const char* openButton;  // BtnPlayOfflineGame or BtnPlayVsComputerGame
    // Tapped in this order once the dialog is open. An empty list keeps the dialog's defaults,
    // which are two players and red.
    std::vector<std::string> taps;
    // Typed after the taps, when the toggles have already settled which seats take part.
    std::vector<std::pair<std::string, std::string>> typed;  // field, text
    GameType gameType;
    int maxPlayer;
    PinColor pinColor;
    std::vector<ExpectedSeat> seats;
};

class LocalSetupTest : public ClientFixture, public ::testing::WithParamInterface<SetupCase> {};

// Goes through the lobby to the dialog, makes the case's choices and presses start, then reads the
// result back from PreferenceManager. The checks are thus on what the game screen finds stored,
// not on the widgets of the dialog.
TEST_P(LocalSetupTest, StartingStoresTheTableAndTheSeatsAndLoadsTheGameOffline) {
    const SetupCase& c = GetParam();
    // Stored before the lobby loads because the dialogs build the seat ids on this profile: "5021"
    // here gives "5021", "50212" and so on in the table of cases.
    ASSERT_TRUE(PreferenceManager::SetUserProfile(Registered("5021", "9876543210")).ok());
    Go(Constant::SCENE_LOBBY);
    ASSERT_TRUE(Tap("BtnOfflineGames"));
    Advance(0);
    ASSERT_TRUE(Tap(c.openButton));
    Advance(1);
    for (const auto& name : c.taps) {
        ASSERT_TRUE(Tap(name)) << name;
        Advance(0);
    }
    for (const auto& [field, text] : c.typed) ASSERT_TRUE(ui::TypeInto(field, text)) << field;
    ASSERT_TRUE(Tap("BtnStart"));
    Advance(0);

    EXPECT_TRUE(ApplicationManager::IsOfflineMode());
    EXPECT_EQ(Screen(), Constant::SCENE_GAME);
    const auto table = PreferenceManager::GetTableInfo();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->gameType, c.gameType);
    EXPECT_EQ(table->gameMode, GameMode::CLASSIC);
    EXPECT_EQ(table->BetAmount, 0);
    EXPECT_EQ(table->MaxPlayer, c.maxPlayer);
    EXPECT_EQ(table->pinColor, c.pinColor);
    const auto seats = PreferenceManager::GetPlayersGameData();
    ASSERT_TRUE(seats);
    // ASSERT rather than EXPECT: the loop below uses one index for both lists, and a length
    // mismatch would read past the end of the shorter one.
    ASSERT_EQ(seats->size(), c.seats.size());
    std::set<std::string> ids;
    for (size_t i = 0; i < seats->size(); ++i) {
        const LPlayerData& s = (*seats)[i];
        const ExpectedSeat& e = c.seats[i];
        EXPECT_EQ(s.Pos, e.pos) << i;
        EXPECT_EQ(s.UserId, e.userId) << i;
        EXPECT_EQ(s.Name, e.name) << i;
        EXPECT_EQ(s.PicUrl, e.picUrl) << i;
        EXPECT_EQ(s.IsBot, e.isBot) << i;
        // These values do not depend on the case, so ExpectedSeat leaves them out: person or bot,
        // a newly stored seat is INACTIVE and has four pawns at position -1.
        EXPECT_EQ(s.state, PlayerState::INACTIVE) << i;
        ASSERT_EQ(s.PawnData.size(), 4u);
        for (const auto& pawn : s.PawnData) EXPECT_EQ(pawn.Position, -1);
        // The set drops duplicates, so its size equals the number of seats just when no id occurs
        // twice.
        ids.insert(s.UserId);
    }
    EXPECT_EQ(ids.size(), seats->size()) << "every seat has its own player id";
}

// The pass-and-play rows fix the naming rule: text of nothing but spaces, like an empty field,
// gives "Player" plus the number in the list, while " Ravi " is stored with its spaces. Against
// the computer the user is "You", a single bot is "Computer" and several are "Computer 1" to
// "Computer 3". Bot pictures count from comp_1, one behind the seat number used in the id.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalSetupTest,
    ::testing::Values(
        SetupCase{"TwoPeopleSitRedAndYellowAndBlankNamesGiveTheDefaults",
                  "BtnPlayOfflineGame",
                  {},
                  {{"InputFieldRedPlayerName", "Asha"}, {"InputFieldYellowPlayerName", "   "}},
                  GameType::LOCAL,
                  2,
                  PinColor::red,
                  {{0, "5021", "Asha", "default/User/1", false}, {2, "50212", "Player2", "default/User/2", false}}},
        SetupCase{"ThreePeopleNeverGetABlueSeat",
                  "BtnPlayOfflineGame",
                  {"ToggleThreePlayers"},
                  {{"InputFieldGreenPlayerName", " Ravi "}},
                  GameType::LOCAL,
                  3,
                  PinColor::red,
                  {{0, "5021", "Player1", "default/User/1", false},
                   {1, "50212", " Ravi ", "default/User/2", false},
                   {2, "50213", "Player3", "default/User/3", false}}},
        SetupCase{"FourPeopleFillEverySeatAndTheBlueDefaultIsPlayer4",
                  "BtnPlayOfflineGame",
                  {"ToggleFourPlayers"},
                  {{"InputFieldBluePlayerName", ""}},
                  GameType::LOCAL,
                  4,
                  PinColor::red,
                  {{0, "5021", "Player1", "default/User/1", false},
                   {1, "50212", "Player2", "default/User/2", false},
                   {2, "50213", "Player3", "default/User/3", false},
                   {3, "50214", "Player4", "default/User/4", false}}},
        SetupCase{"AgainstOneComputerTheBotSitsOppositeAndTheColourIsTheUsers",
                  "BtnPlayVsComputerGame",
                  {"ToggleYellow"},
                  {},
                  GameType::COMPUTER,
                  2,
                  PinColor::yellow,
                  {{0, "5021", "You", "default/User/1", false}, {2, "50212", "Computer", "default/User/comp_1", true}}},
        SetupCase{"AgainstThreeComputersEveryOtherSeatIsABot",
                  "BtnPlayVsComputerGame",
                  {"ToggleFourPlayers", "ToggleBlue"},
                  {},
                  GameType::COMPUTER,
                  4,
                  PinColor::blue,
                  {{0, "5021", "You", "default/User/1", false},
                   {1, "50212", "Computer 1", "default/User/comp_1", true},
                   {2, "50213", "Computer 2", "default/User/comp_2", true},
                   {3, "50214", "Computer 3", "default/User/comp_3", true}}}),
    [](const ::testing::TestParamInfo<SetupCase>& info) { return std::string(info.param.title); });

using LocalSetupResetTest = ClientFixture;

// Leaves choices behind in each dialog, goes back without starting, and opens it again. The
// pass-and-play dialog is then checked through its widgets, the computer dialog through the record
// that a start without further choices stores.
TEST_F(LocalSetupResetTest, ReopeningTheDialogsShowsEmptyNamesTwoPlayersAndRed) {
    EnterLobbyAsGuest();
    ASSERT_TRUE(Tap("BtnOfflineGames"));
    ASSERT_TRUE(Tap("BtnPlayOfflineGame"));
    Advance(1);
    ASSERT_TRUE(Tap("ToggleFourPlayers"));
    // The blue seat exists just with four players, so the toggle has to come first. This text is
    // the leftover that the second opening must not show.
    ASSERT_TRUE(ui::TypeInto("InputFieldBluePlayerName", "Zoya"));
    EXPECT_TRUE(IsShown("PlayOfflineSettings/MainPanel/Seats/Blue"));
    ASSERT_TRUE(Tap("BtnBack"));
    Advance(1);
    EXPECT_FALSE(IsShown("PlayOfflineSettings"));

    ASSERT_TRUE(Tap("BtnOfflineGames"));
    ASSERT_TRUE(Tap("BtnPlayOfflineGame"));
    Advance(1);
    EXPECT_FALSE(IsShown("Seats/Green"));
    EXPECT_FALSE(IsShown("Seats/Blue"));
    EXPECT_TRUE(IsShown("Seats/Yellow"));
    // The path starts at the dialog because both set-up dialogs have toggles for the number of
    // players, and a bare name could match the wrong one.
    auto* two = rt_->tree.FindVisible("PlayOfflineSettings/MainPanel/PlayersCount/ToggleTwoPlayers");
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->GetBehaviour<ui::Toggle>()->IsOn());
    // The blue seat is hidden again at this point, so its field is looked up with FindAll and not
    // with FindVisible as the toggle above.
    for (ui::Node* field : rt_->tree.FindAll("InputFieldBluePlayerName"))
        EXPECT_EQ(field->GetBehaviour<ui::InputField>()->GetText(), "");
    ASSERT_TRUE(Tap("BtnBack"));
    Advance(1);

    ASSERT_TRUE(Tap("BtnOfflineGames"));
    ASSERT_TRUE(Tap("BtnPlayVsComputerGame"));
    Advance(1);
    // Green and four players differ from both defaults, so red and 2 in the record further down
    // can come from the reset alone.
    ASSERT_TRUE(Tap("ToggleGreen"));
    ASSERT_TRUE(Tap("ToggleFourPlayers"));
    ASSERT_TRUE(Tap("BtnBack"));
    Advance(1);
    ASSERT_TRUE(Tap("BtnOfflineGames"));
    ASSERT_TRUE(Tap("BtnPlayVsComputerGame"));
    Advance(1);
    ASSERT_TRUE(Tap("BtnStart"));
    Advance(0);
    const auto table = PreferenceManager::GetTableInfo();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->pinColor, PinColor::red);
    EXPECT_EQ(table->MaxPlayer, 2);
    EXPECT_EQ(PreferenceManager::GetPlayersGameData()->size(), 2u);
    EXPECT_EQ(PreferenceManager::GetPlayersGameData()->front().UserId, "1") << "the guest's id is the base";
}

// Each shown name field's placeholder is the name the seat gets when the field stays empty, and a
// name typed past the limit shows that it is full.
TEST_F(LocalSetupResetTest, PassAndPlayPlaceholdersNameTheSeatsAsTheGameDoesAndAFullNameShows) {
    EnterLobbyAsGuest();
    ASSERT_TRUE(Tap("BtnOfflineGames"));
    ASSERT_TRUE(Tap("BtnPlayOfflineGame"));
    Advance(1);
    // Gives "(hidden)" when the seat's field is not visible, so a missing seat fails as a readable
    // text mismatch and not on a null pointer.
    auto placeholder = [&](const std::string& colour) {
        ui::Node* field = rt_->tree.FindVisible("Seats/" + colour + "/InputField" + colour + "PlayerName");
        return field ? field->GetBehaviour<ui::InputField>()->Placeholder()->GetBehaviour<ui::Text>()->Content()
                     : std::string("(hidden)");
    };
    struct Case {
        const char* toggle;
        std::vector<std::pair<std::string, std::string>> shown;  // colour, placeholder
    };
    // The order makes the yellow seat change its number on each switch: Player3 with four, Player2
    // with two, Player3 again with three. Placeholders that were set just once, or that only
    // counted upwards, would fail here.
    for (const Case& c : {Case{"ToggleFourPlayers", {{"Red", "Player1"}, {"Green", "Player2"}, {"Yellow", "Player3"}, {"Blue", "Player4"}}},
                          Case{"ToggleTwoPlayers", {{"Red", "Player1"}, {"Yellow", "Player2"}}},
                          Case{"ToggleThreePlayers", {{"Red", "Player1"}, {"Green", "Player2"}, {"Yellow", "Player3"}}}}) {
        SCOPED_TRACE(c.toggle);
        ASSERT_TRUE(Tap(c.toggle));
        Advance(0.1);
        for (const auto& [colour, name] : c.shown) EXPECT_EQ(placeholder(colour), name) << colour;
    }
    // The loop ended on three players. Two is the choice in which yellow's number differs from the
    // other layouts, so the stored name proves that it follows the placeholder.
    ASSERT_TRUE(Tap("ToggleTwoPlayers"));
    ASSERT_TRUE(Tap("BtnStart"));
    Advance(0);
    const auto seats = PreferenceManager::GetPlayersGameData();
    ASSERT_TRUE(seats && seats->size() == 2u);
    EXPECT_EQ((*seats)[1].Name, "Player2") << "the yellow seat, whose placeholder said Player2";

    Go(Constant::SCENE_LOBBY);
    ASSERT_TRUE(Tap("BtnOfflineGames"));
    ASSERT_TRUE(Tap("BtnPlayOfflineGame"));
    Advance(1);
    ui::Node* length = rt_->tree.FindVisible("Seats/Red/TxtNameLength");
    ASSERT_TRUE(length);
    EXPECT_EQ(length->GetBehaviour<ui::Text>()->Content(), "0/12");
    // The text has 22 characters and the limit is 12. What stays is the 11 letters of the first
    // word and the space after it, which is why the expected text ends in a space and the counter
    // reads 12/12.
    ASSERT_TRUE(ui::TypeInto("InputFieldRedPlayerName", "Bartholomew Fitzgerald"));
    EXPECT_EQ(rt_->tree.FindVisible("InputFieldRedPlayerName")->GetBehaviour<ui::InputField>()->GetText(), "Bartholomew ");
    EXPECT_EQ(length->GetBehaviour<ui::Text>()->Content(), "12/12");
}

}  // namespace
}  // namespace ludo
