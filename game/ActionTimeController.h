#pragma once
// ActionTimeController: the turn-timer ring of a seat. Started with a total and a remaining
// time, it fills on every fixed step, gives its warning once when the elapsed time (rounded to
// whole seconds, halves to even) reaches three quarters of the total (rounded the same way) and
// times out when the elapsed time reaches the total. It is enabled only while it ticks, so an
// idle ring asks the engine for no fixed steps. Main thread only.
#include <functional>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class ActionTimeController : public ui::Behaviour {
public:
    double AnimationTimeFrame = 0;  // elapsed seconds
    double TotalActionTime = 0;     // seconds
    bool IsActiveTimer = false;
    bool IsStartWarnTime = false;   // the warning was given
    std::function<void()> OnWarning;
    std::function<void()> OnTimeOut;
    ui::Image* ring = nullptr;      // radial fill

    void OnStartActionTime(std::function<void()> _OnWarning, std::function<void()> _OnTimeOut, double _ActionTime,
                           double _RemainingTime);
    // Stops ticking (the ring keeps its fill).
    void StopTimer();
    void HideStar() {}
    float Fill() const { return ring ? ring->FillAmount() : fill_; }

    // Rounds to whole seconds with halves going to the even number (2.5 -> 2, 7.5 -> 8).
    static double RoundHalfEven(double seconds);

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    double startElapsed_ = 0;
    long long steps_ = 0;
    float fill_ = 0;
};

}  // namespace ludo
