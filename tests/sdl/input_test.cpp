// The window (SDL's dummy video driver) turns mouse and keyboard events into the tree's input,
// maps its pixels onto the phone it plays, and redraws only when the tree changed.
#include "SdlTestSupport.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo::testing {
namespace {

using MouseAction = sdl::Window::MouseAction;
using KeyName = sdl::Window::KeyName;

// A 200 x 200 scene with a button at x 20 to 80, y 20 to 60 and a text field at x 20 to 180, y 100
// to 140, whose listeners record what reached them. Posted events wait in the queue until Frame,
// so a test can line up several and deliver them together.
struct WindowInput : WindowFixture {
    ui::Button* button = nullptr;
    ui::InputField* field = nullptr;
    int clicks = 0;
    int backKeys = 0;
    std::string ended;

    void SetUp() override {
        // Asks for an ordinary window, but UseHeadlessDrivers has already chosen the dummy video
        // driver unless the environment names another.
        Open(/*headless=*/false);
        ui::Node* root = rt.tree.Root();
        Fill(root, "Background", 0, 0, 200, 200, {0, 0, 0, 1})->SetRaycastTarget(false);
        ui::Image* img = Fill(root, "BtnGo", 20, 20, 60, 40, {1, 0, 0, 1});
        button = img->GetNode()->AddBehaviour<ui::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        ui::Image* box = Fill(root, "InputFieldName", 20, 100, 160, 40, {1, 1, 1, 1});
        field = box->GetNode()->AddBehaviour<ui::InputField>();
        field->onEndEdit.AddListener([this](const std::string& text) { ended = text; });
        rt.tree.onBackKey.AddListener([this] { ++backKeys; });
        Frame();
    }
    // Delivers the queued events and runs one frame.
    void Frame() {
        // Input goes first so that the frame after it sees its effects. Advancing by 0 runs a
        // frame without moving the virtual clock.
        window->PumpEvents();
        rt.engine.Advance(0);
    }
    void Click(int x, int y) {
        window->PostMouse(MouseAction::Press, x, y);
        window->PostMouse(MouseAction::Release, x, y);
        Frame();
    }
};

TEST_F(WindowInput, AClickOnAButtonTapsIt) {
    Click(50, 40);
    EXPECT_EQ(clicks, 1);
    Click(150, 40);  // beside it
    EXPECT_EQ(clicks, 1);
}

// Takes drags and adds up their movement.
struct DragSpy : ui::Behaviour {
    ui::Vec2 moved;
    int ends = 0;
    bool OnPointerDown(const ui::PointerEvent&) override { return true; }
    bool OnBeginDrag(const ui::PointerEvent&) override { return true; }
    void OnDrag(const ui::PointerEvent& e) override { moved += e.delta; }
    void OnEndDrag(const ui::PointerEvent&) override { ++ends; }
};

// Only y is checked: the second move goes from 160 to 190 and leaves x alone, so its 30 pixels
// count in full however much of the first move the threshold takes up.
TEST_F(WindowInput, MouseMovesWithTheButtonDownDragInCanvasUnits) {
    DragSpy* spy = Fill(rt.tree.Root(), "Pad", 100, 150, 100, 50, {0, 0, 1, 1})->GetNode()->AddBehaviour<DragSpy>();
    window->PostMouse(MouseAction::Press, 120, 160);
    window->PostMouse(MouseAction::Move, 150, 160);  // past the drag threshold
    window->PostMouse(MouseAction::Move, 150, 190);
    window->PostMouse(MouseAction::Release, 150, 190);
    Frame();
    EXPECT_EQ(spy->ends, 1);
    EXPECT_FLOAT_EQ(spy->moved.y, -30);  // down on screen is down the canvas's y axis
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowInput, TypedTextGoesToTheFocusedFieldAndEnterEndsTheEdit) {
    // This text needs a frame of its own. Queued together with the click below, it would not show
    // what happens to typing while nothing has focus.
    window->PostText("lost");  // no field has focus yet
    Frame();
    EXPECT_EQ(field->GetText(), "");
    Click(100, 120);
    ASSERT_TRUE(field->IsFocused());
    window->PostText("Rahu");
    // The accented letter takes two bytes in UTF-8, and Backspace must remove both: "Rahu" and
    // this text make six letters, and five whole ones stay. Removing a single byte would leave a
    // broken character behind.
    window->PostText("l\u00e9");
    window->PostKey(KeyName::Backspace);
    window->PostKey(KeyName::Enter);
    Frame();
    EXPECT_EQ(field->GetText(), "Rahul");
    EXPECT_EQ(ended, "Rahul");
    EXPECT_FALSE(field->IsFocused());
}

TEST_F(WindowInput, EscapeIsTheBackKeyAndFirstClosesTheKeyboard) {
    Click(100, 120);
    // With the field focused, this key is spent on ending the edit, so the listener on the tree
    // hears nothing. The second press finds no focus and gets through.
    window->PostKey(KeyName::Back);
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(backKeys, 0);
    window->PostKey(KeyName::Back);
    Frame();
    EXPECT_EQ(backKeys, 1);
}

TEST_F(WindowInput, ClosingTheWindowEndsTheLoop) {
    window->PostClose();
    int frames = 0;
    // Run has to pick up the queued close by itself, as no Frame is called here. The callback
    // returns no value to keep the loop going; after 600 frames it gives 3, so a lost close fails
    // the check on the code instead of hanging the test.
    const int code = window->Run([&]() -> std::optional<int> {
        if (++frames > 600) return 3;  // the close was lost
        return std::nullopt;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(rt.screens.QuitRequested());
}

TEST_F(WindowInput, OnlyChangedFramesAreDrawn) {
    rt.engine.Advance(0);
    const int before = window->Stats().framesDrawn;
    rt.engine.Advance(0);
    rt.engine.Advance(0);
    EXPECT_EQ(window->Stats().framesDrawn, before);
    // A change right after a picture waits for the next frame that may draw (30 a second).
    button->GetNode()->SetAnchoredPosition(30, -20);
    // The limit on drawing follows real time, which Advance(0) does not move, so the test really
    // sleeps: 40 ms is longer than the 33.3 ms between pictures at 30 a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    rt.engine.Advance(0);
    EXPECT_EQ(window->Stats().framesDrawn, before + 1);
    button->GetNode()->SetAnchoredPosition(40, -20);
    rt.engine.Advance(0);
    EXPECT_EQ(window->Stats().framesDrawn, before + 1) << "too soon after the last picture";
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // Nothing has changed since the frame that was held back, so this picture can only come from
    // the change still pending.
    rt.engine.Advance(0);
    EXPECT_EQ(window->Stats().framesDrawn, before + 2) << "the change was kept for the next picture";
}

// Does without WindowFixture, whose scaler makes one unit a pixel; here the tree keeps its own
// scaler. The window is declared after the runtime it is opened on, and so is destroyed before it.
struct PhoneWindow : ::testing::Test {
    Runtime rt;
    std::unique_ptr<sdl::Window> window;
};

TEST_F(PhoneWindow, AWindowPlaysAPhoneOfTheGivenWidthAndItsOwnShape) {
    UseHeadlessDrivers();
    sdl::WindowOptions o;
    o.headless = true;
    o.width = 225;
    o.height = 400;
    // 1080 over 225 is 4.8 phone pixels to each window pixel, and the height follows from the
    // window's shape: 400 x 4.8 = 1920.
    o.phoneWidth = 1080;
    o.assetsFolder = AssetsFolder();
    auto w = sdl::Window::Open(rt, o);
    ASSERT_TRUE(w.ok()) << w.error();
    window = std::move(*w);
    EXPECT_EQ(window->ScreenSize(), ui::Vec2(1080, 1920));
    EXPECT_EQ(rt.tree.ScreenSize(), ui::Vec2(1080, 1920));

    // A button on the canvas's top-left quarter answers a click on the window's top-left quarter.
    ui::Node* n = rt.tree.Root()->CreateChild("BtnCorner");
    n->SetAnchors({0, 1}, {0, 1});
    n->SetPivot({0, 1});
    const ui::Vec2 canvas = rt.tree.CanvasSize();
    n->SetSize(canvas.x / 2, canvas.y / 2);
    n->AddBehaviour<ui::Image>();
    int clicks = 0;
    n->AddBehaviour<ui::Button>()->onClick.AddListener([&] { ++clicks; });
    rt.engine.Advance(0);
    // The window's quarter ends at x 112.5 and y 200, so 50,90 hits the button and 170,90 misses
    // it. The count is read with no PumpEvents or frame after the posts, so on this headless
    // window they must take effect at once.
    window->PostMouse(MouseAction::Press, 50, 90);
    window->PostMouse(MouseAction::Release, 50, 90);
    window->PostMouse(MouseAction::Press, 170, 90);
    window->PostMouse(MouseAction::Release, 170, 90);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ludo::testing
