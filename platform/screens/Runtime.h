#pragma once
// Runtime: the engine layer in one object, built in dependency order and torn down in reverse:
// engine (clock, calls, routines), tweens, node tree, screens. Tests and the apps make one:
//
//   Runtime rt;                                     // virtual clock: rt.engine.Advance(1.5)
//   Runtime app(Engine::ClockKind::Real);           // real clock: app.engine.Run()
#include "platform/screens/ScreenManager.h"
#include "platform/time/Engine.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Tree.h"

namespace ludo {

struct Runtime {
    explicit Runtime(Engine::ClockKind clock = Engine::ClockKind::Virtual) : engine(clock) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Engine engine;
    TweenManager tweens{engine};
    ui::Tree tree{engine};
    ScreenManager screens{tree};
};

}  // namespace ludo
