/*
 * Plays sound effects and music through SDL_mixer behind the AudioOutput interface.
 * OpenAudioOutput starts the audio subsystem and the device before it makes the object, and the
 * object's destructor shuts both down. A loaded effect's place in chunks_ fixes both its handle
 * and its mixer channel; nothing is unloaded earlier than the destructor, so handles stay valid as
 * long as the object.
 */
#include "platform/sdl/SdlAudioOutput.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sdl/SdlCommon.h"

namespace ludo::sdl {

namespace {

// 512 samples a buffer at 22050 Hz keep the delay at about 23 ms.
constexpr int kMixBufferSamples = 512;

// Clamps to 0..1 and rounds to the mixer's 0..128: 0.7 gives 89.6, so 90.
int MixVolume(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

class SdlAudioOutput final : public AudioOutput {
public:
    explicit SdlAudioOutput(std::filesystem::path assets) : assets_(std::move(assets)) {}

    ~SdlAudioOutput() override {
        // Playback stops before the samples are freed, and they are freed while the mixer is still
        // open; the subsystem goes last.
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        for (Mix_Chunk* c : chunks_) Mix_FreeChunk(c);
        for (Mix_Music* m : tracks_) Mix_FreeMusic(m);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Result<SoundHandle> LoadSound(std::string_view resourcePath) override {
        const std::filesystem::path file = assets_ / std::string(resourcePath);
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk) return MakeError("sound " + std::string(resourcePath) + ": " + Mix_GetError());
        chunks_.push_back(chunk);
        const int channels = static_cast<int>(chunks_.size());
        // Each sound needs its own channel, so the mixer grows with 8 to spare: the 33rd sound on
        // 32 channels makes 41. Handles start at 1; Chunk and Channel subtract it again.
        if (Mix_AllocateChannels(-1) < channels) Mix_AllocateChannels(channels + 8);
        return SoundHandle{static_cast<uint32_t>(channels)};
    }

    void Play(SoundHandle sound, Looping looping) override {
        // The last argument counts repeats after the first play: 0 plays once, -1 loops without
        // end.
        if (Mix_Chunk* c = Chunk(sound)) Mix_PlayChannel(Channel(sound), c, looping == Looping::Repeat ? -1 : 0);
    }
    void Stop(SoundHandle sound) override {
        if (Chunk(sound)) Mix_HaltChannel(Channel(sound));
    }
    bool IsPlaying(SoundHandle sound) const override {
        return Chunk(sound) && Mix_Playing(Channel(sound)) != 0;
    }
    void SetVolume(SoundHandle sound, float volume) override {
        // Set on the sample rather than on the channel, so it also holds for later plays.
        if (Mix_Chunk* c = Chunk(sound)) Mix_VolumeChunk(c, MixVolume(volume));
    }

    Result<MusicHandle> LoadMusic(std::string_view resourcePath) override {
        const std::filesystem::path file = assets_ / std::string(resourcePath);
        Mix_Music* music = Mix_LoadMUS(file.string().c_str());
        if (!music) return MakeError("music " + std::string(resourcePath) + ": " + Mix_GetError());
        tracks_.push_back(music);
        return MusicHandle{static_cast<uint32_t>(tracks_.size())};
    }
    void PlayMusic(MusicHandle music, Looping looping) override {
        if (!music || music.id > tracks_.size()) return;
        // Here the count is of plays, so once is 1, not 0 as for an effect.
        Mix_PlayMusic(tracks_[music.id - 1], looping == Looping::Repeat ? -1 : 1);
    }
    void StopMusic() override { Mix_HaltMusic(); }
    bool IsMusicPlaying() const override { return Mix_PlayingMusic() != 0; }
    void SetMusicVolume(float volume) override { Mix_VolumeMusic(MixVolume(volume)); }

private:
    Mix_Chunk* Chunk(SoundHandle s) const { return s && s.id <= chunks_.size() ? chunks_[s.id - 1] : nullptr; }
    static int Channel(SoundHandle s) { return static_cast<int>(s.id) - 1; }

    std::filesystem::path assets_;
    std::vector<Mix_Chunk*> chunks_;  // handle id - 1 = index = mixer channel
    std::vector<Mix_Music*> tracks_;
};

}  // namespace

Result<std::shared_ptr<AudioOutput>> OpenAudioOutput(const std::filesystem::path& assetsFolder) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return MakeError(SdlError("audio"));
    // No changes allowed: SDL converts to whatever the device takes instead of the mixer
    // adopting it (and converting every sound when it is loaded).
    if (Mix_OpenAudioDevice(kMixerRate, AUDIO_S16SYS, kMixerChannels, kMixBufferSamples, nullptr, 0) != 0) {
        std::string problem = std::string("audio device: ") + Mix_GetError();
        // No object exists yet whose destructor would stop the subsystem, so it is stopped here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return MakeError(problem);
    }
    Mix_AllocateChannels(32);
    return std::shared_ptr<AudioOutput>(std::make_shared<SdlAudioOutput>(assetsFolder));
}

}  // namespace ludo::sdl
