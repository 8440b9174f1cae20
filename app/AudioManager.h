#pragma once
// AudioManager: plays the app's sound effects and its background music through an AudioOutput,
// obeying the stored switches, which are read at every call so a change in the settings takes
// effect with the next sound:
//   - Play(sound) is silent while sound effects are off ("pk_enable_audio"); Stop always stops,
//     so a loop started before the switch went off can still be ended.
//   - PlayBackgroundSound() starts the music only while music is on ("pk_enable_bg_audio").
// Each identifier has one sound file (SoundFile) loaded when the manager wakes; a file that does
// not load is reported (LoadErrors, a log line) and that identifier stays silent.
//
// The first manager that wakes becomes instance() and survives screen changes; a later one
// destroys its own node. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/Enums.h"
#include "platform/media/AudioOutput.h"
#include "platform/ui/Behaviour.h"

namespace ludo {

class AudioManager final : public ui::Behaviour {
public:
    // Sound effects: AUDIO 0-17. BACKGROUND_MUSIC (18) plays only through the music operations.
    static constexpr int kSoundCount = 18;

    explicit AudioManager(std::shared_ptr<AudioOutput> output);
    ~AudioManager() override;
    // A node "AudioManager" with the manager, under the persistent root (the canvas root when
    // there is no screen manager).
    static AudioManager* Create(std::shared_ptr<AudioOutput> output);

    // The one audio manager, or null before it wakes.
    static AudioManager* instance();
    static AudioManager* Instance() { return instance(); }

    // The file of each identifier, relative to the assets folder ("sounds/ButtonClick.wav").
    static std::string_view SoundFile(AUDIO audioType);
    // Identifiers that repeat until stopped (the search loop).
    static bool IsLoopingSound(AUDIO audioType);

    // Starts that sound from its beginning when sound effects are on; identifiers outside 0-17
    // do nothing.
    void Play(AUDIO audioType);
    // Stops that sound whatever the switch.
    void Stop(AUDIO audioType);
    bool IsPlaying(AUDIO audioType) const;
    // Starts the music (from its beginning) when background music is on.
    void PlayBackgroundSound();
    void StopBackgroundSound();
    bool IsBackgroundSoundPlaying() const;

    // The click sound through instance(), if there is one: the first step of every button handler.
    static void PlayClickSound();

    const std::vector<std::string>& LoadErrors() const { return loadErrors_; }
    AudioOutput& Output() const { return *output_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static bool IsSound(AUDIO audioType);
    void LoadSounds();

    static inline AudioManager* instance_ = nullptr;

    std::shared_ptr<AudioOutput> output_;
    std::array<SoundHandle, kSoundCount> sounds_{};
    MusicHandle music_;
    std::vector<std::string> loadErrors_;
    bool loaded_ = false;
};

}  // namespace ludo
