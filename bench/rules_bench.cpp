// Cost of the move rules per decision, over many random positions: the referee makes one such
// decision per pawn click, the computer opponent one per roll, a simulation millions.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/rules/ClassicBoard.h"
#include "core/rules/ComputerRules.h"
#include "core/rules/PawnRules.h"

namespace {

using namespace ludo::rules;

struct Position {
    BoardPawns board;
    int color;
    int dice;
};

// Pawns spread over yard, ring, home column and win box, as in a match under way.
const std::vector<Position>& RandomPositions() {
    static const std::vector<Position> positions = [] {
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> square(-1, TotalPosition);
        std::uniform_int_distribution<int> dice(1, 6);
        std::uniform_int_distribution<int> color(0, kColorCount - 1);
        std::bernoulli_distribution inYard(0.3);
        std::vector<Position> out(4096);
        for (Position& p : out) {
            for (auto& seat : p.board)
                for (int& pawn : seat) pawn = inYard(random) ? kYardPosition : square(random);
            p.color = color(random);
            p.dice = dice(random);
        }
        return out;
    }();
    return positions;
}

void BM_MovablePawns(benchmark::State& state) {
    const auto& positions = RandomPositions();
    std::size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i++ & 4095];
        const MovablePawns movable = FindMoveablePawns(p.board[p.color], p.dice);
        benchmark::DoNotOptimize(movable);
        benchmark::DoNotOptimize(IsSingleChoice(p.board[p.color], movable));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_MovablePawns);

void BM_CaptureTest(benchmark::State& state) {
    const auto& positions = RandomPositions();
    const BoardTopology& topology = ClassicBoard();
    std::size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i++ & 4095];
        const int landing = topology.CellAt(p.color, p.board[p.color][0]);
        benchmark::DoNotOptimize(FindInsecurePawns(topology, p.board, p.color, landing));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_CaptureTest);

// One move decision as the referee makes it: the movable pawns for the roll, then the chosen
// move (here the first movable pawn) worked out with its capture test.
void BM_RulesDecision(benchmark::State& state) {
    const auto& positions = RandomPositions();
    const BoardTopology& topology = ClassicBoard();
    std::size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i++ & 4095];
        const MovablePawns movable = FindMoveablePawns(p.board[p.color], p.dice);
        if (!movable.empty()) benchmark::DoNotOptimize(ResolveMove(topology, p.board, p.color, movable.First(), p.dice));
        benchmark::DoNotOptimize(movable);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RulesDecision);

// Every candidate move worked out, as a player that weighs all its options would.
void BM_RulesDecisionAllMoves(benchmark::State& state) {
    const auto& positions = RandomPositions();
    const BoardTopology& topology = ClassicBoard();
    std::size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i++ & 4095];
        for (int pawn : FindMoveablePawns(p.board[p.color], p.dice))
            benchmark::DoNotOptimize(ResolveMove(topology, p.board, p.color, pawn, p.dice));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RulesDecisionAllMoves);

void BM_ComputerChoice(benchmark::State& state) {
    const auto& positions = RandomPositions();
    const BoardTopology& topology = ClassicBoard();
    std::size_t i = 0;
    for (auto _ : state) {
        const Position& p = positions[i++ & 4095];
        benchmark::DoNotOptimize(ChooseComputerPawn(topology, p.board, p.color, p.dice));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ComputerChoice);

}  // namespace
