// The node trees of the two local set-up dialogs.
#include "screens/signin/ScreenWidgets.h"
#include "app/ApplicationManager.h"
#include "screens/lobby/LocalMatchSetup.h"
#include "screens/lobby/LocalSetupDialogs.h"
#include "screens/lobby/SetupWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

namespace {

// The two arrays are read with the same index and must stay in step. Their order also fixes the
// order of rows, name fields and colour toggles in Parts, which the dialogs rely on when they map
// an index back to a colour.
constexpr std::array<PinColor, 4> kSetupSeatColours{PinColor::red, PinColor::green, PinColor::yellow, PinColor::blue};
constexpr std::array<const char*, 4> kSetupColourNames{"Red", "Green", "Yellow", "Blue"};

}  // namespace

// Builds the tree and collects the controls in Parts, which the controller added at the end
// receives. The four colour rows are all made here once; ArrangeRows later only hides, moves and
// relabels them.
PlayOfflineSettingsController* PlayOfflineSettingsController::Build(Node* parent) {
    SetupFrame f = MakeSetupFrame(parent, "PlayOfflineSettings", "Pass & Play", {960, 1340});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = AddSetupBack(f.panel);
    AddSetupLabel(f.panel, "TxtPlayers", "Number of Players", 500);
    ui::ToggleGroup* group = AddSetupGroup(f.panel, "PlayersCount", 390);
    Node* row = group->GetNode();
    p.toggleTwoPlayers = AddSetupOption(row, "ToggleTwoPlayers", "2 Players", {270, 112}, {-290, 0}, group);
    p.toggleThreePlayers = AddSetupOption(row, "ToggleThreePlayers", "3 Players", {270, 112}, {0, 0}, group);
    p.toggleFourPlayers = AddSetupOption(row, "ToggleFourPlayers", "4 Players", {270, 112}, {290, 0}, group);
    // Matches the two players of a fresh table; InitDialog sets the same state again at each
    // opening.
    p.toggleTwoPlayers->SetIsOnWithoutNotify(true);

    Node* seats = dui::AddNode(f.panel, "Seats", {900, 640}, {0, 0});
    for (size_t i = 0; i < kSetupSeatColours.size(); ++i) {
        // The rows start at y 210, 60, -90 and -240. ArrangeRows uses the same top and step, so a
        // change to one needs the same change in the other.
        Node* seatRow = dui::AddNode(seats, kSetupColourNames[i], {860, 130}, {0, 210 - 150.0f * static_cast<float>(i)});
        ui::Image* badge = dui::AddImage(seatRow, "ImgColour", "GamePlay/yard_spot", {112, 112}, {-360, 0});
        badge->SetColor(ApplicationManager::GetColor(kSetupSeatColours[i]));
        // The badge and the pawn are decoration and take no presses.
        badge->SetRaycastTarget(false);
        dui::AddImage(seatRow, "ImgPawn", ApplicationManager::GetPawnSprite(kSetupSeatColours[i]), {66, 88}, {-360, 8})
            ->SetRaycastTarget(false);
        const std::string field = std::string("InputField") + kSetupColourNames[i] + "PlayerName";
        // The hint here goes by colour index, so yellow begins as "Player3"; ArrangeRows replaces
        // it with the name for the seat's place, "Player2" when two play. The limit passed to the
        // field is the one the counter shows.
        p.nameFields[i] = sui::AddInputField(seatRow, field, PassAndPlayDefaultName(static_cast<int>(i)),
                                             ui::ContentType::Standard, kPassAndPlayNameLimit, {560, 116}, {30, 0});
        // How much of the name fits: a name at the limit shows it, instead of losing letters unseen.
        p.nameLengths[i] = dui::AddText(seatRow, "TxtNameLength", "", 32, {110, 60}, {370, 0}, sui::kSoftWhite);
        p.rows[i] = seatRow;
    }
    p.btnStart = dui::AddButton(f.panel, "BtnStart", dui::kButtonPrimary, "START", {580, 140}, {0, -540});
    return f.root->AddBehaviour<PlayOfflineSettingsController>(p);
}

// Same pattern as the pass-and-play dialog, but with colour toggles in place of name rows, since
// only the user's own colour is chosen.
PlayVsComputerGameSettingsController* PlayVsComputerGameSettingsController::Build(Node* parent) {
    SetupFrame f = MakeSetupFrame(parent, "PlayVsComputerGameSettings", "Vs Computer", {960, 1180});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = AddSetupBack(f.panel);
    AddSetupLabel(f.panel, "TxtPlayers", "Number of Players", 410);
    ui::ToggleGroup* players = AddSetupGroup(f.panel, "PlayersCount", 300);
    p.toggleTwoPlayers = AddSetupOption(players->GetNode(), "ToggleTwoPlayers", "2 Players", {330, 116}, {-190, 0}, players);
    p.toggleFourPlayers = AddSetupOption(players->GetNode(), "ToggleFourPlayers", "4 Players", {330, 116}, {190, 0}, players);
    p.toggleTwoPlayers->SetIsOnWithoutNotify(true);

    AddSetupLabel(f.panel, "TxtColour", "Choose Your Colour", 140);
    ui::ToggleGroup* colours = AddSetupGroup(f.panel, "Colours", -40);
    // Sized to hold the spots with their selection rings: the outer rings, 210 wide and centred at
    // -330 and 330, reach from -435 to 435, which fits in 900.
    colours->GetNode()->SetSizeDelta({900, 230});
    for (size_t i = 0; i < kSetupSeatColours.size(); ++i) {
        // Gives the centres -330, -110, 110 and 330, so the row is balanced around the middle;
        // spots 180 wide leave gaps of 40.
        const float x = -330 + 220.0f * static_cast<float>(i);
        ui::Image* spot = dui::AddImage(colours->GetNode(), std::string("Toggle") + kSetupColourNames[i],
                                        "GamePlay/yard_spot", {180, 180}, {x, 0});
        spot->SetColor(ApplicationManager::GetColor(kSetupSeatColours[i]));
        // The spot's own node carries the toggle, so the coloured picture is the area to press.
        // Pawn and ring lie on top of it and are taken out of hit testing so they do not catch the
        // press.
        Node* n = spot->GetNode();
        dui::AddImage(n, "ImgPawn", ApplicationManager::GetPawnSprite(kSetupSeatColours[i]), {96, 128}, {0, 10})
            ->SetRaycastTarget(false);
        ui::Image* ring = dui::AddImage(n, "ImgSelected", "GamePlay/armed_ring", {210, 210});
        ring->SetRaycastTarget(false);
        auto* toggle = n->AddBehaviour<ui::Toggle>();
        // The ring is the toggle's graphic and so marks the selected colour; the shared group ties
        // the four toggles into one choice.
        toggle->SetGraphic(ring->GetNode());
        toggle->SetGroup(colours);
        // Red starts selected, in agreement with the fresh table's colour.
        toggle->SetIsOnWithoutNotify(i == 0);
        p.colourToggles[i] = toggle;
    }
    dui::AddText(f.panel, "TxtHint", "The computer rolls and moves on its own", 36, {820, 60}, {0, -215},
                 sui::kSoftWhite);
    p.btnStart = dui::AddButton(f.panel, "BtnStart", dui::kButtonPrimary, "START", {580, 140}, {0, -400});
    return f.root->AddBehaviour<PlayVsComputerGameSettingsController>(p);
}

}  // namespace ludo
