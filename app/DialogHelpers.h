#pragma once
// Small presentation helpers of the dialogs and panels.
//   ButtonPopController   on press the control shrinks to 0.95 in 0.05 s; on release it grows
//                         back to 1 in 0.05 s.
//   ButtonAnimation       every 5 s the control's scale gives one shake (0.1 s, strength 0.5,
//                         randomness 0.5), for as long as it is shown.
//   ButtonFilterToggle    a button used as a two-state switch: isOn shows ImgOn or ImgOff; each
//                         press plays the click sound and flips the state.
//   GridHeightController  height = rows x cell height, rows = children / columns rounded up.
//   VerticalLayoutHeightController  height = the heights of the visible children + 100,
//                         recomputed when the number of visible children changes.
// Each sits on the node it acts on. Main thread only.
#include <memory>

#include "platform/tween/TweenManager.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"

namespace ludo {

class ButtonPopController final : public ui::Behaviour {
public:
    static constexpr float PressedScale = 0.95f;
    static constexpr double Seconds = 0.05;
    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<ButtonPopController>(*this); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ListenerId press_ = 0;
    ListenerId release_ = 0;
};

class ButtonAnimation final : public ui::Behaviour {
public:
    static constexpr double IntervalSeconds = 5;
    static constexpr double ShakeSeconds = 0.1;
    static constexpr float Strength = 0.5f;
    static constexpr float Randomness = 0.5f;
    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<ButtonAnimation>(*this); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Sequence shaking_;
    ui::Vec2 restScale_{1, 1};
};

class ButtonFilterToggle final : public ui::Behaviour {
public:
    // `imgOn` / `imgOff`: the pictures of the two states (either may be null).
    ButtonFilterToggle(bool initialOn, ui::Node* imgOn, ui::Node* imgOff);

    bool isOn() const { return isOn_; }
    // Sets the state and shows its picture; reports a change through onValueChanged.
    void SetIsOn(bool on);
    Event<bool> onValueChanged;

    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<ButtonFilterToggle>(*this); }
    void Remap(const ui::CloneContext& context) override;

protected:
    void Awake() override { ShowState(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowState();

    ui::NodeRef imgOn_;
    ui::NodeRef imgOff_;
    bool isOn_ = false;
    ListenerId click_ = 0;
};

class GridHeightController final : public ui::Behaviour {
public:
    GridHeightController(int columnCount, float cellHeight) : columns_(columnCount), cellHeight_(cellHeight) {}
    // Sets the height now.
    void Refresh();
    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<GridHeightController>(*this); }

protected:
    void OnEnable() override { Refresh(); }
    void Update() override;

private:
    int columns_;
    float cellHeight_;
    int lastCount_ = -1;
};

class VerticalLayoutHeightController final : public ui::Behaviour {
public:
    static constexpr float ExtraHeight = 100;
    void Refresh();
    std::unique_ptr<ui::Behaviour> Clone() const override {
        return std::make_unique<VerticalLayoutHeightController>(*this);
    }

protected:
    void OnEnable() override { Refresh(); }
    void Update() override;

private:
    int VisibleChildren() const;
    int lastVisible_ = -1;
};

}  // namespace ludo
