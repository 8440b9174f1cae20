#pragma once
// Node: one element of the retained UI tree, with a name, children in sibling order (later
// siblings draw in front), an active flag, rectangle layout facts and behaviours.
//
// Layout follows the RectTransform model: in the parent's rectangle, anchors (0..1, min/max)
// mark a reference area; the node's pivot sits at the reference point plus AnchoredPosition, and
// its size is the anchor area's size plus SizeDelta (so anchors min != max stretch with the
// parent). Units are canvas design units, y up (see Geometry.h).
//
// Ownership: a parent owns its children; the tree owns the canvas root. A new node is detached
// (no life cycle runs); build a subtree detached, then AddChild it to a node of the tree: its
// behaviours then get Awake / OnEnable. Destroy() takes effect at the end of the frame; keep
// references across frames as NodeRef, which reads as null once the node is gone.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ludo::ui {

class Behaviour;
class CloneContext;
class Node;
class Tree;

// A reference to a node that reads as null once the node is destroyed (slot + generation).
class NodeRef {
public:
    NodeRef() = default;
    NodeRef(const Node* node);  // NOLINT: implicit on purpose, NodeRef r = node;
    Node* Get() const;
    Node* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const NodeRef&) const = default;

private:
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

class Node {
public:
    explicit Node(std::string name = "Node");
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // A new detached node.
    static std::unique_ptr<Node> Create(std::string name);

    // --- identity ---
    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    NodeRef GetRef() const { return NodeRef(this); }
    Tree* GetTree() const { return tree_; }
    // Names from the root down, joined by '/': "Canvas/Screen/LoginPanel/BtnLogin".
    std::string Path() const;

    // --- hierarchy ---
    Node* Parent() const { return parent_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Node* Child(int index) const;  // null when out of range
    // Adopts a detached node at `index` (-1 = last). Runs the life cycle when it becomes active.
    Node* AddChild(std::unique_ptr<Node> child, int index = -1);
    // Adds a new empty child (last) and returns it.
    Node* CreateChild(std::string name);
    // Moves this node under `parent` as its last child; keepWorldPosition keeps it in place.
    void SetParent(Node* parent, bool keepWorldPosition = false);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();  // brings the node to the front of its siblings
    void SetAsFirstSibling();
    // True when this node is `ancestor` or lies below it.
    bool IsChildOf(const Node* ancestor) const;

    // --- activity ---
    bool ActiveSelf() const { return activeSelf_; }
    // Active itself, every ancestor active, and inside a tree.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Shows or hides the node and its subtree; nothing happens when the state is unchanged.
    void SetActive(bool active);

    // --- layout ---
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    Vec2 SizeDelta() const { return sizeDelta_; }
    Vec2 LocalScale() const { return localScale_; }
    float Rotation() const { return rotation_; }  // degrees about the pivot, counter-clockwise
    void SetAnchors(Vec2 min, Vec2 max);
    void SetAnchorMin(Vec2 v) { SetAnchors(v, anchorMax_); }
    void SetAnchorMax(Vec2 v) { SetAnchors(anchorMin_, v); }
    void SetPivot(Vec2 pivot);
    void SetAnchoredPosition(Vec2 position);
    void SetAnchoredPosition(float x, float y) { SetAnchoredPosition({x, y}); }
    void SetSizeDelta(Vec2 sizeDelta);
    void SetLocalScale(Vec2 scale);
    void SetLocalScale(float uniform) { SetLocalScale({uniform, uniform}); }
    void SetRotation(float degrees);
    // The rectangle's actual size (anchor area + SizeDelta); SetSize keeps the anchors.
    Vec2 Size() const;
    void SetSize(Vec2 size);
    void SetSize(float w, float h) { SetSize({w, h}); }
    // Edges relative to the anchor area: lower-left and upper-right offsets.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
    // Anchors to the parent's corners with `inset` units of margin on every side.
    void StretchToParent(float inset = 0);

    // The rectangle in its own space (origin at the pivot, before scale and rotation).
    Rect LocalRect() const;
    // The pivot's position in the parent's space (origin at the parent's pivot).
    Vec2 LocalPosition() const;
    // Own space -> canvas space.
    Affine2 LocalToWorld() const;
    Vec2 WorldPosition() const;              // the pivot in canvas space
    void SetWorldPosition(Vec2 position);    // moves the pivot there (adjusts AnchoredPosition)
    Vec2 WorldToLocal(Vec2 canvasPoint) const;
    Rect WorldRect() const;                  // bounding box in canvas space
    bool ContainsWorldPoint(Vec2 canvasPoint) const;
    // The same facts for a known parent size (walks over the tree pass it down instead of
    // looking it up for every node).
    Vec2 SizeIn(Vec2 parentSize) const;
    Rect LocalRectIn(Vec2 parentSize) const;
    Vec2 LocalPositionIn(Vec2 parentSize) const;
    Affine2 LocalTransformIn(Vec2 parentSize) const;

    // --- behaviours ---
    // Adds a behaviour built from `args`. On an active node of the tree, Awake and OnEnable run
    // before this returns; on an inactive or detached node they wait for its activation.
    template <class T, class... A>
    T* AddBehaviour(A&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>, "AddBehaviour<T> needs a Behaviour");
        auto b = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = b.get();
        AttachBehaviour(std::move(b));
        return raw;
    }
    template <class T>
    T* GetBehaviour() const {
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    // This node's or the nearest ancestor's.
    template <class T>
    T* GetBehaviourInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetBehaviour<T>()) return t;
        return nullptr;
    }
    // This node's or the first descendant's (depth-first, sibling order).
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && tree_) return nullptr;
        if (auto* t = GetBehaviour<T>()) return t;
        for (auto& c : children_)
            if (auto* t = c->GetBehaviourInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectBehaviours(out, includeInactive);
        return out;
    }
    int BehaviourCount() const { return static_cast<int>(behaviours_.size()); }
    Behaviour* BehaviourAt(int index) const;

    // --- finding ---
    // Follows direct-child names, one per '/' segment: Find("MainPanel/BtnClose").
    Node* Find(std::string_view path) const;
    // First descendant with that name (depth-first, inactive ones included, self excluded).
    Node* FindInChildren(std::string_view name) const;

    // --- destruction and copies ---
    // Destroys the node and its subtree at the end of the frame (OnDisable, then OnDestroy,
    // children first). A detached node that has a parent goes at once.
    void Destroy();
    bool IsDestroying() const { return destroying_; }
    // A detached deep copy: names, layout, active flags and the behaviours that support copying
    // (every widget does; see Behaviour::Clone). References inside the subtree are remapped.
    std::unique_ptr<Node> Clone() const;

private:
    friend class Tree;
    friend class Behaviour;
    friend class NodeRef;

    void AttachBehaviour(std::unique_ptr<Behaviour> behaviour);
    static std::unique_ptr<Node> CopyStructure(const Node& from, CloneContext& context,
                                               std::vector<std::pair<Behaviour*, Behaviour*>>& pairs);
    void SetTreeRecursive(Tree* tree);
    void Changed() const;
    Vec2 ParentSize() const;
    Affine2 LocalTransform() const { return LocalTransformIn(ParentSize()); }
    template <class T>
    void CollectBehaviours(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_ && tree_) return;
        for (auto& b : behaviours_)
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        for (auto& c : children_) c->CollectBehaviours(out, includeInactive);
    }

    std::string name_;
    Node* parent_ = nullptr;
    Tree* tree_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec2 localScale_{1, 1};
    float rotation_ = 0;
    uint32_t slot_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
};

}  // namespace ludo::ui
