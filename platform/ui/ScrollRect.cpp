// ScrollRect, RecyclingList and PagedView.
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Tree.h"

namespace ludo::ui {

// --- ScrollRect ----------------------------------------------------------------------------

void ScrollRect::SetContent(Node* content) {
    // Null just clears the reference. Otherwise the content is anchored for the current directions
    // and returns to the start, so any earlier scroll position is lost.
    content_ = NodeRef(content);
    if (!content) return;
    // Read before the anchors change, so the length along the scrolling axis can be carried into
    // the new size delta.
    const Vec2 size = content->Size();
    content->SetPivot({0, 1});
    if (vertical_ && !horizontal_) {
        content->SetAnchors({0, 1}, {1, 1});  // as wide as the viewport
        content->SetSizeDelta({0, size.y});
    } else if (horizontal_ && !vertical_) {
        content->SetAnchors({0, 0}, {0, 1});  // as high as the viewport
        content->SetSizeDelta({size.x, 0});
    } else {
        content->SetAnchors({0, 1}, {0, 1});
        content->SetSizeDelta(size);
    }
    content->SetAnchoredPosition({0, 0});
}

void ScrollRect::SetViewport(Node* viewport) { viewport_ = NodeRef(viewport); }

Node* ScrollRect::Viewport() const {
    Node* v = viewport_.Get();
    return v ? v : GetNode();
}

void ScrollRect::SetDirections(bool horizontal, bool vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    // Anchors depend on the directions, so the current content is set up again, which also puts it
    // back at offset 0 without raising onValueChanged.
    if (Node* c = content_.Get()) SetContent(c);
}

Vec2 ScrollRect::ScrollOffset() const {
    const Node* c = content_.Get();
    if (!c) return {};
    const Vec2 p = c->AnchoredPosition();
    // Y grows upwards, so raising the content reveals what lies below it. A position of (-50, 300)
    // is an offset of (50, 300).
    return {-p.x, p.y};
}

Vec2 ScrollRect::MaxScrollOffset() const {
    const Node* c = content_.Get();
    const Node* v = Viewport();
    if (!c || !v) return {};
    const Vec2 cs = c->Size(), vs = v->Size();
    // A content height of 1000 in a view of 600 can scroll 400. Content that fits, or a direction
    // switched off, gives 0 rather than a negative range, which std::clamp in SetScrollOffset
    // relies on.
    return {horizontal_ ? std::max(0.0f, cs.x - vs.x) : 0.0f, vertical_ ? std::max(0.0f, cs.y - vs.y) : 0.0f};
}

void ScrollRect::SetScrollOffset(Vec2 offset) {
    Node* c = content_.Get();
    if (!c) return;
    const Vec2 max = MaxScrollOffset();
    const Vec2 clamped{std::clamp(offset.x, 0.0f, max.x), std::clamp(offset.y, 0.0f, max.y)};
    // Taken before the move, so listeners hear about real movement and not about a request that
    // clamps to the present offset.
    const Vec2 before = ScrollOffset();
    c->SetAnchoredPosition({-clamped.x, clamped.y});
    if (clamped != before) onValueChanged.Invoke(NormalizedPosition());
}

Vec2 ScrollRect::NormalizedPosition() const {
    const Vec2 o = ScrollOffset(), max = MaxScrollOffset();
    // With a range of 400, an offset of 100 gives y = 1 - 0.25 = 0.75. An axis with no range would
    // divide by zero, so it reports its start: x 0, y 1.
    return {max.x > 0 ? o.x / max.x : 0.0f, max.y > 0 ? 1.0f - o.y / max.y : 1.0f};
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
    const Vec2 max = MaxScrollOffset();
    // The inverse of NormalizedPosition: 0.75 over a range of 400 becomes offset 100. The x offset
    // is passed through unchanged.
    SetScrollOffset({ScrollOffset().x, (1.0f - std::clamp(value, 0.0f, 1.0f)) * max.y});
}

void ScrollRect::SetHorizontalNormalizedPosition(float value) {
    const Vec2 max = MaxScrollOffset();
    SetScrollOffset({std::clamp(value, 0.0f, 1.0f) * max.x, ScrollOffset().y});
}

bool ScrollRect::OnBeginDrag(const PointerEvent& e) { return content_.Get() && (vertical_ || horizontal_); }

void ScrollRect::OnDrag(const PointerEvent& e) {
    // Dragging up (y grows) scrolls down; dragging left scrolls right.
    const Vec2 o = ScrollOffset();
    // A direction that is off keeps its offset. Dragging past an end stops there, because
    // SetScrollOffset clamps.
    SetScrollOffset({horizontal_ ? o.x - e.delta.x : o.x, vertical_ ? o.y + e.delta.y : o.y});
}

void ScrollRect::Remap(const CloneContext& context) {
    // Clone copies the members as they are, so both references must be translated for the copied
    // tree.
    content_ = context.Map(content_);
    viewport_ = context.Map(viewport_);
}

// --- RecyclingList -------------------------------------------------------------------------

ScrollRect* RecyclingList::Scroll() const { return GetNode() ? GetNode()->GetBehaviour<ScrollRect>() : nullptr; }

void RecyclingList::SetRowFactory(Factory factory) { factory_ = std::move(factory); }

void RecyclingList::SetTemplate(Node* rowTemplate) {
    template_ = NodeRef(rowTemplate);
    if (!rowTemplate) return;
    rowTemplate->SetActive(false);
    // The template supplies the height only while none is known, so a height set earlier wins.
    if (rowHeight_ <= 0) rowHeight_ = rowTemplate->Size().y;
}

// The minimum of 1 keeps the row step positive; Layout divides by it.
void RecyclingList::SetRowHeight(float height) { rowHeight_ = std::max(1.0f, height); }
void RecyclingList::SetSpacing(float spacing) { spacing_ = std::max(0.0f, spacing); }

void RecyclingList::OnEnable() {
    // The id is kept for OnDisable, which must remove this listener because it captures the list
    // itself.
    if (ScrollRect* s = Scroll()) scrollListener_ = s->onValueChanged.AddListener([this](Vec2) { Layout(); });
    // Layout does nothing while the list is inactive, so an item count set before now takes effect
    // here.
    Layout();
}

void RecyclingList::OnDisable() {
    if (ScrollRect* s = Scroll()) s->onValueChanged.RemoveListener(scrollListener_);
    scrollListener_ = 0;
}

Node* RecyclingList::RowAt(int index) const {
    auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : it->second.Get();
}

Node* RecyclingList::TakeRow() {
    while (!spare_.empty()) {
        // A spare row may have been destroyed meanwhile, so dead references are dropped until a
        // living one turns up. Spare rows are still children of the content and need no adding.
        Node* row = spare_.back().Get();
        spare_.pop_back();
        if (row) return row;
    }
    ScrollRect* s = Scroll();
    Node* content = s ? s->Content() : nullptr;
    if (!content) return nullptr;
    std::unique_ptr<Node> made;
    // A factory takes precedence over the template; with neither, a plain node is made.
    if (factory_)
        made = factory_();
    else if (Node* t = template_.Get())
        made = t->Clone();
    else
        made = Node::Create("Row");
    if (!made) return nullptr;
    // Each row stretches across the content and hangs from its top edge, so Layout needs to set
    // only a negative y.
    made->SetAnchors({0, 1}, {1, 1});
    made->SetPivot({0.5f, 1});
    made->SetSizeDelta({0, rowHeight_ > 0 ? rowHeight_ : 100});
    // Added hidden, so the row is not shown before Layout has placed it.
    made->SetActive(false);
    ++instantiated_;
    return content->AddChild(std::move(made));
}

void RecyclingList::SetItemCount(int count) {
    count_ = std::max(0, count);
    // Every row gives up its index; Layout binds the rows in view again (reusing the same nodes).
    for (auto& [index, ref] : rows_) {
        if (Node* row = ref.Get()) {
            onRowHidden.Invoke(index, row);
            spare_.push_back(ref);
        }
    }
    rows_.clear();
    Layout();
    // Hiding waits until after Layout. Rows taken again stay active throughout, and just the
    // leftovers are switched off.
    for (const NodeRef& ref : spare_)
        if (Node* row = ref.Get()) row->SetActive(false);
}

void RecyclingList::ScrollToIndex(int index) {
    ScrollRect* s = Scroll();
    if (!s) return;
    const float step = (rowHeight_ > 0 ? rowHeight_ : 100) + spacing_;
    // With height 100 and spacing 10, index 10 asks for offset 1100. Near the end the offset is
    // clamped, so the row may appear lower than the top.
    s->SetScrollOffset({s->ScrollOffset().x, static_cast<float>(std::max(0, index)) * step});
    Layout();
}

void RecyclingList::Layout() {
    ScrollRect* s = Scroll();
    Node* content = s ? s->Content() : nullptr;
    if (!content || !IsActiveAndEnabled()) return;
    const float height = rowHeight_ > 0 ? rowHeight_ : 100;
    const float step = height + spacing_;
    // Spacing counts only between rows: three rows of 100 with spacing 10 make 320.
    const float total = count_ > 0 ? count_ * height + (count_ - 1) * spacing_ : 0;
    // The height must be set before MaxScrollOffset is asked below, since that range comes from
    // the content's size.
    content->SetSizeDelta({content->SizeDelta().x, total});
    const float offset = std::clamp(s->ScrollOffset().y, 0.0f, s->MaxScrollOffset().y);
    const float view = s->Viewport()->Size().y;
    // This empty range stands when there are no items: the first loop then retires every row and
    // the second adds none.
    int first = 0, last = -1;
    if (count_ > 0) {
        // With step 110, offset 250 and view 400, first is floor(2.27) = 2 and last is floor(5.9)
        // = 5. A view ending exactly on a step boundary also includes the row beginning there.
        first = std::clamp(static_cast<int>(std::floor(offset / step)), 0, count_ - 1);
        last = std::clamp(static_cast<int>(std::floor((offset + view) / step)), first, count_ - 1);
    }
    // Rows leaving the range are retired before new ones are needed, so TakeRow can hand them out
    // again. Entries whose node is gone are erased too, which lets their index get a new row.
    for (auto it = rows_.begin(); it != rows_.end();) {
        Node* row = it->second.Get();
        if (row && it->first >= first && it->first <= last) {
            ++it;
            continue;
        }
        if (row) {
            onRowHidden.Invoke(it->first, row);
            row->SetActive(false);
            spare_.push_back(it->second);
        }
        it = rows_.erase(it);
    }
    first_ = first;
    last_ = last;
    for (int i = first; i <= last; ++i) {
        // A row already showing this index keeps its node and binding; bind_ runs just for newly
        // assigned rows.
        if (rows_.count(i)) continue;
        Node* row = TakeRow();
        if (!row) break;
        // Row 3 with step 110 sits at y = -330.
        row->SetAnchoredPosition({0, -static_cast<float>(i) * step});
        rows_[i] = NodeRef(row);
        // Activated before binding, so its behaviours are awake by the time bind_ fills the row.
        row->SetActive(true);
        if (bind_) bind_(i, row);
        onRowShown.Invoke(i, row);
    }
}

// --- PagedView -----------------------------------------------------------------------------

void PagedView::SetContent(Node* content) {
    content_ = NodeRef(content);
    Layout();
}

int PagedView::PageCount() const {
    const Node* c = content_.Get();
    return c ? c->ChildCount() : 0;
}

void PagedView::Layout() {
    Node* c = content_.Get();
    if (!c) return;
    const float w = GetNode()->Size().x;
    for (int i = 0; i < c->ChildCount(); ++i) {
        Node* page = c->Child(i);
        page->SetAnchors({0, 0}, {0, 1});
        page->SetPivot({0, 0.5f});
        page->SetSizeDelta({w, 0});
        // With width 600, page 2 sits at x = 1200, and moving the content to x = -1200 below
        // brings it into view.
        page->SetAnchoredPosition({static_cast<float>(i) * w, 0});
    }
    c->SetAnchors({0, 0}, {0, 1});
    c->SetPivot({0, 0.5f});
    c->SetSizeDelta({w * static_cast<float>(std::max(1, c->ChildCount())), 0});
    c->SetAnchoredPosition({-static_cast<float>(page_) * w, 0});
}

void PagedView::GoToPage(int index) {
    const int count = PageCount();
    // Without pages the index falls back to 0, avoiding a clamp with an upper bound of -1.
    const int clamped = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    const bool changed = clamped != page_;
    page_ = clamped;
    // Runs even if the page stays the same, which snaps a dragged content back and picks up a new
    // width or new pages.
    Layout();
    if (changed) onPageChanged.Invoke(page_);
}

void PagedView::NextPage() {
    const int count = PageCount();
    if (count > 0) GoToPage((page_ + 1) % count);
}

void PagedView::PreviousPage() {
    const int count = PageCount();
    // Adding count - 1 avoids a negative remainder: page 0 of 3 gives 2 % 3 = 2, the last page.
    if (count > 0) GoToPage((page_ + count - 1) % count);
}

void PagedView::SetAutoAdvance(double seconds) {
    autoAdvance_ = std::max(0.0, seconds);
    // Cancelling first keeps repeated calls from stacking timers. While inactive only the interval
    // is stored, and OnEnable starts the timer.
    CancelInvoke("AutoAdvance");
    if (autoAdvance_ > 0 && IsActiveAndEnabled())
        InvokeRepeating("AutoAdvance", autoAdvance_, autoAdvance_, [this] {
            // Checked at each tick, because pages can be added or removed while the timer runs.
            if (IsActiveAndEnabled() && PageCount() > 1) NextPage();
        });
}

void PagedView::OnEnable() {
    Layout();
    if (autoAdvance_ > 0) SetAutoAdvance(autoAdvance_);
}

bool PagedView::OnBeginDrag(const PointerEvent& e) {
    Node* c = content_.Get();
    if (!c || PageCount() < 2) return false;
    dragStartX_ = c->AnchoredPosition().x;
    return true;
}

void PagedView::OnDrag(const PointerEvent& e) {
    // The content follows the pointer without clamping, even past the first or last page;
    // OnEndDrag settles it.
    if (Node* c = content_.Get()) c->SetAnchoredPosition({c->AnchoredPosition().x + e.delta.x, 0});
}

void PagedView::OnEndDrag(const PointerEvent& e) {
    const float w = GetNode()->Size().x;
    // Measured from the press, so movement before the drag began counts. With width 1000, moving
    // -250 passes the 200 threshold and shows the next page. Unlike NextPage, a swipe does not
    // wrap at the ends.
    const float moved = e.position.x - e.pressPosition.x;
    if (moved < -w * 0.2f && page_ + 1 < PageCount())
        GoToPage(page_ + 1);
    else if (moved > w * 0.2f && page_ > 0)
        GoToPage(page_ - 1);
    else
        Layout();  // not far enough: back to the current page
}

}  // namespace ludo::ui
