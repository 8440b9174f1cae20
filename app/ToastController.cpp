/*
 * Builds the hidden toast template and runs each toast as a tween sequence on a copy of it.
 * ShowToast clears away what toastObjectList_ still refers to, then clones the template, records
 * the clone and starts its animation. With auto-hide, a callback at the end of the sequence takes
 * the clone off the list and destroys it.
 */
#include "app/ToastController.h"

#include <algorithm>

#include "app/DialogBuilder.h"
#include "platform/time/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"

namespace ludo {

ToastController* ToastController::Build(ui::Node* parent) {
    namespace dui = dialog_ui;
    ui::Image* panel = dui::AddImage(parent, "goToast", dui::kToastBackground, {920, 150});
    ui::Node* toast = panel->GetNode();
    toast->SetAnchors({0.5f, 0}, {0.5f, 0});
    toast->SetAnchoredPosition(0, 330);
    panel->SetRaycastTarget(false);  // a toast never takes a press meant for the screen
    toast->AddBehaviour<ui::CanvasGroup>()->SetBlocksRaycasts(false);
    ui::Text* text = dui::AddText(toast, "TxtToast", "", 42, {840, 120}, {}, dui::kTitleColour);
    text->SetBestFit(true, 24, 42);
    toast->SetActive(false);
    return parent->AddBehaviour<ToastController>(toast);
}

ui::Node* ToastController::CurrentToast() const {
    // An entry may refer to a node that is gone or already being destroyed; such entries are
    // passed over.
    for (const ui::NodeRef& ref : toastObjectList_)
        if (ui::Node* n = ref.Get(); n && !n->IsDestroying()) return n;
    return nullptr;
}

void ToastController::ShowToast(std::string_view Message, bool IsAutoHide) {
    ui::Node* original = goToast_.Get();
    // The parent is needed too, because the copy is added beside the template.
    if (!original || !original->Parent()) {
        LogLine("ToastController: no toast template; toast dropped: " + std::string(Message));
        return;
    }
    for (const ui::NodeRef& ref : toastObjectList_) {
        if (ui::Node* old = ref.Get()) {
            // The old toast's tweens are stopped before its node goes, so they do not go on
            // working on it.
            Tween::Kill(old);
            old->Destroy();
        }
    }
    toastObjectList_.clear();

    ui::Node* toast = original->Parent()->AddChild(original->Clone(), original->SiblingIndex() + 1);
    toast->SetActive(true);
    toastObjectList_.push_back(toast);

    if (auto* text = toast->GetBehaviourInChildren<ui::Text>()) text->SetText(std::string(Message));
    if (auto* group = toast->GetBehaviour<ui::CanvasGroup>()) group->SetAlpha(1);
    toast->SetLocalScale(StartScale);

    Sequence s = Tween::NewSequence(toast);
    s.Append(Tween::Scale(toast, 1.0f, GrowSeconds).SetEase(Ease::OutBounce));
    if (!IsAutoHide) return;
    const ui::NodeRef ref(toast);
    // These steps take 0.35 + 3 + 0.35 = 3.7 s together with the growing. The callback therefore
    // runs much later and holds references, not raw pointers, as the controller or the toast may
    // be gone by then.
    s.AppendInterval(ShowSeconds)
        .Append(Tween::Fade(toast, 0, FadeSeconds).SetEase(Ease::Linear))
        .AppendCallback([self = ui::Ref<ToastController>(this), ref] {
            if (ToastController* c = self.Get()) {
                auto& list = c->toastObjectList_;
                list.erase(std::remove(list.begin(), list.end(), ref), list.end());
            }
            if (ui::Node* n = ref.Get()) n->Destroy();
        });
}

}  // namespace ludo
