#pragma once
// ScreenManager: screens loaded one at a time by name, and the objects that survive changes.
//
// The canvas holds two roots: "Screen" (the current screen's tree) and "DontDestroyOnLoad"
// (persistent objects: app manager, dialog manager, server manager...; drawn above the screen).
// LoadScreen(name) takes effect in the deferred stage of the current frame (of the next frame
// when asked during or after that stage): the old screen's tree is destroyed (OnDisable, then
// OnDestroy), the registered factory builds the new one under a detached root, which is then
// attached (Awake / OnEnable), and onScreenChanged(old, new) is raised; Start follows in the
// next frame. A second LoadScreen before that replaces the first. Pause, focus and quit reach
// every enabled behaviour (OnApplicationPause / OnApplicationFocus / OnApplicationQuit).
// Main thread only.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "platform/time/Engine.h"
#include "platform/ui/Event.h"
#include "platform/ui/Tree.h"

namespace ludo {

class ScreenManager final : public FrameSystem {
public:
    // Builds a screen's nodes and behaviours under `screenRoot` (a detached node, full canvas).
    using Factory = std::function<void(ui::Node& screenRoot)>;

    explicit ScreenManager(ui::Tree& tree);
    ~ScreenManager() override;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // The manager constructed last (and still alive); asserts that there is one.
    static ScreenManager& Current();
    static ScreenManager* CurrentOrNull();

    // Registers (or replaces) the factory of a screen name such as "_Lobby".
    void Register(std::string name, Factory factory);
    bool IsRegistered(std::string_view name) const;
    // Asks for the screen; an unknown name is refused and changes nothing.
    Result<void> LoadScreen(std::string_view name);
    const std::string& ActiveScreenName() const { return active_; }
    // The screen asked for and not yet built ("" when none).
    const std::string& PendingScreenName() const { return pending_; }
    // Raised after a new screen's tree is attached: (previous name, new name).
    Event<const std::string&, const std::string&> onScreenChanged;

    ui::Node* ScreenRoot() const { return screenRoot_.Get(); }
    ui::Node* PersistentRoot() const { return persistentRoot_.Get(); }
    // Moves the node under the persistent root, so screen changes keep it.
    void DontDestroyOnLoad(ui::Node* node);

    // App life: the backend calls these when the app goes to the background and back, gains or
    // loses focus, or is asked to close.
    void SetApplicationPaused(bool paused);
    void SetApplicationFocus(bool focused);
    bool IsPaused() const { return paused_; }
    // Broadcasts OnApplicationQuit and raises onQuitRequested (the app shell ends the loop).
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    Event<> onQuitRequested;

    // --- FrameSystem ---
    int Order() const override { return 300; }
    void Deferred() override;
    double NextDueDelay() const override { return pending_.empty() ? kNever : 0; }

private:
    void Build(const std::string& name);

    ui::Tree& tree_;
    std::map<std::string, Factory, std::less<>> factories_;
    ui::NodeRef screenRoot_;
    ui::NodeRef persistentRoot_;
    std::string active_;
    std::string pending_;
    bool paused_ = false;
    bool quitRequested_ = false;
    ScreenManager* previous_ = nullptr;
};

}  // namespace ludo
