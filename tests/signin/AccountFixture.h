#pragma once
// The whole client (every screen as the app registers them, the long-lived objects, the real
// connection layer) against the whole back end in this process (ServerApp on a free 127.0.0.1
// port, SQLite in a temporary folder, OTPs recorded instead of sent). StartApp() is a start of the
// app: a fresh engine and screen tree that loads "_Splash"; StopApp() ends it. Preferences and the
// device id live in the same data folder across starts, as on a phone. The virtual clock follows
// the wall clock while RunUntil waits for replies; every wait has a watchdog.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "screens/signin/LoginDialogController.h"
#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "core/crypto/Encrypt.h"
#include "core/crypto/Keys.h"
#include "screens/ClientScreens.h"
#include "screens/startup/SplashController.h"
#include "platform/device/Device.h"
#include "platform/device/SignInStandIns.h"
#include "platform/media/AudioOutput.h"
#include "platform/screens/Runtime.h"
#include "platform/time/Log.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tree.h"
#include "server/ServerApp.h"
#include "tests/fixtures/RecordingOtpSender.h"
#include "tests/app/TempFolder.h"

namespace ludo::testing {

using OtpInbox = RecordingOtpSender;

class AccountFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Encrypt::SetKey(std::string(kDevelopmentAesKey)).ok());
        Device::Reset();
        GoogleSignInStandIn::Reset();
        FacebookLoginStandIn::Reset();
        Device::SetPersistentDataPath(temp_ / "client");
        Device::SetTemporaryCachePath(temp_ / "cache");
        PreferenceManager::Open(temp_ / "client");
        PreferenceManager::Store().DeleteAll();
        ApplicationManager::SetOfflineMode(false);
        LoginDialogController::KeepCredentialsOnNextShow = false;
        SplashController::OpenSelfUpdate = {};
        previousLog_ = SetLogSink([this](std::string_view line) {
            if (line.starts_with("toast: ")) toasts_.emplace_back(line.substr(7));
        });
    }

    void TearDown() override {
        StopApp();
        if (server_) server_->Stop();
        server_.reset();
        SetLogSink(previousLog_);
        ApplicationManager::SetOfflineMode(false);
        PreferenceManager::Store().DeleteAll();
        PreferenceManager::Close();
        GoogleSignInStandIn::Reset();
        FacebookLoginStandIn::Reset();
        Device::Reset();
    }

    // The back end with the built-in configuration, changed by `configJson` (ServerConfig keys),
    // on a free port or on `port` (a restart where the client expects it).
    void StartServer(const std::string& configJson = "{}", uint16_t port = 0) {
        if (port == 0) {
            auto free = server::ServerApp::FindFreePort("127.0.0.1");
            ASSERT_TRUE(free.ok()) << free.error();
            port = *free;
        }
        server::ServerArguments arguments;
        arguments.DataDir = (temp_ / "server").string();
        arguments.ListenAddress = "127.0.0.1";
        arguments.Port = port;
        auto config = server::LoadServerConfigText(configJson, arguments);
        ASSERT_TRUE(config.ok()) << config.error();
        config->PinHashIterations = 1000;  // a test is no attack
        server::ServerAppOptions options;
        options.ioThreads = 2;
        options.workerThreads = 2;
        options.log = [](std::string_view) {};
        auto otp = std::make_unique<OtpInbox>();
        otp_ = otp.get();
        options.otpSender = std::move(otp);
        server_ = std::make_unique<server::ServerApp>(*config, std::move(options));
        auto started = server_->Start();
        ASSERT_TRUE(started.ok()) << started.error();
        port_ = *started;
    }

    // A start of the app: the screens, the long-lived objects and "_Splash".
    void StartApp() {
        StopApp();
        rt_ = std::make_unique<Runtime>();
        ClientScreenOptions options;
        options.assetsDir = std::string(LUDO_SOURCE_DIR) + "/assets";
        options.audio = std::make_shared<RecordingAudioOutput>();
        options.settings.ServerAddress = "127.0.0.1:" + std::to_string(port_);
        options.settings.ControlPanelAddress = "http://127.0.0.1:" + std::to_string(port_);
        if (hubAddress_) options.settings.ServerAddress = *hubAddress_;
        ASSERT_TRUE(RegisterClientScreens(rt_->screens, options).ok());
        rt_->screens.Register(std::string(Constant::SCENE_GAME), [](ui::Node&) {});
        ASSERT_TRUE(rt_->screens.LoadScreen(Constant::SCENE_SPLASH).ok());
        rt_->engine.Advance(0);
    }
    void StopApp() { rt_.reset(); }
    // The back end and a first start of the app, up to the sign-in screen.
    void StartAtLogin() {
        StartServer();
        StartApp();
        ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    }

    bool RunUntil(const std::function<bool()>& done, double watchdogSeconds = 20) {
        return rt_->engine.RunUntil(done, watchdogSeconds);
    }
    // Runs the loop for a while, to show that something does not happen.
    void RunFor(double seconds) { rt_->engine.RunUntil([] { return false; }, seconds); }
    bool WaitScreen(std::string_view name, double watchdogSeconds = 20) {
        return RunUntil([&] { return Screen() == name; }, watchdogSeconds);
    }
    bool WaitShown(std::string_view name, double watchdogSeconds = 20) {
        return RunUntil([&] { return IsShown(name); }, watchdogSeconds);
    }
    bool WaitToast(const std::string& text, double watchdogSeconds = 20) {
        return RunUntil([&] { return CountToasts(text) > 0; }, watchdogSeconds);
    }
    const std::string& Screen() const { return rt_->screens.ActiveScreenName(); }

    bool IsShown(std::string_view name) const { return rt_->tree.FindShown(name) != nullptr; }
    // A tap on the front-most shown, interactable widget of that name (after the frames that
    // show it).
    bool Tap(std::string_view name) {
        rt_->engine.Advance(0);
        return ui::Tap(name);
    }
    bool Type(std::string_view field, std::string_view text) {
        rt_->engine.Advance(0);
        return ui::TypeInto(field, text);
    }
    std::string TextOf(std::string_view name) const {
        ui::Node* n = rt_->tree.FindShown(name);
        auto* t = n ? n->GetBehaviour<ui::Text>() : nullptr;
        return t ? t->Content() : "<none>";
    }
    std::string FieldText(std::string_view name) const {
        ui::Node* n = rt_->tree.FindShown(name);
        auto* f = n ? n->GetBehaviour<ui::InputField>() : nullptr;
        return f ? f->GetText() : "<none>";
    }
    bool IsClickable(std::string_view name) const {
        ui::Node* n = rt_->tree.FindShown(name);
        auto* b = n ? n->GetBehaviour<ui::Button>() : nullptr;
        return b && b->IsInteractable();
    }
    int CountToasts(const std::string& text) const {
        int n = 0;
        for (auto& t : toasts_) n += t == text;
        return n;
    }
    std::string LastToast() const { return toasts_.empty() ? "" : toasts_.back(); }
    template <class T>
    T* Find() const {
        ui::Node* root = rt_->screens.ScreenRoot();
        return root ? root->GetBehaviourInChildren<T>(true) : nullptr;
    }

    // Registration through the screens, from the sign-in screen to the lobby.
    void RegisterThroughScreens(const std::string& mobile, const std::string& name = "Asha") {
        ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
        ASSERT_TRUE(Tap("BtnRegister"));
        ASSERT_TRUE(Type("RegistrationDialog/MainPanel/InputFieldUsername", name));
        ASSERT_TRUE(Type("RegistrationDialog/MainPanel/InputFieldMobileNo", mobile));
        ASSERT_TRUE(Type("RegistrationDialog/MainPanel/InputFieldPin", "123456"));
        ASSERT_TRUE(Type("InputFieldReferral", "WELCOME"));
        ASSERT_TRUE(RunUntil([&] { return IsClickable("BtnGetOtp"); })) << LastToast();
        ASSERT_TRUE(Tap("BtnGetOtp"));
        ASSERT_TRUE(WaitShown("OtpVerificationDialog")) << LastToast();
        ASSERT_TRUE(RunUntil([&] { return !otp_->Code(mobile).empty(); }));
        ASSERT_TRUE(Type("OtpVerificationDialog/MainPanel/InputFieldOtp", otp_->Code(mobile)));
        ASSERT_TRUE(Tap("BtnSignup"));
        ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << LastToast();
    }

    // An OTP sign-in through the screens, from the sign-in screen to the lobby; the code used.
    std::string SignInThroughScreens(const std::string& mobile) {
        EXPECT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
        const std::string before = otp_->Code(mobile);
        EXPECT_TRUE(Type("LoginDialog/MainPanel/InputFieldMobileNo", mobile));
        EXPECT_TRUE(Tap("LoginDialog/MainPanel/BtnLogin"));
        EXPECT_TRUE(WaitShown("OtpLoginVerificationDialog"));
        EXPECT_TRUE(RunUntil([&] { return otp_->Code(mobile) != before && !otp_->Code(mobile).empty(); }));
        const std::string code = otp_->Code(mobile);
        EXPECT_TRUE(Type("OtpLoginVerificationDialog/MainPanel/InputFieldOtp", code));
        EXPECT_TRUE(Tap("OtpLoginVerificationDialog/MainPanel/BtnLogin"));
        EXPECT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << LastToast();
        return code;
    }

    TempFolder temp_;
    std::unique_ptr<server::ServerApp> server_;
    OtpInbox* otp_ = nullptr;
    uint16_t port_ = 1;           // nothing listens on port 1 until StartServer
    std::optional<std::string> hubAddress_;  // a hub address other than the server's, when set
    std::unique_ptr<Runtime> rt_;
    std::vector<std::string> toasts_;
    LogSink previousLog_;
};

}  // namespace ludo::testing
