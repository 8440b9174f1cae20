/*
 * Drives the behaviours of a live node tree from Awake to OnDestroy and sizes the canvas root from
 * the screen. When nodes become shown or hidden, RefreshActivity settles their flags and then
 * calls Activate or Deactivate, which maintain the update lists and the queue for Start. The
 * engine's frame stages walk those lists; a leaving behaviour only empties its slot, and the lists
 * are packed after a walk. Requests to destroy nodes wait in a queue until Deletions hands them to
 * DestroyNow, which ends the callbacks before freeing the subtree.
 */
#include "platform/ui/Tree.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/ui/InputField.h"

namespace ludo::ui {

namespace {
Tree* g_currentTree = nullptr;
// Shared by all trees, so a change in one also raises the number seen for the others.
uint64_t g_revision = 1;

// Lists a parent before its children, with siblings in order. DestroyNow walks the result
// backwards to reach children first.
void Collect(Node* n, std::vector<Node*>& out) {
    out.push_back(n);
    for (int i = 0; i < n->ChildCount(); ++i) Collect(n->Child(i), out);
}
}  // namespace

float CanvasScaler::ComputeScale(Vec2 screenPixels) const {
    // A factor of zero or less falls back to 1, because LayoutRoot divides by the result.
    if (mode == Mode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // Logarithms need positive ratios, so an empty screen or reference size also gives 1.
    if (screenPixels.x <= 0 || screenPixels.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0)
        return 1.0f;
    // Blending logarithms treats doubling and halving as equal and opposite. Ratios 2 and 0.5 with
    // a match of 0.5 give 2^0 = 1, where a plain average would give 1.25. A match of 0 follows the
    // width, 1 the height.
    const float logW = std::log2(screenPixels.x / referenceResolution.x);
    const float logH = std::log2(screenPixels.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

Tree::Tree(Engine& engine) : engine_(engine) {
    root_ = Node::Create("Canvas");
    root_->tree_ = this;
    // The root has no parent to inherit activity from, so it is marked active directly.
    root_->activeInHierarchy_ = true;
    LayoutRoot();
    engine_.AttachSystem(this);
    // Remembered so that destroying this tree makes the earlier one current again.
    previous_ = g_currentTree;
    g_currentTree = this;
}

Tree::~Tree() {
    // Everything gets OnDisable / OnDestroy while the engine is still here. The cap guards
    // against teardown callbacks that keep adding nodes; the rest goes without callbacks.
    for (int guard = 0; root_->ChildCount() > 0 && guard < 100000; ++guard)
        DestroyNow(root_->Child(root_->ChildCount() - 1));
    root_.reset();
    engine_.DetachSystem(this);
    // If a newer tree has become current, it stays so.
    if (g_currentTree == this) g_currentTree = previous_;
}

Tree& Tree::Current() {
    assert(g_currentTree && "no ui::Tree exists; construct one (or a Runtime) first");
    return *g_currentTree;
}

Tree* Tree::CurrentOrNull() { return g_currentTree; }

uint64_t Tree::Revision() { return g_revision; }
void Tree::MarkChanged() { ++g_revision; }

// --- canvas scale --------------------------------------------------------------------------

void Tree::SetScreenSize(Vec2 pixels) {
    screen_ = pixels;
    LayoutRoot();
}

void Tree::SetScaler(const CanvasScaler& scaler) {
    scaler_ = scaler;
    LayoutRoot();
}

Vec2 Tree::CanvasSize() const { return root_->SizeDelta(); }

void Tree::LayoutRoot() {
    scale_ = scaler_.ComputeScale(screen_);
    const Vec2 canvas = screen_ / scale_;
    // Compared before the new size is written; afterwards the two would be equal and no change
    // would be reported.
    const bool changed = canvas != root_->SizeDelta();
    root_->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    root_->SetPivot({0.5f, 0.5f});
    root_->SetSizeDelta(canvas);
    // Half the canvas size puts the root's centre there and its lower left corner at (0, 0),
    // matching WindowToCanvas.
    root_->SetAnchoredPosition(canvas * 0.5f);
    if (changed) onCanvasSizeChanged.Invoke();
}

// On a screen 3840 high with scale 2, window point (200, 3640) becomes (100, 100).
Vec2 Tree::WindowToCanvas(Vec2 pixels) const { return {pixels.x / scale_, (screen_.y - pixels.y) / scale_}; }
Vec2 Tree::CanvasToWindow(Vec2 p) const { return {p.x * scale_, screen_.y - p.y * scale_}; }

// --- life cycle ----------------------------------------------------------------------------

void Tree::Register(Behaviour* b) {
    // An index of -1 means not listed, so registering twice adds no second entry.
    if (!b->noUpdate_ && b->updateIndex_ < 0) {
        b->updateIndex_ = static_cast<int>(updaters_.size());
        updaters_.push_back(b);
        ++liveUpdaters_;
    }
    if (!b->noFixedUpdate_ && b->fixedIndex_ < 0) {
        b->fixedIndex_ = static_cast<int>(fixedUpdaters_.size());
        fixedUpdaters_.push_back(b);
        ++liveFixed_;
    }
}

void Tree::Unregister(Behaviour* b) {
    if (b->updateIndex_ >= 0) {
        // The slot is emptied, not erased, because other behaviours store their own indices and a
        // walk may be in progress.
        updaters_[static_cast<size_t>(b->updateIndex_)] = nullptr;
        b->updateIndex_ = -1;
        --liveUpdaters_;
    }
    if (b->fixedIndex_ >= 0) {
        fixedUpdaters_[static_cast<size_t>(b->fixedIndex_)] = nullptr;
        b->fixedIndex_ = -1;
        --liveFixed_;
    }
}

void Tree::Activate(Behaviour* b) {
    if (b->destroyed_) return;
    // Awake runs once, even for a behaviour that is disabled.
    if (!b->awoken_) {
        b->awoken_ = true;
        b->Awake();
    }
    // Tested after Awake, which may itself have disabled, hidden or destroyed the behaviour.
    if (b->enabled_ && !b->enabledCalled_ && !b->destroyed_ && b->node_->activeInHierarchy_) {
        // Set before OnEnable runs, so a nested Activate cannot deliver it twice.
        b->enabledCalled_ = true;
        Register(b);
        // Start waits for the next Update stage. The flag prevents a second queue entry when a
        // behaviour is disabled and enabled again before then.
        if (!b->started_ && !b->startQueued_) {
            b->startQueued_ = true;
            pendingStart_.push_back(b);
        }
        b->OnEnable();
    }
}

void Tree::Deactivate(Behaviour* b, bool stopRoutines) {
    // Routines stop even if OnEnable was never delivered, so this comes before the early return.
    if (stopRoutines) engine_.StopAllCoroutines(b);
    if (!b->enabledCalled_) return;
    // Cleared before the callback, so OnDisable pairs with one OnEnable even if it triggers
    // another Deactivate.
    b->enabledCalled_ = false;
    Unregister(b);
    b->OnDisable();
}

void Tree::AttachBehaviour(Behaviour* b) { Activate(b); }

void Tree::RefreshActivity(Node* subtreeRoot) {
    std::vector<Node*> on, off;
    // The whole subtree gets its new flags before any callback runs, so callbacks see a consistent
    // state.
    auto walk = [&](auto& self, Node* n, bool parentActive) -> void {
        const bool active = n->activeSelf_ && parentActive && n->tree_ == this;
        if (active == n->activeInHierarchy_) return;  // nothing below changes either
        n->activeInHierarchy_ = active;
        (active ? on : off).push_back(n);
        for (auto& c : n->children_) self(self, c.get(), active);
    };
    // A subtree without a parent counts as active only if it is the root itself.
    const bool parentActive = subtreeRoot->parent_ ? subtreeRoot->parent_->activeInHierarchy_
                                                   : subtreeRoot == root_.get();
    walk(walk, subtreeRoot, parentActive);
    // Parents first when showing; children first (later siblings first) when hiding. Each step
    // re-checks the current state: an earlier callback may have changed it.
    for (Node* n : on) {
        if (!n->activeInHierarchy_) continue;
        // The size is read on each pass, since a callback may add behaviours to this node.
        for (size_t i = 0; i < n->behaviours_.size(); ++i) Activate(n->behaviours_[i].get());
    }
    for (auto it = off.rbegin(); it != off.rend(); ++it) {
        Node* n = *it;
        if (n->activeInHierarchy_) continue;
        for (size_t i = 0; i < n->behaviours_.size(); ++i) Deactivate(n->behaviours_[i].get(), true);
    }
}

void Tree::ForgetBehaviour(Behaviour* b) {
    // The flag makes a second call skip the callbacks. OnDisable comes before OnDestroy, and a
    // behaviour that never woke gets no OnDestroy.
    if (!b->destroyed_) {
        Deactivate(b, true);
        b->destroyed_ = true;
        if (b->awoken_) b->OnDestroy();
        engine_.ReleaseOwner(b);
    }
    Unregister(b);
    // Replaced with null so the queue holds no pointer to a dead behaviour; Update skips such
    // entries.
    if (b->startQueued_) std::replace(pendingStart_.begin(), pendingStart_.end(), b, static_cast<Behaviour*>(nullptr));
}

void Tree::QueueDestroy(Node* node) {
    pendingDestroy_.push_back(node);
    // Counts as a change at once, since a node being destroyed is no longer drawn.
    MarkChanged();
}

void Tree::DestroyNow(Node* node) {
    assert(node != root_.get());
    std::vector<Node*> nodes;
    Collect(node, nodes);
    // The whole subtree is marked first, so callbacks can already tell that these nodes are going.
    for (Node* n : nodes) n->destroying_ = true;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        Node* n = *it;
        // Nodes that were already inactive had their OnDisable earlier. Every remaining OnDisable
        // runs before the first OnDestroy below.
        if (!n->activeInHierarchy_) continue;
        n->activeInHierarchy_ = false;
        for (size_t i = 0; i < n->behaviours_.size(); ++i) Deactivate(n->behaviours_[i].get(), true);
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        Node* n = *it;
        for (size_t i = 0; i < n->behaviours_.size(); ++i) ForgetBehaviour(n->behaviours_[i].get());
        engine_.ReleaseOwner(n);
    }
    if (Node* parent = node->parent_) {
        auto& siblings = parent->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == node; });
        if (it != siblings.end()) {
            // Ownership moves out before the erase, so the node's destructor runs with the
            // parent's child list already in order.
            std::unique_ptr<Node> doomed = std::move(*it);
            siblings.erase(it);
        }
    }
    MarkChanged();
}

// --- frame stages --------------------------------------------------------------------------

void Tree::Update() {
    if (!pendingStart_.empty()) {
        // The swap leaves an empty queue, so behaviours enabled by a Start get their own Start
        // next frame.
        std::vector<Behaviour*> batch;
        batch.swap(pendingStart_);
        for (Behaviour* b : batch) {
            if (!b) continue;
            // Cleared even if Start is skipped, so a behaviour disabled in the meantime is queued
            // again when next enabled.
            b->startQueued_ = false;
            if (b->enabledCalled_ && !b->started_ && !b->destroyed_) {
                b->started_ = true;
                b->Start();
            }
        }
    }
    const size_t count = updaters_.size();  // behaviours enabled from here on update next frame
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = updaters_[i];
        if (!b || !b->started_) continue;
        b->Update();
        // A behaviour whose noUpdate_ is set by now leaves the list. The index is checked because
        // Update may already have unregistered it.
        if (b->noUpdate_ && b->updateIndex_ >= 0) {
            updaters_[static_cast<size_t>(b->updateIndex_)] = nullptr;
            b->updateIndex_ = -1;
            --liveUpdaters_;
        }
    }
    if (liveUpdaters_ == 0 && !updaters_.empty()) {
        // Every behaviour left the walk (most never update): nothing to step over next frame.
        updaters_.clear();
    } else if (updaters_.size() > static_cast<size_t>(liveUpdaters_) * 2 + 16) {
        // Packing waits until the walk is over and keeps the order. With 10 live behaviours it
        // happens once the list exceeds 36 slots.
        std::vector<Behaviour*> packed;
        for (Behaviour* b : updaters_)
            if (b) {
                b->updateIndex_ = static_cast<int>(packed.size());
                packed.push_back(b);
            }
        updaters_.swap(packed);
    }
}

void Tree::FixedStep(double stepSeconds) {
    const size_t count = fixedUpdaters_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = fixedUpdaters_[i];
        // Skipping those not started ensures FixedUpdate never comes before Start.
        if (!b || !b->started_) continue;
        b->FixedUpdate();
        if (b->noFixedUpdate_ && b->fixedIndex_ >= 0) {
            fixedUpdaters_[static_cast<size_t>(b->fixedIndex_)] = nullptr;
            b->fixedIndex_ = -1;
            --liveFixed_;
        }
    }
    if (fixedUpdaters_.size() > static_cast<size_t>(liveFixed_) * 2 + 16) {
        std::vector<Behaviour*> packed;
        for (Behaviour* b : fixedUpdaters_)
            if (b) {
                b->fixedIndex_ = static_cast<int>(packed.size());
                packed.push_back(b);
            }
        fixedUpdaters_.swap(packed);
    }
}

void Tree::Deletions() {
    // A destroyed node's OnDestroy may destroy others; they go in the same stage.
    for (int round = 0; round < 16 && !pendingDestroy_.empty(); ++round) {
        // Requests made by callbacks land in the emptied queue for the next round. Any left after
        // 16 rounds stay for the next delete stage.
        std::vector<NodeRef> batch;
        batch.swap(pendingDestroy_);
        for (const NodeRef& ref : batch) {
            Node* n = ref.Get();
            // Covers a node queued twice or already freed along with an ancestor.
            if (!n) continue;
            // A node below a doomed ancestor is left to that ancestor's DestroyNow, which takes
            // the whole subtree.
            bool ancestorGoing = false;
            for (Node* p = n->parent_; p; p = p->parent_)
                if (p->destroying_) {
                    ancestorGoing = true;
                    break;
                }
            if (!ancestorGoing) DestroyNow(n);
        }
    }
}

void Tree::FrameEnded() {
    // Cleared at the end of the frame, so a key pressed between frames is visible throughout the
    // next one.
    for (bool& k : keys_) k = false;
}

// Queued Start calls need a frame as well, even if nothing updates.
bool Tree::WantsFrames() const { return liveUpdaters_ > 0 || !pendingStart_.empty(); }
bool Tree::WantsFixedSteps() const { return liveFixed_ > 0; }
// A delay of 0 asks for a frame at once, so waiting deletions are not held up in an idle tree.
double Tree::NextDueDelay() const { return pendingDestroy_.empty() ? kNever : 0; }

int Tree::UpdatingCount() const { return liveUpdaters_; }

int Tree::NodeCount() const {
    std::vector<Node*> all;
    // Walks the whole tree on each call and counts hidden nodes and the root.
    Collect(root_.get(), all);
    return static_cast<int>(all.size());
}

// --- application events --------------------------------------------------------------------

namespace {
// A snapshot in tree order, so callbacks can add or hide nodes without disturbing the broadcast.
std::vector<Behaviour*> EnabledBehaviours(Node* root) {
    std::vector<Node*> nodes;
    Collect(root, nodes);
    std::vector<Behaviour*> out;
    for (Node* n : nodes)
        for (int i = 0; i < n->BehaviourCount(); ++i)
            if (n->BehaviourAt(i)->IsActiveAndEnabled()) out.push_back(n->BehaviourAt(i));
    return out;
}
}  // namespace

void Tree::BroadcastApplicationPause(bool paused) {
    // Checked again at the call, because an earlier callback may have disabled this behaviour
    // since the snapshot.
    for (Behaviour* b : EnabledBehaviours(root_.get()))
        if (b->IsActiveAndEnabled()) b->OnApplicationPause(paused);
}

void Tree::BroadcastApplicationFocus(bool focused) {
    for (Behaviour* b : EnabledBehaviours(root_.get()))
        if (b->IsActiveAndEnabled()) b->OnApplicationFocus(focused);
}

void Tree::BroadcastApplicationQuit() {
    for (Behaviour* b : EnabledBehaviours(root_.get()))
        if (b->IsActiveAndEnabled()) b->OnApplicationQuit();
}

}  // namespace ludo::ui
