// Screens loaded by name, persistent objects, app pause and quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screens/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {
namespace {

using Log = std::vector<std::string>;

// Loads named screens through a Runtime and checks the swap of trees, persistence, pause and quit
// by a shared log of lifecycle calls. Each screen builder puts a Recorder on its controller node,
// and the recorder appends "node.event" lines to the fixture's log, so the order of the lines is
// the order of the callbacks. A load request only takes effect when the engine advances, so a test
// has to call Advance after LoadScreen before it looks at the result.
class Recorder : public ui::Behaviour {
public:
    explicit Recorder(Log* log) : log_(log) {}

protected:
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Note("Quit"); }

private:
    void Note(const char* what) { log_->push_back(GetNode()->Name() + "." + what); }
    // Not owned. The log has to outlive each recorder, because OnDisable and OnDestroy still write
    // to it during teardown.
    Log* log_;
};

struct ScreensFixture : ::testing::Test {
    // Declared before the runtime so that it is destroyed after it; behaviours that go down with
    // the runtime can still write here.
    Log log;
    Runtime rt;

    void SetUp() override {
        for (const char* name : {"_Splash", "_Login", "_Lobby"}) {
            // The name is captured by value because the loop variable is gone when the builder
            // runs; the pointer itself stays valid as it points to a string literal.
            rt.screens.Register(name, [this, name](ui::Node& root) {
                // Dropping the first character turns "_Lobby" into "LobbyController".
                ui::Node* controller = root.CreateChild(std::string(name).substr(1) + "Controller");
                controller->AddBehaviour<Recorder>(&log);
                ui::Node* button = controller->CreateChild("BtnLogin");
                button->AddBehaviour<ui::Image>();
                button->AddBehaviour<ui::Button>();
            });
        }
    }
};

TEST_F(ScreensFixture, LoadingAScreenReplacesTheOldTreeAtTheEndOfTheFrameAndReportsTheChange) {
    std::vector<std::string> changes;
    rt.screens.onScreenChanged.AddListener(
        [&](const std::string& from, const std::string& to) { changes.push_back(from + ">" + to); });
    ASSERT_TRUE(rt.screens.LoadScreen("_Splash").ok());
    EXPECT_EQ(rt.screens.ActiveScreenName(), "");
    // An advance of zero seconds still runs a frame, which is enough to carry out the swap.
    rt.engine.Advance(0);
    EXPECT_EQ(rt.screens.ActiveScreenName(), "_Splash");
    ASSERT_TRUE(rt.screens.LoadScreen("_Lobby").ok());
    rt.engine.Advance(0);
    EXPECT_EQ(changes, (std::vector<std::string>{">_Splash", "_Splash>_Lobby"}));
    // The old controller is disabled and destroyed before the new one is enabled, so the two
    // screens are never enabled together.
    EXPECT_EQ(log, (Log{"SplashController.OnEnable", "SplashController.OnDisable", "SplashController.OnDestroy",
                        "LobbyController.OnEnable"}));
    EXPECT_EQ(rt.tree.FindAll("SplashController").size(), 0u);
    EXPECT_NE(ui::FindVisible("LobbyController/BtnLogin"), nullptr);
}

TEST_F(ScreensFixture, AnUnknownScreenIsRefusedAndChangesNothing) {
    ASSERT_TRUE(rt.screens.LoadScreen("_Login").ok());
    rt.engine.Advance(0);
    const Result<void> r = rt.screens.LoadScreen("_Game");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.error().find("_Game"), std::string::npos);
    // One more frame shows that the refused request left nothing pending.
    rt.engine.Advance(1);
    EXPECT_EQ(rt.screens.ActiveScreenName(), "_Login");
}

TEST_F(ScreensFixture, TheLastRequestOfAFrameWins) {
    ASSERT_TRUE(rt.screens.LoadScreen("_Login").ok());
    ASSERT_TRUE(rt.screens.LoadScreen("_Lobby").ok());
    rt.engine.Advance(0);
    EXPECT_EQ(rt.screens.ActiveScreenName(), "_Lobby");
    // The _Login request is replaced before the frame ends, so its controller is never enabled and
    // leaves no line.
    EXPECT_EQ(log, (Log{"LobbyController.OnEnable"}));
}

TEST_F(ScreensFixture, PersistentObjectsSurviveEveryScreenChangeAndDrawAbove) {
    ASSERT_TRUE(rt.screens.LoadScreen("_Splash").ok());
    rt.engine.Advance(0);
    ui::Node* manager = rt.screens.ScreenRoot()->CreateChild("ApplicationManager");
    manager->AddBehaviour<Recorder>(&log);
    int ticks = 0;
    manager->GetBehaviour<Recorder>()->InvokeRepeating("Tick", 1, 1, [&] { ++ticks; });
    // The manager was created under the screen root and would go with _Splash on the next load
    // without this call.
    rt.screens.DontDestroyOnLoad(manager);
    for (const char* name : {"_Login", "_Lobby", "_Login"}) {
        ASSERT_TRUE(rt.screens.LoadScreen(name).ok());
        rt.engine.Advance(1);
    }
    EXPECT_TRUE(manager->GetRef());
    EXPECT_TRUE(manager->ActiveInHierarchy());
    // Three passes of one second at a period of one second give three ticks, so the repeating call
    // lived through each swap.
    EXPECT_EQ(ticks, 3);
    EXPECT_GT(rt.screens.PersistentRoot()->SiblingIndex(), rt.screens.ScreenRoot()->SiblingIndex());
    for (const std::string& line : log) EXPECT_NE(line, "ApplicationManager.OnDestroy");
}

TEST_F(ScreensFixture, PauseResumeAndQuitReachEveryEnabledBehaviour) {
    ASSERT_TRUE(rt.screens.LoadScreen("_Lobby").ok());
    rt.engine.Advance(0);
    log.clear();
    int quits = 0;
    rt.screens.onQuitRequested.AddListener([&] { ++quits; });
    rt.screens.SetApplicationPaused(true);
    rt.screens.SetApplicationPaused(false);
    rt.screens.Quit();
    // The second request has no effect: one Quit line and one listener call are expected in total.
    rt.screens.Quit();
    EXPECT_EQ(log, (Log{"LobbyController.Pause", "LobbyController.Resume", "LobbyController.Quit"}));
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace ludo
