// ludo-sim: plays whole local matches headless, every seat a computer player, through the real
// match controller, seats, dice and pawns of the "_Game" screen on the engine's virtual clock.
//
//   ludo-sim --games N --players 2|3|4 --seed S [--trace FILE] [--json] [--rebuild] [--assets DIR]
//
// The same seed plays the same games. The summary gives games, completed, turns, rolls and
// virtual seconds per game, wall time, games per second and each seat's rank counts; --json
// prints it as one JSON object. --trace writes the matches as JSON lines (see game/MatchTrace.h).
// The screen is built once and shown again for each game (a new match starts each time it is
// shown); --rebuild builds it anew for every game instead.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/json/Json.h"
#include "game/GameScreen.h"
#include "game/HeadlessMatch.h"
#include "game/LGameController.h"
#include "game/MatchObserver.h"
#include "game/MatchTrace.h"
#include "platform/time/Engine.h"
#include "platform/ui/Tree.h"

namespace {

using namespace ludo;

// The defaults hold for options that are not given. An empty `trace` means that no trace is
// written, and an empty `assets` leaves the choice to FindAssets.
struct Options {
    int games = 1;
    int players = 4;
    std::uint64_t seed = 1;
    std::string trace;
    bool json = false;
    std::string assets;
    bool rebuild = false;  // build the screen anew for every game (as loading "_Game" does)
};

constexpr const char* kUsage =
    "usage: ludo-sim --games N --players 2|3|4 --seed S [--trace FILE] [--json] [--rebuild] [--assets DIR]\n"
    "  --games N      matches to play (every seat a computer player)\n"
    "  --players P    2, 3 or 4 seats\n"
    "  --seed S       the dice seed; the same seed plays the same games\n"
    "  --trace FILE   every match as JSON lines (board, start, turn, roll, move, capture, rank, end)\n"
    "  --json         the summary as one JSON object\n"
    "  --rebuild      build the game screen anew for every match\n"
    "  --assets DIR   the assets folder (default: the source tree's)\n"
    "  --help         this text\n";

// Exit code 2 marks a bad command line, as against 1 for a run that failed. As it never returns,
// the callers need no path for a value they could not get.
[[noreturn]] void Usage(const std::string& problem) {
    std::fprintf(stderr, "ludo-sim: %s\n%s", problem.c_str(), kUsage);
    std::exit(2);
}

long long ParseNumber(const char* text, const char* option, long long min, long long max) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    // `end == text` catches a text without digits, and `*end` catches trailing characters as in
    // "10x". errno matters for the seed: strtoll clamps an overflow to the largest long long,
    // which is also the seed's upper limit and would pass the range check.
    if (errno != 0 || end == text || *end != '\0' || v < min || v > max)
        Usage(std::string("bad value for ") + option + ": " + text);
    return v;
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves `i` on, so the loop does not read the value as an option. The next argument is
        // taken whatever it looks like, even if it begins with dashes.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) Usage(std::string("missing value for ") + name);
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (a == "--games")
            o.games = static_cast<int>(ParseNumber(value("--games"), "--games", 0, 100000000));
        else if (a == "--players")
            o.players = static_cast<int>(ParseNumber(value("--players"), "--players", 2, 4));
        else if (a == "--seed")
            o.seed = static_cast<std::uint64_t>(ParseNumber(value("--seed"), "--seed", 0, 0x7fffffffffffffffLL));
        else if (a == "--trace")
            o.trace = value("--trace");
        else if (a == "--json")
            o.json = true;
        else if (a == "--rebuild")
            o.rebuild = true;
        else if (a == "--assets")
            o.assets = value("--assets");
        else
            Usage("unknown option " + a);
    }
    return o;
}

std::string FindAssets(const std::string& given) {
    if (!given.empty()) return given;
    // Relative to the working directory, and tried before the folder set at build time. The path
    // that is returned last is not checked here; a wrong one shows up when main loads the board.
    if (std::filesystem::exists("assets/board/board.json")) return "assets";
#ifdef LUDO_ASSETS_DIR
    return LUDO_ASSETS_DIR;
#else
    return "assets";
#endif
}

// Counts turns and rolls and forwards everything to the trace when there is one.
class SimObserver final : public MatchObserver {
public:
    // The trace may be null and is not owned; it must outlive the observer.
    explicit SimObserver(MatchTrace* trace) : trace_(trace) {}
    // Both counters run on over all games, because main uses one observer for the whole run and
    // divides at the end.
    long long turns = 0;
    long long rolls = 0;

    void OnMatchStart(const LGameController& m) override {
        if (trace_) trace_->OnMatchStart(m);
    }
    void OnTurnStart(const LGameController& m, const LTurnModel& t) override {
        ++turns;
        if (trace_) trace_->OnTurnStart(m, t);
    }
    void OnDiceRolled(const LGameController& m, const DiceRollData& r) override {
        ++rolls;
        if (trace_) trace_->OnDiceRolled(m, r);
    }
    void OnMoveStart(const LGameController& m, const std::string& u, int p, int f, int t) override {
        if (trace_) trace_->OnMoveStart(m, u, p, f, t);
    }
    void OnCapture(const LGameController& m, const std::string& b, const std::string& v, int p, int f) override {
        if (trace_) trace_->OnCapture(m, b, v, p, f);
    }
    void OnRank(const LGameController& m, const std::string& u, int r) override {
        if (trace_) trace_->OnRank(m, u, r);
    }
    void OnMatchEnd(const LGameController& m, const std::vector<LWinningDataModel>& res) override {
        if (trace_) trace_->OnMatchEnd(m, res);
    }

private:
    MatchTrace* trace_;
};

// Gives each game its own dice seed from the run's seed and the game's number alone, so game 5 is
// the same with --games 6 as with --games 100. The steps after the first can each be undone (a
// shift with xor, or a multiplication by an odd number), so two games of one run cannot get the
// same seed. Unsigned arithmetic wraps, as intended here.
std::uint64_t GameSeed(std::uint64_t seed, int game) {
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(game) + 1;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Ranks 1..players, each once, in the order of the result list.
bool ValidRanks(const std::vector<LWinningDataModel>& result, int players) {
    // With the right number of lines, every rank in range and none seen twice, each rank must
    // occur exactly once.
    if (static_cast<int>(result.size()) != players) return false;
    std::vector<bool> seen(static_cast<size_t>(players) + 1, false);
    int last = 0;
    for (const auto& line : result) {
        // The range is tested first because the rank then serves as an index into `seen`. The
        // comparison with `last` asks for rising order: ranks 1, 3, 2 fail at the 2.
        if (line.Rank < 1 || line.Rank > players || seen[static_cast<size_t>(line.Rank)] || line.Rank < last) return false;
        seen[static_cast<size_t>(line.Rank)] = true;
        last = line.Rank;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    // Loaded before the trace is opened, since opening it empties an existing file: a run without
    // a board leaves an earlier trace as it was.
    auto board = LoadGameBoard(FindAssets(options.assets));
    if (!board) {
        std::fprintf(stderr, "ludo-sim: cannot read the board: %s\n", board.error().c_str());
        return 1;
    }
    std::FILE* traceFile = nullptr;
    std::unique_ptr<MatchTrace> trace;
    if (!options.trace.empty()) {
        traceFile = std::fopen(options.trace.c_str(), "wb");
        if (!traceFile) {
            std::fprintf(stderr, "ludo-sim: cannot write %s\n", options.trace.c_str());
            return 1;
        }
        trace = std::make_unique<MatchTrace>(traceFile);
        // The board goes into the trace once, ahead of all games.
        trace->WriteBoard(**board, LGameController::GetBoardColorOrder(0));
    }

    // A match needs the engine and the node tree only (no screen changes, no tweens).
    Engine engine;
    ui::Tree tree{engine};
    SimObserver observer(trace.get());
    long long completed = 0;
    double virtualSeconds = 0;
    // One row for each of the four seat positions, even with fewer players, and one column for
    // each rank, with rank 1 in column 0.
    std::vector<std::vector<long long>> rankCounts(4, std::vector<long long>(static_cast<size_t>(options.players), 0));
    const auto wallStart = std::chrono::steady_clock::now();

    // Sets up a table with computer players in every seat and hands the shell over to the match,
    // which runs on the shared engine and tree.
    auto newMatch = [&] {
        auto shell = std::make_unique<StoredMatchShell>();
        shell->table = ComputerTable(options.players);
        shell->players = ComputerSeats(options.players, shell->profile.UserId, true);
        return std::make_unique<HeadlessMatch>(engine, tree, **board, std::move(shell));
    };
    // Declared after the engine, the tree and the observer it works with, so it is destroyed
    // before them.
    std::unique_ptr<HeadlessMatch> match;
    for (int g = 0; g < options.games; ++g) {
        if (options.rebuild || !match) {
            // The old match has to go first: assigning alone would build the new one while the old
            // was still on the same tree.
            match.reset();
            match = newMatch();
        }
        // Called before the observer is passed to Restart, so the trace knows the game's number
        // before that game's events arrive.
        if (trace) trace->BeginGame(g, engine.Time().time);
        match->Restart(GameSeed(options.seed, g), &observer);
        const bool ended = match->RunToEnd();
        // The engine's clock runs on from game to game, so a game's length is the difference from
        // its own start. Games that do not end properly count here too.
        virtualSeconds += engine.Time().time - match->StartTime();
        const auto& result = match->Controller().Result();
        // A game counts as completed only if it ran to its end and left a full, ordered ranking;
        // otherwise its ranks are left out of the table.
        if (ended && ValidRanks(result, options.players)) {
            ++completed;
            for (const auto& line : result)
                if (line.Pos >= 0 && line.Pos < 4) ++rankCounts[static_cast<size_t>(line.Pos)][static_cast<size_t>(line.Rank - 1)];
        }
    }
    const double frames = static_cast<double>(engine.Time().frameCount);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (traceFile) std::fclose(traceFile);

    // Avoids a division by zero for --games 0, which ParseOptions accepts.
    const double games = options.games > 0 ? options.games : 1;
    json::Json summary;
    summary["games"] = options.games;
    summary["players"] = options.players;
    summary["seed"] = options.seed;
    summary["completed"] = completed;
    summary["turns_per_game"] = static_cast<double>(observer.turns) / games;
    summary["rolls_per_game"] = static_cast<double>(observer.rolls) / games;
    summary["virtual_seconds_per_game"] = virtualSeconds / games;
    summary["frames_per_game"] = frames / games;
    summary["wall_seconds"] = wall;
    summary["games_per_second"] = wall > 0 ? options.games / wall : 0.0;
    json::Json ranks = json::Json::object();
    for (size_t pos = 0; pos < rankCounts.size(); ++pos) {
        // Tells which positions are in play: all with four players, 0 to 2 with three, and 0 and 2
        // with two. The others are left out of the summary instead of appearing as rows of zeros.
        const bool seated = options.players == 4 || (options.players == 3 && pos < 3) || (options.players == 2 && pos % 2 == 0);
        if (seated) ranks[std::to_string(pos)] = rankCounts[pos];
    }
    summary["rank_counts"] = ranks;
    if (options.json) {
        std::cout << summary.dump() << "\n";
    } else {
        std::cout << "games " << options.games << ", completed " << completed << ", players " << options.players << "\n"
                  << "turns/game " << summary["turns_per_game"].get<double>() << ", rolls/game "
                  << summary["rolls_per_game"].get<double>() << ", virtual s/game "
                  << summary["virtual_seconds_per_game"].get<double>() << "\n"
                  << "wall " << wall << " s, " << summary["games_per_second"].get<double>() << " games/s\n"
                  << "rank counts by seat: " << ranks.dump() << "\n";
    }
    // A single game that was not completed makes the exit code 1, so a script can use a run as a
    // check.
    return completed == options.games ? 0 : 1;
}
