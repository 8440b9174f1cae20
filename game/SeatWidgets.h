#pragma once
// Small widgets of the seats and the game screen: the pointing hand (HandIcon), the turn banner
// (YourTurnItem) and the ready button of private tables (ButtonReady). Each only changes what
// is drawn. Main thread only.
#include <string>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class HandIcon : public ui::Behaviour {
public:
    ui::Image* image = nullptr;
    ui::Vec2 restPosition;
    ui::Vec2 animPosition;

    // Picks the left or right hand, rests at `handPosition` and swings towards `anim`.
    void SetPosition(bool IsLeft, ui::Vec2 handPosition, ui::Vec2 anim);
    void SetActive(bool value);
    bool IsLeft() const { return left_; }

private:
    bool left_ = false;
};

class YourTurnItem : public ui::Behaviour {
public:
    void SetActive(bool value);
};

class ButtonReady : public ui::Behaviour {
public:
    std::string ImgReady;
    std::string ImgCancel;
    ui::Image* image = nullptr;
    ui::Text* caption = nullptr;
    bool IsReady = false;

    void SetActive(bool value);
    void SetIsReady(bool value);
};

}  // namespace ludo
