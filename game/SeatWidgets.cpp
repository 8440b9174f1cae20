/*
 * Shows, hides and animates the hand, the turn banner and the ready button. The hand and the
 * banner stop any running motion and return to their rest state before a new one starts, so
 * nothing continues from halfway. The ready button pulses only while it waits for a press.
 */
#include "game/SeatWidgets.h"

#include "game/BoardColor.h"
#include "game/Motion.h"

namespace ludo {

void HandIcon::SetPosition(bool IsLeft, ui::Vec2 handPosition, ui::Vec2 anim) {
    left_ = IsLeft;
    if (image) image->SetSprite(std::string(IsLeft ? GamePictures::HandLeft : GamePictures::HandRight));
    restPosition = handPosition;
    animPosition = anim;
    Motion::Stop(GetNode());
    GetNode()->SetAnchoredPosition(restPosition);
}

void HandIcon::SetActive(bool value) {
    Motion::Stop(GetNode());
    GetNode()->SetAnchoredPosition(restPosition);
    if (value) {
        GetNode()->SetActive(true);
        // Only the x of animPosition is used here, so the y passed to SetPosition does not affect
        // the swing.
        Motion::SwingX(GetNode(), animPosition.x, 0.3);
    } else {
        GetNode()->SetActive(false);
    }
}

void YourTurnItem::SetActive(bool value) {
    Motion::Stop(GetNode());
    GetNode()->SetLocalScale(1);
    GetNode()->SetActive(value);
    if (value) Motion::PulseScale(GetNode(), 1.0f, 1.12f, 0.5);
}

void ButtonReady::SetActive(bool value) {
    if (value) {
        GetNode()->SetActive(true);
        // Showing the button starts it as not ready, whatever IsReady held when it was hidden.
        SetIsReady(false);
    } else {
        Motion::Stop(GetNode());
        GetNode()->SetActive(false);
    }
}

// Picture and caption offer the next action, not the present state: a ready button shows the
// cancel picture.
void ButtonReady::SetIsReady(bool value) {
    IsReady = value;
    if (value) {
        Motion::Stop(GetNode());
        GetNode()->SetLocalScale(1);
        if (image) image->SetSprite(ImgCancel);
        if (caption) caption->SetText("Cancel To Play");
    } else {
        Motion::PulseScale(GetNode(), 1.0f, 1.07f, 0.5);
        if (image) image->SetSprite(ImgReady);
        if (caption) caption->SetText("Press To Play Game!");
    }
}

}  // namespace ludo
