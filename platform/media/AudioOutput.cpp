/*
 * Keeps a journal of sound and music requests and tracks what would be playing, without producing
 * audio. Sounds and tracks share the list loaded_, which only grows, so a handle's id is its
 * one-based position and stays valid. Find checks the id and kind before a handle changes any
 * state, which lets the listing methods index loaded_ directly.
 */
#include "platform/media/AudioOutput.h"

#include <algorithm>
#include <system_error>

namespace ludo {

RecordingAudioOutput::RecordingAudioOutput(std::filesystem::path assetsFolder) : assets_(std::move(assetsFolder)) {}

Result<void> RecordingAudioOutput::Check(std::string_view resourcePath) const {
    if (resourcePath.empty()) return MakeError("sound resource path is empty");
    if (assets_.empty()) return {};
    std::error_code ec;
    const auto file = assets_ / std::filesystem::path(std::string(resourcePath));
    // The error_code overload does not throw; a path that cannot be examined is reported as not
    // found.
    if (!std::filesystem::is_regular_file(file, ec))
        return MakeError("sound file not found: " + file.string());
    return {};
}

// Returns null for id 0, an unknown id or the wrong kind. The pointer holds only until the next
// load, since push_back may move the elements.
const RecordingAudioOutput::Loaded* RecordingAudioOutput::Find(uint32_t id, bool music) const {
    if (id == 0 || id > loaded_.size()) return nullptr;
    const Loaded& l = loaded_[id - 1];
    return l.isMusic == music ? &l : nullptr;
}

Result<SoundHandle> RecordingAudioOutput::LoadSound(std::string_view resourcePath) {
    if (auto ok = Check(resourcePath); !ok) return Error{ok.error()};
    loaded_.push_back({std::string(resourcePath), 1, false});
    journal_.push_back("load " + std::string(resourcePath));
    // The size after the push is the new id, so the first load gets 1 and 0 stays free for the
    // default handle.
    return SoundHandle{static_cast<uint32_t>(loaded_.size())};
}

void RecordingAudioOutput::Play(SoundHandle sound, Looping looping) {
    const Loaded* l = Find(sound.id, false);
    if (!l) return;
    playing_.insert(sound.id);
    // Playing once must clear the mark left by an earlier Repeat, or IsLooping would still report
    // it.
    if (looping == Looping::Repeat)
        looping_.insert(sound.id);
    else
        looping_.erase(sound.id);
    journal_.push_back((looping == Looping::Repeat ? "loop " : "play ") + l->path);
}

void RecordingAudioOutput::Stop(SoundHandle sound) {
    const Loaded* l = Find(sound.id, false);
    if (!l) return;
    looping_.erase(sound.id);
    // erase returns how many ids it removed, so stopping a silent sound leaves no journal entry.
    if (playing_.erase(sound.id) != 0) journal_.push_back("stop " + l->path);
}

bool RecordingAudioOutput::IsPlaying(SoundHandle sound) const { return playing_.count(sound.id) != 0; }

void RecordingAudioOutput::SetVolume(SoundHandle sound, float volume) {
    if (!Find(sound.id, false)) return;
    // Find returns a pointer to const, so the write goes through the index it has just validated.
    loaded_[sound.id - 1].volume = std::clamp(volume, 0.0f, 1.0f);
}

float RecordingAudioOutput::Volume(SoundHandle sound) const {
    const Loaded* l = Find(sound.id, false);
    return l ? l->volume : 0;
}

Result<MusicHandle> RecordingAudioOutput::LoadMusic(std::string_view resourcePath) {
    if (auto ok = Check(resourcePath); !ok) return Error{ok.error()};
    loaded_.push_back({std::string(resourcePath), 1, true});
    journal_.push_back("load " + std::string(resourcePath));
    return MusicHandle{static_cast<uint32_t>(loaded_.size())};
}

void RecordingAudioOutput::PlayMusic(MusicHandle music, Looping looping) {
    const Loaded* l = Find(music.id, true);
    if (!l) return;
    // A new track simply replaces the old id, with no "music stop" entry in the journal.
    musicPlaying_ = music.id;
    journal_.push_back((looping == Looping::Repeat ? "music loop " : "music ") + l->path);
}

void RecordingAudioOutput::StopMusic() {
    if (musicPlaying_ == 0) return;
    musicPlaying_ = 0;
    journal_.push_back("music stop");
}

void RecordingAudioOutput::SetMusicVolume(float volume) { musicVolume_ = std::clamp(volume, 0.0f, 1.0f); }

std::vector<std::string> RecordingAudioOutput::PlayingSounds() const {
    std::vector<std::string> out;
    for (uint32_t id : playing_) out.push_back(loaded_[id - 1].path);
    return out;
}

std::string RecordingAudioOutput::PlayingMusic() const {
    return musicPlaying_ ? loaded_[musicPlaying_ - 1].path : std::string();
}

}  // namespace ludo
