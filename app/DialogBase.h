#pragma once
// DialogBase: the pattern every dialog of the app follows. The behaviour sits on the dialog's
// root node, whose activity is the dialog's visibility; MainPanel is the part that animates.
//   InitDialog  brings the dialog to the front of its siblings, starts the open animation of
//               OpenStyle and shows the dialog in its OnOpen.
//   HideDialog  starts the close animation of CloseStyle and hides the dialog in its OnClose.
//   ShowNow / HideNow do the same without animation (HideNow also ends a pending open).
// Button handlers are attached each time the dialog is shown (BindButtons, through Bind, which
// plays the click sound before the action) and all of them are removed when it is hidden.
// Main thread only.
#include <functional>
#include <vector>

#include "core/wire/Enums.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class DialogBase : public ui::Behaviour {
public:
    void InitDialog();
    void HideDialog();
    void ShowNow();
    void HideNow();
    // True while the dialog's root is active (it may be animating closed).
    bool IsShown() const;

    ui::Node* MainPanel() const { return mainPanel_.Get(); }
    AnimationStyle OpenStyle = AnimationStyle::Pop;
    AnimationStyle CloseStyle = AnimationStyle::Pop;

protected:
    explicit DialogBase(ui::Node* mainPanel) : mainPanel_(mainPanel) {}

    // Attach the button handlers with Bind; runs each time the dialog becomes visible.
    virtual void BindButtons() {}
    // Runs `action` on a tap of the button, after the click sound.
    void Bind(ui::Button* button, std::function<void()> action);
    // Runs `action` on a tap, without the click sound.
    void BindSilent(ui::Button* button, std::function<void()> action);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Binding {
        ui::Ref<ui::Button> button;
        ListenerId id = 0;
    };
    void UnbindAll();

    ui::NodeRef mainPanel_;
    std::vector<Binding> bindings_;
};

}  // namespace ludo
