#pragma once
// Selectables: widgets a user presses. Button (onClick), Toggle (isOn, onValueChanged, groups).
// A press counts only while the widget is interactable, enabled, active in the tree, and no
// CanvasGroup above it forbids interaction.
#include <memory>
#include <vector>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"

namespace ludo::ui {

class Selectable : public Behaviour {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Interactable, enabled, active in the tree and allowed by the canvas groups above.
    bool IsInteractable() const;

protected:
    Selectable() = default;
    Selectable(const Selectable&) = default;

private:
    bool interactable_ = true;
};

class Button : public Selectable {
public:
    Event<> onClick;
    // Fired on pointer down / up over the button (press animations); also when not interactable.
    Event<> onPress;
    Event<> onRelease;

    // Runs the click listeners if the button can be pressed now; returns whether it ran them.
    bool Tap();

    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<Button>(*this); }

protected:
    bool OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;
};

class ToggleGroup;

class Toggle : public Selectable {
public:
    ~Toggle() override;
    // Reports every change of isOn, including a partner switched off by its group.
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    // Sets the state and reports a change; in a group, turning on switches the partners off
    // (their reports come first), and the last one on stays on unless the group allows none.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    // Flips the state as a user tap would; returns false when the toggle cannot be pressed.
    bool Tap();

    ToggleGroup* Group() const { return group_; }
    void SetGroup(ToggleGroup* group);
    // Shown while on (the check mark); optional.
    void SetGraphic(Node* graphic);
    Node* Graphic() const { return graphic_.Get(); }

    std::unique_ptr<Behaviour> Clone() const override;
    void Remap(const CloneContext& context) override;

protected:
    bool OnPointerDown(const PointerEvent& e) override { return true; }
    void OnPointerClick(const PointerEvent& e) override { Tap(); }

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowGraphic();

    ToggleGroup* group_ = nullptr;
    NodeRef graphic_;
    bool isOn_ = false;
};

class ToggleGroup : public Behaviour {
public:
    ~ToggleGroup() override;
    bool AllowSwitchOff() const { return allowSwitchOff_; }
    void SetAllowSwitchOff(bool on) { allowSwitchOff_ = on; }
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;  // the toggles that are on
    const std::vector<Toggle*>& Toggles() const { return toggles_; }
    void SetAllTogglesOff(bool notify = true);

    std::unique_ptr<Behaviour> Clone() const override;

private:
    friend class Toggle;
    void NotifyToggleOn(Toggle* toggle, bool notify);

    std::vector<Toggle*> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace ludo::ui
