#pragma once
// The client's screens on the real engine loop with a virtual clock: RegisterClientScreens with
// the source tree's assets, the long-lived objects made as the first screen makes them (audio on
// a recording output), preferences in memory, device folders in a temporary folder, the network
// switched off unless a test switches it on. "_Game" is a stand-in screen (the match has its own
// tests). Toasts are read from the log, where every toast is written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/signin/LoginDialogController.h"
#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "screens/ClientScreens.h"
#include "screens/lobby/LobbyController.h"
#include "platform/device/Device.h"
#include "platform/media/AudioOutput.h"
#include "platform/screens/Runtime.h"
#include "platform/time/Log.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tree.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo::testing {

class ClientFixture : public ::testing::Test {
protected:
    // Whether the server manager and the RPC controller are made too.
    virtual bool WithConnection() const { return false; }

    void SetUp() override {
        Device::Reset();
        Device::SetPersistentDataPath(temp_ / "data");
        Device::SetTemporaryCachePath(temp_ / "cache");
        Device::SetReachable(false);
        PreferenceManager::Close();
        PreferenceManager::Store().DeleteAll();
        ApplicationManager::SetOfflineMode(false);
        Constant::IsShowNotice = true;
        LoginDialogController::KeepCredentialsOnNextShow = false;
        previousLog_ = SetLogSink([this](std::string_view line) {
            if (line.starts_with("toast: ")) toasts_.emplace_back(line.substr(7));
        });
        rt_ = std::make_unique<Runtime>();
        ClientScreenOptions options;
        options.assetsDir = std::string(LUDO_SOURCE_DIR) + "/assets";
        options.audio = audio_;
        options.withConnection = WithConnection();
        // Nothing listens on port 1 of this machine: a back end that cannot be reached.
        options.settings.ServerAddress = "127.0.0.1:1";
        options.settings.ControlPanelAddress = "http://127.0.0.1:1";
        ASSERT_TRUE(RegisterClientScreens(rt_->screens, options).ok());
        // Counts the openings of the profile editor, which then opens as it does in the app.
        LobbyHooks::OpenProfileModification = [this, open = LobbyHooks::OpenProfileModification] {
            ++profileEditorOpened_;
            if (open) open();
        };
        rt_->screens.Register(std::string(Constant::SCENE_GAME), [](ui::Node&) {});
        EnsureLongLivedObjects(options);
        rt_->engine.Advance(0);
    }

    void TearDown() override {
        rt_.reset();
        SetLogSink(previousLog_);
        LobbyHooks::OpenProfileModification = {};
        ApplicationManager::SetOfflineMode(false);
        PreferenceManager::Store().DeleteAll();
        Device::Reset();
    }

    // Loads a screen and runs the frames that build and start it.
    void Go(std::string_view screen) {
        ASSERT_TRUE(rt_->screens.LoadScreen(screen).ok());
        Advance(0);
        Advance(0);
    }
    void Advance(double seconds) { rt_->engine.Advance(seconds); }
    const std::string& Screen() const { return rt_->screens.ActiveScreenName(); }

    // The lobby as a signed-in guest sees it: a guest profile, offline mode on.
    void EnterLobbyAsGuest() {
        ASSERT_TRUE(PreferenceManager::SetUserProfile(UserProfileModel{}).ok());
        ApplicationManager::SetOfflineMode(true);
        Go(Constant::SCENE_LOBBY);
    }
    static UserProfileModel Registered(std::string userId, std::string mobile) {
        UserProfileModel p;
        p.UserId = std::move(userId);
        p.UName = "Meera";
        p.MobNo = std::move(mobile);
        p.userType = UserType::Registered;
        return p;
    }

    bool IsShown(std::string_view name) const { return rt_->tree.FindShown(name) != nullptr; }
    // A tap where a person would put a finger: at the centre of the visible widget, through the
    // tree's hit test (so whatever lies in front takes it).
    bool TapAtWidget(std::string_view name) {
        ui::Node* n = rt_->tree.FindVisible(name);
        if (!n) return false;
        return rt_->tree.TapAt(n->WorldRect().Center());
    }
    bool Tap(std::string_view name) { return ui::Tap(name); }
    std::string TextOf(std::string_view name) const {
        ui::Node* n = rt_->tree.FindShown(name);
        auto* t = n ? n->GetBehaviour<ui::Text>() : nullptr;
        return t ? t->Content() : "<none>";
    }
    int CountToasts(const std::string& text) const {
        int n = 0;
        for (auto& t : toasts_) n += t == text;
        return n;
    }

    TempFolder temp_;
    std::shared_ptr<RecordingAudioOutput> audio_ = std::make_shared<RecordingAudioOutput>();
    std::unique_ptr<Runtime> rt_;
    std::vector<std::string> toasts_;
    int profileEditorOpened_ = 0;
    LogSink previousLog_;
};

}  // namespace ludo::testing
