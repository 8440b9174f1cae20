// The SDL_mixer output plays the app's sound files: with SDL's disk driver the mixed samples
// land in a file, so a test can hear them.
#include <chrono>
#include <fstream>
#include <thread>

#include "SdlTestSupport.h"
#include "platform/sdl/SdlAudioOutput.h"

namespace ludo::testing {
namespace {

// Bytes of the file that are not silence.
size_t LoudBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    size_t loud = 0;
    for (char c; in.get(c);)
        if (c != 0) ++loud;
    return loud;
}

TEST(SdlAudio, APlayedSoundReachesTheMixedOutput) {
    TempFolder temp;
    const auto samples = temp.path / "mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", samples.string().c_str(), 1);
    auto opened = sdl::OpenAudioOutput(AssetsFolder());
    ASSERT_TRUE(opened.ok()) << opened.error();
    std::shared_ptr<AudioOutput> out = *opened;
    auto beep = out->LoadSound("sounds/Beep.wav");
    ASSERT_TRUE(beep.ok()) << beep.error();
    out->Play(*beep, Looping::Once);
    EXPECT_TRUE(out->IsPlaying(*beep));
    // The disk driver writes at the pace of playback; wait (bounded) for the beep to be mixed.
    for (int i = 0; i < 100 && LoudBytes(samples) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    out.reset();
    EXPECT_GT(LoudBytes(samples), 1000u);
}

TEST(SdlAudio, AMissingFileIsAnErrorAndPlaysNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto opened = sdl::OpenAudioOutput(AssetsFolder());
    ASSERT_TRUE(opened.ok()) << opened.error();
    auto missing = (*opened)->LoadSound("sounds/NoSuchSound.wav");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("sounds/NoSuchSound.wav"), std::string::npos);
    (*opened)->Play(SoundHandle{}, Looping::Once);  // a default handle names nothing
    EXPECT_FALSE((*opened)->IsPlaying(SoundHandle{}));
    auto music = (*opened)->LoadMusic("sounds/BackgroundMusic.wav");
    ASSERT_TRUE(music.ok()) << music.error();
    (*opened)->PlayMusic(*music, Looping::Repeat);
    EXPECT_TRUE((*opened)->IsMusicPlaying());
    (*opened)->StopMusic();
    EXPECT_FALSE((*opened)->IsMusicPlaying());
}

}  // namespace
}  // namespace ludo::testing
