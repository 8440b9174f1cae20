#pragma once
// GameStartController: the 3-2-1 start countdown of a local match. Showing its panel runs it
// (the panel comes to the front first):
//   each of 3, 2, 1 lasts 0.9 s: its picture at full opacity and scale 1, fading to 0.2 in
//   0.5 s after a pause of 0.4 s while the scale goes to (0.7, 0.5) over the whole 0.9 s;
//   at 0 the count picture fades out in 0.2 s, the words "Game" and "Start" appear at their
//   start marks and move to their end marks in 0.5 s, fade out 1.3 s after the count reached 0
//   (in 0.7 s), and then the whole panel hides itself.
// Hiding the panel earlier ends the countdown; showing it again starts over. Main thread only.
#include <array>
#include <string>

#include "platform/time/Routine.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class GameStartController final : public ui::Behaviour {
public:
    static constexpr double CountSeconds = 0.9;     // one count, picture to picture
    static constexpr double CountPause = 0.4;       // before the count picture fades
    static constexpr double CountFadeSeconds = 0.5;
    static constexpr float CountFadedAlpha = 0.2f;
    static constexpr ui::Vec2 CountEndScale{0.7f, 0.5f};
    static constexpr double CountOutSeconds = 0.2;  // the picture's fade at 0
    static constexpr double WordsMoveSeconds = 0.5;
    static constexpr double WordsHoldSeconds = 1.3;  // from 0 to the words' fade
    static constexpr double WordsFadeSeconds = 0.7;

    ui::Image* TimerCount = nullptr;
    std::array<std::string, 3> sprites;  // pictures for 3, 2, 1
    ui::Image* Game = nullptr;
    ui::Image* StartWord = nullptr;  // the node "Start"
    ui::Node* GamePositionStart = nullptr;
    ui::Node* GamePositionEnd = nullptr;
    ui::Node* StartPositionStart = nullptr;
    ui::Node* StartPositionEnd = nullptr;

    // Builds the countdown's parts into `panel` (the screen's GameStartPanel) and puts the
    // controller on it.
    static GameStartController* Build(ui::Node* panel);

    // The count on screen: 3, 2, 1, then 0 once the words show.
    int CurrentCount() const { return count_; }

    void SetActive(bool value);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Countdown();
    void StopAnimations();

    int count_ = 0;
};

}  // namespace ludo
