#pragma once
// The app's sounds through SDL_mixer: an AudioOutput (platform/media) on the default audio
// device. Every loaded sound effect gets a mixer channel of its own, so playing it again
// restarts it (one playable source per sound, as the audio manager expects); the music is one
// Mix_Music track at a time. Resource paths are relative to the assets folder
// ("sounds/ButtonClick.wav"). SDL_AUDIODRIVER=dummy plays silently, =disk writes the mixed
// samples to a file (tests). Main thread only; free of SDL in this header.
#include <filesystem>
#include <memory>

#include "core/Result.h"
#include "platform/media/AudioOutput.h"

namespace ludo::sdl {

// The mixer's format, 16-bit samples at this rate and channel count: the app's sound files are
// made so (assets/README.md), so every effect is held as it is in its file. A mixer at 44.1 kHz
// stereo held each one converted to four times its size (9 MB for 0.8 MB of sound). SDL converts
// the mixed stream to the device's own format as it plays.
constexpr int kMixerRate = 22050;
constexpr int kMixerChannels = 1;

// Opens the audio device; an error when there is none (the caller stays silent then).
Result<std::shared_ptr<AudioOutput>> OpenAudioOutput(const std::filesystem::path& assetsFolder);

}  // namespace ludo::sdl
