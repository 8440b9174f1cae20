#pragma once
// Behaviour: a controller or widget attached to a node, with the life cycle screens rely on.
//
//   Awake       once, the first time the node is active in the tree (at AddBehaviour when it is)
//   OnEnable    each time it becomes active in the tree and enabled (parents before children)
//   Start       once, in the update stage of the first frame after its first OnEnable
//   Update      every frame while enabled (after Start); FixedUpdate on every fixed step
//   OnDisable   each time it stops being active or enabled (children first, later siblings
//               first); hiding a node also stops the routines of its behaviours
//   OnDestroy   once, when its node is destroyed (after OnDisable), if Awake ran; everything
//               the behaviour owns ends with it: routines, scheduled calls, tweens
//
// Awake waits for the first activation (a dialog built hidden wakes when first shown), so set a
// behaviour's fields before attaching its subtree to the tree, or pass them to its constructor.
// Cost: while an enabled behaviour overrides Update or FixedUpdate, a virtual Advance has to
// step every frame; write waiting work as routines, scheduled calls or tweens instead, so whole
// simulated matches stay cheap. Update order is the order behaviours were enabled.
//
// Scheduled calls and routines started through a behaviour belong to it. Warning: a button
// handler or routine that destroys its own node keeps running until it returns or waits; the
// node goes at the end of the frame. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "platform/time/Engine.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Node.h"

namespace ludo::ui {

class Tree;
class CloneContext;

// A pointer event in canvas units (y up).
struct PointerEvent {
    Vec2 position;       // where the pointer is now
    Vec2 pressPosition;  // where it went down
    Vec2 delta;          // movement since the previous event
    int pointerId = 0;
};

class Behaviour {
public:
    Behaviour() = default;
    virtual ~Behaviour();

    Node* GetNode() const { return node_; }
    Tree* GetTree() const { return node_ ? node_->GetTree() : nullptr; }
    // The engine this behaviour's calls and routines run on (the tree's, else Engine::Current()).
    Engine& GetEngine() const;
    const TimeFacts& Time() const { return GetEngine().Time(); }

    bool Enabled() const { return enabled_; }
    // Enables or disables only this behaviour (OnEnable / OnDisable when the node is active).
    void SetEnabled(bool enabled);
    // True between OnEnable and OnDisable.
    bool IsActiveAndEnabled() const { return enabledCalled_; }
    bool IsDestroyed() const { return destroyed_; }

    // --- scheduled calls owned by this behaviour (seconds, scaled time) ---
    void Invoke(std::string_view name, double delay, std::function<void()> fn);
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, std::function<void()>> && std::is_invocable_v<F&>)
    void Invoke(std::string_view name, double delay, F&& fn) {
        GetEngine().Invoke(this, name, delay, std::forward<F>(fn));
    }
    void InvokeRepeating(std::string_view name, double delay, double period, std::function<void()> fn);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // --- routines owned by this behaviour ---
    // Refused (empty handle and a log line) while the node is not active in the tree.
    RoutineHandle StartCoroutine(Routine routine);
    template <class F>
        requires std::is_invocable_r_v<Routine, F&>
    RoutineHandle StartCoroutine(F lambda) {
        if (!CanStartRoutine()) return {};
        return GetEngine().StartCoroutine(this, std::move(lambda));
    }
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();
    bool IsRunning(RoutineHandle handle) const { return GetEngine().IsRunning(handle); }

    // A copy for Node::Clone, or null (the default) to leave this behaviour out of copies.
    // Remap() then lets the copy point its references at the copied subtree.
    virtual std::unique_ptr<Behaviour> Clone() const { return nullptr; }
    virtual void Remap(const CloneContext& context) {}

protected:
    // Copies keep only the enabled flag: life-cycle state belongs to the original.
    Behaviour(const Behaviour& other) : enabled_(other.enabled_) {}
    Behaviour& operator=(const Behaviour&) = delete;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions mark the behaviour as not needing the per-frame walk.
    virtual void Update() { noUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}
    virtual void OnApplicationQuit() {}

    // Pointer hooks, called on the nearest behaviour up from the node that was hit.
    // Return true from OnPointerDown to take the press (then Up and Click come to you).
    virtual bool OnPointerDown(const PointerEvent& e) { return false; }
    virtual void OnPointerUp(const PointerEvent& e) {}
    virtual void OnPointerClick(const PointerEvent& e) {}
    // Return true from OnBeginDrag to take a drag that started on or below this node.
    virtual bool OnBeginDrag(const PointerEvent& e) { return false; }
    virtual void OnDrag(const PointerEvent& e) {}
    virtual void OnEndDrag(const PointerEvent& e) {}
    // Draw-time hook for graphics (Image, Text); see Tree::Draw.
    virtual bool IsGraphic() const { return false; }

private:
    friend class Node;
    friend class Tree;
    bool CanStartRoutine() const;

    Node* node_ = nullptr;
    int updateIndex_ = -1;
    int fixedIndex_ = -1;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool enabledCalled_ = false;
    bool destroyed_ = false;
    bool noUpdate_ = false;
    bool noFixedUpdate_ = false;
};

// A reference to a behaviour that reads as null once its node is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* behaviour) : node_(behaviour ? behaviour->GetNode() : nullptr), ptr_(behaviour) {}  // NOLINT
    T* Get() const { return ptr_ && node_.Get() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref&) const = default;

private:
    NodeRef node_;
    T* ptr_ = nullptr;
};

// The original-to-copy map of one Node::Clone, for Behaviour::Remap.
class CloneContext {
public:
    // The copy of a node or behaviour of the copied subtree; anything outside maps to itself.
    Node* Map(Node* original) const {
        auto it = nodes_.find(original);
        return it == nodes_.end() ? original : it->second;
    }
    NodeRef Map(NodeRef original) const { return NodeRef(Map(original.Get())); }
    template <class T>
    T* Map(T* original) const {
        auto it = behaviours_.find(original);
        return it == behaviours_.end() ? original : static_cast<T*>(it->second);
    }
    template <class T>
    Ref<T> Map(const Ref<T>& original) const { return Ref<T>(Map(original.Get())); }

private:
    friend class Node;
    std::unordered_map<const Node*, Node*> nodes_;
    std::unordered_map<const Behaviour*, Behaviour*> behaviours_;
};

}  // namespace ludo::ui
