/*
 * Shows switches for sound, vibration and chat, and a button that shares an invitation.
 * PreferenceManager holds the settings: BindButtons copies its values into the switches, and each
 * switch writes its change straight back, so there is no separate save step. Share checks the
 * network and gathers the profile, while ShareInvitation prepares the picture and text and passes
 * them to the device. Toggle listeners last from BindButtons to OnDisable.
 */
#include "screens/game/GameSettingsDialogController.h"

#include <fstream>
#include <sstream>

#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "screens/game/InGameWidgets.h"
#include "platform/device/Device.h"
#include "platform/store/AtomicFile.h"
#include "platform/time/Log.h"

namespace ludo {

GameSettingsDialogController* GameSettingsDialogController::Build(ui::Node* parent) {
    using ingame::InGamePictures;
    ui::Node* root = parent->AddChild(dialog_ui::FullScreen("GameSettingsDialog"));
    // Hidden first, so the rows are added out of sight.
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Settings", {900, 1020}, {0, 40});
    auto* dialog = root->AddBehaviour<GameSettingsDialogController>(w.mainPanel);
    dialog->BtnOff = w.btnOff;
    dialog->BtnClose = ingame::AddCloseButton(w.mainPanel);
    dialog->ToggleSound = ingame::AddSwitchRow(w.mainPanel, "ToggleSound", InGamePictures::SoundOn, "Sound", 250);
    dialog->ToggleVibration =
        ingame::AddSwitchRow(w.mainPanel, "ToggleVibration", InGamePictures::Vibration, "Vibration", 90);
    dialog->ToggleGameChat = ingame::AddSwitchRow(w.mainPanel, "ToggleGameChat", InGamePictures::Chat, "Chat", -70);
    ui::Text* hint = dialog_ui::AddText(w.mainPanel, "TxtShareHint", "Invite your friends and play together!", 34,
                                        {760, 60}, {0, -200}, ingame::kSoftWhite);
    hint->SetBestFit(true, 24, 34);
    dialog->BtnShare = dialog_ui::AddButton(w.mainPanel, "BtnShare", InGamePictures::PillPrimary, "Share",
                                            {460, 130}, {0, -330});
    dialog_ui::AddImage(dialog->BtnShare->GetNode(), "ImgIcon", InGamePictures::BtnShare, {84, 84}, {-160, 4})
        ->SetRaycastTarget(false);
    return dialog;
}

GameSettingsDialogController::GameSettingsDialogController(ui::Node* mainPanel) : DialogBase(mainPanel) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

void GameSettingsDialogController::BindButtons() {
    // The stored values first, without reports: opening plays and stores nothing.
    const std::pair<ui::Toggle*, bool> stored[] = {{ToggleSound, PreferenceManager::GetAudioStatus()},
                                                   {ToggleVibration, PreferenceManager::GetVibrationStatus()},
                                                   {ToggleGameChat, PreferenceManager::GetChatStatus()}};
    // Runs before the listeners below are added and without notifying; otherwise loading a value
    // would click and store it again.
    for (auto [toggle, on] : stored)
        if (toggle) toggle->SetIsOnWithoutNotify(on);
    // Read again at each binding, so Share uses the contact data as it was when the dialog was
    // bound.
    contact_ = PreferenceManager::GetContactUsData();

    using Setter = void (*)(EnableStatus);
    // Pairs each switch with its setter, so one listener body serves all three; a missing toggle
    // is skipped.
    const std::pair<ui::Toggle*, Setter> switches[] = {{ToggleSound, &PreferenceManager::SetAudioStatus},
                                                       {ToggleVibration, &PreferenceManager::SetVibrationStatus},
                                                       {ToggleGameChat, &PreferenceManager::SetChatStatus}};
    for (auto [toggle, store] : switches) {
        if (!toggle) continue;
        // Captures the setter alone and nothing of the dialog. Turning a switch off stores
        // DISABLE, turning it on ENABLE.
        const ListenerId id = toggle->onValueChanged.AddListener([store](bool on) {
            AudioManager::PlayClickSound();
            store(on ? EnableStatus::ENABLE : EnableStatus::DISABLE);
        });
        toggleListeners_.emplace_back(ui::Ref<ui::Toggle>(toggle), id);
    }
    Bind(BtnClose, [this] { HideDialog(); });
    Bind(BtnOff, [this] { HideDialog(); });
    Bind(BtnShare, [this] { Share(); });
}

void GameSettingsDialogController::OnDisable() {
    DialogBase::OnDisable();
    // Bind does not cover toggles here, so their listeners are taken off by hand; a toggle already
    // destroyed yields null and is passed over.
    for (auto& [toggle, id] : toggleListeners_)
        if (ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    toggleListeners_.clear();
}

std::string GameSettingsDialogController::ShareText(const std::string& refferCode) {
    // The code ends the third line: "AB12" gives "Referral code is :AB12", and an empty code
    // leaves the line ending at the colon.
    return "I am Playing Ludo Velmora! This game is awesome! You should try it!\n"
           "Download The App and Get Signup Bonus 10 Rs.\nReferral code is :" +
           refferCode + "\nInstall Now :-" + ProductWebAddress;
}

void GameSettingsDialogController::Share() {
    // Asked before any file work; offline, the player gets a toast and nothing is written.
    if (!ApplicationManager::GetInternetStatus()) {
        ingame::ShowAppToast("Please check internet connection!");
        return;
    }
    // Without a stored profile an empty one is used, so the invitation still goes out, with
    // whatever code a default profile holds.
    const UserProfileModel profile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    // A failure is logged and not shown to the player.
    if (auto shared = ShareInvitation(contact_, profile); !shared)
        LogLine("GameSettings: the invitation was not shared: " + shared.error());
}

Result<void> GameSettingsDialogController::ShareInvitation(const ContactModel& contact,
                                                           const UserProfileModel& profile) {
    std::ifstream in(AppIconFile, std::ios::binary);
    // An unset path and an unreadable file end in the same error, before anything is written or
    // shared.
    if (AppIconFile.empty() || !in) return Error{"cannot read the app icon '" + AppIconFile.string() + "'"};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A fixed name, so each invitation overwrites the last picture and copies do not gather in the
    // cache.
    const std::filesystem::path capture = Device::TemporaryCachePath() / "capture.png";
    // The file must be complete before the next step, because Share receives its path and not its
    // bytes.
    LUDO_TRY(WriteFileAtomic(capture, bytes.str()));
    Device::Share({capture.string(), "Let's Play " + contact.BrandName, ShareText(profile.RefferCode)});
    return {};
}

}  // namespace ludo
