// The SDL_mixer output plays the app's sound files: with SDL's disk driver the mixed samples
// land in a file, so a test can hear them.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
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

struct WavFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

// The "fmt " chunk of a RIFF/WAVE file; zeros when there is none.
WavFormat ReadWavFormat(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at)) | static_cast<uint32_t>(u16(at + 2)) << 16; };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return {};
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + ((u32(at + 4) + 1) & ~1u)) {
        if (bytes.compare(at, 4, "fmt ") == 0 && at + 24 <= bytes.size())
            return {u16(at + 10), static_cast<int>(u32(at + 12)), u16(at + 22)};
    }
    return {};
}

// The mixer holds a sound as it is only when the file is at the mixer's own format; a file at
// another one would be held converted (and bigger), a stereo one mixed down to mono.
TEST(SdlAudio, EverySoundFileIsAtTheMixersFormat) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(AssetsFolder() / "sounds")) {
        if (entry.path().extension() != ".wav") continue;
        ++files;
        const WavFormat f = ReadWavFormat(entry.path());
        EXPECT_EQ(f.channels, sdl::kMixerChannels) << entry.path();
        EXPECT_EQ(f.rate, sdl::kMixerRate) << entry.path();
        EXPECT_EQ(f.bits, 16) << entry.path();
    }
    EXPECT_GE(files, 19);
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
