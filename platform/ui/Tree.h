#pragma once
// Tree: the live node tree of one engine: the canvas root, the behaviour life cycle, the
// per-frame walk, deferred destruction, pointer and text input, finding and the draw pass.
//
// Frame stages (see Engine): update = Start for newly enabled behaviours, then Update of every
// enabled behaviour in the order they were enabled; fixed = FixedUpdate; delete = nodes whose
// Destroy() was called this frame. Walks run over snapshots, so callbacks may add, move, show,
// hide or destroy nodes without disturbing the walk; destruction always waits for the delete
// stage. Input arrives between frames from the backend (canvas units, y up; use WindowToCanvas).
// Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/Engine.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Event.h"
#include "platform/ui/Node.h"

namespace ludo::ui {

class InputField;
class Renderer;

enum class Key { Back, Enter, Backspace, Tab };

class Tree final : public FrameSystem {
public:
    explicit Tree(Engine& engine);
    ~Tree() override;
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    // The tree constructed last (and still alive); asserts that there is one.
    static Tree& Current();
    static Tree* CurrentOrNull();

    Engine& GetEngine() const { return engine_; }
    // The canvas: its size is the canvas size in design units.
    Node* Root() const { return root_.get(); }

    // --- canvas scale ---
    void SetScreenSize(Vec2 pixels);  // the window's size in pixels (default 1080 x 1920)
    Vec2 ScreenSize() const { return screen_; }
    void SetScaler(const CanvasScaler& scaler);
    const CanvasScaler& Scaler() const { return scaler_; }
    float ScaleFactor() const { return scale_; }
    Vec2 CanvasSize() const;
    // Window pixels (origin top-left, y down) -> canvas units (y up), and back.
    Vec2 WindowToCanvas(Vec2 pixels) const;
    Vec2 CanvasToWindow(Vec2 canvasPoint) const;

    // --- input (canvas units, y up) ---
    void PointerDown(Vec2 position, int pointerId = 0);
    void PointerMove(Vec2 position, int pointerId = 0);
    void PointerUp(Vec2 position, int pointerId = 0);
    // A tap at a point: down and up without movement. Returns whether something took the press.
    bool TapAt(Vec2 position);
    // Typed text for the focused input field.
    void TextInput(std::string_view utf8);
    // Back (Escape / the phone's back key), Enter, Backspace, Tab.
    void KeyDown(Key key);
    // True during the frame after the key went down.
    bool WasKeyPressed(Key key) const;
    // Raised on every back key press (the exit dialog listens).
    Event<> onBackKey;
    // Raised after the canvas size changed (window resized, another scale factor).
    Event<> onCanvasSizeChanged;
    // Movement in units before a press turns into a drag.
    void SetDragThreshold(float units) { dragThreshold_ = units; }
    // The front-most node with a raycast-target graphic under the point, honouring masks and
    // canvas groups; null when none.
    Node* HitTest(Vec2 position) const;
    InputField* Focused() const;
    void SetFocused(InputField* field);

    // --- finding ---
    // The front-most node named `nameOrPath` ("BtnLogin" or "MainPanel/BtnLogin": the last names
    // of its path) that is shown (active, not being destroyed, not faded out, inside its masks)
    // and, if it carries a selectable, interactable. Null when there is none.
    Node* FindVisible(std::string_view nameOrPath) const;
    // As FindVisible, without the interactable condition.
    Node* FindShown(std::string_view nameOrPath) const;
    // Every node so named, in drawing order, hidden ones included.
    std::vector<Node*> FindAll(std::string_view nameOrPath) const;
    // True when the node is drawn: active, not being destroyed, not faded out, inside its masks.
    bool IsShown(const Node* node) const;

    // --- drawing ---
    void Draw(Renderer& renderer) const;
    // Grows with every change that can alter the picture; a backend may skip equal frames.
    static uint64_t Revision();
    static void MarkChanged();

    // --- application events to every enabled behaviour, in tree order ---
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    void BroadcastApplicationQuit();

    // --- figures ---
    int UpdatingCount() const;  // behaviours currently in the per-frame walk
    int NodeCount() const;

    // --- FrameSystem ---
    int Order() const override { return 100; }
    void FixedStep(double stepSeconds) override;
    void Update() override;
    void Deletions() override;
    void FrameEnded() override;
    void OwnerReleased(Owner owner) override {}
    bool WantsFrames() const override;
    bool WantsFixedSteps() const override;
    double NextDueDelay() const override;

private:
    friend class Node;
    friend class Behaviour;

    void RefreshActivity(Node* subtreeRoot);
    void Activate(Behaviour* b);
    void Deactivate(Behaviour* b, bool stopRoutines);
    void AttachBehaviour(Behaviour* b);
    void QueueDestroy(Node* node);
    void DestroyNow(Node* node);
    void ForgetBehaviour(Behaviour* b);
    void Register(Behaviour* b);
    void Unregister(Behaviour* b);
    void LayoutRoot();
    void PointerTargets(Vec2 position);

    Engine& engine_;
    std::unique_ptr<Node> root_;
    CanvasScaler scaler_;
    Vec2 screen_{1080, 1920};
    float scale_ = 1;
    std::vector<Behaviour*> updaters_;
    std::vector<Behaviour*> fixedUpdaters_;
    std::vector<Behaviour*> pendingStart_;
    std::vector<NodeRef> pendingDestroy_;
    int liveUpdaters_ = 0;
    int liveFixed_ = 0;

    // pointer state
    struct Press {
        bool down = false;
        bool dragging = false;
        Vec2 pressPosition;
        Vec2 lastPosition;
        NodeRef pressNode;   // node of the behaviour that took the press
        Behaviour* pressTarget = nullptr;
        NodeRef dragNode;
        Behaviour* dragTarget = nullptr;
        NodeRef hitNode;
    } press_;
    float dragThreshold_ = 20;
    Ref<InputField> focused_;
    bool keys_[4] = {false, false, false, false};
    Tree* previous_ = nullptr;
};

// On the current tree (Tree::Current()), for tests and the scripting layer.
Node* FindVisible(std::string_view nameOrPath);
// Taps the front-most visible widget of that name (Button, Toggle or InputField focus);
// false when there is none or it cannot be pressed.
bool Tap(std::string_view nameOrPath);
// Focuses the visible input field of that name and types `text`, then ends the edit.
bool TypeInto(std::string_view nameOrPath, std::string_view text);

}  // namespace ludo::ui
