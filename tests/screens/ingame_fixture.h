#pragma once
// The "_Game" screen with its in-game panels on the real engine loop (virtual clock): a local
// match as the set-up screens store it, the app's audio manager on a recording output and the
// dialog manager. Preferences live in memory; sound effects start on.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "app/ApplicationDialogManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "game/GameScreen.h"
#include "game/HeadlessMatch.h"
#include "game/LGameController.h"
#include "game/LPlayerController.h"
#include "screens/game/InGamePanels.h"
#include "platform/media/AudioOutput.h"
#include "platform/screens/Runtime.h"
#include "platform/ui/Tree.h"

namespace ludo::testing {

inline const rules::BoardAsset& InGameBoard() {
    static const std::shared_ptr<const rules::BoardAsset> board = [] {
        auto loaded = LoadGameBoard(std::string(LUDO_SOURCE_DIR) + "/assets");
        EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? "" : loaded.error());
        return loaded.ok() ? *loaded : std::make_shared<const rules::BoardAsset>();
    }();
    return *board;
}

// "a local game leaves..." -> "ALocalGameLeaves...": a table row's sentence as a test name.
inline std::string SentenceName(std::string_view sentence) {
    std::string name;
    bool upper = true;
    for (char ch : sentence) {
        if (std::isalnum(static_cast<unsigned char>(ch))) {
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

struct InGameTest : ::testing::Test {
    Runtime rt;
    std::shared_ptr<RecordingAudioOutput> audio = std::make_shared<RecordingAudioOutput>();
    ApplicationDialogManager* dialogs = nullptr;
    std::unique_ptr<HeadlessMatch> match;
    InGamePanels* panels = nullptr;

    void SetUp() override {
        PreferenceManager::Close();
        PreferenceManager::Store().DeleteAll();
        PreferenceManager::SetAudioStatus(EnableStatus::ENABLE);
        AudioManager::Create(audio);
        dialogs = ApplicationDialogManager::Create();
        rt.engine.Advance(0);
    }
    void TearDown() override {
        match.reset();
        PreferenceManager::Store().DeleteAll();
    }

    // A match of `players` computer-set-up seats (every seat a computer player with `bots`),
    // its panels attached, shown and run until the seats are filled (0.25 s).
    void StartMatch(GameType type, int players, bool bots = true) {
        auto shell = std::make_unique<StoredMatchShell>();
        shell->table = ComputerTable(players);
        shell->table.gameType = type;
        shell->players = ComputerSeats(players, shell->profile.UserId, bots);
        match = std::make_unique<HeadlessMatch>(rt, InGameBoard(), std::move(shell));
        panels = AttachInGamePanels(match->Controller());
        ASSERT_NE(panels, nullptr);
        match->Start(7);
        rt.engine.Advance(0.25);
    }

    LGameController& game() const { return match->Controller(); }
    StoredMatchShell& shell() const { return match->Shell(); }
    void Advance(double seconds) { rt.engine.Advance(seconds); }
    bool IsShown(std::string_view nameOrPath) const { return rt.tree.FindShown(nameOrPath) != nullptr; }
    int Plays(std::string_view soundFile) const {
        int n = 0;
        for (const std::string& line : audio->Journal())
            if (line == "play " + std::string(soundFile)) ++n;
        return n;
    }
};

}  // namespace ludo::testing
