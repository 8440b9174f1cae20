// The sign-in screen against the whole back end: registration with a confirmed referral code,
// OTP sign-in and the device-bound automatic sign-in it leads to, the server's refusals, the
// input checks, the resend countdown, the change of PIN, the credential record's rules, and the
// Google and Facebook facilities through their desktop stand-ins.
#include <gtest/gtest.h>

#include "AccountFixture.h"
#include "screens/signin/AccountSetup.h"
#include "screens/signin/ChangePasswordDialogController.h"
#include "screens/signin/OtpResendCountdown.h"
#include "screens/signin/SocialLogin.h"
#include "app/ApplicationDialogManager.h"
#include "core/text/UserNameFilter.h"
#include "core/wire/RpcNames.h"
#include "net/RpcController.h"

namespace ludo::testing {
namespace {

// Drives the screens by tapping and typing into named nodes, with a server answering behind them,
// then checks toasts, the current screen and the stored credential record. The fixture leaves a
// test at the sign-in screen. Tests that need a user call RegisterThroughScreens() and then
// StartApp(), since registration stores no sign-in. A further StartApp() shows what the next start
// makes of the stored record: the lobby if the server accepts it, otherwise the sign-in screen.
// Replies arrive while the loop runs, so checks on them follow a wait, whereas a check directly
// after Tap() covers what happens at once.
class SignIn : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        StartAtLogin();
    }
    // Emptying through SetText counts as a change of the field: the referral test relies on it to
    // turn BtnGetOtp off. If the field is not shown, the ASSERT marks the test as failed but
    // returns from this helper alone, so the caller carries on.
    void ClearField(std::string_view name) {
        ui::Node* n = rt_->tree.FindShown(name);
        ASSERT_NE(n, nullptr) << name;
        n->GetBehaviour<ui::InputField>()->SetText("");
    }
    std::vector<std::string> screensSeen_;
    // The listener is attached to the runtime that rt_ points to at the time of the call, so it
    // has to be called after StartApp() and before the loop runs, or the first screen change is
    // missed.
    void TrackScreens() {
        screensSeen_.clear();
        rt_->screens.onScreenChanged.AddListener(
            [this](const std::string&, const std::string& now) { screensSeen_.push_back(now); });
    }
};

// Follows the state of BtnGetOtp through a refused, a too short, a confirmed, a shortened and an
// emptied referral code, then registers a user and restarts to show that no sign-in was kept.
TEST_F(SignIn, RegistrationNeedsAConfirmedReferralCodeAndStoresNoSignIn) {
    ASSERT_TRUE(Tap("BtnRegister"));
    EXPECT_FALSE(IsClickable("BtnGetOtp"));
    ASSERT_TRUE(Type("InputFieldReferral", "NOPE"));
    ASSERT_TRUE(WaitToast("Invalid referral code!"));
    EXPECT_FALSE(IsClickable("BtnGetOtp"));
    ClearField("InputFieldReferral");
    ASSERT_TRUE(Type("InputFieldReferral", "WE"));  // 2 characters: never sent
    RunFor(0.5);
    // The count is still the 1 from "NOPE". Had "WE" been sent and refused, a second toast would
    // have appeared during the half second above.
    EXPECT_EQ(CountToasts("Invalid referral code!"), 1);
    ClearField("InputFieldReferral");
    ASSERT_TRUE(Type("InputFieldReferral", "WELCOME"));
    ASSERT_TRUE(RunUntil([&] { return IsClickable("BtnGetOtp"); }));
    // A confirmed code cut to 2 characters leaves the button on until the field is emptied.
    ui::InputField* referral = rt_->tree.FindShown("InputFieldReferral")->GetBehaviour<ui::InputField>();
    // Five deletions take the 7 characters of "WELCOME" down to "WE", which is too short to be
    // sent, so no new answer arrives to change the button.
    referral->Backspace();
    referral->Backspace();
    referral->Backspace();
    referral->Backspace();
    referral->Backspace();
    referral->EndEdit();
    EXPECT_TRUE(IsClickable("BtnGetOtp"));
    ClearField("InputFieldReferral");
    EXPECT_FALSE(IsClickable("BtnGetOtp"));
    ASSERT_TRUE(Tap("RegistrationDialog/MainPanel/BtnBack"));

    RegisterThroughScreens("9876511111");
    EXPECT_FALSE(PreferenceManager::GetLoginCred()) << "registration stores no sign-in";
    const auto profile = PreferenceManager::GetUserProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->userType, UserType::Registered);
    EXPECT_EQ(profile->MobNo, "9876511111");
    StartApp();
    EXPECT_TRUE(WaitScreen(Constant::SCENE_LOGIN)) << "the next start asks for a sign-in";
}

// Signs in once by OTP, then restarts twice on the same device and once under another device id,
// with the credential record left as it is between the starts.
TEST_F(SignIn, AnOtpSignInIsRememberedForThisDeviceOnly) {
    RegisterThroughScreens("9876522222");
    StartApp();
    const std::string code = SignInThroughScreens("9876522222");
    const auto stored = PreferenceManager::GetLoginCred();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->MobNo, "9876522222");
    EXPECT_EQ(stored->Pin, code) << "the credential record holds the OTP of the last sign-in";
    // A sign-in by mobile number fills MobNo and leaves LoginId empty. The Google test below
    // expects the reverse.
    EXPECT_EQ(stored->LoginId, "");

    // The second round matters: it shows that an automatic sign-in does not use up the record,
    // unlike an OTP, which works once.
    for (int start = 0; start < 2; ++start) {
        StartApp();
        TrackScreens();
        ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << LastToast();
        // Comparing the whole list catches a sign-in screen that appears briefly before the lobby,
        // which waiting for the lobby alone would let through.
        EXPECT_EQ(screensSeen_, std::vector<std::string>{"_Lobby"}) << "signed in without the sign-in screen";
    }

    // The same record on another device is refused: the server binds it to the device id.
    DeviceProfile other = Device::Profile();
    // The rest of the profile is copied unchanged, so the device id is the one difference the
    // server can object to. It has to be set before StartApp(), as the automatic sign-in happens
    // during the start.
    other.DeviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    Device::SetProfile(other);
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    // On that device the code is only a spent OTP.
    EXPECT_EQ(CountToasts("OTP not found or already used! Please request a new one."), 1);
    // The refusal also deletes the record, so a later start does not send it again.
    EXPECT_FALSE(PreferenceManager::GetLoginCred());
}

// Covers two refusals, a wrong OTP and a number that was never registered. After the first, the
// same panel must still accept the right code.
TEST_F(SignIn, TheServersRefusalsShowItsMessageAndThePanelStays) {
    RegisterThroughScreens("9876533333");
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    ASSERT_TRUE(Type("LoginDialog/MainPanel/InputFieldMobileNo", "9876533333"));
    ASSERT_TRUE(Tap("LoginDialog/MainPanel/BtnLogin"));
    const std::string before = otp_->Code("9876533333");
    ASSERT_TRUE(RunUntil([&] { return !IsShown("LoaderDialog") && otp_->Code("9876533333") != before; }));
    const std::string code = otp_->Code("9876533333");
    // Picks four digits that cannot equal the real code: a code of "1111" gives "2222", and any
    // other code gives "1111".
    const std::string wrong = code == "1111" ? "2222" : "1111";
    ASSERT_TRUE(Type("OtpLoginVerificationDialog/MainPanel/InputFieldOtp", wrong));
    ASSERT_TRUE(Tap("OtpLoginVerificationDialog/MainPanel/BtnLogin"));
    ASSERT_TRUE(WaitToast("Invalid OTP!"));  // the server's word: the code has the right length
    RunFor(0.5);
    EXPECT_EQ(Screen(), Constant::SCENE_LOGIN);
    EXPECT_TRUE(IsShown("OtpLoginVerificationDialog"));
    EXPECT_FALSE(PreferenceManager::GetLoginCred());
    ClearField("OtpLoginVerificationDialog/MainPanel/InputFieldOtp");
    ASSERT_TRUE(Type("OtpLoginVerificationDialog/MainPanel/InputFieldOtp", code));
    ASSERT_TRUE(Tap("OtpLoginVerificationDialog/MainPanel/BtnLogin"));
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << "the right code still signs in";

    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY));
    StopApp();
    // The start above reached the lobby from the stored record. Deleting it while the app is
    // stopped makes the next start ask for a sign-in, where the unregistered number can be typed.
    PreferenceManager::ClearLoginCred();
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    ASSERT_TRUE(Type("LoginDialog/MainPanel/InputFieldMobileNo", "9000000000"));
    ASSERT_TRUE(Tap("LoginDialog/MainPanel/BtnLogin"));
    EXPECT_TRUE(WaitToast("Mobile No. is not registered! Please register first."));
}

// One scripted visit to the sign-in screen. The first string of a step selects the action: "tap"
// and "set" tap the named node, "wait" runs until it is clickable, and anything else is a field
// that receives the second string.
struct InputCheck {
    const char* label;
    std::vector<std::pair<std::string, std::string>> steps;  // {"tap", name} or {field, text}
    const char* toast;
};

TEST_F(SignIn, InputChecksShowTheirToasts) {
    // Each row gets one thing wrong, so the toast identifies the check that fired; "987654444",
    // for example, is one digit short of ten. The registration rows wait for BtnGetOtp because it
    // stays off until the server has confirmed "WELCOME". The agreement toggles start ticked, so a
    // single "set" step withdraws the consent.
    const InputCheck cases[] = {
        {"login, short number", {{"LoginDialog/MainPanel/InputFieldMobileNo", "98765"}, {"tap", "BtnLogin"}},
         "Invalid Mobile No. or PIN!"},
        {"Google without the terms", {{"set", "ToggleUserAgreement"}, {"tap", "BtnGoogle"}},
         "Please agree to the terms and conditions before Registering!"},
        {"registration, no name",
         {{"tap", "BtnRegister"}, {"RegistrationDialog/MainPanel/InputFieldMobileNo", "9876544444"},
          {"InputFieldReferral", "WELCOME"}, {"wait", "BtnGetOtp"}, {"tap", "BtnGetOtp"}},
         "All fields are mandatory!"},
        {"registration, without the terms",
         {{"tap", "BtnRegister"}, {"RegistrationDialog/MainPanel/InputFieldUsername", "Ravi"},
          {"RegistrationDialog/MainPanel/InputFieldMobileNo", "9876544444"}, {"InputFieldReferral", "WELCOME"},
          {"set", "RegistrationDialog/MainPanel/ToggleUserAgreement"}, {"wait", "BtnGetOtp"}, {"tap", "BtnGetOtp"}},
         "Please agree to the terms and conditions before Registering!"},
        {"registration, short number",
         {{"tap", "BtnRegister"}, {"RegistrationDialog/MainPanel/InputFieldUsername", "Ravi"},
          {"RegistrationDialog/MainPanel/InputFieldMobileNo", "987654444"}, {"InputFieldReferral", "WELCOME"},
          {"wait", "BtnGetOtp"}, {"tap", "BtnGetOtp"}},
         "Invalid Mobile No.!"},
        {"forgotten PIN, short number",
         {{"tap", "BtnForgotPin"}, {"ForgotPasswordDialog/MainPanel/InputFieldMobileNo", "12345"}, {"tap", "BtnSend"}},
         "Invalid Mobile No.!"},
        {"OTP of 3 digits",
         {{"LoginDialog/MainPanel/InputFieldMobileNo", "9876544444"}, {"tap", "BtnLogin"},
          {"OtpLoginVerificationDialog/MainPanel/InputFieldOtp", "123"},
          {"tap", "OtpLoginVerificationDialog/MainPanel/BtnLogin"}},
         "Invalid OTP!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Every row gets a new start, so a toggle switched off, typed text or an open panel does
        // not carry over to the next one.
        StartApp();
        ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
        // Some rows share a toast text, such as "Invalid Mobile No.!", so an earlier row's toast
        // must not satisfy the wait of a later one.
        toasts_.clear();
        for (const auto& [what, name] : c.steps) {
            if (what == "tap") ASSERT_TRUE(Tap(name)) << name;
            else if (what == "wait") ASSERT_TRUE(RunUntil([&] { return IsClickable(name); })) << LastToast();
            else if (what == "set") ASSERT_TRUE(Tap(name)) << name;
            else ASSERT_TRUE(Type(what, name)) << what;
        }
        ASSERT_TRUE(WaitToast(c.toast)) << LastToast();
        EXPECT_EQ(Screen(), Constant::SCENE_LOGIN);
    }
}

// Steps the clock by hand through one whole countdown, then asks for a second code and expects the
// countdown to begin again.
TEST_F(SignIn, TheResendButtonCountsDownSixtySecondsFromEveryCode) {
    RegisterThroughScreens("9876555555");
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    ASSERT_TRUE(Type("LoginDialog/MainPanel/InputFieldMobileNo", "9876555555"));
    ASSERT_TRUE(Tap("LoginDialog/MainPanel/BtnLogin"));
    const std::string resend = "OtpLoginVerificationDialog/MainPanel/BtnResendOtp";
    const std::string label = resend + "/TxtResendOtp";
    const std::string message = "OtpLoginVerificationDialog/MainPanel/TxtErrorMsg";
    EXPECT_FALSE(IsClickable(resend)) << "no resend before the first code has had its minute";
    // The code's reply restarts the countdown: from then on, virtual seconds.
    ASSERT_TRUE(RunUntil([&] { return !IsShown("LoaderDialog") && !otp_->Code("9876555555").empty(); }));
    EXPECT_EQ(TextOf(label), "Resend 60s");
    EXPECT_EQ(TextOf(message), "OTP sent successfully!");
    const ui::Color sent = *ui::Color::FromHex("#75F589");
    EXPECT_EQ(rt_->tree.FindShown(message)->GetBehaviour<ui::Text>()->GetColor(), sent);
    // Starting from "Resend 60s", 59 steps of one second show 59 down to 1 with the button off.
    // The ASSERTs end the test at the first wrong second instead of reporting all those after it.
    for (int left = 59; left >= 1; --left) {
        rt_->engine.Advance(1);
        ASSERT_EQ(TextOf(label), OtpResendCountdown::CountdownLabel(left));
        ASSERT_FALSE(IsClickable(resend));
    }
    // This is the 60th second: the label changes to "Resend OTP" instead of showing a zero, and
    // the button comes on.
    rt_->engine.Advance(1);
    EXPECT_EQ(TextOf(label), "Resend OTP");
    EXPECT_EQ(TextOf(message), "Did not receive an OTP?");
    const ui::Color ready = *ui::Color::FromHex("#FFE500");
    EXPECT_EQ(rt_->tree.FindShown(message)->GetBehaviour<ui::Text>()->GetColor(), ready);
    EXPECT_EQ(rt_->tree.FindShown(label)->GetBehaviour<ui::Text>()->GetColor(), ready);
    ASSERT_TRUE(IsClickable(resend));

    const std::string first = otp_->Code("9876555555");
    ASSERT_TRUE(Tap(resend));
    ASSERT_TRUE(RunUntil([&] { return otp_->Code("9876555555") != first && !IsShown("LoaderDialog"); }));
    RunFor(0.2);
    // The 0.2 seconds above stay below the first one-second step, so the label must still show the
    // full 60.
    EXPECT_EQ(TextOf(label), "Resend 60s");
    EXPECT_FALSE(IsClickable(resend));
}

TEST(UserNameFilter, BlockedWordsGoInOrderAndCaseSensitively) {
    // The rows fix the order of the steps. "chfakeor" loses "fake" and ends as "chor", because the
    // search for "chor" is already over by then. "vesk Ravi" keeps its leading space, so trimming
    // comes before the removal of words. "Fake" and "CHOR" stay because the match is
    // case-sensitive.
    const std::pair<const char*, const char*> cases[] = {
        {"fakechor", ""},         {"Fake", "Fake"},           {"  Asha  ", "Asha"},  {"chfakeor", "chor"},
        {"cheaterfraud", ""},     {"Rajchor", "Raj"},         {"vesk Ravi", " Ravi"}, {"CHOR", "CHOR"},
    };
    for (const auto& [typed, kept] : cases) EXPECT_EQ(FilterUserName(typed), kept) << typed;
}

// Checks that the registration field applies the filter while it is being filled: the cleaned name
// is read back from the field itself, without pressing a button.
TEST_F(SignIn, TheUserNameFieldFiltersEveryChange) {
    ASSERT_TRUE(Tap("BtnRegister"));
    const std::string field = "RegistrationDialog/MainPanel/InputFieldUsername";
    const std::pair<const char*, const char*> cases[] = {
        {"fakechor", ""}, {"Fake", "Fake"}, {"Asha Rao", "Asha Rao"}, {"Ravichor", "Ravi"}};
    for (const auto& [typed, kept] : cases) {
        ClearField(field);
        ASSERT_TRUE(Type(field, typed));
        EXPECT_EQ(FieldText(field), kept) << typed;
    }
}

// The contents of the three PIN fields and the toast that tapping BtnOk must raise for them.
struct PinCase {
    const char* current;
    const char* next;
    const char* again;
    const char* toast;
};

// Runs the refused changes first, in one dialog that stays open, then a successful one, and
// restarts to show that the automatic sign-in survives the new PIN.
TEST_F(SignIn, ChangingThePinFollowsItsRulesAndKeepsTheAutomaticSignIn) {
    RegisterThroughScreens("9876566666");
    StartApp();
    SignInThroughScreens("9876566666");
    // Each row breaks a single rule. The second uses the same five digits twice, so just the
    // length is wrong; the third differs in the last digit; the fourth is well formed, so it gets
    // past the dialog's own checks and is refused by the server.
    const PinCase cases[] = {
        {"", "654321", "654321", "All fields are mandatory!"},
        {"123456", "65432", "65432", "Pin must be of 6 characters.!"},
        {"123456", "654321", "654320", "Password didn't match!"},
        {"111111", "654321", "654321", "Current PIN is incorrect!"},  // the server's refusal
    };
    const std::string panel = "ChangePasswordDialog/MainPanel/";
    ASSERT_TRUE(ChangePasswordDialogController::Open(true));
    ASSERT_TRUE(WaitShown("ChangePasswordDialog/MainPanel/BtnOk"));
    EXPECT_FALSE(IsShown(panel + "BtnClose")) << "a mandatory change has no close button";
    EXPECT_FALSE(IsClickable("ChangePasswordDialog/BtnOff"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toast);
        toasts_.clear();
        for (const char* name : {"InputFieldCurrentPin", "InputFieldNewPin", "InputFieldReenterNewPin"})
            ClearField(panel + name);
        ASSERT_TRUE(Type(panel + "InputFieldCurrentPin", c.current));
        ASSERT_TRUE(Type(panel + "InputFieldNewPin", c.next));
        ASSERT_TRUE(Type(panel + "InputFieldReenterNewPin", c.again));
        ASSERT_TRUE(Tap(panel + "BtnOk"));
        ASSERT_TRUE(WaitToast(c.toast)) << LastToast();
        // Gives the dialog time to close, so that the check below would notice a dialog that
        // closes shortly after its toast.
        RunFor(0.3);
        EXPECT_TRUE(IsShown("ChangePasswordDialog")) << "the dialog stays open";
    }
    const auto before = PreferenceManager::GetLoginCred();
    // InputFieldNewPin is not typed again: it still holds "654321" from the last row of the table.
    // A row added at the end with another new PIN would make this change fail as a mismatch.
    ClearField(panel + "InputFieldCurrentPin");
    ASSERT_TRUE(Type(panel + "InputFieldCurrentPin", "123456"));
    ClearField(panel + "InputFieldReenterNewPin");
    ASSERT_TRUE(Type(panel + "InputFieldReenterNewPin", "654321"));
    ASSERT_TRUE(Tap(panel + "BtnOk"));
    ASSERT_TRUE(WaitToast("Password changes successfully!")) << LastToast();
    ASSERT_TRUE(RunUntil([&] { return !IsShown("ChangePasswordDialog"); }));
    const auto after = PreferenceManager::GetLoginCred();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->MobNo, "9876566666");
    EXPECT_NE(after->Pin, before->Pin) << "the record holds the device credential of the reply";
    StartApp();
    EXPECT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << LastToast();

    // Not mandatory: the close button and the shade close it.
    ASSERT_TRUE(ChangePasswordDialogController::Open(false));
    ASSERT_TRUE(WaitShown(panel + "BtnClose"));
    // Just the shade is tapped; for the close button the test checks that it is shown, which it is
    // not when the change is mandatory.
    ASSERT_TRUE(Tap("ChangePasswordDialog/BtnOff"));
    EXPECT_TRUE(RunUntil([&] { return !IsShown("ChangePasswordDialog"); }));
}

TEST_F(SignIn, ForgottenPinShowsTheServersAnswerAndTheNewPinSignsNothingIn) {
    RegisterThroughScreens("9876577777");
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    ASSERT_TRUE(Tap("BtnForgotPin"));
    ASSERT_TRUE(Type("ForgotPasswordDialog/MainPanel/InputFieldMobileNo", "9876577777"));
    ASSERT_TRUE(Tap("BtnSend"));
    // Checked right after the tap, with no wait in between, so the hiding cannot depend on the
    // server's reply.
    EXPECT_FALSE(IsShown("ForgotPasswordDialog")) << "the panel hides at once";
    ASSERT_TRUE(WaitToast("A new PIN has been sent to your registered mobile number."));
    // Six characters tell a PIN from a sign-in OTP, which has four.
    EXPECT_EQ(otp_->Code("9876577777").size(), 6u) << "the new PIN went out through the back end";
    EXPECT_FALSE(PreferenceManager::GetLoginCred());
}

TEST_F(SignIn, AServerSignOutInTheLobbyClearsTheRecordAndLeadsToSignIn) {
    RegisterThroughScreens("9876588888");
    StartApp();
    SignInThroughScreens("9876588888");
    ASSERT_TRUE(PreferenceManager::GetLoginCred());
    // The message is built by hand and given straight to RpcController, in the form of a call from
    // the server, so no second device has to sign in.
    BaseDataModel logout;
    logout.Type = RequestType::RPC;
    logout.Method = std::string(RPC::N_LOGOUT);
    logout.Status = true;
    logout.Message = "You have been signed in on another device.";
    RpcController::Instance()->RpcResponse(logout);
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    EXPECT_EQ(CountToasts("You have been signed in on another device."), 1);
    EXPECT_FALSE(PreferenceManager::GetLoginCred());
    EXPECT_FALSE(PreferenceManager::GetUserProfile());
    RpcController::Instance()->RpcResponse(logout);  // on "_Login" it is ignored
    RunFor(0.2);
    // The count stays at 1 although the same message came twice: the second one found the app on
    // the sign-in screen already.
    EXPECT_EQ(CountToasts("You have been signed in on another device."), 1);

    StartApp();
    EXPECT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
}

TEST_F(SignIn, LogoutForgetsTheSignInAndSignsOutOfGoogle) {
    RegisterThroughScreens("9876599999");
    StartApp();
    SignInThroughScreens("9876599999");
    Logout();
    EXPECT_FALSE(PreferenceManager::GetLoginCred()) << "deleted at once";
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    // The Google sign-out is called even though this user signed in with a mobile number and an
    // OTP.
    EXPECT_EQ(GoogleSignInStandIn::Calls(), std::vector<std::string>{"Logout"});
    StartApp();
    EXPECT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
}

TEST_F(SignIn, GoogleSignUpStoresTheAccountsDeviceCredentialAndACancelledOneSaysNothing) {
    ASSERT_TRUE(Tap("BtnGoogle"));
    RunFor(0.5);
    EXPECT_EQ(Screen(), Constant::SCENE_LOGIN);
    EXPECT_TRUE(toasts_.empty()) << LastToast();
    EXPECT_FALSE(IsShown("GoogleLogin")) << "the receiver goes with the answer";

    GoogleSignInStandIn::SetAccount(json::Json{{"id", "108234567890"}, {"email", "meera@example.com"},
                                               {"displayName", "Meera"}});
    ASSERT_TRUE(Tap("BtnGoogle"));
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << LastToast();
    const auto stored = PreferenceManager::GetLoginCred();
    ASSERT_TRUE(stored);
    // With Google the account id goes into LoginId and MobNo stays empty. Pin holds a credential
    // from the server's reply, which the restart below uses to sign in again.
    EXPECT_EQ(stored->LoginId, "108234567890");
    EXPECT_EQ(stored->MobNo, "");
    EXPECT_FALSE(stored->Pin.empty());
    EXPECT_NE(stored->Pin, "108234567890") << "the account id is no secret; the reply's credential is";
    EXPECT_EQ(PreferenceManager::GetUserProfile()->UName, "Meera");

    StartApp();
    EXPECT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << LastToast();
}

TEST_F(SignIn, FacebookLoginReadsTheProfileAndPausesTheGameWhileItsScreenCoversTheApp) {
    ASSERT_NE(SocialLogin::Instance, nullptr);
    RunFor(0.1);
    EXPECT_TRUE(FacebookLoginStandIn::IsInitialized());
    std::optional<FbUserProfileModel> profile;
    // The callback writes to a local variable, which stays empty unless a login succeeds. Without
    // an account it must not be called at all.
    SocialLogin::Instance->FacebookLogin([&](const FbUserProfileModel& p) { profile = p; }, {});
    // Read before the loop runs again, so the pause has to take effect inside the call to
    // FacebookLogin(). The time scale returns to 1 once the answer is in.
    EXPECT_EQ(rt_->engine.TimeScale(), 0) << "the library's screen covers the app";
    RunFor(0.2);
    EXPECT_EQ(rt_->engine.TimeScale(), 1);
    EXPECT_FALSE(profile) << "no account: not logged in";

    FacebookLoginStandIn::SetAccount(
        json::Json{{"id", "55501"}, {"first_name", "Meera"}, {"last_name", "Nair"}, {"email", "meera@example.com"}});
    SocialLogin::Instance->FacebookLogin([&](const FbUserProfileModel& p) { profile = p; }, {});
    ASSERT_TRUE(RunUntil([&] { return profile.has_value(); }));
    EXPECT_EQ(profile->UserId, "55501");
    EXPECT_EQ(profile->FirstName, "Meera");
    EXPECT_EQ(profile->LastName, "Nair");
    EXPECT_EQ(profile->Email, "meera@example.com");
    // The account data holds no picture address; this one is built from the id, here 55501.
    EXPECT_EQ(profile->ProfileUrl, "https://graph.facebook.com/55501/picture?type=large&return_ssl_resources=1");
}

}  // namespace
}  // namespace ludo::testing
