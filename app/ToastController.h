#pragma once
// ToastController: short messages over everything. At most one toast is visible: a new one
// destroys every toast still on screen at once (nothing is queued), then a copy of the template
// (goToast: a panel with one text and a CanvasGroup) is made next to it, shown at full opacity,
// and grown from scale 0.6 to 1 in 0.35 s (bounce-out). With auto-hide it then stays 3 s, fades
// out in 0.35 s (linear) and is destroyed; without, it stays until the next toast.
// The dialog manager hosts the app's toast (ApplicationManager::ShowToast reaches it); the game
// screen's message bar uses its own ToastController on its own template. Main thread only.
#include <string_view>
#include <vector>

#include "platform/ui/Behaviour.h"

namespace ludo {

class ToastController final : public ui::Behaviour {
public:
    static constexpr double GrowSeconds = 0.35;
    static constexpr double ShowSeconds = 3;
    static constexpr double FadeSeconds = 0.35;
    static constexpr float StartScale = 0.6f;

    // The app's toast template (hidden, near the bottom of the screen) as the last child of
    // `parent`, with the controller on `parent`.
    static ToastController* Build(ui::Node* parent);

    explicit ToastController(ui::Node* goToast) : goToast_(goToast) {}

    void ShowToast(std::string_view Message, bool IsAutoHide = true);
    // The toasts on screen (at most one).
    const std::vector<ui::NodeRef>& ToastObjectList() const { return toastObjectList_; }
    // The toast on screen, or null.
    ui::Node* CurrentToast() const;
    ui::Node* Template() const { return goToast_.Get(); }

private:
    ui::NodeRef goToast_;
    std::vector<ui::NodeRef> toastObjectList_;
};

}  // namespace ludo
