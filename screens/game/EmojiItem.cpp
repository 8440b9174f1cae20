/*
 * Turns an emoji type into a folder, the folder into twelve picture names, and shows those names
 * in turn on one image from a coroutine. Play refills sprites before it starts Animate, which
 * reads them once its delay is over. playing_ keeps the running coroutine so that a later Play can
 * stop it.
 */
#include "screens/game/EmojiItem.h"

#include <array>

namespace ludo {

std::string EmojiItem::Folder(Emoji emoji) {
    static constexpr std::array<const char*, 10> kFolders = {
        "Emoji/like_emoji",  "Emoji/kiss_emoji",  "Emoji/angry_emoji",   "Emoji/claping_emoji", "Emoji/cry_emoji",
        "Emoji/music_emoji", "Emoji/smile_emoji", "Emoji/oops_emoji", "Emoji/smoking_emoji", "Emoji/tea_emoji"};
    const int index = static_cast<int>(emoji);
    if (index < 0 || index >= static_cast<int>(kFolders.size())) return {};
    return kFolders[static_cast<size_t>(index)];
}

void EmojiItem::SetEmojiSprites(Emoji emojiType) {
    const std::string folder = Folder(emojiType);
    if (!folder.empty()) {
        type = emojiType;
        sprites.clear();
        for (int f = 0; f < FrameCount; ++f) {
            // Two digits and a terminating zero: f = 7 gives "07", f = 11 gives "11".
            const char frame[3] = {static_cast<char>('0' + f / 10), static_cast<char>('0' + f % 10), 0};
            sprites.push_back(folder + "/" + frame);
        }
    }
    if (ui::Image* icon = ImgIcon.Get(); icon && !sprites.empty()) icon->SetSprite(sprites.front());
}

void EmojiItem::Play(Emoji emojiType, std::function<void()> onComplete) {
    SetEmojiSprites(emojiType);
    if (sprites.empty()) return;
    OnComplete = std::move(onComplete);
    if (playing_) StopCoroutine(playing_);
    playing_ = StartCoroutine(Animate());
}

Routine EmojiItem::Animate() {
    co_await Wait(StartDelay);
    // A copy, so reloading sprites during the animation cannot invalidate the loop.
    const std::vector<std::string> frames = sprites;
    for (int loop = 0; loop < Repeats; ++loop) {
        for (const std::string& frame : frames) {
            if (ui::Image* icon = ImgIcon.Get()) icon->SetSprite(frame);
            co_await Wait(FrameSeconds);
        }
    }
    // Called through a local copy, which outlives the member if the callback destroys this object.
    if (auto done = OnComplete) done();  // may destroy this emoji's node
}

std::unique_ptr<ui::Behaviour> EmojiItem::Clone() const {
    // OnComplete and playing_ are not copied: a clone starts idle. ImgIcon names the source's
    // image until Remap.
    auto copy = std::make_unique<EmojiItem>();
    copy->ImgIcon = ImgIcon;
    copy->type = type;
    copy->sprites = sprites;
    return copy;
}

}  // namespace ludo
