#pragma once
// Shared vocabulary of the frame loop: owners, "never" and the time facts of a frame.
#include <cstdint>
#include <limits>

namespace ludo {

// Who a scheduled call, routine or tween belongs to. Any stable address will do (a behaviour,
// a node, a manager); Engine::ReleaseOwner(owner) ends everything it owns.
using Owner = const void*;

// A due time that never comes.
inline constexpr double kNever = std::numeric_limits<double>::infinity();

// Tolerance of time comparisons: sums of frame lengths drift by far less than this.
inline constexpr double kTimeEpsilon = 1e-9;

// Time facts of the current frame (Engine::Time()). All values in seconds.
struct TimeFacts {
    double time = 0;                  // scaled time at the start of this frame
    double deltaTime = 0;             // scaled length of this frame
    double unscaledTime = 0;          // time ignoring the time scale
    double unscaledDeltaTime = 0;     // frame length ignoring the time scale (clamped on a real clock)
    double realtimeSinceStartup = 0;  // clock time since the engine started; never scaled or clamped
    double fixedTime = 0;             // scaled time of the last fixed step
    double fixedDeltaTime = 0.02;     // length of one fixed step
    double timeScale = 1;             // scale applied to this frame
    uint64_t frameCount = 0;          // frames run so far (the current frame's number)
    uint64_t fixedStepCount = 0;      // fixed steps run so far
};

}  // namespace ludo
