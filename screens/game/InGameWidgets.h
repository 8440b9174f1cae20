#pragma once
// Building blocks of the "_Game" screen's panels and dialogs: the pictures they use, a switch
// made of a track and a knob, a dialog window with its title, and the sound and picture calls
// every panel shares. Layout is in design units of the 1080 x 1920 canvas (y up, centres
// relative to the parent's centre), as the dialog builders of the app use. Main thread only.
#include <string>
#include <string_view>

#include "app/DialogBuilder.h"
#include "core/wire/Enums.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Selectable.h"

namespace ludo::ingame {

// Pictures of the in-game panels (resource paths, see assets/README.md).
struct InGamePictures {
    static constexpr std::string_view PanelDark = "UI/Dialog/panel_bg";
    static constexpr std::string_view PanelLight = "UI/Dialog/panel_light";
    static constexpr std::string_view InputField = "UI/Dialog/input_field";
    static constexpr std::string_view ToggleOn = "UI/Buttons/toggle_on";
    static constexpr std::string_view ToggleOff = "UI/Buttons/toggle_off";
    static constexpr std::string_view BtnSettings = "UI/Buttons/btn_settings";
    static constexpr std::string_view BtnRules = "UI/Buttons/btn_rules";
    static constexpr std::string_view BtnExit = "UI/Buttons/btn_exit";
    static constexpr std::string_view BtnShare = "UI/Buttons/btn_share";
    static constexpr std::string_view BtnSend = "UI/Buttons/btn_send";
    static constexpr std::string_view BtnRemove = "UI/Buttons/btn_remove_player";
    static constexpr std::string_view SoundOn = "UI/Buttons/btn_sound_on";
    static constexpr std::string_view Vibration = "UI/Buttons/btn_vibration";
    static constexpr std::string_view Chat = "UI/Buttons/btn_chat";
    static constexpr std::string_view PillPrimary = "UI/Buttons/btn_rect_primary";
    static constexpr std::string_view PillSecondary = "UI/Buttons/btn_rect_secondary";
    static constexpr std::string_view PillPurple = "UI/Buttons/btn_rect_purple";
    static constexpr std::string_view PillDanger = "UI/Buttons/btn_rect_danger";
    static constexpr std::string_view ChatLeft = "GamePlay/chat_bubble_left";
    static constexpr std::string_view ChatRight = "GamePlay/chat_bubble_right";
    static constexpr std::string_view CountPrefix = "GamePlay/Countdown/count_";
    static constexpr std::string_view WordGame = "GamePlay/Countdown/word_game";
    static constexpr std::string_view WordStart = "GamePlay/Countdown/word_start";
    static constexpr std::string_view BannerWin = "UI/Result/banner_you_win";
    static constexpr std::string_view BannerLose = "UI/Result/banner_you_lose";
    static constexpr std::string_view BannerVictory = "UI/Result/banner_victory";
    static constexpr std::string_view Trophy = "UI/Result/trophy";
    static constexpr std::string_view Rays = "UI/Result/result_rays";
    static constexpr std::string_view WinnerRow = "UI/Result/winner_row";
    static constexpr std::string_view WinnerRowMe = "UI/Result/winner_row_me";
    static constexpr std::string_view ConfettiPrefix = "GamePlay/Confetti/confetti_";
    static constexpr std::string_view UserProfile = "user-profile";
    static constexpr std::string_view ProfileFrame = "GamePlay/profile_frame";
    static constexpr std::string_view Coin = "UI/coin";
};

// Colours of the in-game texts.
inline constexpr ui::Color kGold{1.0f, 0.784f, 0.239f, 1};     // #FFC83D
inline constexpr ui::Color kLossRed{0.94f, 0.23f, 0.23f, 1};   // an amount of 0 or below
inline constexpr ui::Color kWinGreen{0.36f, 0.92f, 0.45f, 1};  // a prize
inline constexpr ui::Color kDeepGreen{0.02f, 0.45f, 0.16f, 1};  // a prize on the user's gold row
inline constexpr ui::Color kInk{0.106f, 0.063f, 0.212f, 1};    // #1B1036, on light cards
inline constexpr ui::Color kSoftWhite{1, 1, 1, 0.75f};

// A switch: the track (toggle_off) with the knob picture (toggle_on) shown while on. The
// toggle sits on a node named `name`, so scripts tap it by that name.
ui::Toggle* AddSwitch(ui::Node* parent, std::string name, ui::Vec2 position);

// A settings line: icon, label and a switch on the right.
ui::Toggle* AddSwitchRow(ui::Node* parent, std::string toggleName, std::string_view icon, std::string label,
                         float y);

// A round icon button with a caption under it.
ui::Button* AddIconButton(ui::Node* parent, std::string name, std::string_view icon, std::string caption,
                          ui::Vec2 position, float size = 132);

// The dialog window: shade "BtnOff" over the whole screen (a press on it is a button), and the
// violet frame "MainPanel" of `size` with the title ribbon. Returns MainPanel.
struct DialogWindow {
    ui::Node* mainPanel = nullptr;
    ui::Button* btnOff = nullptr;
    ui::Text* title = nullptr;
};
DialogWindow AddDialogWindow(ui::Node* root, std::string title, ui::Vec2 size, ui::Vec2 position = {});
// The round close button at the frame's top right.
ui::Button* AddCloseButton(ui::Node* mainPanel, std::string name = "BtnClose");

// The sound of `sound` through the app's audio manager (nothing before it exists).
void PlaySound(AUDIO sound);
// The app's toast (auto-hide), drawn by the dialog layer; only a log line before it exists.
void ShowAppToast(const std::string& message);

// Built-in picture path of a user picture text: 6 characters or fewer name a default picture
// ("default/User/" + the text up to its first dot); a longer text is used as it is.
std::string UserPicturePath(const std::string& picUrl);

}  // namespace ludo::ingame
