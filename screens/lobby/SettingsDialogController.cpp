/*
 * Runs the settings dialog: four switches kept in the preferences, links and further dialogs
 * behind buttons, sharing and logout. Opening asks the server for the game rules and shows the
 * dialog without waiting for them. Binding first loads the stored values into the switches and
 * only then listens to them, and disabling takes those listeners off again. The contact record
 * read while binding supplies the link addresses and the share texts.
 */
#include "screens/lobby/SettingsDialogController.h"

#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "core/text/NumberFormat.h"
#include "net/RpcController.h"
#include "platform/device/Device.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"
#include "screens/ScreenActions.h"
#include "screens/game/GameRuleDialogController.h"
#include "screens/game/GameSettingsDialogController.h"
#include "screens/game/InGameWidgets.h"
#include "screens/signin/ChangePasswordDialogController.h"
#include "screens/signin/AccountSetup.h"

namespace ludo {

namespace dui = dialog_ui;
using screen_actions::Toast;
using ui::Vec2;

namespace {

constexpr const char* kCheckInternet = "Please check internet connection!";

// Adds a button whose caption is fitted to its width between sizes 26 and 40, so long and short
// captions can share one button size.
ui::Button* AddRowButton(ui::Node* panel, std::string name, std::string_view sprite, std::string caption, Vec2 position,
                         Vec2 size = {380, 120}) {
    ui::Button* b = dui::AddButton(panel, std::move(name), sprite, std::move(caption), size, position);
    if (ui::Text* t = dui::ButtonCaption(b)) t->SetBestFit(true, 26, 40);
    return b;
}

}  // namespace

SettingsDialogController* SettingsDialogController::Build(ui::Node* parent) {
    using ingame::InGamePictures;
    ui::Node* root = parent->AddChild(dui::FullScreen("SettingsDialog"));
    // The root is switched off before its parts are added, so the dialog does not appear while it
    // is being built.
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Settings", {940, 1560}, {0, 0});
    Parts p{};
    p.mainPanel = w.mainPanel;
    p.btnOff = w.btnOff;
    p.btnClose = ingame::AddCloseButton(w.mainPanel);
    p.toggleSound = ingame::AddSwitchRow(w.mainPanel, "ToggleSound", InGamePictures::SoundOn, "Sound", 560);
    p.toggleBackgroundSound =
        ingame::AddSwitchRow(w.mainPanel, "ToggleBackgroundSound", "UI/Buttons/btn_music_on", "Music", 415);
    p.toggleVibration = ingame::AddSwitchRow(w.mainPanel, "ToggleVibration", InGamePictures::Vibration, "Vibration", 270);
    p.toggleGameChat = ingame::AddSwitchRow(w.mainPanel, "ToggleGameChat", InGamePictures::Chat, "In-game Chat", 125);
    p.btnChangePassword = AddRowButton(w.mainPanel, "BtnChangePassword", InGamePictures::PillPurple, "Change PIN", {-200, -30});
    p.btnGameRules = AddRowButton(w.mainPanel, "BtnGameRules", InGamePictures::PillPurple, "Game Rules", {200, -30});
    p.btnPrivacyPolicy = AddRowButton(w.mainPanel, "BtnPrivacyPolicy", InGamePictures::PillSecondary, "Privacy Policy", {-200, -180});
    p.btnTermsAndServices = AddRowButton(w.mainPanel, "BtnTermsAndServices", InGamePictures::PillSecondary, "Terms", {200, -180});
    p.btnContactUs = AddRowButton(w.mainPanel, "BtnContactUs", InGamePictures::PillSecondary, "Contact Us", {-200, -330});
    p.btnShare = AddRowButton(w.mainPanel, "BtnShare", InGamePictures::PillPrimary, "Share", {200, -330});
    p.btnLogout = AddRowButton(w.mainPanel, "BtnLogout", InGamePictures::PillDanger, "Logout", {0, -540}, {520, 130});
    // The rules dialog hangs under the parent, not under this root, so hiding the settings does
    // not hide it too.
    p.gameRules = GameRuleDialogController::Build(parent);
    return root->AddBehaviour<SettingsDialogController>(p);
}

// The slide styles are set on construction, so they are in place before the dialog is first
// opened.
SettingsDialogController::SettingsDialogController(const Parts& parts) : DialogBase(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

// Requests the rules at each opening and opens at once. Until an answer arrives, the rules button
// shows the texts of an earlier answer, or empty ones. With no RPC controller the dialog opens
// just the same.
void SettingsDialogController::OpenSettings() {
    if (auto* rpc = RpcController::Instance()) {
        const ui::Ref<SettingsDialogController> self(this);
        rpc->GetGameRules([self](const std::vector<GameRulesModel>& rules) {
            // The answer can arrive after the dialog has been destroyed; it is then ignored.
            if (!self) return;
            // Takes the first record of a mode; a mode missing from the answer gives an empty
            // text, which also replaces an older one.
            const auto first = [&rules](std::string_view mode) -> std::string {
                for (const auto& r : rules)
                    if (r.GameMode == mode) return r.GameRules;
                return {};
            };
            self->classicRules = first("CLASSIC");
            self->onegotiRules = first("QUICK");  // the mode of the one-token games
        });
    }
    InitDialog();
}

void SettingsDialogController::BindButtons() {
    // The stored values first, without reports: opening plays and stores nothing.
    using Setter = void (*)(EnableStatus);
    // Ties a switch to its stored value and to the function that stores it, so the loops below
    // treat all four alike. A new setting needs a row here as well as its switch in Build.
    struct Switch {
        ui::Toggle* toggle;
        bool on;
        Setter store;
    };
    const Switch switches[] = {
        {parts_.toggleSound, PreferenceManager::GetAudioStatus(), &PreferenceManager::SetAudioStatus},
        {parts_.toggleBackgroundSound, PreferenceManager::GetBackgroundAudioStatus(),
         &PreferenceManager::SetBackgroundAudioStatus},
        {parts_.toggleVibration, PreferenceManager::GetVibrationStatus(), &PreferenceManager::SetVibrationStatus},
        {parts_.toggleGameChat, PreferenceManager::GetChatStatus(), &PreferenceManager::SetChatStatus},
    };
    for (const Switch& s : switches)
        if (s.toggle) s.toggle->SetIsOnWithoutNotify(s.on);
    // Read before the buttons are bound, because the link handlers and Share take their addresses
    // and texts from this copy.
    contact_ = PreferenceManager::GetContactUsData();

    for (const Switch& s : switches) {
        if (!s.toggle) continue;
        const bool music = s.toggle == parts_.toggleBackgroundSound;
        // The setter and the music mark are captured by value, since the table is local and gone
        // by the time a switch is flipped.
        const ListenerId id = s.toggle->onValueChanged.AddListener([store = s.store, music](bool on) {
            AudioManager::PlayClickSound();
            store(on ? EnableStatus::ENABLE : EnableStatus::DISABLE);
            // The other three switches are only stored here; music also has to start or stop right
            // away.
            if (!music) return;
            auto* screens = ScreenManager::CurrentOrNull();
            // On the game screen the choice is stored but the background music is left as it is.
            // Without a screen manager the music follows the switch.
            if (screens && screens->ActiveScreenName() == Constant::SCENE_GAME) return;
            if (auto* audio = AudioManager::instance()) on ? audio->PlayBackgroundSound() : audio->StopBackgroundSound();
        });
        // Each id is kept with a reference to its switch, which OnDisable needs to remove exactly
        // these listeners.
        toggleListeners_.emplace_back(ui::Ref<ui::Toggle>(s.toggle), id);
    }

    Bind(parts_.btnClose, [this] { HideDialog(); });
    Bind(parts_.btnOff, [this] { HideDialog(); });
    Bind(parts_.btnPrivacyPolicy, [this] { Device::OpenURL(contact_.PrivacyPolicyUrl); });
    Bind(parts_.btnTermsAndServices, [this] { Device::OpenURL(contact_.TermsUrl); });
    Bind(parts_.btnContactUs, [this] { Device::OpenURL(contact_.Messenger); });
    Bind(parts_.btnChangePassword, [] {
        // Opening reports whether a dialog was there to open; if not, the tap only leaves a log
        // line.
        if (!ChangePasswordDialogController::Open(false)) LogLine("settings: no change-PIN dialog on this screen");
    });
    Bind(parts_.btnGameRules, [this] {
        // The texts are passed as they stand at the tap, so an answer that came in after the
        // opening is included.
        if (parts_.gameRules) parts_.gameRules->InitDialog(classicRules, onegotiRules);
    });
    Bind(parts_.btnShare, [this] { Share(); });
    Bind(parts_.btnLogout, [] { ludo::Logout(); });
}

void SettingsDialogController::OnDisable() {
    DialogBase::OnDisable();
    for (auto& [toggle, id] : toggleListeners_)
        if (ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    // Emptied so that the next binding starts a fresh list and no id is removed twice.
    toggleListeners_.clear();
}

// Builds the invitation text. The bonus is mentioned only when it is above 0; the referral code
// and the web address are part of both forms.
std::string SettingsDialogController::ShareText(double bonusAmt, const std::string& refferCode) {
    const std::string intro = "I am Playing Ludo Velmora! This game is awesome! You should try it!\n";
    const std::string web = GameSettingsDialogController::ProductWebAddress;
    if (bonusAmt > 0)
        return intro + "Download The App and Get Signup Bonus " + FormatNumber(bonusAmt) +
               " Rs.\nReferral code is :" + refferCode + "\nInstall Now :-" + web;
    return intro + "Download The App\nReferral code is :" + refferCode + "\nInstall Now :-" + web;
}

void SettingsDialogController::Share() {
    // Offline, the player gets a short message and nothing is shared.
    if (!ApplicationManager::GetInternetStatus()) return Toast(kCheckInternet);
    // With no stored profile an empty record stands in, so sharing still works and uses that
    // record's referral code.
    const UserProfileModel profile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    // A failed share is only logged; the dialog stays open and shows no message.
    if (auto shared = ApplicationManager::ShareAppIcon("Let's Play " + contact_.BrandName,
                                                       ShareText(contact_.BonusAmt, profile.RefferCode));
        !shared)
        LogLine("settings: not shared: " + shared.error());
}

}  // namespace ludo
