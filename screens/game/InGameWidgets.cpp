/*
 * Builds the switches, icon buttons, dialog windows and close buttons that panels are put together
 * from, each as new nodes under the parent passed in. A switch row wraps a plain switch, and a
 * close button is placed by the size of the window frame it is given. The remaining functions hand
 * sounds, toasts and picture paths on to the app's managers. No state is kept here between calls.
 */
#include "screens/game/InGameWidgets.h"

#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "platform/time/Log.h"

namespace ludo::ingame {

namespace dui = dialog_ui;
using ui::Node;
using ui::Vec2;

ui::Toggle* AddSwitch(Node* parent, std::string name, Vec2 position) {
    ui::Image* track = dui::AddImage(parent, std::move(name), InGamePictures::ToggleOff, {128, 64}, position);
    ui::Image* knob = dui::AddImage(track->GetNode(), "ImgOn", InGamePictures::ToggleOn, {128, 64});
    // The knob is as large as the track and covers it, so it must let presses through to the
    // track, where the toggle sits.
    knob->SetRaycastTarget(false);
    auto* toggle = track->GetNode()->AddBehaviour<ui::Toggle>();
    toggle->SetGraphic(knob->GetNode());
    return toggle;
}

ui::Toggle* AddSwitchRow(Node* parent, std::string toggleName, std::string_view icon, std::string label, float y) {
    ui::Image* row = dui::AddImage(parent, toggleName + "Row", InGamePictures::PanelDark, {760, 130}, {0, y});
    row->SetRaycastTarget(false);
    dui::AddImage(row->GetNode(), "ImgIcon", icon, {96, 96}, {-300, 0})->SetRaycastTarget(false);
    ui::Text* text = dui::AddText(row->GetNode(), "TxtLabel", std::move(label), 44, {400, 90}, {-40, 0});
    text->SetAlignment(ui::TextAnchor::MiddleLeft);
    text->SetBold(true);
    // The name is moved only here, after a copy of it has named the row.
    return AddSwitch(row->GetNode(), std::move(toggleName), {280, 0});
}

ui::Button* AddIconButton(Node* parent, std::string name, std::string_view icon, std::string caption, Vec2 position,
                          float size) {
    ui::Button* button = dui::AddButton(parent, std::move(name), icon, "", {size, size}, position);
    // The caption's centre lies 34 units below the button's lower edge: at size 132 that is y =
    // -66 - 34 = -100.
    ui::Text* text = dui::AddText(button->GetNode(), "TxtCaption", std::move(caption), 34, {size + 120, 50},
                                  {0, -size / 2 - 34});
    text->SetBold(true);
    return button;
}

DialogWindow AddDialogWindow(Node* root, std::string title, Vec2 size, Vec2 position) {
    DialogWindow w;
    ui::Image* shade = dui::AddShade(root, "BtnOff");
    w.btnOff = shade->GetNode()->AddBehaviour<ui::Button>();
    ui::Image* frame = dui::AddImage(root, "MainPanel", dui::kDialogFrame, size, position);
    w.mainPanel = frame->GetNode();
    w.title = dui::AddTitle(w.mainPanel, std::move(title));
    return w;
}

ui::Button* AddCloseButton(Node* mainPanel, std::string name) {
    // For a 920 x 1000 frame, half is (460, 500) and the button's centre is (420, 470), so it
    // overhangs the corner by 16 and 26 units.
    const Vec2 half = mainPanel->SizeDelta() * 0.5f;
    return dui::AddButton(mainPanel, std::move(name), dui::kButtonClose, "", {112, 112}, {half.x - 40, half.y - 30});
}

void PlaySound(AUDIO sound) {
    if (AudioManager* audio = AudioManager::instance()) audio->Play(sound);
}

void ShowAppToast(const std::string& message) {
    if (ApplicationManager::ToastPresenter)
        ApplicationManager::ToastPresenter(message, true);
    else
        LogLine("toast: " + message);
}

std::string UserPicturePath(const std::string& picUrl) {
    // An empty name has no picture of its own: the blank profile picture stands in.
    if (picUrl.empty()) return std::string(InGamePictures::UserProfile);
    return ApplicationManager::GetUserPicturePath(picUrl);
}

}  // namespace ludo::ingame
