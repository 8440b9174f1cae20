// Engine layer: the cost of virtual time with sparse work, of frames full of tweens, and of
// routine wake-ups, scheduled calls and a UI draw walk.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/screens/Runtime.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Renderer.h"

namespace {

using namespace ludo;

// An hour of virtual time with 100 repeating timers (periods 1..100 s): cost per fired call.
void BM_VirtualAdvanceSparseCalls(benchmark::State& state) {
    int64_t fired = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = std::make_unique<Runtime>();
        int owner = 0;
        for (int i = 1; i <= 100; ++i)
            rt->engine.InvokeRepeating(&owner, "Timer" + std::to_string(i), i, i, [&fired] { ++fired; });
        state.ResumeTiming();
        rt->engine.Advance(3600);
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    state.counters["calls"] = benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VirtualAdvanceSparseCalls)->Unit(benchmark::kMillisecond);

Routine Ticker(int* count) {
    for (;;) {
        co_await Wait(0.35);
        ++*count;
    }
}

// A thousand routines each waiting 0.35 s in a loop: cost per resume.
void BM_RoutineWakeUps(benchmark::State& state) {
    Runtime rt;
    int count = 0, owner = 0;
    for (int i = 0; i < 1000; ++i) rt.engine.StartCoroutine(&owner, Ticker(&count));
    for (auto _ : state) rt.engine.Advance(0.35);
    state.counters["resumes"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoutineWakeUps);

// `range` node tweens running: cost of one 60 fps frame.
void BM_TweenFrame(benchmark::State& state) {
    Runtime rt;
    for (int i = 0; i < state.range(0); ++i) {
        ui::Node* n = rt.tree.Root()->CreateChild("Pawn");
        Tween::Scale(n, 1.08f, 0.3).SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) rt.engine.Step(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenFrame)->Arg(16)->Arg(1000);

// A screen-sized tree (30 panels x 20 widgets) drawn into the recorder.
void BM_DrawWalk(benchmark::State& state) {
    Runtime rt;
    for (int p = 0; p < 30; ++p) {
        ui::Node* panel = rt.tree.Root()->CreateChild("Panel");
        panel->AddBehaviour<ui::Image>("panel");
        for (int w = 0; w < 20; ++w) {
            ui::Node* n = panel->CreateChild("Widget");
            n->AddBehaviour<ui::Image>("icon");
            n->CreateChild("Label")->AddBehaviour<ui::Text>("Label");
        }
    }
    ui::RecordingRenderer renderer;
    for (auto _ : state) {
        rt.tree.Draw(renderer);
        benchmark::DoNotOptimize(renderer.commands.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(renderer.commands.size()));
}
BENCHMARK(BM_DrawWalk);

}  // namespace
