/*
 * Runs the first panel of the sign-in screen and leads from it to the OTP login, registration, the
 * forgotten PIN, Google sign-up or an offline guest game. Each showing starts a fresh session: the
 * stored profile is reset, the fields are emptied, the handlers are attached and the network is
 * checked. Login, registration and the forgotten PIN need a connection, and without one they offer
 * guest play instead. Those three go to an installed hook first, then to the panel given through
 * SetLinks, and otherwise only write to the log.
 */
#include "screens/signin/LoginDialogController.h"

#include "screens/signin/AccountSetup.h"
#include "screens/signin/ForgotPasswordDialogController.h"
#include "screens/signin/OtpLoginVerificationDialogController.h"
#include "screens/signin/RegistrationDialogController.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "core/text/Extensions.h"
#include "net/SignalRConnection.h"
#include "platform/device/Device.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

namespace {

std::string LoginTrimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text made up of blanks alone gives an empty string here, before substr could be asked to
    // start at npos.
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

void LoginLoadScreen(std::string_view name) {
    auto* screens = ScreenManager::CurrentOrNull();
    if (!screens) return;
    if (auto loaded = screens->LoadScreen(name); !loaded) LogLine("login: " + loaded.error());
}

void LoginToast(const std::string& message) {
    if (ApplicationManager::Instance) ApplicationManager::Instance->ShowToast(message, true);
    else LogLine("toast: " + message);
}

// `what` names the panel in the log line written when no hook is set, so the press leaves a trace.
void LoginRunHook(const std::function<void()>& hook, std::string_view what) {
    if (hook) hook();
    else LogLine("login: " + std::string(what) + " is not available in this build");
}

}  // namespace

// ---- building ---------------------------------------------------------------------------------

LoginDialogController* LoginDialogController::Build(Node* parent) {
    // The root is not deactivated here, unlike those of the forgotten-PIN and change-PIN dialogs:
    // this panel is the one the screen begins with.
    Node* root = parent->AddChild(dui::FullScreen("LoginDialog"));
    Parts p{};
    Node* panel = dui::AddImage(root, "MainPanel", dui::kDialogFrame, {960, 1060}, {0, -140})->GetNode();
    p.mainPanel = panel;
    dui::AddTitle(panel, "Login");

    p.inputFieldMobileNo = sui::AddInputField(panel, "InputFieldMobileNo", "Mobile Number", ui::ContentType::PhoneDigits,
                                              10, {800, 124}, {0, 300});
    p.inputFieldPin =
        sui::AddInputField(panel, "InputFieldPin", "PIN", ui::ContentType::Pin, 6, {800, 124}, {0, 156});
    p.toggleRememberMe = sui::AddCheckBox(panel, "ToggleRememberMe", "Remember me", {-190, 46}, 300);
    // Ticked from the start, without notifying, as building the panel is not a user's choice.
    p.toggleRememberMe->SetIsOnWithoutNotify(true);
    p.btnForgotPin = sui::AddLinkButton(panel, "BtnForgotPin", "Forgot PIN?", 38, {300, 80}, {250, 46});

    p.btnLogin = dui::AddButton(panel, "BtnLogin", dui::kButtonPrimary, "LOGIN", {640, 136}, {0, -86});
    p.btnRegister = dui::AddButton(panel, "BtnRegister", sui::kButtonSecondary, "REGISTER", {640, 136}, {0, -230});
    // Two buttons share this row: each is 370 wide and centred 200 from the middle, so their inner
    // edges lie at -15 and 15, a gap of 30.
    p.btnGoogle = dui::AddButton(panel, "BtnGoogle", sui::kButtonWarning, "Google", {370, 120}, {-200, -370});
    p.btnGuest = dui::AddButton(panel, "BtnGuest", sui::kButtonPurple, "Play as Guest", {370, 120}, {200, -370});

    // The check box, the two links and the "&" form one sentence, so they share the height -468
    // and have to be moved together.
    p.toggleUserAgreement = sui::AddCheckBox(panel, "ToggleUserAgreement", "I agree to the", {-250, -468}, 250, 34);
    p.toggleUserAgreement->SetIsOnWithoutNotify(true);
    p.btnUserAgreement = sui::AddLinkButton(panel, "BtnUserAgreement", "Terms", 34, {140, 70}, {30, -468});
    dui::AddText(panel, "TxtAnd", "&", 34, {40, 70}, {120, -468});
    p.btnPrivacyPolicy = sui::AddLinkButton(panel, "BtnPrivacyPolicy", "Privacy Policy", 34, {300, 70}, {290, -468});

    // Hangs on the root, below the dialog frame: the panel's lower edge is at -140 - 530 = -670,
    // and this link's upper edge at -770 + 40 = -730.
    p.btnContactUs = sui::AddLinkButton(root, "BtnContactUs", "Need help? Contact Us", 38, {520, 80}, {0, -770},
                                        sui::kSoftWhite);
    p.txtAppVersion = dui::AddText(root, "TxtAppVersion", "", 34, {600, 60}, {0, -880}, sui::kSoftWhite);
    return root->AddBehaviour<LoginDialogController>(p);
}

LoginDialogController::LoginDialogController(const Parts& parts) : DialogBase(parts.mainPanel), parts_(parts) {}

// The links are read when a button is pressed, not when the panel is shown, so they may be set
// after Build has returned.
void LoginDialogController::SetLinks(const Links& links) {
    otpLogin_ = links.otpLogin;
    registration_ = links.registration;
    forgotPin_ = links.forgotPin;
}

// ---- showing --------------------------------------------------------------------------------

void LoginDialogController::InitDialog() {
    if (Node* root = GetNode()) root->SetAsLastSibling();
    ShowNow();
}

void LoginDialogController::OnEnable() {
    // The old profile and field texts have to be gone before the handlers are attached and the
    // user can press anything.
    RunShowingSteps();
    DialogBase::OnEnable();  // attaches the handlers
    // The connection layer shows its blocking "Connecting" loader every few seconds while the
    // network is lost. On this screen that would cover the offline offer and leave a person
    // without network stuck, so the panel takes the loader down again (it listens after the
    // connection layer, so it runs second).
    internetListener_ = SignalRConnection::InternetStateChange.AddListener([](InternetState state) {
        // Only the loss of the network is handled; on the other states the loader is left as it
        // is.
        if (state == InternetState::Disconnect && ApplicationDialogManager::Instance)
            ApplicationDialogManager::Instance->HideLoader();
    });
    // Comes last, so the offline offer appears over a panel that is fully set up. The result is
    // not needed here, as the check itself opens the dialog.
    ValidateInternetConnection();
}

void LoginDialogController::OnDisable() {
    // The event is static and outlives the panel. Without this removal, each showing would add one
    // more listener.
    SignalRConnection::InternetStateChange.RemoveListener(internetListener_);
    internetListener_ = 0;
    // A toggle that has been destroyed in the meantime yields null and is skipped; its listener
    // went with it.
    for (auto& [toggle, id] : toggleBindings_)
        if (ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    toggleBindings_.clear();
    // What was typed is dropped on hiding too, so a number or PIN does not wait in a hidden panel.
    if (parts_.inputFieldMobileNo) parts_.inputFieldMobileNo->SetTextWithoutNotify("");
    if (parts_.inputFieldPin) parts_.inputFieldPin->SetTextWithoutNotify("");
    DialogBase::OnDisable();
}

void LoginDialogController::RunShowingSteps() {
    Constant::IsShowNotice = true;
    // The flag works once: exchange reads and clears it in one step, so the showing after this one
    // resets in the ordinary way.
    if (std::exchange(KeepCredentialsOnNextShow, false)) {
        // Only the profile goes: the credentials stay for the next start's automatic sign-in.
        auto credentials = PreferenceManager::GetLoginCred();
        // The credentials have to be read before this reset, because they are written back after
        // it; in the other order there might be nothing left to keep.
        PreferenceManager::ResetUserProfile();
        // With no stored credentials there is nothing to write back, and the panel is shown all
        // the same.
        if (credentials)
            if (auto saved = PreferenceManager::SaveLoginCred(*credentials); !saved)
                LogLine("login: the stored credentials could not be kept: " + saved.error());
    } else {
        PreferenceManager::ResetUserProfile();
    }
    PreferenceManager::ClearGiftList();
    // A loader left over from the previous screen would cover the panel and block its buttons.
    if (ApplicationDialogManager::Instance) ApplicationDialogManager::Instance->HideLoader();
    if (parts_.inputFieldMobileNo) parts_.inputFieldMobileNo->SetTextWithoutNotify("");
    if (parts_.inputFieldPin) parts_.inputFieldPin->SetTextWithoutNotify("");
    // InitDialog does this as well; here it also covers a showing that does not go through
    // InitDialog.
    if (Node* root = GetNode()) root->SetAsLastSibling();
    if (parts_.txtAppVersion) parts_.txtAppVersion->SetText(ApplicationManager::GetAppVersion());
}

// ---- connectivity and the guest -----------------------------------------------------------------

bool LoginDialogController::ValidateInternetConnection() {
    // Answers true at once when there is a network. Otherwise it returns false and, where a dialog
    // manager exists, asks whether to play offline: "Yes" starts the guest game, "No" has no
    // action of its own. Callers just stop on false.
    if (ApplicationManager::GetInternetStatus()) return true;
    if (auto* dialogs = ApplicationDialogManager::Instance)
        dialogs->ShowConfirmationDialog(kNoInternetTitle, kNoInternetMessage, "Yes", "No", [] { PlayAsGuest(); }, {},
                                        ui::TextAnchor::MiddleCenter);
    return false;
}

void LoginDialogController::PlayAsGuest() {
    // An empty profile stands for the guest and replaces any earlier user's. If it cannot be
    // stored, that is logged and the guest game goes on.
    if (auto stored = PreferenceManager::SetUserProfile(UserProfileModel{}); !stored)
        LogLine("login: the guest profile was not stored: " + stored.error());
    // Set before the lobby is loaded, so the lobby finds the offline mode already in force when it
    // starts.
    ApplicationManager::SetOfflineMode(true);
    LoginLoadScreen(Constant::SCENE_LOBBY);
}

// ---- buttons ----------------------------------------------------------------------------------

void LoginDialogController::OpenLink(const std::string& url) {
    // The contact data is read again at the press, so an address can be missing here even if the
    // link looked enabled when the panel was shown.
    if (url.empty()) {
        LogLine("login: no address for this link in the contact data");
        return;
    }
    Device::OpenURL(url);
}

void LoginDialogController::OnLogin() {
    // Checked before the number, so a user without a network gets the offline offer rather than a
    // complaint about the input.
    if (!ValidateInternetConnection()) return;
    const std::string mobile = parts_.inputFieldMobileNo ? parts_.inputFieldMobileNo->GetText() : std::string();
    // The number has to have exactly 10 characters; an empty field and one with 9 digits end in
    // the same toast.
    if (mobile.empty() || ui::CountCodePoints(mobile) != 10) {
        LoginToast(kInvalidMobileOrPin);
        return;
    }
    // An installed hook takes precedence over the linked panel. Both get the same three arguments,
    // so either can carry the login on.
    if (OpenOtpLogin) OpenOtpLogin(LoginTrimmed(mobile), true, "");
    else if (otpLogin_) otpLogin_->InitDialog(LoginTrimmed(mobile), true, "");
    else LogLine("login: the OTP login panel is not available in this build");
}

// Runs as part of showing the panel, so the links' enabled state below is worked out anew each
// time.
void LoginDialogController::BindButtons() {
    Bind(parts_.btnLogin, [this] { OnLogin(); });
    Bind(parts_.btnRegister, [this] {
        if (!ValidateInternetConnection()) return;
        // The linked panel opens only if no hook is set. The other branch runs the hook, or logs
        // the press when there is neither hook nor panel.
        if (!OpenRegistration && registration_) registration_->InitDialog();
        else LoginRunHook(OpenRegistration, "the registration panel");
    });
    Bind(parts_.btnForgotPin, [this] {
        if (!ValidateInternetConnection()) return;
        // The same order as for registration: hook, linked panel, log line.
        if (!OpenForgotPin && forgotPin_) forgotPin_->InitDialog();
        else LoginRunHook(OpenForgotPin, "the forgotten-PIN panel");
    });
    Bind(parts_.btnContactUs, [] { OpenLink(PreferenceManager::GetContactUsData().Messenger); });
    BindSilent(parts_.btnGoogle, [this] {
        // If the panel has no agreement box, the question is skipped; an unticked box stops the
        // sign-up before Google is called.
        if (parts_.toggleUserAgreement && !parts_.toggleUserAgreement->IsOn()) {
            LoginToast(kAgreeToTerms);
            return;
        }
        // The member hook has the same name as the free function and hides it here. The `ludo::`
        // below is needed to reach the real sign-up instead of the unset hook.
        if (GoogleSignUp) GoogleSignUp();
        else ludo::GoogleSignUp();
    });
    // No network check: guest play is the way in that works offline.
    Bind(parts_.btnGuest, [] { PlayAsGuest(); });
    BindSilent(parts_.btnPrivacyPolicy, [] { OpenLink(PreferenceManager::GetContactUsData().PrivacyPolicyUrl); });
    BindSilent(parts_.btnUserAgreement, [] { OpenLink(PreferenceManager::GetContactUsData().TermsUrl); });
    // A link whose address the contact data does not give would do nothing: it looks disabled.
    const ContactModel contact = PreferenceManager::GetContactUsData();
    for (auto [link, url] : {std::pair{parts_.btnContactUs, contact.Messenger},
                             std::pair{parts_.btnPrivacyPolicy, contact.PrivacyPolicyUrl},
                             std::pair{parts_.btnUserAgreement, contact.TermsUrl}}) {
        if (!link) continue;
        // Set both ways, so a link that was disabled for want of an address works again at a later
        // showing once the contact data has it.
        link->SetInteractable(!url.empty());
        // The caption is faded along with the button, to 0.4 without an address and back to 1 with
        // one.
        if (ui::Text* caption = dialog_ui::ButtonCaption(link)) caption->SetAlpha(url.empty() ? 0.4f : 1.0f);
    }
    // This listener is not attached through Bind, so it is noted in `toggleBindings_` for
    // OnDisable to remove. It only plays the sound; the agreement itself is read when the Google
    // button is pressed.
    if (ui::Toggle* agreement = parts_.toggleUserAgreement)
        toggleBindings_.emplace_back(agreement,
                                     agreement->onValueChanged.AddListener([](bool) { AudioManager::PlayClickSound(); }));
}

}  // namespace ludo
