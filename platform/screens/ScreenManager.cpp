/*
 * Keeps one named screen in the tree and swaps it for another. LoadScreen only notes a registered
 * name; Deferred later takes that name and has Build destroy the old tree, run the factory and
 * attach the result. The constructor attaches the manager to the tree's engine and the destructor
 * detaches it, so tree and engine must outlive it. Pause, focus and quit are handed to the tree as
 * broadcasts.
 */
#include "platform/screens/ScreenManager.h"

#include <cassert>

#include "platform/time/Log.h"

namespace ludo {

namespace {
ScreenManager* g_currentScreens = nullptr;

std::unique_ptr<ui::Node> FullCanvasNode(std::string name) {
    auto n = ui::Node::Create(std::move(name));
    n->StretchToParent();
    return n;
}
}  // namespace

ScreenManager::ScreenManager(ui::Tree& tree) : tree_(tree) {
    screenRoot_ = tree_.Root()->AddChild(FullCanvasNode("Screen"));
    persistentRoot_ = tree_.Root()->AddChild(FullCanvasNode("DontDestroyOnLoad"));
    tree_.GetEngine().AttachSystem(this);
    // Managers chain through previous_: making B while A lives makes B current, and destroying B
    // makes A current again.
    previous_ = g_currentScreens;
    g_currentScreens = this;
}

ScreenManager::~ScreenManager() {
    tree_.GetEngine().DetachSystem(this);
    if (g_currentScreens == this) g_currentScreens = previous_;
}

ScreenManager& ScreenManager::Current() {
    assert(g_currentScreens && "no ScreenManager exists; construct one (or a Runtime) first");
    return *g_currentScreens;
}

ScreenManager* ScreenManager::CurrentOrNull() { return g_currentScreens; }

void ScreenManager::Register(std::string name, Factory factory) { factories_[std::move(name)] = std::move(factory); }

bool ScreenManager::IsRegistered(std::string_view name) const { return factories_.find(name) != factories_.end(); }

Result<void> ScreenManager::LoadScreen(std::string_view name) {
    if (!IsRegistered(name)) return MakeError("no screen is registered as \"" + std::string(name) + "\"");
    pending_ = std::string(name);
    return {};
}

void ScreenManager::Deferred() {
    if (pending_.empty()) return;
    // The name is taken out before Build runs, so a LoadScreen called by the factory or by a
    // handler is kept for the next Deferred instead of being cleared afterwards.
    std::string name = std::move(pending_);
    pending_.clear();
    Build(name);
}

void ScreenManager::Build(const std::string& name) {
    auto it = factories_.find(name);
    if (it == factories_.end()) return;
    // The old tree goes first, so its OnDisable / OnDestroy run before the new screen wakes.
    if (ui::Node* old = screenRoot_.Get()) {
        old->Destroy();
        tree_.Deletions();
    }
    auto root = FullCanvasNode("Screen");
    ui::Node& building = *root;
    const Factory factory = it->second;  // a copy: the factory may register screens
    factory(building);
    screenRoot_ = tree_.Root()->AddChild(std::move(root), 0);
    // active_ changes before the event, so a handler that asks ActiveScreenName() already gets the
    // new name.
    const std::string previous = std::exchange(active_, name);
    onScreenChanged.Invoke(previous, active_);
}

void ScreenManager::DontDestroyOnLoad(ui::Node* node) {
    ui::Node* persistent = persistentRoot_.Get();
    if (!node || !persistent || node->IsChildOf(persistent)) return;
    if (!node->Parent()) {
        assert(false && "DontDestroyOnLoad needs a node of the tree; AddChild it first");
        LogLine("DontDestroyOnLoad refused a detached node");
        return;
    }
    node->SetParent(persistent, true);
}

void ScreenManager::SetApplicationPaused(bool paused) {
    paused_ = paused;
    tree_.BroadcastApplicationPause(paused);
}

void ScreenManager::SetApplicationFocus(bool focused) { tree_.BroadcastApplicationFocus(focused); }

void ScreenManager::Quit() {
    if (quitRequested_) return;
    // Set before the broadcast, so a Quit called again from a handler returns at once.
    quitRequested_ = true;
    tree_.BroadcastApplicationQuit();
    onQuitRequested.Invoke();
}

}  // namespace ludo
