#pragma once
// ScrollRect: a viewport (clipped) over a larger content node that pointer drags move.
// The content is anchored to the viewport's top (vertical) or left (horizontal); its
// offset is clamped so the content never leaves the viewport (no elasticity, no inertia).
//
// RecyclingList: a vertical list over a ScrollRect that instantiates only the rows in view
// (plus one) and reuses rows that scroll out for rows that scroll in, calling bind(index, row)
// each time a row takes a new index. PagedView: pages side by side, one shown at a time.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"

namespace ludo::ui {

class ScrollRect : public Behaviour {
public:
    // Reports the normalized position after every change (see NormalizedPosition).
    Event<Vec2> onValueChanged;

    // The content to move; anchored to the viewport's top-left edge by this call.
    void SetContent(Node* content);
    Node* Content() const { return content_.Get(); }
    // The clipping area; the scroll rect's own node when not set.
    void SetViewport(Node* viewport);
    Node* Viewport() const;
    bool Vertical() const { return vertical_; }
    bool Horizontal() const { return horizontal_; }
    void SetDirections(bool horizontal, bool vertical);

    // How far the content is scrolled, in units: x to the left, y downwards (0,0 = top-left).
    Vec2 ScrollOffset() const;
    void SetScrollOffset(Vec2 offset);  // clamped to the scrollable range
    Vec2 MaxScrollOffset() const;
    // (0..1, 0..1): x 0 = left edge shown; y 1 = top shown, 0 = bottom shown.
    Vec2 NormalizedPosition() const;
    void SetVerticalNormalizedPosition(float value);
    void SetHorizontalNormalizedPosition(float value);
    void ScrollToTop() { SetVerticalNormalizedPosition(1); }

    std::unique_ptr<Behaviour> Clone() const override { return std::make_unique<ScrollRect>(*this); }
    void Remap(const CloneContext& context) override;

protected:
    bool OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

private:
    NodeRef content_;
    NodeRef viewport_;
    bool horizontal_ = false;
    bool vertical_ = true;
};

class RecyclingList : public Behaviour {
public:
    using Factory = std::function<std::unique_ptr<Node>()>;
    using Bind = std::function<void(int index, Node* row)>;

    // Rows come from the factory, or from copies of a template node (kept hidden).
    void SetRowFactory(Factory factory);
    void SetTemplate(Node* rowTemplate);
    // Row height in units (default: the template's height, else 100) and the gap between rows.
    void SetRowHeight(float height);
    void SetSpacing(float spacing);
    // Called whenever a row takes an index; rowShown / rowHidden report visibility changes.
    void SetBind(Bind bind) { bind_ = std::move(bind); }
    Event<int, Node*> onRowShown;
    Event<int, Node*> onRowHidden;

    int ItemCount() const { return count_; }
    // Sets the number of items and binds every visible row again.
    void SetItemCount(int count);
    void Reload() { SetItemCount(count_); }
    // The row showing `index`, or null when it is not in view.
    Node* RowAt(int index) const;
    int FirstVisible() const { return first_; }
    int LastVisible() const { return last_; }  // first_ - 1 when nothing is shown
    // Rows ever instantiated (a measure of recycling).
    int InstantiatedRowCount() const { return instantiated_; }
    void ScrollToIndex(int index);  // puts the row at the top of the view

    std::unique_ptr<Behaviour> Clone() const override { return nullptr; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    ScrollRect* Scroll() const;
    void Layout();
    Node* TakeRow();

    Factory factory_;
    NodeRef template_;
    Bind bind_;
    std::unordered_map<int, NodeRef> rows_;
    std::vector<NodeRef> spare_;
    ListenerId scrollListener_ = 0;
    float rowHeight_ = 0;
    float spacing_ = 0;
    int count_ = 0;
    int first_ = 0;
    int last_ = -1;
    int instantiated_ = 0;
};

class PagedView : public Behaviour {
public:
    Event<int> onPageChanged;

    // Pages are the children of `content`, laid out one viewport width apart.
    void SetContent(Node* content);
    Node* Content() const { return content_.Get(); }
    int PageCount() const;
    int CurrentPage() const { return page_; }
    // Shows page `index` (clamped); reports a change.
    void GoToPage(int index);
    void NextPage();      // wraps to the first page
    void PreviousPage();  // wraps to the last page
    // Turns pages every `seconds` (0 stops), as a banner carousel does.
    void SetAutoAdvance(double seconds);

    std::unique_ptr<Behaviour> Clone() const override { return nullptr; }

protected:
    void OnEnable() override;
    bool OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

private:
    void Layout();

    NodeRef content_;
    double autoAdvance_ = 0;
    float dragStartX_ = 0;
    int page_ = 0;
};

}  // namespace ludo::ui
