// Layout, canvas scale, drawing order, pointer input (taps, blocking, masks, drags), lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screens/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace ludo::ui {
namespace {

// Runs layout, drawing, pointer, keyboard, list and paging behaviour on a real Runtime. Each test
// builds nodes under the tree's root, feeds in pointer or key events in canvas units, and then
// reads back rectangles, recorded draw commands, listener counters or the state of the widget.
// Canvas y grows upward and the default canvas is 1080 by 1920, so {540, 960} is its centre and
// most expected numbers are worked out from there. Where a result depends on time or on the frame
// ending, the test advances the engine itself.
struct UiFixture : ::testing::Test {
    Runtime rt;
    // Leaves anchors and pivot at their defaults, which centre the node: position {0, 0} puts the
    // middle of the box on the middle of the parent.
    Node* Box(Node* parent, const std::string& name, Vec2 position, Vec2 size) {
        Node* n = parent->CreateChild(name);
        n->SetAnchoredPosition(position);
        n->SetSize(size);
        return n;
    }
    Button* ButtonAt(Node* parent, const std::string& name, Vec2 position, Vec2 size, int* clicks) {
        Node* n = Box(parent, name, position, size);
        n->AddBehaviour<Image>(name);
        auto* b = n->AddBehaviour<Button>();
        // The listener keeps the raw pointer, so the counter must stay alive for as long as the
        // button can still be tapped.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(UiFixture, AnchorsPivotsAndStretchingPlaceRectanglesInCanvasUnits) {
    EXPECT_EQ(rt.tree.CanvasSize(), (Vec2{1080, 1920}));
    Node* panel = rt.tree.Root()->CreateChild("Panel");
    panel->StretchToParent(40);
    // The margin of 40 comes off both sides: 1080 - 80 = 1000 wide and 1920 - 80 = 1840 high.
    EXPECT_EQ(panel->WorldRect(), (Rect{40, 40, 1000, 1840}));

    Node* corner = panel->CreateChild("TopRight");
    corner->SetAnchors({1, 1}, {1, 1});
    corner->SetPivot({1, 1});
    corner->SetSize(100, 50);
    // The panel's top right corner is at (1040, 1880). A pivot of {1, 1} puts the node's own top
    // right corner there, so its origin is (1040 - 100, 1880 - 50).
    EXPECT_EQ(corner->WorldRect(), (Rect{940, 1830, 100, 50}));

    Node* centred = panel->CreateChild("Centre");
    centred->SetSize(200, 200);
    centred->SetAnchoredPosition(10, -20);
    centred->SetLocalScale(0.5f);
    // The panel's centre (540, 960) plus the offset gives (550, 940). Half scale shrinks 200 to
    // 100 around that pivot, so the rectangle begins 50 to the left and 50 below.
    EXPECT_EQ(centred->WorldRect(), (Rect{500, 890, 100, 100}));
    centred->SetWorldPosition({100, 100});
    EXPECT_EQ(centred->WorldPosition(), (Vec2{100, 100}));
}

TEST_F(UiFixture, TheCanvasScalerMapsWindowPixelsToDesignUnits) {
    CanvasScaler s;
    // Zero means that only the width sets the factor: 540 / 1080 = 0.5. The height follows from it
    // as 1200 / 0.5 = 2400.
    s.matchWidthOrHeight = 0;
    rt.tree.SetScaler(s);
    rt.tree.SetScreenSize({540, 1200});  // half as wide: factor 0.5, canvas taller than 1920
    EXPECT_FLOAT_EQ(rt.tree.ScaleFactor(), 0.5f);
    EXPECT_EQ(rt.tree.CanvasSize(), (Vec2{1080, 2400}));
    EXPECT_EQ(rt.tree.WindowToCanvas({0, 0}), (Vec2{0, 2400}));  // window top-left = canvas top
    EXPECT_EQ(rt.tree.WindowToCanvas({270, 1200}), (Vec2{540, 0}));
    EXPECT_EQ(rt.tree.CanvasToWindow({540, 0}), (Vec2{270, 1200}));

    s.mode = CanvasScaler::Mode::ConstantPixelSize;
    s.scaleFactor = 0.7f;
    rt.tree.SetScaler(s);
    // In this mode the factor is used as given; the 540-wide window no longer affects it.
    EXPECT_FLOAT_EQ(rt.tree.ScaleFactor(), 0.7f);
}

TEST_F(UiFixture, TheDrawPassWalksShownNodesInOrderWithClipsAndGroupAlpha) {
    Node* back = Box(rt.tree.Root(), "Back", {0, 0}, {1080, 1920});
    back->AddBehaviour<Image>("bg");
    Node* dialog = Box(rt.tree.Root(), "Dialog", {0, 0}, {400, 400});
    // The mask surrounds the dialog's own image as well as its children, so the expected commands
    // are bg, PushClip, panel, Alert, PopClip.
    dialog->AddBehaviour<Mask>();
    dialog->AddBehaviour<CanvasGroup>()->SetAlpha(0.5f);
    dialog->AddBehaviour<Image>("panel");
    dialog->CreateChild("Title")->AddBehaviour<Text>("Alert");
    Node* hidden = dialog->CreateChild("Hidden");
    hidden->AddBehaviour<Image>("never");
    // Neither this inactive node nor the empty text below may add a command; either one would
    // break the count of five.
    hidden->SetActive(false);
    dialog->CreateChild("EmptyText")->AddBehaviour<Text>("");

    RecordingRenderer r;
    rt.tree.Draw(r);
    EXPECT_EQ(r.Drawn(), (std::vector<std::string>{"bg", "panel", "Alert"}));
    // Fatal on mismatch, because the checks below index into the commands.
    ASSERT_EQ(r.commands.size(), 5u);
    EXPECT_EQ(r.commands[1].kind, RecordingRenderer::Command::PushClip);
    // The dialog spans x 340..740 and y 760..1160. Its top edge is 1920 - 1160 = 760 below the
    // canvas top.
    EXPECT_EQ(r.commands[1].rect, (Rect{340, 760, 400, 400}));  // y down from the canvas top
    EXPECT_FLOAT_EQ(r.commands[2].color.a, 0.5f);
    EXPECT_EQ(r.commands[4].kind, RecordingRenderer::Command::PopClip);

    dialog->SetAsFirstSibling();
    rt.tree.Draw(r);
    // Moving the dialog to the front of the sibling list makes it draw first, and so behind. Three
    // names rather than six also show that a new pass replaces the earlier recording.
    EXPECT_EQ(r.Drawn(), (std::vector<std::string>{"panel", "Alert", "bg"}));
}

TEST_F(UiFixture, ATapHitsTheFrontMostButtonAndCountsOnlyDownAndUpOnIt) {
    int backClicks = 0, frontClicks = 0;
    ButtonAt(rt.tree.Root(), "BtnBack", {0, 0}, {400, 400}, &backClicks);
    ButtonAt(rt.tree.Root(), "BtnFront", {100, 0}, {200, 200}, &frontClicks);
    const Vec2 centre{540, 960};
    // The point (690, 960) lies inside both buttons. The later sibling is in front and takes the
    // tap alone, so backClicks is still 0 here.
    EXPECT_TRUE(rt.tree.TapAt({centre.x + 150, centre.y}));  // front covers x 540..740
    EXPECT_EQ(frontClicks, 1);
    EXPECT_TRUE(rt.tree.TapAt({centre.x - 150, centre.y}));
    EXPECT_EQ(backClicks, 1);

    rt.tree.PointerDown({centre.x + 150, centre.y});  // down on the front, up elsewhere
    // The release at (390, 810) is inside the back button, but the press was not, so neither
    // button counts a click.
    rt.tree.PointerUp({centre.x - 150, centre.y - 150});
    EXPECT_EQ(frontClicks, 1);
    EXPECT_EQ(backClicks, 1);
}

TEST_F(UiFixture, ALabelOnAButtonPassesTheTapToTheButton) {
    int clicks = 0;
    Button* b = ButtonAt(rt.tree.Root(), "BtnLogin", {0, 0}, {300, 100}, &clicks);
    // The label is a child and so lies in front of the button's image. It handles no clicks
    // itself, and the tap has to reach the button above it in the tree.
    b->GetNode()->CreateChild("TxtLogin")->AddBehaviour<Text>("Login");
    EXPECT_TRUE(rt.tree.TapAt({540, 960}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, BlockingOverlaysMasksAndNonBlockingGroupsDecideWhatIsHit) {
    int clicks = 0;
    ButtonAt(rt.tree.Root(), "BtnPlay", {0, 0}, {300, 300}, &clicks);
    Node* loader = Box(rt.tree.Root(), "LoaderDialog", {0, 0}, {1080, 1920});
    loader->AddBehaviour<Image>("dim");
    rt.tree.TapAt({540, 960});
    EXPECT_EQ(clicks, 0);  // the loader covers the button
    // The loader stays shown and in front; the group only takes it out of hit testing, so the same
    // tap now reaches the button.
    loader->AddBehaviour<CanvasGroup>()->SetBlocksRaycasts(false);
    rt.tree.TapAt({540, 960});
    EXPECT_EQ(clicks, 1);

    Node* viewport = Box(rt.tree.Root(), "Viewport", {0, 500}, {200, 200});
    viewport->AddBehaviour<Mask>();
    int rowClicks = 0;
    // The viewport covers y 1360..1560. The row is centred 300 higher, at 1760, and covers
    // 1710..1810, so it lies wholly outside the mask.
    ButtonAt(viewport, "Row", {0, 300}, {200, 100}, &rowClicks);  // scrolled out of the mask
    rt.tree.TapAt({540, 960 + 500 + 300});
    EXPECT_EQ(rowClicks, 0);
    // A row that is fully clipped counts as not visible, even though its node is active.
    EXPECT_EQ(rt.tree.FindVisible("Row"), nullptr);
}

TEST_F(UiFixture, TappingAFieldFocusesItAndTypedTextAndKeysGoToIt) {
    Node* n = Box(rt.tree.Root(), "InputFieldMobileNo", {0, 0}, {600, 100});
    n->AddBehaviour<Image>();
    auto* field = n->AddBehaviour<InputField>();
    field->SetContentType(ContentType::PhoneDigits);
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& t) { ended = t; });
    int backs = 0;
    rt.tree.onBackKey.AddListener([&] { ++backs; });

    rt.tree.TapAt({540, 960});
    EXPECT_TRUE(field->IsFocused());
    // The phone type drops the x, which leaves "987"; Backspace then leaves "98".
    rt.tree.TextInput("98x7");
    rt.tree.KeyDown(Key::Backspace);
    EXPECT_EQ(field->GetText(), "98");
    // A focused field uses up the first Back to end its edit, so onBackKey stays silent until the
    // second press.
    rt.tree.KeyDown(Key::Back);  // closes the keyboard only
    EXPECT_EQ(ended, "98");
    EXPECT_EQ(backs, 0);
    rt.tree.KeyDown(Key::Back);
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(rt.tree.WasKeyPressed(Key::Back));
    // A key press is remembered for the current frame only. Advancing by zero still runs a frame,
    // and that clears it.
    rt.engine.Advance(0);
    EXPECT_FALSE(rt.tree.WasKeyPressed(Key::Back));
}

// Puts the scroll view, mask and recycling list on one node, 500 high with rows of 100. The rows
// are made under Content, while the template stays outside it as a child of the view, so counting
// Content's children counts rows only.
struct ListFixture : UiFixture {
    Node* view = nullptr;
    ScrollRect* scroll = nullptr;
    RecyclingList* list = nullptr;
    std::vector<std::string> bound;

    void SetUp() override {
        view = Box(rt.tree.Root(), "ContentWithdrawHistory", {0, 0}, {1000, 500});
        view->AddBehaviour<Image>();
        view->AddBehaviour<Mask>();
        scroll = view->AddBehaviour<ScrollRect>();
        scroll->SetContent(view->CreateChild("Content"));
        Node* rowTemplate = view->CreateChild("ItemWithdrawHistory");
        rowTemplate->SetSize(1000, 100);
        // The bind callback looks this child up by name and uses the result unchecked, so the
        // template must contain it.
        rowTemplate->CreateChild("TxtAmount")->AddBehaviour<Text>();
        list = view->AddBehaviour<RecyclingList>();
        list->SetTemplate(rowTemplate);
        // Writes the item index into the row and logs it, so a test can tell from the text which
        // item a reused row now shows, and from the log which items were bound.
        list->SetBind([this](int index, Node* row) {
            row->Find("TxtAmount")->GetBehaviour<Text>()->SetText(std::to_string(index));
            bound.push_back(std::to_string(index));
        });
    }
};

TEST_F(ListFixture, OnlyRowsInViewAreMadeAndScrolledOutRowsAreReused) {
    list->SetItemCount(1000);
    EXPECT_EQ(list->FirstVisible(), 0);
    EXPECT_EQ(list->LastVisible(), 5);  // 500 units of view, rows of 100 (the sixth peeks in)
    EXPECT_EQ(list->InstantiatedRowCount(), 6);
    // The content is sized for all items, 1000 * 100, although only six rows exist.
    EXPECT_EQ(scroll->Content()->Size().y, 100000);

    scroll->SetScrollOffset({0, 250});
    // The view now covers 250..750 of the content: row 2 spans 200..300 and row 7 spans 700..800,
    // so six rows are enough again.
    EXPECT_EQ(list->FirstVisible(), 2);
    EXPECT_EQ(list->LastVisible(), 7);
    EXPECT_EQ(list->InstantiatedRowCount(), 6);
    EXPECT_EQ(list->RowAt(7)->Find("TxtAmount")->GetBehaviour<Text>()->Content(), "7");
    // An item that has scrolled out has no row, so callers must expect null here.
    EXPECT_EQ(list->RowAt(0), nullptr);

    // Zero is the bottom end, which is an offset of 100000 - 500 = 99500.
    scroll->SetVerticalNormalizedPosition(0);  // bottom
    EXPECT_EQ(list->LastVisible(), 999);
    EXPECT_EQ(list->InstantiatedRowCount(), 6);
    EXPECT_EQ(rt.tree.FindVisible("ContentWithdrawHistory/Content/ItemWithdrawHistory") != nullptr, true);
}

TEST_F(ListFixture, ADragScrollsTheListAndDoesNotTapTheRowUnderIt) {
    list->SetItemCount(50);
    int taps = 0;
    // Every visible row gets a button, so a tap leaking through the drag would be counted
    // whichever row it hit.
    for (int i = 0; i <= list->LastVisible(); ++i) {
        Node* row = list->RowAt(i);
        row->AddBehaviour<Image>();
        row->AddBehaviour<Button>()->onClick.AddListener([&] { ++taps; });
    }
    const Rect r = view->WorldRect();
    // The view starts at y 710, so the press is at 760, which is 450 below its top and on row 4.
    const Vec2 start{r.Center().x, r.y + 50};
    rt.tree.PointerDown(start);
    rt.tree.PointerMove({start.x, start.y + 150});
    rt.tree.PointerMove({start.x, start.y + 300});
    // The content moved up with the pointer, so the release is over row 4 again. Only the
    // recognised drag keeps this from being a tap.
    rt.tree.PointerUp({start.x, start.y + 300});
    EXPECT_EQ(taps, 0);
    // The full 300 of travel counts, with nothing held back for recognising the drag.
    EXPECT_FLOAT_EQ(scroll->ScrollOffset().y, 300 - 0.0f);
    EXPECT_EQ(list->FirstVisible(), 3);
}

TEST_F(ListFixture, ReloadingWithFewerItemsHidesTheSpareRows) {
    list->SetItemCount(10);
    int hidden = 0;
    list->onRowHidden.AddListener([&](int, Node*) { ++hidden; });
    // Drops the entries from the first fill so that only the binds of the reload are compared.
    bound.clear();
    list->SetItemCount(2);
    EXPECT_EQ(bound, (std::vector<std::string>{"0", "1"}));
    // All six rows are reported hidden, including the two that are bound again, so the count is 6
    // and not 4.
    EXPECT_EQ(hidden, 6);
    EXPECT_EQ(list->InstantiatedRowCount(), 6);
    int shownRows = 0;
    Node* content = scroll->Content();
    // Spare rows are kept as inactive children for later reuse, so the active flags have to be
    // added up rather than the children.
    for (int i = 0; i < content->ChildCount(); ++i) shownRows += content->Child(i)->ActiveSelf();
    EXPECT_EQ(shownRows, 2);
}

TEST_F(UiFixture, APagedViewTurnsPagesByCallTimerAndSwipe) {
    Node* view = Box(rt.tree.Root(), "BannerDialog", {0, 0}, {1000, 500});
    view->AddBehaviour<Image>();
    auto* pages = view->AddBehaviour<PagedView>();
    Node* content = view->CreateChild("Pages");
    for (int i = 0; i < 3; ++i) content->CreateChild("Page " + std::to_string(i + 1));
    pages->SetContent(content);
    std::vector<int> seen;
    pages->onPageChanged.AddListener([&](int p) { seen.push_back(p); });
    pages->SetAutoAdvance(4);
    rt.engine.Advance(12.5);
    // Turns fall at 4, 8 and 12 seconds, and the third wraps from the last page to page 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    EXPECT_FLOAT_EQ(content->AnchoredPosition().x, 0);
    // Zero switches the timer off, so the next page change can only come from the swipe.
    pages->SetAutoAdvance(0);
    const Vec2 c = view->WorldRect().Center();
    rt.tree.PointerDown(c);
    rt.tree.PointerMove({c.x - 200, c.y});
    rt.tree.PointerMove({c.x - 400, c.y});
    rt.tree.PointerUp({c.x - 400, c.y});
    EXPECT_EQ(pages->CurrentPage(), 1);
    // Page p rests at -p times the view width. A leftward drag of 400 on a width of 1000 is enough
    // to turn, and the page is in place on release without a further frame.
    EXPECT_FLOAT_EQ(content->AnchoredPosition().x, -1000);
}

}  // namespace
}  // namespace ludo::ui
