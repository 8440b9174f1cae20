/*
 * Keeps a tree of rectangles in which parents own their children and point back through raw
 * pointers, and works out positions and sizes on demand by walking those parents. Setters store
 * the new value and call Changed(); edits to structure or activity also ask the tree, when there
 * is one, to refresh activity. That order matters, because the refresh can run behaviour
 * callbacks, which must find the links already complete. A slot table shared by all nodes lets a
 * NodeRef outlive its node and read as null afterwards.
 */
#include "platform/ui/Node.h"

#include <algorithm>
#include <cassert>

#include "platform/time/Log.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Tree.h"

namespace ludo::ui {

// --- NodeRef slots -------------------------------------------------------------------------

namespace {
// A slot is reused by later nodes, so the index alone does not identify a node; the generation
// tells its successive occupants apart.
struct NodeSlot {
    Node* node = nullptr;
    uint32_t generation = 1;
};
// A function-local static exists by the time the first node is built, even one built during static
// initialization. Creating a node may grow the vector, so a NodeSlot reference must not be held
// across that.
std::vector<NodeSlot>& NodeSlots() {
    static std::vector<NodeSlot> slots(1);  // slot 0 stays empty: the null reference
    return slots;
}
std::vector<uint32_t>& FreeNodeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

// A null node leaves slot 0 and generation 0, which makes the result equal to a
// default-constructed reference.
NodeRef::NodeRef(const Node* node) {
    if (!node) return;
    slot_ = node->slot_;
    generation_ = NodeSlots()[slot_].generation;
}

Node* NodeRef::Get() const {
    if (slot_ == 0) return nullptr;
    const NodeSlot& s = NodeSlots()[slot_];
    // Suppose a reference holds slot 5, generation 1. Freeing the node raises the slot to
    // generation 2, so the old reference reads null even after a new node moves into slot 5.
    return s.generation == generation_ ? s.node : nullptr;
}

// --- Node ----------------------------------------------------------------------------------

Node::Node(std::string name) : name_(std::move(name)) {
    auto& slots = NodeSlots();
    auto& free = FreeNodeSlots();
    if (!free.empty()) {
        // The generation was already raised when the slot was freed, so a reused slot needs only
        // its new node pointer.
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    slots[slot_].node = this;
}

Node::~Node() {
    // Children go first (Godot's exit order); moved out so callbacks see no half-dead child list.
    {
        // Popping from the back frees the last sibling first.
        auto children = std::move(children_);
        while (!children.empty()) children.pop_back();
    }
    // Safety net for subtrees freed outside the delete stage (tree teardown, dropped copies):
    // behaviours still get OnDisable / OnDestroy and lose what they own.
    for (auto& b : behaviours_) {
        if (tree_)
            tree_->ForgetBehaviour(b.get());
        else if (b->awoken_ && !b->destroyed_) {
            // The flag is set before the callback, so code reached from OnDestroy already sees
            // this behaviour as destroyed.
            b->destroyed_ = true;
            b->OnDestroy();
            if (Engine* e = Engine::CurrentOrNull()) e->ReleaseOwner(b.get());
        }
    }
    Engine* engine = tree_ ? &tree_->GetEngine() : Engine::CurrentOrNull();
    if (engine) engine->ReleaseOwner(this);
    // Behaviours are freed before the slot is cleared, so a NodeRef to this node still resolves
    // while their destructors run.
    behaviours_.clear();
    NodeSlot& s = NodeSlots()[slot_];
    s.node = nullptr;
    // Raising the generation is what turns existing references null. On wrap-around from the
    // largest value it skips 0, the value a null reference carries.
    if (++s.generation == 0) s.generation = 1;
    FreeNodeSlots().push_back(slot_);
    Changed();
}

std::unique_ptr<Node> Node::Create(std::string name) { return std::make_unique<Node>(std::move(name)); }

// The mark is static on Tree rather than kept per node, so edits to detached nodes raise it too.
void Node::Changed() const { Tree::MarkChanged(); }

void Node::SetName(std::string name) {
    name_ = std::move(name);
    Changed();
}

std::string Node::Path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The separator is skipped while the output is empty, so a root with an empty name gives
        // "A/B" and not "/A/B".
        if (!out.empty()) out += '/';
        out += (*it)->name_;
    }
    return out;
}

Node* Node::Child(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

// Only the tree pointer is spread here; activity flags stay as they are until the caller runs
// RefreshActivity.
void Node::SetTreeRecursive(Tree* tree) {
    tree_ = tree;
    for (auto& c : children_) c->SetTreeRecursive(tree);
}

// Ownership is taken even on refusal: the parameter is freed on return and the caller gets null.
Node* Node::AddChild(std::unique_ptr<Node> child, int index) {
    if (!child || child->parent_ || child->tree_) {
        assert(false && "AddChild takes a detached node; move a node of the tree with SetParent");
        LogLine("Node::AddChild refused a node that is not detached");
        return nullptr;
    }
    Node* raw = child.get();
    raw->parent_ = this;
    const int count = ChildCount();
    // With three children, index 1 inserts before the second, while -1, 3 and 5 all append.
    const int at = (index < 0 || index > count) ? count : index;
    children_.insert(children_.begin() + at, std::move(child));
    // The whole subtree must know its tree before RefreshActivity, which may wake behaviours that
    // ask for it.
    raw->SetTreeRecursive(tree_);
    Changed();
    if (tree_) tree_->RefreshActivity(raw);
    return raw;
}

Node* Node::CreateChild(std::string name) { return AddChild(Create(std::move(name))); }

void Node::SetParent(Node* parent, bool keepWorldPosition) {
    // For a node inside a tree, a null parent means the canvas root.
    if (!parent && tree_) parent = tree_->Root();
    // Naming the current parent changes nothing, so the node also keeps its place among its
    // siblings.
    if (parent == parent_) return;
    if (!parent_ || !parent) {
        assert(false && "SetParent moves a node that has a parent; use AddChild for a detached root");
        LogLine("Node::SetParent needs a node with a parent");
        return;
    }
    // IsChildOf counts the node itself, so this also refuses making a node its own parent. Either
    // case would form an ownership cycle cut off from the tree.
    if (parent->IsChildOf(this)) {
        assert(false && "SetParent would put a node under its own subtree");
        LogLine("Node::SetParent refused: the new parent lies inside the node's subtree");
        return;
    }
    // The position has to be read while the old parent chain is still in place. Only the pivot's
    // position is kept; rotation, scale and a stretched size follow the new parent.
    const Vec2 world = keepWorldPosition ? WorldPosition() : Vec2{};
    Tree* oldTree = tree_;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
    // Ownership moves to a local first, since erasing a filled entry would delete this node in the
    // middle of the call.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent->children_.push_back(std::move(self));
    parent_ = parent;
    SetTreeRecursive(parent->tree_);
    if (keepWorldPosition) SetWorldPosition(world);
    Changed();
    // Moving under a detached parent leaves tree_ null, so the old tree is told instead and can
    // deactivate the subtree.
    if (Tree* t = tree_ ? tree_ : oldTree) t->RefreshActivity(this);
}

int Node::SiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    const int from = SiblingIndex();
    // The target is the index after the move. In A B C D, moving A to 2 first leaves B C D, then
    // inserts at 2 to give B C A D. Out-of-range values are clamped to the ends.
    const int to = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == to) return;
    std::unique_ptr<Node> self = std::move(siblings[static_cast<size_t>(from)]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + to, std::move(self));
    Changed();
}

void Node::SetAsLastSibling() { SetSiblingIndex(parent_ ? parent_->ChildCount() - 1 : 0); }
void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* n = this; n; n = n->parent_)
        if (n == ancestor) return true;
    return false;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Changed();
    // Only the node's own flag changes here; the tree derives the effective state of the subtree.
    // A detached node just stores the flag until it is added.
    if (tree_) tree_->RefreshActivity(this);
}

// --- layout --------------------------------------------------------------------------------

void Node::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Changed();
}
void Node::SetPivot(Vec2 pivot) {
    pivot_ = pivot;
    Changed();
}
void Node::SetAnchoredPosition(Vec2 position) {
    anchoredPosition_ = position;
    Changed();
}
void Node::SetSizeDelta(Vec2 sizeDelta) {
    sizeDelta_ = sizeDelta;
    Changed();
}
void Node::SetLocalScale(Vec2 scale) {
    localScale_ = scale;
    Changed();
}
void Node::SetRotation(float degrees) {
    rotation_ = degrees;
    Changed();
}

// A node without a parent sees a zero-sized one, so its anchors add nothing and its size equals
// SizeDelta.
Vec2 Node::ParentSize() const { return parent_ ? parent_->Size() : Vec2{}; }

// With x anchors 0 and 1, a parent 800 wide and a SizeDelta of -40, the width is 760. With equal
// anchors the parent's size cancels out.
Vec2 Node::SizeIn(Vec2 parentSize) const { return (anchorMax_ - anchorMin_).Scaled(parentSize) + sizeDelta_; }

Rect Node::LocalRectIn(Vec2 parentSize) const {
    const Vec2 s = SizeIn(parentSize);
    // The origin is the pivot: a width of 100 with pivot 0.5 runs from -50 to 50.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 Node::LocalPositionIn(Vec2 parentSize) const {
    if (!parent_) return anchoredPosition_;
    const Vec2 pp = parent_->pivot_;
    const Vec2 parentMin{-pp.x * parentSize.x, -pp.y * parentSize.y};
    const Vec2 amin = parentMin + anchorMin_.Scaled(parentSize);
    const Vec2 amax = parentMin + anchorMax_.Scaled(parentSize);
    // The node's own pivot picks the point between its anchors. For a parent 800 wide with pivot
    // 0.5, anchors 0 and 1 lie at -400 and 400; pivot 0.25 gives -200, and an anchored x of 10
    // puts the node at -190.
    const Vec2 reference{amin.x + (amax.x - amin.x) * pivot_.x, amin.y + (amax.y - amin.y) * pivot_.y};
    return reference + anchoredPosition_;
}

Affine2 Node::LocalTransformIn(Vec2 parentSize) const {
    return Affine2::Trs(LocalPositionIn(parentSize), rotation_, localScale_);
}

Vec2 Node::Size() const { return SizeIn(ParentSize()); }

// Inverts SizeIn for the parent's current size: asking for 760 in a stretched 800 parent stores
// -40. The node keeps stretching if the parent is resized later.
void Node::SetSize(Vec2 size) { SetSizeDelta(size - (anchorMax_ - anchorMin_).Scaled(ParentSize())); }

Vec2 Node::OffsetMin() const { return anchoredPosition_ - sizeDelta_.Scaled(pivot_); }
Vec2 Node::OffsetMax() const { return anchoredPosition_ + sizeDelta_.Scaled(Vec2{1, 1} - pivot_); }

void Node::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    sizeDelta_ = offsetMax - offsetMin;
    // The size must be stored first because the position is derived from it. Offsets -40 and 60
    // with pivot 0.5 give size 100 and position 10, the values from which OffsetMin and OffsetMax
    // return -40 and 60.
    anchoredPosition_ = offsetMin + sizeDelta_.Scaled(pivot_);
    Changed();
}

void Node::StretchToParent(float inset) {
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    // An inset of 20 gives a SizeDelta of -40 and, with a centred pivot, an anchored position of
    // 0.
    SetOffsets({inset, inset}, {-inset, -inset});
}

Rect Node::LocalRect() const { return LocalRectIn(ParentSize()); }
Vec2 Node::LocalPosition() const { return LocalPositionIn(ParentSize()); }

Affine2 Node::LocalToWorld() const {
    // Walk down from the root once, passing each parent's size to its child.
    std::vector<const Node*> chain;
    for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
    Affine2 world;
    Vec2 parentSize{};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // The transform needs the parent's size, so it is applied before parentSize is overwritten
        // with this node's own size for the next level.
        world = world * (*it)->LocalTransformIn(parentSize);
        parentSize = (*it)->SizeIn(parentSize);
    }
    return world;
}

Vec2 Node::WorldPosition() const { return LocalToWorld().Apply({0, 0}); }

void Node::SetWorldPosition(Vec2 position) {
    if (!parent_) {
        SetAnchoredPosition(position);
        return;
    }
    const Vec2 inParent = parent_->WorldToLocal(position);
    // The anchor reference point is a fixed addend of LocalPosition, so shifting by the difference
    // is enough. At local -190 with anchored 10, a target of -200 gives anchored 0.
    SetAnchoredPosition(anchoredPosition_ + (inParent - LocalPosition()));
}

Vec2 Node::WorldToLocal(Vec2 canvasPoint) const { return LocalToWorld().Inverse().Apply(canvasPoint); }

Rect Node::WorldRect() const {
    const Affine2 w = LocalToWorld();
    const Rect r = LocalRect();
    // All four corners are needed because rotation can make any of them the extreme one; a 100 by
    // 100 square turned 45 degrees has a box about 141 wide.
    const Vec2 corners[4] = {w.Apply({r.x, r.y}), w.Apply({r.x + r.w, r.y}), w.Apply({r.x, r.y + r.h}),
                             w.Apply({r.x + r.w, r.y + r.h})};
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Testing in the node's own space makes a rotated rectangle match its real shape, not its larger
// WorldRect box.
bool Node::ContainsWorldPoint(Vec2 canvasPoint) const { return LocalRect().Contains(WorldToLocal(canvasPoint)); }

// --- behaviours ----------------------------------------------------------------------------

void Node::AttachBehaviour(std::unique_ptr<Behaviour> behaviour) {
    Behaviour* b = behaviour.get();
    // The back pointer and the list entry are in place before the tree is told, since Awake may
    // run inside that call and use its node.
    b->node_ = this;
    behaviours_.push_back(std::move(behaviour));
    Changed();
    if (tree_ && activeInHierarchy_) tree_->AttachBehaviour(b);
}

Behaviour* Node::BehaviourAt(int index) const {
    if (index < 0 || index >= BehaviourCount()) return nullptr;
    return behaviours_[static_cast<size_t>(index)].get();
}

// --- finding -------------------------------------------------------------------------------

Node* Node::Find(std::string_view path) const {
    // An empty path returns this node, and so the trailing slash in "A/" is harmless. Among
    // children of the same name the first wins without backtracking: if only the second "A" holds
    // a "B", "A/B" gives null.
    const Node* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Node* next = nullptr;
        for (auto& c : at->children_)
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Node*>(at);
}

Node* Node::FindInChildren(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        // A child's whole subtree is searched before its next sibling, so a deep match under the
        // first child beats a direct second child.
        if (Node* found = c->FindInChildren(name)) return found;
    }
    return nullptr;
}

// --- destruction and copies ----------------------------------------------------------------

void Node::Destroy() {
    // Repeated calls are ignored, so a node is queued for destruction only once.
    if (destroying_) return;
    if (tree_) {
        if (tree_->Root() == this) {
            assert(false && "the canvas root is owned by the tree and cannot be destroyed");
            return;
        }
        destroying_ = true;
        tree_->QueueDestroy(this);
        return;
    }
    if (parent_) {
        // Detached: no life cycle is running, so it can go at once.
        auto& siblings = parent_->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& c) { return c.get() == this; });
        // Taking ownership first lets the sibling list finish its erase before the destructor runs
        // callbacks. Nothing may touch this node after the return.
        std::unique_ptr<Node> self = std::move(*it);
        siblings.erase(it);
        return;  // self is freed here
    }
    destroying_ = true;  // a detached root: its owner's unique_ptr frees it
}

std::unique_ptr<Node> Node::Clone() const {
    CloneContext context;
    std::vector<std::pair<Behaviour*, Behaviour*>> pairs;
    auto copy = CopyStructure(*this, context, pairs);
    // Remapping waits until the whole subtree is copied, because a behaviour may refer to a node
    // that is copied after its own.
    for (auto& [original, made] : pairs) made->Remap(context);
    return copy;
}

std::unique_ptr<Node> Node::CopyStructure(const Node& from, CloneContext& context,
                                          std::vector<std::pair<Behaviour*, Behaviour*>>& pairs) {
    auto copy = Create(from.name_);
    copy->anchorMin_ = from.anchorMin_;
    copy->anchorMax_ = from.anchorMax_;
    copy->pivot_ = from.pivot_;
    copy->anchoredPosition_ = from.anchoredPosition_;
    copy->sizeDelta_ = from.sizeDelta_;
    copy->localScale_ = from.localScale_;
    copy->rotation_ = from.rotation_;
    copy->activeSelf_ = from.activeSelf_;
    context.nodes_[&from] = copy.get();
    for (auto& b : from.behaviours_) {
        // A behaviour whose Clone returns null is left out of the copy and gets no entry in the
        // context.
        if (auto made = b->Clone()) {
            Behaviour* raw = made.get();
            context.behaviours_[b.get()] = raw;
            pairs.emplace_back(b.get(), raw);
            copy->AttachBehaviour(std::move(made));  // detached: no life cycle yet
        }
    }
    // The copy has no tree yet, so adding children wakes nothing, and appending them in turn
    // preserves sibling order.
    for (auto& c : from.children_) copy->AddChild(CopyStructure(*c, context, pairs));
    return copy;
}

}  // namespace ludo::ui
