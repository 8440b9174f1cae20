// A whole four-computer local match through the real match controller, seats, dice and pawns
// of the "_Game" screen, on the engine's virtual clock: what ludo-sim and replays run. The
// screen is built once and shown again for each match (a new match starts when it is shown);
// BM_LocalMatch4Rebuild builds the screen anew each time, as loading "_Game" does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "game/GameScreen.h"
#include "game/HeadlessMatch.h"
#include "game/LGameController.h"
#include "platform/time/Engine.h"
#include "platform/ui/Tree.h"

namespace {

using namespace ludo;

// The assets folder beside this source's folder (CMake compiles with absolute paths).
std::string AssetsDir() {
    const char* env = std::getenv("LUDO_ASSETS_DIR");
    if (env && *env) return env;
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    return (here.parent_path() / "assets").string();
}

const rules::BoardAsset* Board() {
    static const std::shared_ptr<const rules::BoardAsset> board = [] {
        auto loaded = LoadGameBoard(AssetsDir());
        return loaded ? *loaded : std::shared_ptr<const rules::BoardAsset>();
    }();
    return board.get();
}

// The engine and node tree a headless match runs on (no screen manager, no tweens).
struct Headless {
    Engine engine;
    ui::Tree tree{engine};
};

std::unique_ptr<HeadlessMatch> FourComputers(Headless& runtime) {
    auto shell = std::make_unique<StoredMatchShell>();
    shell->table = ComputerTable(4);
    shell->players = ComputerSeats(4, shell->profile.UserId, true);
    return std::make_unique<HeadlessMatch>(runtime.engine, runtime.tree, *Board(), std::move(shell));
}

void BM_LocalMatch4(benchmark::State& state) {
    if (!Board()) {
        state.SkipWithError("board asset not found");
        return;
    }
    Headless runtime;
    auto match = FourComputers(runtime);
    std::uint64_t seed = 1;
    int64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = runtime.engine.Time().frameCount;
        match->Restart(seed++);
        if (!match->RunToEnd()) state.SkipWithError("a match did not end");
        frames += static_cast<int64_t>(runtime.engine.Time().frameCount - before);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_match"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
}
BENCHMARK(BM_LocalMatch4)->Unit(benchmark::kMillisecond);

void BM_LocalMatch4Rebuild(benchmark::State& state) {
    if (!Board()) {
        state.SkipWithError("board asset not found");
        return;
    }
    Headless runtime;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        auto match = FourComputers(runtime);
        match->Start(seed++);
        if (!match->RunToEnd()) state.SkipWithError("a match did not end");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocalMatch4Rebuild)->Unit(benchmark::kMillisecond);

}  // namespace
