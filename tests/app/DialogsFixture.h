#pragma once
// The app shell on the real engine loop with a virtual clock: screens "_Splash", "_Login",
// "_Lobby" and "_Game" (empty), the audio manager on a recording output, and the dialog manager
// under the persistent root. Switches start on; the preferences live in memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ApplicationDialogManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "platform/media/AudioOutput.h"
#include "platform/screens/Runtime.h"
#include "platform/ui/Tree.h"

namespace ludo::testing {

struct ShellFixture : ::testing::Test {
    Runtime rt;
    std::shared_ptr<RecordingAudioOutput> audio = std::make_shared<RecordingAudioOutput>();
    ApplicationDialogManager* dialogs = nullptr;

    void SetUp() override {
        PreferenceManager::Close();
        PreferenceManager::Store().DeleteAll();
        PreferenceManager::SetAudioStatus(EnableStatus::ENABLE);
        PreferenceManager::SetBackgroundAudioStatus(EnableStatus::ENABLE);
        for (auto name : {Constant::SCENE_SPLASH, Constant::SCENE_LOGIN, Constant::SCENE_LOBBY, Constant::SCENE_GAME})
            rt.screens.Register(std::string(name), [](ui::Node&) {});
        GoTo(Constant::SCENE_LOBBY);
        AudioManager::Create(audio);
        dialogs = ApplicationDialogManager::Create();
        rt.engine.Advance(0);
        audio->ClearJournal();
    }
    void TearDown() override { PreferenceManager::Store().DeleteAll(); }

    void GoTo(std::string_view screen) {
        ASSERT_TRUE(rt.screens.LoadScreen(screen).ok());
        rt.engine.Advance(0);
    }
    void Advance(double seconds) { rt.engine.Advance(seconds); }
    ui::Node* Shown(std::string_view nameOrPath) const { return rt.tree.FindShown(nameOrPath); }
    bool IsShown(std::string_view nameOrPath) const { return Shown(nameOrPath) != nullptr; }
    // True when the last sound played was the click.
    bool ClickPlayed() const {
        auto& j = audio->Journal();
        return !j.empty() && j.back() == "play sounds/ButtonClick.wav";
    }
};

}  // namespace ludo::testing
