/*
 * Maps each sound identifier through a fixed table to a file and passes play and stop requests on
 * to an audio output. Awake claims the shared instance pointer and loads the files once, leaving
 * one handle per effect in an array indexed by the identifier's value. The music has a handle of
 * its own and its own operations. Starting a sound or the music reads a stored switch first, while
 * stopping does not. OnDestroy silences everything and gives the instance pointer up.
 */
#include "app/AudioManager.h"

#include "app/PreferenceManager.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"
#include "platform/ui/Tree.h"

namespace ludo {

namespace audio_detail {

struct SoundEntry {
    AUDIO id;
    std::string_view file;
    bool loops;
};

// One file per identifier, in identifier order (the index is the identifier's value).
constexpr std::array<SoundEntry, 19> kSounds{{
    {AUDIO::COLLECT_REWARD, "sounds/CollectReward.wav", false},
    {AUDIO::BUTTON_CLICK, "sounds/ButtonClick.wav", false},
    {AUDIO::DIALOG_OPEN, "sounds/DialogOpen.wav", false},
    {AUDIO::DICE_ROLL, "sounds/DiceRoll.wav", false},
    {AUDIO::MOVE_PAWN, "sounds/MovePawn.wav", false},
    {AUDIO::OPEN_PAWN, "sounds/OpenPawn.wav", false},
    {AUDIO::BITE_PAWN, "sounds/BitePawn.wav", false},
    {AUDIO::SAFE_PLACE, "sounds/SafePlace.wav", false},
    {AUDIO::PAWN_AT_WIN_BOX, "sounds/PawnAtWinBox.wav", false},
    {AUDIO::WIN_PLAYER, "sounds/WinPlayer.wav", false},
    {AUDIO::WARNING, "sounds/Warning.wav", false},
    {AUDIO::TURN, "sounds/Turn.wav", false},
    {AUDIO::CLOCK_TICK, "sounds/ClockTick.wav", false},
    {AUDIO::GAME_START_BEEP, "sounds/GameStartBeep.wav", false},
    {AUDIO::LETS_PLAY, "sounds/LetsPlay.wav", false},
    {AUDIO::SEARCHING_PLAYER, "sounds/SearchingPlayer.wav", true},
    {AUDIO::COLLECT_BET, "sounds/CollectBet.wav", false},
    {AUDIO::BEEP, "sounds/Beep.wav", false},
    {AUDIO::BACKGROUND_MUSIC, "sounds/BackgroundMusic.wav", true},
}};

// The lookups below index kSounds by the identifier's value without searching, so two swapped rows
// would play the wrong files. DICE_ROLL, for instance, sits at index 3 and must have the value 3.
// Being constexpr, the check runs in the static_assert and a misplaced row stops the build.
constexpr bool TableInOrder() {
    for (size_t i = 0; i < kSounds.size(); ++i)
        if (static_cast<size_t>(kSounds[i].id) != i) return false;
    return true;
}
static_assert(TableInOrder(), "kSounds must list the identifiers in value order");

}  // namespace audio_detail

using audio_detail::kSounds;

AudioManager::AudioManager(std::shared_ptr<AudioOutput> output) : output_(std::move(output)) {
    // A null output is replaced here, which lets the other methods dereference output_ without a
    // check.
    if (!output_) output_ = std::make_shared<RecordingAudioOutput>();
}

AudioManager::~AudioManager() {
    // Clears the pointer only when it refers to this object, so destroying a duplicate leaves the
    // live manager registered.
    if (instance_ == this) instance_ = nullptr;
}

AudioManager* AudioManager::instance() { return instance_; }

AudioManager* AudioManager::Create(std::shared_ptr<AudioOutput> output) {
    ScreenManager* screens = ScreenManager::CurrentOrNull();
    ui::Node* parent = screens ? screens->PersistentRoot() : ui::Tree::Current().Root();
    return parent->CreateChild("AudioManager")->AddBehaviour<AudioManager>(std::move(output));
}

bool AudioManager::IsSound(AUDIO audioType) {
    const int v = static_cast<int>(audioType);
    // The upper bound is the size of sounds_, so BACKGROUND_MUSIC (18) fails here although it has
    // a row in the table.
    return v >= 0 && v < kSoundCount;
}

std::string_view AudioManager::SoundFile(AUDIO audioType) {
    const int v = static_cast<int>(audioType);
    // The bound is the table's 19 rows, not kSoundCount: LoadSounds asks for BACKGROUND_MUSIC
    // through this method. Values outside the table give an empty view.
    if (v < 0 || v >= static_cast<int>(kSounds.size())) return {};
    return kSounds[static_cast<size_t>(v)].file;
}

bool AudioManager::IsLoopingSound(AUDIO audioType) {
    const int v = static_cast<int>(audioType);
    return v >= 0 && v < static_cast<int>(kSounds.size()) && kSounds[static_cast<size_t>(v)].loops;
}

void AudioManager::Awake() {
    // A duplicate returns before LoadSounds, so it loads no files and never takes over instance_.
    if (instance_ && instance_ != this) {
        GetNode()->Destroy();
        return;
    }
    instance_ = this;
    if (ScreenManager* screens = ScreenManager::CurrentOrNull()) screens->DontDestroyOnLoad(GetNode());
    LoadSounds();
}

void AudioManager::OnDestroy() {
    // A duplicate stops nothing here; if it was given the same output as the live manager,
    // stopping would cut off that manager's sounds.
    if (instance_ != this) return;
    for (SoundHandle s : sounds_) output_->Stop(s);
    if (output_->IsMusicPlaying()) output_->StopMusic();
    instance_ = nullptr;
}

void AudioManager::LoadSounds() {
    if (loaded_) return;
    // Set before the files are tried, so a failed load is not repeated and loadErrors_ gets at
    // most one entry per file.
    loaded_ = true;
    for (int i = 0; i < kSoundCount; ++i) {
        auto sound = output_->LoadSound(kSounds[static_cast<size_t>(i)].file);
        if (sound) {
            // When a file fails, its slot keeps the default handle and the loop goes on, so one
            // bad file does not cost the others.
            sounds_[static_cast<size_t>(i)] = *sound;
        } else {
            loadErrors_.push_back(sound.error());
            LogLine("AudioManager: sound left silent: " + sound.error());
        }
    }
    auto music = output_->LoadMusic(SoundFile(AUDIO::BACKGROUND_MUSIC));
    if (music) {
        music_ = *music;
    } else {
        loadErrors_.push_back(music.error());
        LogLine("AudioManager: music left silent: " + music.error());
    }
}

void AudioManager::Play(AUDIO audioType) {
    // The range test also protects the array index below, so it has to pass before sounds_ is
    // touched.
    if (!IsSound(audioType) || !PreferenceManager::GetAudioStatus()) return;
    output_->Play(sounds_[static_cast<size_t>(audioType)],
                  IsLoopingSound(audioType) ? Looping::Repeat : Looping::Once);
}

void AudioManager::Stop(AUDIO audioType) {
    if (!IsSound(audioType)) return;
    output_->Stop(sounds_[static_cast<size_t>(audioType)]);
}

bool AudioManager::IsPlaying(AUDIO audioType) const {
    return IsSound(audioType) && output_->IsPlaying(sounds_[static_cast<size_t>(audioType)]);
}

void AudioManager::PlayBackgroundSound() {
    // The switch is read only at the start; music already playing goes on until
    // StopBackgroundSound is called.
    if (!PreferenceManager::GetBackgroundAudioStatus()) return;
    output_->PlayMusic(music_, Looping::Repeat);
}

void AudioManager::StopBackgroundSound() { output_->StopMusic(); }

bool AudioManager::IsBackgroundSoundPlaying() const { return output_->IsMusicPlaying(); }

void AudioManager::PlayClickSound() {
    if (instance_) instance_->Play(AUDIO::BUTTON_CLICK);
}

}  // namespace ludo
