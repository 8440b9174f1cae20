/*
 * Builds the match menu as a hidden tree, opens it for a given game type and routes its buttons to
 * callbacks the owner sets. Show stores the type because Leave reads it later to choose between
 * leaving at once and asking first. BindButtons hides the menu before it runs an action, so
 * whatever the action opens is not covered by it. The callbacks are looked up at the moment of the
 * click or answer, so they may be set or changed after binding.
 */
#include "screens/game/GameMenuController.h"

#include "app/ApplicationDialogManager.h"
#include "app/AnimationController.h"
#include "screens/game/InGameWidgets.h"
#include "platform/time/Log.h"

namespace ludo {

namespace {

// A wide menu entry: pill, icon at its left, caption.
ui::Button* AddGameMenuEntry(ui::Node* panel, std::string name, std::string_view pill, std::string_view icon,
                         std::string caption, float y) {
    // The button gets an empty caption of its own; the text added below sits 50 to the right to
    // leave room for the icon.
    ui::Button* button = dialog_ui::AddButton(panel, std::move(name), pill, "", {460, 124}, {0, y});
    dialog_ui::AddImage(button->GetNode(), "ImgIcon", icon, {88, 88}, {-166, 4})->SetRaycastTarget(false);
    ui::Text* text = dialog_ui::AddText(button->GetNode(), "TxtCaption", std::move(caption), 44, {300, 90}, {50, 4});
    text->SetBold(true);
    text->SetBestFit(true, 28, 44);
    return button;
}

}  // namespace

GameMenuController* GameMenuController::Build(ui::Node* parent) {
    using ingame::InGamePictures;
    ui::Node* root = parent->AddChild(dialog_ui::FullScreen("GameMenu"));
    // Hidden before the parts are added, so a half-built menu is not on show.
    root->SetActive(false);
    ui::Image* shade = dialog_ui::AddShade(root, "BtnShade", ui::Color{0, 0, 0, 0.45f});
    ui::Button* btnShade = shade->GetNode()->AddBehaviour<ui::Button>();
    // MainPanel covers the window (the shared show/hide keeps it centred); the frame hangs from
    // the window's top edge right under the menu button, which sits in the top bar at every
    // window shape, and pops from its own top edge.
    ui::Node* mainPanel = dialog_ui::AddNode(root, "MenuPanel", {1080, 1920});
    mainPanel->StretchToParent();
    ui::Image* frame = dialog_ui::AddImage(mainPanel, "MenuFrame", dialog_ui::kDialogFrame, {580, 660});
    ui::Node* panel = frame->GetNode();
    panel->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    panel->SetPivot({0.5f, 1.0f});
    // The pivot is the middle of the top edge, so the frame starts 200 below the window's top. Its
    // 580 width spans -520 to 60 around the window's centre, 20 inside the left edge of a 1080
    // wide window.
    panel->SetAnchoredPosition(-230, -200);
    ui::Text* title = dialog_ui::AddText(panel, "TxtTitle", "MENU", 46, {400, 70}, {0, -2}, ingame::kGold);
    title->GetNode()->SetAnchors({0.5f, 1}, {0.5f, 1});
    title->GetNode()->SetAnchoredPosition(0, -80);
    title->SetBold(true);

    auto* menu = root->AddBehaviour<GameMenuController>(mainPanel);
    menu->MenuFrame = panel;
    // Positions relative to the panel's top edge (its pivot).
    auto place = [](ui::Button* b, float y) {
        // Replaces the centred position given at creation. Entries 124 high placed 145 apart
        // (-200, -345, -490) leave gaps of 21.
        b->GetNode()->SetAnchors({0.5f, 1}, {0.5f, 1});
        b->GetNode()->SetAnchoredPosition(0, y);
    };
    menu->BtnSettings = AddGameMenuEntry(panel, "BtnSettings", InGamePictures::PillSecondary, InGamePictures::BtnSettings,
                                     "Settings", 0);
    place(menu->BtnSettings, -200);
    menu->BtnGameRule = AddGameMenuEntry(panel, "BtnGameRule", InGamePictures::PillPurple, InGamePictures::BtnRules,
                                     "Game Rules", 0);
    place(menu->BtnGameRule, -345);
    menu->BtnExit =
        AddGameMenuEntry(panel, "BtnExit", InGamePictures::PillDanger, InGamePictures::BtnExit, "Leave Game", 0);
    place(menu->BtnExit, -490);
    menu->BtnClose = dialog_ui::AddButton(panel, "BtnClose", dialog_ui::kButtonClose, "", {104, 104}, {0, 0});
    menu->BtnClose->GetNode()->SetAnchors({1, 1}, {1, 1});
    menu->BtnClose->GetNode()->SetAnchoredPosition(-36, -36);
    menu->BtnShade = btnShade;
    return menu;
}

void GameMenuController::Show(GameType type) {
    gameType = type;
    ShowNow();
    // Pops the frame alone, because MainPanel covers the whole window.
    AnimationController::PopDialog(MenuFrame);
}

void GameMenuController::Hide() { HideNow(); }

void GameMenuController::BindButtons() {
    // Takes a pointer to the callback member, not the callback's value, so binding works while the
    // callback is still empty; a click then just hides the menu.
    auto entry = [this](ui::Button* button, std::function<void()> GameMenuController::*action) {
        Bind(button, [this, action] {
            Hide();
            if (auto& fn = this->*action) {
                auto run = fn;  // the action may replace the menu's callbacks
                run();
            }
        });
    };
    Bind(BtnClose, [this] { Hide(); });
    Bind(BtnShade, [this] { Hide(); });
    entry(BtnSettings, &GameMenuController::OnSettings);
    entry(BtnGameRule, &GameMenuController::OnGameRule);
    // Bound separately because leaving depends on the game type and is not a single callback.
    Bind(BtnExit, [this] {
        Hide();
        Leave();
    });
}

void GameMenuController::Leave() {
    if (IsLocalGameType(gameType)) {
        if (auto run = OnLeaveGame) run();
        return;
    }
    ApplicationDialogManager* dialogs = ApplicationDialogManager::Instance;
    if (!dialogs) {
        LogLine("GameMenu: no dialog manager to ask before leaving; staying in the game");
        return;
    }
    // The answer can come after the menu is gone, so the dialog holds a Ref and a "Yes" for a
    // vanished menu does nothing.
    const ui::Ref<GameMenuController> self(this);
    dialogs->ShowConfirmationDialog(ExitTitle, ExitMessage, "Yes", "No",
                                    [self] {
                                        GameMenuController* menu = self.Get();
                                        if (!menu) return;
                                        if (auto run = menu->OnLeaveRequest) run();
                                    },
                                    {});
}

}  // namespace ludo
