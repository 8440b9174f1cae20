// The behaviour life cycle: order of Awake/OnEnable/Start/OnDisable/OnDestroy over a tree,
// hiding, destruction at the end of the frame, and what an owner's death ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Tree.h"

namespace ludo::ui {
namespace {

using Log = std::vector<std::string>;

// Records every life-cycle call as "<node>.<call>".
class Spy : public Behaviour {
public:
    // The log is borrowed and must outlive the node, because OnDestroy still writes to it.
    explicit Spy(Log* log, bool updates = false) : log_(log), updates_(updates) {}
    int updates = 0;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        // Calling the base Update takes the behaviour out of the per-frame walk. Plain spies rely
        // on this to bring UpdatingCount down to zero.
        if (!updates_) return Behaviour::Update();
        ++updates;
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    // Reads the name from the node, so the node must still be usable while OnDestroy runs.
    void Note(const char* what) { log_->push_back(GetNode()->Name() + "." + what); }
    Log* log_;
    bool updates_;
};

struct LifecycleFixture : ::testing::Test {
    Log log;  // outlives the tree, whose teardown still reports
    Engine engine;
    // Built on the engine, so it has to be declared after it: members are constructed in order and
    // destroyed in reverse.
    Tree tree{engine};

    // Panel { A { A1 }, B }, built detached, each with a spy.
    std::unique_ptr<Node> BuildPanel() {
        // No hook runs while the panel is detached; the log stays empty until AddChild takes
        // ownership and attaches it.
        auto panel = Node::Create("Panel");
        panel->AddBehaviour<Spy>(&log);
        Node* a = panel->CreateChild("A");
        a->AddBehaviour<Spy>(&log);
        a->CreateChild("A1")->AddBehaviour<Spy>(&log);
        panel->CreateChild("B")->AddBehaviour<Spy>(&log);
        return panel;
    }
};

TEST_F(LifecycleFixture, AttachingASubtreeWakesAndEnablesParentsFirstThenStartsNextFrame) {
    Node* panel = tree.Root()->AddChild(BuildPanel());
    // Awake and OnEnable run as a pair on each node before the walk goes down to its children; it
    // is not one pass of Awake followed by one of OnEnable.
    EXPECT_EQ(log, (Log{"Panel.Awake", "Panel.OnEnable", "A.Awake", "A.OnEnable", "A1.Awake", "A1.OnEnable",
                        "B.Awake", "B.OnEnable"}));
    log.clear();
    // Advancing by zero runs one frame without moving time, which is enough for the pending Start
    // calls.
    engine.Advance(0);
    EXPECT_EQ(log, (Log{"Panel.Start", "A.Start", "A1.Start", "B.Start"}));
    EXPECT_TRUE(panel->ActiveInHierarchy());
}

TEST_F(LifecycleFixture, HidingAParentDisablesChildrenFirstAndShowingAgainSkipsAwakeAndStart) {
    Node* panel = tree.Root()->AddChild(BuildPanel());
    engine.Advance(0);
    log.clear();
    panel->SetActive(false);
    // This is the exact reverse of the enabling order Panel, A, A1, B, so a child can still rely
    // on its parent during OnDisable.
    EXPECT_EQ(log, (Log{"B.OnDisable", "A1.OnDisable", "A.OnDisable", "Panel.OnDisable"}));
    EXPECT_FALSE(panel->Find("A/A1")->ActiveInHierarchy());
    log.clear();
    panel->SetActive(false);  // unchanged: nothing happens
    EXPECT_TRUE(log.empty());
    panel->SetActive(true);
    // Runs a frame so that a repeated Start would show up in the log.
    engine.Advance(0);
    EXPECT_EQ(log, (Log{"Panel.OnEnable", "A.OnEnable", "A1.OnEnable", "B.OnEnable"}));
}

TEST_F(LifecycleFixture, ABehaviourUnderAnInactiveNodeWakesOnlyWhenFirstShown) {
    Node* hidden = tree.Root()->CreateChild("Dialog");
    hidden->SetActive(false);
    hidden->AddBehaviour<Spy>(&log);
    // A whole frame passes while the node is hidden, which shows that Awake is held back too, not
    // only OnEnable.
    engine.Advance(1);
    EXPECT_TRUE(log.empty());
    hidden->SetActive(true);
    engine.Advance(0);
    EXPECT_EQ(log, (Log{"Dialog.Awake", "Dialog.OnEnable", "Dialog.Start"}));
}

TEST_F(LifecycleFixture, DestroyWaitsForTheEndOfTheFrameThenDisablesAndDestroysChildrenFirst) {
    Node* panel = tree.Root()->AddChild(BuildPanel());
    NodeRef ref = panel;
    NodeRef child = panel->Find("A/A1");
    engine.Advance(0);
    log.clear();
    // Only queues the node. Pointers to it stay usable until the frame's delete stage.
    panel->Destroy();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ref.Get(), panel);  // still there until the delete stage
    engine.Advance(0);
    // Two full passes over the subtree: every OnDisable comes before the first OnDestroy, so no
    // node is destroyed while another is still enabled.
    EXPECT_EQ(log, (Log{"B.OnDisable", "A1.OnDisable", "A.OnDisable", "Panel.OnDisable", "B.OnDestroy",
                        "A1.OnDestroy", "A.OnDestroy", "Panel.OnDestroy"}));
    EXPECT_FALSE(ref);
    // Destroy was called on Panel alone, yet references to its descendants must turn null as well.
    EXPECT_FALSE(child);
}

TEST_F(LifecycleFixture, ANodeRefStaysNullWhenTheSlotIsReused) {
    NodeRef gone = tree.Root()->CreateChild("Old");
    gone->Destroy();
    engine.Advance(0);
    // The new node may take the slot that Old left. A reference that looked only at the slot would
    // then wrongly resolve to New.
    Node* fresh = tree.Root()->CreateChild("New");
    EXPECT_FALSE(gone);
    EXPECT_EQ(NodeRef(fresh).Get(), fresh);
}

TEST_F(LifecycleFixture, DisablingOneBehaviourCallsOnlyItsOwnHooks) {
    Node* panel = tree.Root()->AddChild(BuildPanel());
    auto* spy = panel->Find("A")->GetBehaviour<Spy>();
    log.clear();
    spy->SetEnabled(false);
    // Repeating the current state must not call the hook again. A1 is absent from the log too,
    // since switching off one behaviour does not hide its node.
    spy->SetEnabled(false);
    spy->SetEnabled(true);
    EXPECT_EQ(log, (Log{"A.OnDisable", "A.OnEnable"}));
}

TEST_F(LifecycleFixture, UpdateRunsEveryFrameOnlyWhileEnabledAndAfterStart) {
    Node* n = tree.Root()->CreateChild("Ticker");
    auto* spy = n->AddBehaviour<Spy>(&log, true);
    // Each Step is a single frame. The first one runs Start and then already an Update, so two
    // steps give two updates.
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(spy->updates, 2);
    n->SetActive(false);
    engine.Step(0.1);
    EXPECT_EQ(spy->updates, 2);
    // Hiding removes the behaviour from the walk altogether instead of skipping it each frame.
    EXPECT_EQ(tree.UpdatingCount(), 0);
}

TEST_F(LifecycleFixture, BehavioursWithoutUpdateLeaveTheFrameWalkSoAdvanceCanJump) {
    tree.Root()->AddChild(BuildPanel());
    // The first frame gives every spy one Update; that call reaches the base version and removes
    // it from the walk.
    engine.Advance(0.1);
    EXPECT_EQ(tree.UpdatingCount(), 0);
    const uint64_t before = engine.Time().frameCount;
    engine.Advance(600);
    // With nothing to update each frame, 600 seconds pass in at most two frames.
    EXPECT_LE(engine.Time().frameCount - before, 2u);
}

// Adds to one counter from two sources, a coroutine and a repeating call, so ticks grows by 2 per
// second while both run and by 1 when only one is left.
class Worker : public Behaviour {
public:
    int ticks = 0;
    RoutineHandle routine;
    void Begin() {
        // A lambda coroutine's captures live in the closure and not in the coroutine frame, so the
        // closure has to exist for as long as the routine runs.
        routine = StartCoroutine([this]() -> Routine {
            // Never finishes by itself; it ends only when the behaviour is hidden or destroyed.
            for (;;) {
                co_await Wait(1);
                ++ticks;
            }
        });
        InvokeRepeating("Tick", 1, 1, [this] { ++ticks; });
    }
};

TEST_F(LifecycleFixture, HidingStopsRoutinesButKeepsScheduledCalls) {
    Node* n = tree.Root()->CreateChild("Worker");
    auto* w = n->AddBehaviour<Worker>();
    w->Begin();
    engine.Advance(2);
    EXPECT_EQ(w->ticks, 4);
    n->SetActive(false);
    EXPECT_FALSE(w->IsRunning(w->routine));
    engine.Advance(2);
    // Only the repeating call is left, adding one tick per second: 4 + 2 = 6.
    EXPECT_EQ(w->ticks, 6);
    EXPECT_FALSE(w->StartCoroutine([]() -> Routine { co_return; }));  // refused while hidden
}

TEST_F(LifecycleFixture, DestroyingTheOwnerEndsItsRoutinesAndCalls) {
    Node* n = tree.Root()->CreateChild("Worker");
    auto* w = n->AddBehaviour<Worker>();
    w->Begin();
    // Copied out first, because the worker that holds the handle is gone by the time it is
    // checked.
    const RoutineHandle h = w->routine;
    engine.Advance(1);
    n->Destroy();
    engine.Advance(0);
    EXPECT_FALSE(engine.IsRunning(h));
    EXPECT_FALSE(engine.IsInvoking(w));  // `w` is only compared, never dereferenced
}

class SelfDestroyer : public Behaviour {
public:
    explicit SelfDestroyer(Log* log) : log_(log) {}

protected:
    void OnEnable() override {
        // Changing the tree inside a walk must not disturb the walk.
        GetNode()->Parent()->CreateChild("Late")->AddBehaviour<Spy>(log_);
        // Destruction is only queued, so it is fine for the node to ask for it from inside its own
        // hook.
        GetNode()->Destroy();
    }

private:
    Log* log_;
};

TEST_F(LifecycleFixture, CallbacksMayChangeTheTreeDuringAWalk) {
    auto panel = Node::Create("Panel");
    panel->CreateChild("X")->AddBehaviour<SelfDestroyer>(&log);
    panel->CreateChild("Y")->AddBehaviour<Spy>(&log);
    Node* p = tree.Root()->AddChild(std::move(panel));
    engine.Advance(0);
    // Late joins a panel that is already active, so it wakes at once, in the middle of the walk
    // and ahead of Y. Start follows the order of waking. X logs nothing because it is not a Spy.
    EXPECT_EQ(log, (Log{"Late.Awake", "Late.OnEnable", "Y.Awake", "Y.OnEnable", "Late.Start", "Y.Start"}));
    EXPECT_EQ(p->Find("X"), nullptr);
    EXPECT_NE(p->Find("Late"), nullptr);
}

TEST_F(LifecycleFixture, TearingDownTheTreeDestroysEverythingOnce) {
    Log local;
    {
        Engine e2;
        // Declared after the engine, so at the closing brace the tree goes first and its teardown
        // writes to the log outside the block.
        Tree t2(e2);
        t2.Root()->CreateChild("Manager")->AddBehaviour<Spy>(&local);
    }
    // There is no Start entry because no frame ever ran.
    EXPECT_EQ(local, (Log{"Manager.Awake", "Manager.OnEnable", "Manager.OnDisable", "Manager.OnDestroy"}));
}

}  // namespace
}  // namespace ludo::ui
