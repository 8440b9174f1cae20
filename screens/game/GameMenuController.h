#pragma once
// GameMenuController: the match's menu (settings, game rules, leave), shown in front with the
// running match's game type. Every button plays the click sound and hides the menu first:
//   BtnClose     nothing more (the shade around the menu does the same)
//   BtnSettings  OnSettings (the in-game settings)
//   BtnGameRule  OnGameRule (the match's rules page; it checks the network itself)
//   BtnExit      a game against the computer or pass-and-play: OnLeaveGame at once, nothing
//                asked; an online or private game: the confirmation "Exit to Lobby" / "Are you
//                sure you want to leave the game?" ("Yes" / "No"); "Yes" runs OnLeaveRequest
//                (the online match raises GAME_LEAVE_REQUEST), "No" does nothing.
// Main thread only.
#include <functional>

#include "app/DialogBase.h"
#include "core/wire/Enums.h"

namespace ludo {

class GameMenuController final : public DialogBase {
public:
    static constexpr const char* ExitTitle = "Exit to Lobby";
    static constexpr const char* ExitMessage = "Are you sure you want to leave the game?";

    ui::Button* BtnClose = nullptr;
    ui::Button* BtnSettings = nullptr;
    ui::Button* BtnExit = nullptr;
    ui::Button* BtnGameRule = nullptr;
    ui::Button* BtnShade = nullptr;
    ui::Node* MenuFrame = nullptr;
    GameType gameType = GameType::COMPUTER;

    std::function<void()> OnSettings;
    std::function<void()> OnGameRule;
    std::function<void()> OnLeaveGame;
    std::function<void()> OnLeaveRequest;

    // The menu as a hidden child "GameMenu" of `parent`.
    static GameMenuController* Build(ui::Node* parent);
    explicit GameMenuController(ui::Node* mainPanel) : DialogBase(mainPanel) {}

    void Show(GameType type);
    void Hide();

protected:
    void BindButtons() override;

private:
    void Leave();
};

}  // namespace ludo
