/*
 * Shows and hides a dialog by switching its root node's activity, either inside the callbacks
 * handed to the open and close animations or at once after killing the panel's tweens. OnEnable
 * and OnDisable attach and detach the button handlers recorded in bindings_, so a subclass that
 * overrides either must call the base version as well.
 */
#include "app/DialogBase.h"

#include "app/AnimationController.h"
#include "app/AudioManager.h"
#include "platform/tween/Tween.h"

namespace ludo {

void DialogBase::InitDialog() {
    ui::Node* root = GetNode();
    if (!root) return;
    root->SetAsLastSibling();
    // The callback looks the root up again when it runs, so a root that is gone by then is
    // skipped.
    const ui::NodeRef ref(root);
    AnimationController::OpenAnimate(MainPanel(), OpenStyle, [ref] {
        if (ui::Node* n = ref.Get()) n->SetActive(true);
    });
}

void DialogBase::HideDialog() {
    ui::Node* root = GetNode();
    if (!root) return;
    if (!root->ActiveSelf()) {
        if (ui::Node* panel = MainPanel()) Tween::Kill(panel);  // an open not yet started stays closed
        return;
    }
    const ui::NodeRef ref(root);
    AnimationController::CloseAnimate(MainPanel(), CloseStyle, [ref] {
        if (ui::Node* n = ref.Get()) n->SetActive(false);
    });
}

void DialogBase::ShowNow() {
    ui::Node* root = GetNode();
    if (!root) return;
    if (ui::Node* panel = MainPanel()) {
        // A close in flight must not hide the dialog again, nor leave it shrunk.
        Tween::Kill(panel);
        panel->SetLocalScale(1);
        // Only x returns to the centre; y keeps its current value, so a panel placed higher or
        // lower stays there.
        panel->SetAnchoredPosition(0, panel->AnchoredPosition().y);
    }
    root->SetAsLastSibling();
    root->SetActive(true);
}

void DialogBase::HideNow() {
    if (ui::Node* panel = MainPanel()) Tween::Kill(panel);  // a pending open would show it again
    if (ui::Node* root = GetNode()) root->SetActive(false);
}

bool DialogBase::IsShown() const { return GetNode() && GetNode()->ActiveSelf(); }

void DialogBase::Bind(ui::Button* button, std::function<void()> action) {
    BindSilent(button, [action = std::move(action)] {
        AudioManager::PlayClickSound();
        if (action) action();
    });
}

void DialogBase::BindSilent(ui::Button* button, std::function<void()> action) {
    if (!button) return;
    // The listener id is kept beside the button because UnbindAll needs both to detach the
    // handler.
    bindings_.push_back({ui::Ref<ui::Button>(button), button->onClick.AddListener(std::move(action))});
}

void DialogBase::UnbindAll() {
    for (Binding& b : bindings_)
        if (ui::Button* button = b.button.Get()) button->onClick.RemoveListener(b.id);
    bindings_.clear();
}

void DialogBase::OnEnable() {
    UnbindAll();  // never twice: a dialog shown again binds afresh
    BindButtons();
}

void DialogBase::OnDisable() { UnbindAll(); }

}  // namespace ludo
