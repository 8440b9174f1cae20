#pragma once
// AudioOutput: the device that makes the app's sounds, as the audio manager sees it. Sound
// effects are loaded whole and each loaded sound has its own voice (playing it again restarts
// it, as one playable source would); music is one streamed track at a time. Resource paths are
// relative to the assets folder and name the file ("sounds/ButtonClick.wav").
//
// The SDL backend implements it with SDL_mixer (one channel per loaded sound, Mix_Music for the
// track); RecordingAudioOutput plays nothing and remembers what it was asked, for headless runs
// and tests. Main thread only.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace ludo {

// A loaded sound effect or music track; a default handle names nothing (every call ignores it).
struct SoundHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const SoundHandle&) const = default;
};
struct MusicHandle {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const MusicHandle&) const = default;
};

enum class Looping { Once, Repeat };

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // --- sound effects ---
    // Loads the whole file; an error (nothing loaded) when it is missing or not a sound.
    virtual Result<SoundHandle> LoadSound(std::string_view resourcePath) = 0;
    // Starts the sound from its beginning on its voice; Repeat plays it until Stop.
    virtual void Play(SoundHandle sound, Looping looping) = 0;
    // Stops the sound if it plays; otherwise nothing.
    virtual void Stop(SoundHandle sound) = 0;
    virtual bool IsPlaying(SoundHandle sound) const = 0;
    // Volume of one sound, 0..1 (values outside are clamped).
    virtual void SetVolume(SoundHandle sound, float volume) = 0;

    // --- music ---
    virtual Result<MusicHandle> LoadMusic(std::string_view resourcePath) = 0;
    // Starts the track from its beginning, replacing any track that plays.
    virtual void PlayMusic(MusicHandle music, Looping looping) = 0;
    virtual void StopMusic() = 0;
    virtual bool IsMusicPlaying() const = 0;
    virtual void SetMusicVolume(float volume) = 0;
};

// RecordingAudioOutput: plays nothing; keeps a journal of the calls ("play sounds/Beep.wav",
// "stop sounds/Beep.wav", "music sounds/BackgroundMusic.wav", "music stop") and what is playing.
// A one-shot sound counts as playing until it is stopped (there is no clock here). With an
// assets folder, loading checks that the file is there, so a missing asset is found headless too.
class RecordingAudioOutput final : public AudioOutput {
public:
    // Empty folder: every load succeeds.
    explicit RecordingAudioOutput(std::filesystem::path assetsFolder = {});

    Result<SoundHandle> LoadSound(std::string_view resourcePath) override;
    void Play(SoundHandle sound, Looping looping) override;
    void Stop(SoundHandle sound) override;
    bool IsPlaying(SoundHandle sound) const override;
    void SetVolume(SoundHandle sound, float volume) override;

    Result<MusicHandle> LoadMusic(std::string_view resourcePath) override;
    void PlayMusic(MusicHandle music, Looping looping) override;
    void StopMusic() override;
    bool IsMusicPlaying() const override { return musicPlaying_ != 0; }
    void SetMusicVolume(float volume) override;

    // --- for tests ---
    const std::vector<std::string>& Journal() const { return journal_; }
    void ClearJournal() { journal_.clear(); }
    // Resource paths of the sounds playing now, in handle order.
    std::vector<std::string> PlayingSounds() const;
    // Resource path of the track playing now; empty when none.
    std::string PlayingMusic() const;
    bool IsLooping(SoundHandle sound) const { return looping_.count(sound.id) != 0; }
    float Volume(SoundHandle sound) const;
    float MusicVolume() const { return musicVolume_; }

private:
    Result<void> Check(std::string_view resourcePath) const;

    std::filesystem::path assets_;
    struct Loaded {
        std::string path;
        float volume = 1;
        bool isMusic = false;
    };
    const Loaded* Find(uint32_t id, bool music) const;

    std::vector<Loaded> loaded_;  // handle id - 1 -> what was loaded (sounds and tracks)
    std::set<uint32_t> playing_;
    std::set<uint32_t> looping_;
    uint32_t musicPlaying_ = 0;
    float musicVolume_ = 1;
    std::vector<std::string> journal_;
};

}  // namespace ludo
