#pragma once
// GameMessage: the match's message bar.
//   ShowToast(Message, IsAutoHide)  hides a waiting message if one is shown, then shows a toast
//       exactly like the app's toast (one at a time: a new one replaces the old at once; with
//       auto-hide it goes after 3 s) on this panel's own template.
//   ShowGameWaitingToast(Message, WaitSeconds)  shows the waiting panel with the message. With
//       WaitSeconds above 0 it counts down: each second it plays the clock tick and shows the
//       message followed by the seconds left, from WaitSeconds down to 0; after showing 0 it
//       stops and the panel stays. A new waiting message always ends the previous countdown.
//   HideGameWaitingToast  stops the countdown and hides the panel.
// Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/Routine.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class ToastController;

class GameMessage final : public ui::Behaviour {
public:
    ui::Node* Toast = nullptr;  // the toast template (hidden)
    ui::Node* GameWaitingToastPanel = nullptr;
    ui::Text* TxtWaitingMessage = nullptr;
    bool IsEnableGameToast = true;

    // Builds the toast template and the waiting panel into `bar` (the screen's message bar) and
    // puts the controller on it.
    static GameMessage* Build(ui::Node* bar);
    explicit GameMessage(ToastController* toast) : toast_(toast) {}

    void ShowToast(std::string_view Message, bool IsAutoHide = true);
    void ShowGameWaitingToast(std::string_view Message, int WaitSeconds);
    void HideGameWaitingToast();
    bool IsWaitingShown() const;
    // The toasts on screen (at most one).
    const std::vector<ui::NodeRef>& ToastObjectList() const;
    ToastController* Toasts() const { return toast_; }

private:
    Routine Countdown(std::string message, int seconds);

    ToastController* toast_ = nullptr;
    RoutineHandle countdown_;
};

}  // namespace ludo
