// Temporaries inside a co_await expression live until the routine resumes and die exactly once.
// (g++ 12 destroys them twice and frees memory that is still in use; the presets use clang.)
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/time/Engine.h"

namespace ludo {
namespace {

struct Shared {
    bool done = false;
};

Routine Child(std::shared_ptr<Shared> s, std::function<void()> callback) {
    co_await Wait(0.1);
    callback();
}

Routine AwaitsAChildWithACapturingCallback(std::shared_ptr<Shared> s, long* countAfter) {
    co_await Child(s, [s] { s->done = true; });
    *countAfter = s.use_count();
}

Routine WaitsOnACapturingPredicate(std::shared_ptr<Shared> s, long* countAfter) {
    co_await WaitUntil([s] { return s->done; });
    *countAfter = s.use_count();
}

TEST(RoutineTemporaries, an_awaited_routine_and_a_predicate_keep_their_captures_alive_and_release_them_once) {
    Engine engine;
    int owner = 0;
    auto shared = std::make_shared<Shared>();

    long afterChild = -1;
    engine.StartCoroutine(&owner, AwaitsAChildWithACapturingCallback(shared, &afterChild));
    engine.Advance(1);
    EXPECT_TRUE(shared->done);
    EXPECT_EQ(afterChild, 2);  // this test's pointer and the routine's parameter
    EXPECT_EQ(shared.use_count(), 1);

    shared->done = false;
    long afterPredicate = -1;
    engine.StartCoroutine(&owner, WaitsOnACapturingPredicate(shared, &afterPredicate));
    shared->done = true;
    engine.Advance(1);
    EXPECT_EQ(afterPredicate, 2);
    EXPECT_EQ(shared.use_count(), 1);
}

}  // namespace
}  // namespace ludo
