// Tree: pointer and key input, hit testing and finding widgets by name.
#include <algorithm>

#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Tree.h"

namespace ludo::ui {

namespace {

// True when an enabled canvas group on the node lets pointers pass. HitNode then skips the whole
// subtree, so a child's own group cannot turn hits back on.
bool Blocks(const Node* n) {
    const CanvasGroup* g = n->GetBehaviour<CanvasGroup>();
    return g && g->Enabled() && !g->BlocksRaycasts();
}

bool Clips(const Node* n) {
    const Mask* m = n->GetBehaviour<Mask>();
    return m && m->Enabled();
}

// Looks at children before the node itself, last child first, so a later sibling wins over an
// earlier one where they overlap. The node returned carries a raycast-target graphic but need not
// handle input; PointerDown climbs from it to find a taker.
Node* HitNode(Node* n, Vec2 p) {
    if (!n->ActiveInHierarchy() || n->IsDestroying() || Blocks(n)) return nullptr;
    if (Clips(n) && !n->ContainsWorldPoint(p)) return nullptr;
    for (int i = n->ChildCount() - 1; i >= 0; --i)
        if (Node* hit = HitNode(n->Child(i), p)) return hit;
    for (int i = 0; i < n->BehaviourCount(); ++i) {
        auto* g = dynamic_cast<Graphic*>(n->BehaviourAt(i));
        if (g && g->RaycastTarget() && g->IsActiveAndEnabled() && n->ContainsWorldPoint(p)) return n;
    }
    return nullptr;
}

// True when the node's own name and its nearest ancestors' names spell `path` ("A/B/C").
bool MatchesPath(const Node* node, std::string_view path) {
    const Node* n = node;
    while (true) {
        // Works from the last segment up. For "A/B/C" the node must be named C, its parent is
        // tested against "A/B" and the grandparent against "A", where no slash is left and the
        // match succeeds. Nothing above A is looked at, so a path need not start at the root.
        const size_t slash = path.rfind('/');
        const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
        if (!n || n->Name() != last) return false;
        if (slash == std::string_view::npos) return true;
        path = path.substr(0, slash);
        n = n->Parent();
    }
}

// Adds a node before its children, in child order. Read backwards, as the finders do, the list has
// the same front-first order as HitNode.
void CollectNamed(Node* n, std::string_view path, std::vector<Node*>& out) {
    if (MatchesPath(n, path)) out.push_back(n);
    for (int i = 0; i < n->ChildCount(); ++i) CollectNamed(n->Child(i), path, out);
}

}  // namespace

// --- hit testing and pointer events --------------------------------------------------------

Node* Tree::HitTest(Vec2 position) const { return HitNode(root_.get(), position); }

InputField* Tree::Focused() const { return focused_.Get(); }
void Tree::SetFocused(InputField* field) { focused_ = Ref<InputField>(field); }

void Tree::PointerDown(Vec2 position, int pointerId) {
    press_ = Press{};
    press_.down = true;
    press_.pressPosition = press_.lastPosition = position;
    Node* hit = HitTest(position);
    press_.hitNode = hit;
    // Ends the edit when the press lands outside the field or on nothing, before any widget hears
    // of the press.
    if (InputField* f = Focused(); f && (!hit || !hit->IsChildOf(f->GetNode()))) f->EndEdit();
    const PointerEvent e{position, position, {0, 0}, pointerId};
    for (Node* n = hit; n; n = n->Parent()) {
        for (int i = 0; i < n->BehaviourCount(); ++i) {
            Behaviour* b = n->BehaviourAt(i);
            if (b->IsActiveAndEnabled() && b->OnPointerDown(e)) {
                press_.pressTarget = b;
                press_.pressNode = n;
                return;
            }
        }
    }
}

void Tree::PointerMove(Vec2 position, int pointerId) {
    if (!press_.down) return;
    const PointerEvent e{position, press_.pressPosition, position - press_.lastPosition, pointerId};
    press_.lastPosition = position;
    // Distance counts from the press point, and the offer is repeated on later moves until a
    // behaviour accepts. Starting at hitNode lets an ancestor of the pressed widget, such as a
    // list around a button, take the drag.
    if (!press_.dragging && (position - press_.pressPosition).Length() > dragThreshold_) {
        for (Node* n = press_.hitNode.Get(); n && !press_.dragging; n = n->Parent()) {
            for (int i = 0; i < n->BehaviourCount(); ++i) {
                Behaviour* b = n->BehaviourAt(i);
                if (b->IsActiveAndEnabled() && b->OnBeginDrag(e)) {
                    press_.dragging = true;
                    press_.dragTarget = b;
                    press_.dragNode = n;
                    break;
                }
            }
        }
        if (press_.dragging && press_.pressNode.Get()) {
            // A drag is not a tap: the pressed widget is released without a click.
            Behaviour* pressed = press_.pressTarget;
            press_.pressTarget = nullptr;
            press_.pressNode = NodeRef();
            pressed->OnPointerUp(e);
        }
    }
    // Also runs on the move that began the drag, with the same event. The node reference is tested
    // before the plain dragTarget pointer is used, as a handler may have destroyed the node.
    if (press_.dragging && press_.dragNode.Get()) press_.dragTarget->OnDrag(e);
}

void Tree::PointerUp(Vec2 position, int pointerId) {
    if (!press_.down) return;
    // Copied and reset first, so handlers run with no press in progress and may start a new one
    // without it being wiped afterwards.
    Press p = press_;
    press_ = Press{};
    const PointerEvent e{position, p.pressPosition, position - p.lastPosition, pointerId};
    if (p.dragging) {
        if (p.dragNode.Get()) p.dragTarget->OnEndDrag(e);
        return;
    }
    Node* pressed = p.pressNode.Get();
    if (!pressed) return;
    p.pressTarget->OnPointerUp(e);
    Node* upHit = HitTest(position);
    if (upHit && upHit->IsChildOf(pressed) && p.pressNode.Get()) p.pressTarget->OnPointerClick(e);
}

bool Tree::TapAt(Vec2 position) {
    PointerDown(position);
    // Read before PointerUp, which resets press_. True means that a behaviour took the press, not
    // that a click followed.
    const bool taken = press_.pressTarget != nullptr;
    PointerUp(position);
    return taken;
}

void Tree::TextInput(std::string_view utf8) {
    if (InputField* f = Focused()) f->TypeCharacters(utf8);
}

void Tree::KeyDown(Key key) {
    keys_[static_cast<int>(key)] = true;
    InputField* f = Focused();
    switch (key) {
        case Key::Backspace:
            if (f) f->Backspace();
            break;
        case Key::Enter:
            if (f) f->EndEdit();
            break;
        case Key::Back:
            // With the keyboard up, back only closes it (as on a phone).
            if (f)
                f->EndEdit();
            else
                onBackKey.Invoke();
            break;
        case Key::Tab:
            break;
    }
}

bool Tree::WasKeyPressed(Key key) const { return keys_[static_cast<int>(key)]; }

// --- finding -------------------------------------------------------------------------------

bool Tree::IsShown(const Node* node) const {
    if (!node || node->GetTree() != this || !node->ActiveInHierarchy()) return false;
    for (const Node* n = node; n; n = n->Parent())
        if (n->IsDestroying()) return false;
    // Group alphas multiply up the tree: two nested groups at 0.03 give 0.0009, which counts as
    // hidden.
    if (EffectiveGroupAlpha(node) <= 0.001f) return false;
    const Rect own = node->WorldRect();
    // Starts at the parent because a node's own mask does not hide it. A partial overlap with each
    // masking ancestor is enough.
    for (const Node* n = node->Parent(); n; n = n->Parent())
        if (Clips(n) && !own.Overlaps(n->WorldRect())) return false;
    return true;
}

std::vector<Node*> Tree::FindAll(std::string_view nameOrPath) const {
    std::vector<Node*> out;
    if (!nameOrPath.empty()) CollectNamed(root_.get(), nameOrPath, out);
    return out;
}

Node* Tree::FindShown(std::string_view nameOrPath) const {
    auto all = FindAll(nameOrPath);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (IsShown(*it)) return *it;
    return nullptr;
}

// Stricter than FindShown: a node with a Selectable must also be interactable, while one without
// passes as it is. A disabled match is skipped, and an earlier one can still be returned.
Node* Tree::FindVisible(std::string_view nameOrPath) const {
    auto all = FindAll(nameOrPath);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!IsShown(*it)) continue;
        const Selectable* s = (*it)->GetBehaviour<Selectable>();
        if (!s || s->IsInteractable()) return *it;
    }
    return nullptr;
}

Node* FindVisible(std::string_view nameOrPath) { return Tree::Current().FindVisible(nameOrPath); }

// Calls the widget directly, without pointer events, so a Button raises onClick but not onPress or
// onRelease, and a graphic covering it does not matter. A node with none of the three widget kinds
// gives false.
bool Tap(std::string_view nameOrPath) {
    Node* n = FindVisible(nameOrPath);
    if (!n) return false;
    if (auto* b = n->GetBehaviour<Button>()) return b->Tap();
    if (auto* t = n->GetBehaviour<Toggle>()) return t->Tap();
    if (auto* f = n->GetBehaviour<InputField>()) return f->Focus();
    return false;
}

bool TypeInto(std::string_view nameOrPath, std::string_view text) {
    Node* n = FindVisible(nameOrPath);
    auto* f = n ? n->GetBehaviour<InputField>() : nullptr;
    return f && f->TypeText(text);
}

}  // namespace ludo::ui
