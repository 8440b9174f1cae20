/*
 * Collects the data of a new account and hands it to the OTP panel once the server has accepted
 * the request for a code. The GET OTP button is locked on each showing and follows the server's
 * verdict on the referral code, so control passes from OnReferralEndEdit to OnGetOtp. OnEnable
 * attaches the field listeners and records how to remove each one, and OnDisable runs those
 * removals, so the two must stay paired.
 */
#include "screens/signin/RegistrationDialogController.h"

#include "screens/signin/AccountPanels.h"
#include "screens/signin/LoginDialogController.h"
#include "screens/signin/OtpVerificationDialogController.h"
#include "screens/signin/ScreenWidgets.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "core/text/UserNameFilter.h"
#include "net/RpcController.h"
#include "platform/device/Device.h"
#include "platform/time/Log.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using namespace account_ui;

namespace {

// The addresses come from stored contact data and may be empty, in which case the press is logged
// and nothing opens.
void RegistrationOpenLink(const std::string& url) {
    if (url.empty()) LogLine("registration: no address for this link in the contact data");
    else Device::OpenURL(url);
}

}  // namespace

RegistrationDialogController* RegistrationDialogController::Build(ui::Node* parent) {
    PanelFrame f = AddPanelFrame(parent, "RegistrationDialog", "Register", {960, 1240}, {0, -200});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = f.btnBack;
    p.inputFieldUsername = sui::AddInputField(f.panel, "InputFieldUsername", "User Name", ui::ContentType::Standard, 20,
                                              {800, 124}, {0, 410});
    p.inputFieldMobileNo = sui::AddInputField(f.panel, "InputFieldMobileNo", "Mobile Number",
                                              ui::ContentType::PhoneDigits, 10, {800, 124}, {0, 266});
    p.inputFieldPin = sui::AddInputField(f.panel, "InputFieldPin", "6-digit PIN", ui::ContentType::Pin, 6, {800, 124},
                                         {0, 122});
    p.inputFieldReferral = sui::AddInputField(f.panel, "InputFieldReferral", "Referral Code",
                                              ui::ContentType::Alphanumeric, 16, {800, 124}, {0, -22});
    p.btnGetOtp = dui::AddButton(f.panel, "BtnGetOtp", dui::kButtonPrimary, "GET OTP", {640, 136}, {0, -180});
    p.toggleUserAgreement = sui::AddCheckBox(f.panel, "ToggleUserAgreement", "I agree to the", {-250, -320}, 250, 34);
    // Ticked from the start, so the agreement check in OnGetOtp stops a user who has unticked it.
    // Set without notifying, as this is not a user's action.
    p.toggleUserAgreement->SetIsOnWithoutNotify(true);
    p.btnUserAgreement = sui::AddLinkButton(f.panel, "BtnUserAgreement", "Terms", 34, {140, 70}, {30, -320});
    dui::AddText(f.panel, "TxtAnd", "&", 34, {40, 70}, {120, -320});
    p.btnPrivacyPolicy = sui::AddLinkButton(f.panel, "BtnPrivacyPolicy", "Privacy Policy", 34, {300, 70}, {290, -320});
    p.btnLoginNow =
        sui::AddLinkButton(f.panel, "BtnLoginNow", "Already registered? Login Now", 38, {700, 80}, {0, -450});
    p.txtAppVersion = dui::AddText(f.root, "TxtAppVersion", "", 34, {600, 60}, {0, -880}, sui::kSoftWhite);
    return f.root->AddBehaviour<RegistrationDialogController>(p);
}

RegistrationDialogController::RegistrationDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel), parts_(parts) {}

// The pointers arrive after Build because the linked panels are built separately. Either may be
// null, and both are tested before use.
void RegistrationDialogController::SetLinks(LoginDialogController* login, OtpVerificationDialogController* otp) {
    login_ = login;
    otp_ = otp;
}

void RegistrationDialogController::InitDialog() {
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    ShowNow();
}

// Moved behind its siblings before hiding, the reverse of InitDialog, which brings it to the
// front.
void RegistrationDialogController::HideDialog() {
    if (ui::Node* root = GetNode()) root->SetAsFirstSibling();
    HideNow();
}

void RegistrationDialogController::ClearFields() {
    Clear(parts_.inputFieldUsername);
    Clear(parts_.inputFieldMobileNo);
    Clear(parts_.inputFieldPin);
}

void RegistrationDialogController::OnEnable() {
    // Emptied before the listeners are attached, so clearing the name does not run
    // OnUserNameChanged.
    ClearFields();
    // Locked until ValidateReferral reports a good code; see OnReferralEndEdit.
    SetClickable(parts_.btnGetOtp, false);
    if (parts_.txtAppVersion) parts_.txtAppVersion->SetText(ApplicationManager::GetAppVersion());
    // Read again on each showing, so the link buttons use the contact data stored at that time.
    const ContactModel contact = PreferenceManager::GetContactUsData();
    privacyPolicyUrl_ = contact.PrivacyPolicyUrl;
    termsUrl_ = contact.TermsUrl;
    DialogBase::OnEnable();
    // Attaches a handler and stores the matching removal in unbind_. The event is a member of the
    // field and is captured by reference, so the removal has to test the field's Ref before it
    // touches the event.
    auto listen = [this](ui::InputField* field, auto& event, auto handler) {
        if (!field) return;
        const ListenerId id = event.AddListener(handler);
        unbind_.push_back([ref = ui::Ref<ui::InputField>(field), &event, id] {
            if (ref) event.RemoveListener(id);
        });
    };
    if (ui::InputField* name = parts_.inputFieldUsername)
        listen(name, name->onValueChanged, [this](const std::string& t) { OnUserNameChanged(t); });
    if (ui::InputField* referral = parts_.inputFieldReferral) {
        listen(referral, referral->onValueChanged, [this](const std::string& t) { OnReferralChanged(t); });
        listen(referral, referral->onEndEdit, [this](const std::string& t) { OnReferralEndEdit(t); });
    }
    if (ui::Toggle* agreement = parts_.toggleUserAgreement) {
        const ListenerId id = agreement->onValueChanged.AddListener([](bool) { AudioManager::PlayClickSound(); });
        unbind_.push_back([ref = ui::Ref<ui::Toggle>(agreement), id] {
            if (ref) ref->onValueChanged.RemoveListener(id);
        });
    }
}

void RegistrationDialogController::OnDisable() {
    // Listeners go before the fields are cleared, so emptying them triggers no handler. The list
    // is then cleared too, or the next OnDisable would run the old removals again.
    for (auto& unbind : unbind_) unbind();
    unbind_.clear();
    ClearFields();
    DialogBase::OnDisable();
}

void RegistrationDialogController::OnUserNameChanged(const std::string& text) {
    // Written back only when a blocked word went: writing back the bare trimming as well would
    // eat the space a person types between two names.
    const std::string filtered = FilterUserName(text);
    // Typing "Ann " shows the rule: the filter gives "Ann", which equals the trimmed text, so the
    // field keeps its space. When a word was removed the two differ and the field is rewritten,
    // without notifying so that this handler does not call itself.
    if (filtered != Trimmed(text) && parts_.inputFieldUsername) parts_.inputFieldUsername->SetTextWithoutNotify(filtered);
}

void RegistrationDialogController::OnReferralChanged(const std::string& text) {
    // An emptied code locks the button here, because OnReferralEndEdit returns early for such a
    // short text and would leave it as it was.
    if (text.empty()) SetClickable(parts_.btnGetOtp, false);
}

void RegistrationDialogController::OnReferralEndEdit(const std::string& text) {
    // Codes of up to two characters are not sent to the server: "AB" stops here, "ABC" is checked.
    if (Characters(text) <= 2) return;
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    const ui::Ref<RegistrationDialogController> self(this);
    // The answer sets the button both ways: a good code unlocks it, a refused one locks it again
    // and shows the server's message. The panel may be gone by then, hence the Ref.
    rpc->ValidateReferral(Trimmed(text), [self](bool status, const std::string& message) {
        if (!self) return;
        if (!status) Toast(message);
        SetClickable(self->parts_.btnGetOtp, status);
    });
}

// The checks run in a fixed order, each with its own toast: mandatory fields, agreement, then the
// length of the number. The first that fails ends the method, so one message is shown at a time
// and nothing is sent.
void RegistrationDialogController::OnGetOtp() {
    const std::string mobile = TrimmedText(parts_.inputFieldMobileNo);
    const std::string name = TrimmedText(parts_.inputFieldUsername);
    if (FieldText(parts_.inputFieldMobileNo).empty() || FieldText(parts_.inputFieldUsername).empty()) {
        Toast(kAllFieldsMandatory);
        return;
    }
    if (parts_.toggleUserAgreement && !parts_.toggleUserAgreement->IsOn()) {
        Toast(kAgreeToTerms);
        return;
    }
    // A nine-digit number is refused here, before the server is asked for a code.
    if (Characters(FieldText(parts_.inputFieldMobileNo)) != 10) {
        Toast(kInvalidMobile);
        return;
    }
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    OtpReqModel request;
    request.MobNo = mobile;
    request.UName = name;
    request.PIN = TrimmedText(parts_.inputFieldPin);
    request.ReferralCode = TrimmedText(parts_.inputFieldReferral);
    // Two records are built from the same values: request asks for the code now, while pending
    // waits for the later registration and also carries the device id and token. Its Otp is filled
    // in by the OTP panel.
    RegisterReqModel pending;
    pending.UName = name;
    pending.MobNo = mobile;
    pending.PIN = request.PIN;
    pending.ReferralCode = request.ReferralCode;
    pending.DeviceId = ApplicationManager::GetDeviceId();
    pending.DeviceToken = PreferenceManager::GetFcmToken();
    const ui::Ref<RegistrationDialogController> self(this);
    // pending is captured by value, so what gets registered is what the fields held when the
    // button was pressed, even if they are edited before the reply. The OTP panel opens from this
    // success callback, so a failed request leaves the user here.
    rpc->GetOtp(request, [self, pending](const OtpResModel&) {
        if (self && self->otp_) self->otp_->InitDialog(pending);
    });
}

void RegistrationDialogController::BindButtons() {
    Bind(parts_.btnBack, [this] { HideDialog(); });
    BindSilent(parts_.btnGetOtp, [this] { OnGetOtp(); });
    // This panel is not hidden here; the login panel is brought in front of it.
    Bind(parts_.btnLoginNow, [this] {
        if (login_) login_->InitDialog();
    });
    // The address is read when the button is pressed, so it is the one OnEnable loaded for the
    // current showing.
    Bind(parts_.btnPrivacyPolicy, [this] { RegistrationOpenLink(privacyPolicyUrl_); });
    Bind(parts_.btnUserAgreement, [this] { RegistrationOpenLink(termsUrl_); });
}

}  // namespace ludo
