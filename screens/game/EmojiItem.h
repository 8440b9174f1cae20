#pragma once
// EmojiItem: one animated emoji. SetEmojiSprites(type) takes the frames of the type's folder
// ("Emoji/like_emoji/00" .. "/11"; a type above 9 keeps the frames already loaded) and shows
// the first. Play(emojiType, OnComplete) loads that type's frames, waits 0.05 s, shows the
// frames in order, one every 0.02 s, three times over, and then calls OnComplete; with no
// frames it does nothing. A new Play ends the one running. The emoji flight of an online match
// plays copies of the screen's template (Clone keeps the behaviour). Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "core/wire/Enums.h"
#include "platform/time/Routine.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class EmojiItem final : public ui::Behaviour {
public:
    static constexpr int FrameCount = 12;  // frames in each emoji folder
    static constexpr double StartDelay = 0.05;
    static constexpr double FrameSeconds = 0.02;
    static constexpr int Repeats = 3;

    ui::Ref<ui::Image> ImgIcon;
    Emoji type = Emoji::Like;
    std::vector<std::string> sprites;
    std::function<void()> OnComplete;

    // The frames' folder of an emoji type ("Emoji/like_emoji"); empty above 9.
    static std::string Folder(Emoji emoji);

    void SetEmojiSprites(Emoji emojiType);
    void Play(Emoji emojiType, std::function<void()> onComplete);
    bool IsPlaying() const { return IsRunning(playing_); }

    std::unique_ptr<ui::Behaviour> Clone() const override;
    void Remap(const ui::CloneContext& context) override { ImgIcon = context.Map(ImgIcon); }

private:
    Routine Animate();

    RoutineHandle playing_;
};

}  // namespace ludo
