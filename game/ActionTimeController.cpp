/*
 * Drives a seat's countdown from a count of fixed steps. OnStartActionTime stores the callbacks
 * and the starting offset and enables the behaviour; FixedUpdate then derives elapsed time, ring
 * fill, warning and time-out from that count until StopTimer disables it.
 */
#include "game/ActionTimeController.h"

#include <cmath>

namespace ludo {

double ActionTimeController::RoundHalfEven(double seconds) {
    // Snap away the drift of summed fixed steps so that 10.5 stays 10.5.
    const double x = std::round(seconds * 1e6) / 1e6;
    const double r = std::floor(x);
    const double diff = x - r;
    if (diff > 0.5) return r + 1;
    if (diff < 0.5) return r;
    return std::fmod(r, 2.0) == 0 ? r : r + 1;
}

void ActionTimeController::Awake() {
    // A timer started before Awake stays enabled.
    if (!IsActiveTimer) SetEnabled(false);
}

void ActionTimeController::OnStartActionTime(std::function<void()> _OnWarning, std::function<void()> _OnTimeOut,
                                             double _ActionTime, double _RemainingTime) {
    OnWarning = std::move(_OnWarning);
    OnTimeOut = std::move(_OnTimeOut);
    TotalActionTime = _ActionTime;
    // A total of 15 with 10 remaining starts at 5 elapsed.
    startElapsed_ = _ActionTime - _RemainingTime;
    AnimationTimeFrame = startElapsed_;
    steps_ = 0;
    fill_ = 0;
    if (ring) ring->SetFillAmount(0);
    IsActiveTimer = true;
    IsStartWarnTime = false;
    SetEnabled(true);
}

void ActionTimeController::StopTimer() {
    IsActiveTimer = false;
    SetEnabled(false);
}

void ActionTimeController::FixedUpdate() {
    if (!IsActiveTimer) return;
    ++steps_;
    // Elapsed from the step count rather than a running sum keeps long turns exact.
    AnimationTimeFrame = startElapsed_ + static_cast<double>(steps_) * Time().fixedDeltaTime;
    fill_ = TotalActionTime > 0 ? static_cast<float>(AnimationTimeFrame / TotalActionTime) : 1.0f;
    if (ring) ring->SetFillAmount(fill_);
    // For a total of 30 the threshold 22.5 rounds to 22, which 21.5 elapsed already reaches.
    if (!IsStartWarnTime && RoundHalfEven(AnimationTimeFrame) >= RoundHalfEven(0.75 * TotalActionTime)) {
        IsStartWarnTime = true;
        if (OnWarning) OnWarning();
    }
    if (AnimationTimeFrame + 1e-9 >= TotalActionTime) {
        // Stopping first lets the callback start a new turn without it being stopped afterwards.
        StopTimer();
        if (OnTimeOut) {
            // Runs a copy, since a restart inside the callback replaces OnTimeOut.
            auto timeOut = OnTimeOut;
            timeOut();
        }
    }
}

}  // namespace ludo
