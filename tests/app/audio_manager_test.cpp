// The audio manager on a recording output: one file per identifier, the two stored switches
// read at every call, silent Play but working Stop, music, the one shared instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "DialogsFixture.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo {
namespace {

using testing::ShellFixture;
using AudioTest = ShellFixture;
using PM = PreferenceManager;

// The path comes from a build-time macro, so the shipped files are found whatever folder the test
// runs from.
const std::filesystem::path kAssets = std::filesystem::path(LUDO_SOURCE_DIR) / "assets";

// The loop covers the identifiers 0 to BACKGROUND_MUSIC inclusive and so relies on
// BACKGROUND_MUSIC being the last enumerator. An identifier added after it would go unchecked
// here.
TEST(AudioFilesTest, EveryIdentifierNamesItsOwnSoundFileAndEveryFileIsShipped) {
    std::set<std::string> files;
    for (int i = 0; i <= static_cast<int>(AUDIO::BACKGROUND_MUSIC); ++i) {
        const std::string file(AudioManager::SoundFile(static_cast<AUDIO>(i)));
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::filesystem::is_regular_file(kAssets / file)) << file;
        // insert reports false in second when the name is already in the set, which is how a file
        // shared by two identifiers shows up.
        EXPECT_TRUE(files.insert(file).second) << "shared by two identifiers: " << file;
    }
    EXPECT_EQ(AudioManager::SoundFile(AUDIO::BUTTON_CLICK), "sounds/ButtonClick.wav");
    // 19 is one past BACKGROUND_MUSIC (18). Such a value must give an empty name, not read beyond
    // the table of names.
    EXPECT_EQ(AudioManager::SoundFile(static_cast<AUDIO>(19)), "");
}

TEST_F(AudioTest, WithSoundEffectsOffPlayIsSilentButStopStillStopsASoundAlreadyPlaying) {
    AudioManager* am = AudioManager::instance();
    // A repeating sound is used because it does not end by itself: it is still playing when the
    // switch goes off, so only Stop can end it.
    am->Play(AUDIO::SEARCHING_PLAYER);
    ASSERT_TRUE(am->IsPlaying(AUDIO::SEARCHING_PLAYER));
    EXPECT_EQ(audio->Journal().back(), "loop sounds/SearchingPlayer.wav") << "the search sound repeats";

    PM::SetAudioStatus(EnableStatus::DISABLE);  // read at the next call, no restart needed
    am->Play(AUDIO::BEEP);
    EXPECT_FALSE(am->IsPlaying(AUDIO::BEEP));
    // Stop must not look at the switch. If it did, a looping sound started earlier would go on
    // after the player turned effects off.
    am->Stop(AUDIO::SEARCHING_PLAYER);
    EXPECT_FALSE(am->IsPlaying(AUDIO::SEARCHING_PLAYER));
    EXPECT_TRUE(audio->PlayingSounds().empty());

    PM::SetAudioStatus(EnableStatus::ENABLE);
    am->Play(AUDIO::BEEP);
    EXPECT_TRUE(am->IsPlaying(AUDIO::BEEP));
}

TEST_F(AudioTest, BackgroundMusicFollowsItsOwnSwitch) {
    AudioManager* am = AudioManager::instance();
    // Only the music switch is off here; the second half turns it on and the effects switch off,
    // so each half tells the two switches apart.
    PM::SetBackgroundAudioStatus(EnableStatus::DISABLE);
    am->PlayBackgroundSound();
    EXPECT_FALSE(am->IsBackgroundSoundPlaying());

    PM::SetBackgroundAudioStatus(EnableStatus::ENABLE);
    PM::SetAudioStatus(EnableStatus::DISABLE);  // the effects switch has no say over the music
    am->PlayBackgroundSound();
    EXPECT_EQ(audio->PlayingMusic(), "sounds/BackgroundMusic.wav");
    EXPECT_EQ(audio->Journal().back(), "music loop sounds/BackgroundMusic.wav");
    am->StopBackgroundSound();
    EXPECT_FALSE(am->IsBackgroundSoundPlaying());
}

TEST_F(AudioTest, IdentifiersOutsideTheSoundEffectsDoNothing) {
    AudioManager* am = AudioManager::instance();
    // -1 lies below the range, 18 is BACKGROUND_MUSIC itself, which has a file but is not an
    // effect, and 19 is the first value past the end.
    for (int id : {-1, 18, 19, 1000}) {
        SCOPED_TRACE(id);
        am->Play(static_cast<AUDIO>(id));
        am->Stop(static_cast<AUDIO>(id));
        EXPECT_FALSE(am->IsPlaying(static_cast<AUDIO>(id)));
    }
    // An empty journal shows that neither Play nor Stop reached the output for these values.
    EXPECT_TRUE(audio->Journal().empty());
    EXPECT_FALSE(am->IsBackgroundSoundPlaying()) << "BACKGROUND_MUSIC plays only through the music calls";
}

TEST_F(AudioTest, TheFirstManagerStaysAcrossScreensAndALaterOneDestroysItself) {
    AudioManager* first = AudioManager::instance();
    auto second = std::make_shared<RecordingAudioOutput>();
    // The reference turns false once its node is destroyed, so it can be checked after the frame
    // where a raw pointer would dangle.
    ui::NodeRef later = AudioManager::Create(second)->GetNode();
    // Running a frame without moving the clock carries out the pending destruction.
    Advance(0);
    EXPECT_FALSE(later);
    EXPECT_EQ(AudioManager::instance(), first);
    EXPECT_TRUE(second->Journal().empty()) << "the later one loads nothing";

    GoTo(Constant::SCENE_GAME);
    GoTo(Constant::SCENE_LOBBY);
    EXPECT_EQ(AudioManager::instance(), first);
    first->Play(AUDIO::TURN);
    EXPECT_TRUE(first->IsPlaying(AUDIO::TURN));
}

TEST_F(AudioTest, MissingSoundFilesLeaveTheirIdentifiersSilentWithAClearError) {
    testing::TempFolder empty;
    // The fixture's manager has to be gone first: while it lives, a newly created one destroys
    // itself and loads nothing.
    ui::NodeRef(AudioManager::instance()->GetNode())->Destroy();
    Advance(0);
    ASSERT_EQ(AudioManager::instance(), nullptr);

    // The output looks for its files in an empty folder, so no sound can be found.
    auto output = std::make_shared<RecordingAudioOutput>(empty.Path());
    AudioManager* am = AudioManager::Create(output);
    // One error is expected for each identifier from 0 to 18, which makes 19. The assertion stops
    // the test before front() is called on an empty list.
    ASSERT_EQ(am->LoadErrors().size(), 19u);
    EXPECT_NE(am->LoadErrors().front().find("sound file not found"), std::string::npos);
    EXPECT_NE(am->LoadErrors().front().find("CollectReward.wav"), std::string::npos);
    am->Play(AUDIO::DICE_ROLL);
    am->PlayBackgroundSound();
    EXPECT_FALSE(am->IsPlaying(AUDIO::DICE_ROLL));
    EXPECT_FALSE(am->IsBackgroundSoundPlaying());
}

// This test builds a bare Runtime instead of using the fixture, because the fixture already has a
// manager and a second one would destroy itself before loading.
TEST(AudioShippedTest, EverySoundOfTheAssetsFolderLoads) {
    Runtime rt;
    auto output = std::make_shared<RecordingAudioOutput>(kAssets);
    AudioManager* am = AudioManager::Create(output);
    EXPECT_TRUE(am->LoadErrors().empty());
}

}  // namespace
}  // namespace ludo
