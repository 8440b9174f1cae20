#pragma once
// AnimationController: the open and close animations that every dialog and panel of the app
// uses, so they all move alike. Base duration Speed (0.35 s):
//   open  Pop         scale 0.5 -> 1 in Speed, back-out (overshoot)
//   open  Left/Right  from one screen width to the left (right) to x 0 in Speed, back-out
//   close Pop         scale to 1.05 in Speed/2, back-in; then scale to 0.5 in Speed/2 while the
//                     panel's picture fades to 0.2 in Speed/1.5; OnClose when the shrink ends
//   close Left/Right  slide one screen width to the left (right) in Speed, back-in; OnClose
// Opening stops the panel's running animations first (so a close in flight never hides a dialog
// that was opened again) and runs OnOpen as the animation starts (Pop: when its first frame
// runs; slides: at once, after the panel was put off screen). The animations belong to the
// panel: destroying it ends them without running their callbacks. Main thread only.
#include <functional>

#include "core/wire/Enums.h"
#include "platform/ui/Behaviour.h"

namespace ludo {

class AnimationController {
public:
    // Base duration of every open and close animation, in seconds.
    static constexpr double Speed = 0.35;

    static void OpenAnimate(ui::Node* panel, AnimationStyle OpenStyle, std::function<void()> OnOpen);
    static void CloseAnimate(ui::Node* panel, AnimationStyle CloseStyle, std::function<void()> OnClose);
    // Scale 0.9 -> 1 in Speed, back-out (the pop of panels that open without OpenAnimate).
    static void PopDialog(ui::Node* panel);

    // Width of the canvas the panel is drawn on (design units): how far the slides go.
    static float ScreenWidth(const ui::Node* panel);

    AnimationController() = delete;
};

// PopDialog: a panel marked with it pops (AnimationController::PopDialog) each time it is shown.
class PopDialog final : public ui::Behaviour {
public:
    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<PopDialog>(*this); }

protected:
    void OnEnable() override;
};

}  // namespace ludo
