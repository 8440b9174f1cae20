// The script runner drives a small registered screen as a person would, and a failed command
// ends the run with exit code 1 and a report of what was on the screen instead.
#include <fstream>

#include "SdlTestSupport.h"
#include "app/ApplicationDialogManager.h"
#include "app/ScriptRunner.h"
#include "platform/device/NativeStandIns.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo::testing {
namespace {

// Builds the common base of the test widgets: a child of the given size and anchored position that
// carries an Image. The caller adds the behaviour that matters, such as a Button or Toggle, to the
// returned node.
ui::Node* Widget(ui::Node* parent, const std::string& name, ui::Vec2 position, ui::Vec2 size = {300, 120}) {
    ui::Node* n = parent->CreateChild(name);
    n->SetSize(size);
    n->SetAnchoredPosition(position);
    n->AddBehaviour<ui::Image>()->SetColor({0.2f, 0.4f, 0.8f, 1});
    return n;
}

// Shows nothing when no dialog manager exists. SetUp creates one before any script can tap a
// button, so the toasts of these tests have somewhere to go.
void ShowToast(const std::string& text) {
    if (ApplicationDialogManager::Instance) ApplicationDialogManager::Instance->ShowToast(text);
}

// A test hands Run a script and then looks at the exit code, the collected output and the counters
// here. These fields and the loaded screen carry over from one Run to the next within a test, so a
// check on the report of a single run needs output cleared first.
struct ScriptedScreens : WindowFixture {
    TempFolder temp;
    int toggleChanges = 0;
    std::vector<bool> autoplay;
    std::string output;

    void SetUp() override {
        width = 225;
        height = 400;
        Open();
        rt.screens.Register("_Test", [this](ui::Node& root) { BuildTest(root); });
        rt.screens.Register("_Second", [this](ui::Node& root) {
            ui::Node* back = Widget(&root, "BtnBack", {0, 0});
            // The load result is dropped because a listener has nobody to return it to. A script
            // notices a failed load through its next wait-screen or expect-screen.
            back->AddBehaviour<ui::Button>()->onClick.AddListener([this] { (void)rt.screens.LoadScreen("_Test"); });
        });
        ApplicationDialogManager::Create();
        // Both screens are registered and the dialog manager exists by now. The assertion stops
        // the setup if the first load fails, and the step of zero after it runs the engine without
        // letting time pass.
        ASSERT_TRUE(rt.screens.LoadScreen("_Test").ok());
        rt.engine.Advance(0);
    }

    // Heights are chosen so that ItemBet fits between its neighbours. Taken about their centres,
    // BtnHello covers 140 to 260, ItemBet 115 to 135 and BtnBye -10 to 110, which leaves 5 units
    // free on either side of the row.
    void BuildTest(ui::Node& root) {
        ui::Node* field = Widget(&root, "InputFieldName", {0, 400}, {600, 120});
        auto* input = field->AddBehaviour<ui::InputField>();
        ui::Node* label = field->CreateChild("Text");
        label->StretchToParent();
        input->SetTextComponent(label->AddBehaviour<ui::Text>());
        ui::Node* hello = Widget(&root, "BtnHello", {0, 200});
        // The field is read when the button is tapped, not when the screen is built. With nothing
        // typed the toast is "Hello " with its trailing space, which the failure cases below look
        // for.
        hello->AddBehaviour<ui::Button>()->onClick.AddListener([input] { ShowToast("Hello " + input->GetText()); });
        ui::Node* bye = Widget(&root, "BtnBye", {0, 50});
        bye->AddBehaviour<ui::Button>()->onClick.AddListener([] { ShowToast("Bye"); });
        // Counts changes in either direction and ignores the new value, so a needless second tap
        // would show up as 2.
        Widget(&root, "ToggleSound", {0, -100})->AddBehaviour<ui::Toggle>()->onValueChanged.AddListener([this](bool) {
            ++toggleChanges;
        });
        // A plain parent without an Image, there so that a script can address the button by the
        // path Panel/BtnNext.
        ui::Node* panel = root.CreateChild("Panel");
        Widget(panel, "BtnNext", {0, -300})->AddBehaviour<ui::Button>()->onClick.AddListener([this] {
            (void)rt.screens.LoadScreen("_Second");
        });
        ui::Node* overlay = root.CreateChild("Overlay");  // a modal panel over everything
        overlay->StretchToParent();
        overlay->AddBehaviour<ui::Image>()->SetColor({0, 0, 0, 0.5f});
        overlay->SetActive(false);
        Widget(&root, "BtnCover", {0, -700})->AddBehaviour<ui::Button>()->onClick.AddListener([overlay] {
            // ItemBet and other nodes are created after the overlay and so follow it in child
            // order. Activating it is not enough to cover them; it must also move to the end.
            overlay->SetActive(true);
            overlay->SetAsLastSibling();
        });
        // The button sits on the row while the text sits on its child. Tapping by text therefore
        // has to find the label and still reach the button of its parent.
        ui::Node* row = Widget(&root, "ItemBet", {0, 125}, {200, 20});
        row->AddBehaviour<ui::Button>()->onClick.AddListener([] { ShowToast("Row"); });
        ui::Node* rowLabel = row->CreateChild("TxtBetAmount");
        rowLabel->StretchToParent();
        rowLabel->AddBehaviour<ui::Text>("Entry: 10");
        // The spaces around the number are deliberate test data: expect-text and save-text are
        // both expected to give 4821 without them.
        Widget(&root, "TxtRoomCode", {0, -420})->AddBehaviour<ui::Text>(" 4821 ");
        // Only the parent is deactivated. BtnSecret is never switched off itself, so the report
        // has to name "Hidden" as the reason it cannot be seen.
        ui::Node* hidden = root.CreateChild("Hidden");
        Widget(hidden, "BtnSecret", {0, -500})->AddBehaviour<ui::Button>();
        hidden->SetActive(false);
    }

    // Returns the exit code of the runner, or -1 after a recorded test failure if the script does
    // not parse. Tests expect 0 or 1, so a mistyped script cannot pass for a command that failed
    // while running.
    int Run(const std::string& text) {
        auto commands = ParseScript(text);
        EXPECT_TRUE(commands.ok()) << commands.error();
        if (!commands) return -1;
        ScriptHooks hooks;
        hooks.screenshot = [this](const std::filesystem::path& file) { return window->Screenshot(file); };
        // Only records the requested state and reports success; nothing starts to play.
        hooks.autoplay = [this](bool on) -> Result<void> {
            autoplay.push_back(on);
            return {};
        };
        // The last argument is the name that prefixes a report, as in "test.txt:2:" for a failure
        // on the second line.
        ScriptRunner runner(rt, std::move(*commands), hooks, "test.txt");
        runner.output = [this](std::string_view line) { output += std::string(line) + "\n"; };
        return runner.RunVirtual(600);
    }
};

TEST_F(ScriptedScreens, AScriptTypesTogglesTapsAndChecksAsAPersonWould) {
    // Nothing here creates the "shots" folder, so the screenshot command has to make it for the
    // file to exist afterwards.
    const auto shot = temp.path / "shots" / "hello.png";
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the script reads it.
        std::ofstream(temp.path / "name.txt") << "  Kumar \n";
    }
    // Typing adds to what the field holds. The unquoted "Rahul " loses its trailing space, the
    // file's "  Kumar \n" loses its surrounding blanks, and together they give RahulKumar.
    const std::string script = "# a short visit\n"
                               "\n"
                               "type InputFieldName Rahul \n"
                               "type InputFieldName @file:" + (temp.path / "name.txt").string() + "\n"
                               "set ToggleSound on\n"
                               "set ToggleSound on\n"
                               "wait-shown BtnHello 1\n"
                               "tap BtnHello\n"
                               "expect-toast Hello RahulKumar\n"  // the typed name, both parts
                               "screenshot " + shot.string() + "\n"
                               "autoplay on\n"
                               "tap Panel/BtnNext\n"
                               "expect-screen _Second\n"
                               "wait 30\n"
                               "wait 0.0000000001\n"  // too short to move the clock by itself
                               "tap BtnBack\n"
                               "wait-screen _Test 2\n";
    EXPECT_EQ(Run(script), 0) << output;
    EXPECT_EQ(toggleChanges, 1) << "a toggle already on is not tapped again";
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(autoplay, std::vector<bool>{true});
    EXPECT_EQ(rt.screens.ActiveScreenName(), "_Test");
}

TEST_F(ScriptedScreens, TextsAreTappedCheckedAndSavedAsShown) {
    const auto file = temp.path / "code.txt";
    // The text to tap runs to the end of the line, so "Entry: 10" needs no quotes despite its
    // space. The toast proves that the row's button received the tap.
    EXPECT_EQ(Run("tap-text Entry: 10\nexpect-toast Row\nexpect-text TxtRoomCode 4821\nsave-text TxtRoomCode " +
                  file.string() + "\n"),
              0)
        << output;
    std::ifstream in(file);
    std::string saved;
    std::getline(in, saved);
    EXPECT_EQ(saved, "4821");
    // One wrong digit is enough to fail, and so is a text that no widget shows.
    EXPECT_EQ(Run("expect-text TxtRoomCode 4822\n"), 1);
    EXPECT_EQ(Run("tap-text Entry: 20\n"), 1);
    // Under a modal panel the row cannot be tapped, as for a person.
    output.clear();
    // This run comes last because it leaves the overlay active, which would block taps in any
    // later run on the same screen.
    EXPECT_EQ(Run("tap BtnCover\ntap-text Entry: 10\n"), 1) << output;
    // Exit code 1 alone could also mean that the text was not found; the word "covered" tells the
    // two apart.
    EXPECT_NE(output.find("covered"), std::string::npos) << output;
}

TEST_F(ScriptedScreens, QuitEndsTheRunSuccessfullyBeforeTheRest) {
    // The second command would fail with 1 if it were reached, so 0 shows that quit stopped the
    // run. It must still be a valid line, because the whole script is parsed first.
    EXPECT_EQ(Run("quit\nexpect-screen _Nowhere\n"), 0) << output;
}

TEST_F(ScriptedScreens, AToastFromAnEarlierCommandNoLongerCounts) {
    // Both taps raise a toast, but only the one from the latest tap may satisfy the check. The
    // same two taps therefore pass for "Bye" and fail for "Hello".
    EXPECT_EQ(Run("tap BtnHello\ntap BtnBye\nexpect-toast Bye\n"), 0) << output;
    EXPECT_EQ(Run("tap BtnHello\ntap BtnBye\nexpect-toast Hello\n"), 1);
}

TEST_F(ScriptedScreens, AFailedCommandEndsTheRunWithAReportOfTheScreen) {
    struct Case {
        const char* script;
        std::vector<std::string> report;  // parts the report must hold
    };
    // In each script the last line is the one that fails, so two-line cases also check the line
    // number. "BtnHelo" lacks one letter, which makes BtnHello the nearest suggestion.
    const Case cases[] = {
        {"expect-screen _Nowhere", {"test.txt:1: expect-screen _Nowhere", "expected screen \"_Nowhere\"", "screen: _Test"}},
        {"tap BtnHelo", {"no shown, interactable widget \"BtnHelo\"", "shown widgets (nearest first): BtnHello"}},
        {"tap BtnSecret", {"\"BtnSecret\": hidden (\"Hidden\" is hidden)"}},
        {"tap BtnCover\ntap BtnHello", {"test.txt:2:", "\"BtnHello\" is covered by Canvas/Screen/Overlay"}},
        {"tap BtnHello\nexpect-toast Goodbye", {"test.txt:2:", "expected the toast \"Goodbye\"", "toast: \"Hello \""}},
        {"wait-screen _Second 1", {"screen \"_Second\" not loaded within 1"}},
        {"wait-shown BtnSecret 1", {"no widget \"BtnSecret\" shown within 1", "\"BtnSecret\": hidden"}},
        {"set BtnHello on", {"\"BtnHello\" is not a toggle"}},
        {"type BtnHello text", {"\"BtnHello\" is not an input field"}},
        {"type InputFieldName @file:/no/such/otp.txt", {"cannot read /no/such/otp.txt"}},
    };
    for (const Case& c : cases) {
        // Without this, a part could be found in the report of an earlier case.
        output.clear();
        EXPECT_EQ(Run(c.script), 1) << c.script;
        for (const std::string& part : c.report) EXPECT_NE(output.find(part), std::string::npos) << part << "\n" << output;
        // Reloading gives the next case a fresh screen, which matters after BtnCover has put the
        // overlay on top.
        ASSERT_TRUE(rt.screens.LoadScreen("_Test").ok());
        rt.engine.Advance(5);  // the toast of one case is gone before the next
    }
}

TEST(ScriptParsing, ABadLineIsRefusedWithItsNumberAndTheProblem) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"jump BtnLogin", "line 1: unknown command \"jump\""},
        {"# fine\n\nwait soon", "line 3: wait must be a number of seconds, not \"soon\""},
        {"wait -1", "wait must be a number of seconds"},
        {"set ToggleSound maybe", "set: expected on or off, not \"maybe\""},
        {"tap", "tap needs a widget name"},
        {"tap BtnA BtnB", "unexpected \"BtnB\" after tap"},
        {"type InputFieldName", "type needs the text to type"},
        {"wait-screen _Lobby", "wait-screen must be a number of seconds"},
        {"wait-shown BtnBackToLobby", "wait-shown must be a number of seconds"},
        {"measure-frames 0", "measure-frames needs a frame count"},
        {"screenshot", "screenshot needs a file name"},
        {"pick-image", "pick-image needs a file (or none)"},
        {"close-browser now", "unexpected \"now\" after close-browser"},
    };
    for (const Case& c : cases) {
        auto r = ParseScript(c.script);
        // The error may be read only from a failed result, so a script that parses must stop the
        // test here.
        ASSERT_FALSE(r.ok()) << c.script;
        EXPECT_NE(r.error().find(c.error), std::string::npos) << c.script << " -> " << r.error();
    }
}

TEST_F(ScriptedScreens, AScriptPicksImagesAndSeesAndClosesTheInAppBrowser) {
    int closed = 0;
    // The callback refers to a local counter, so the browser has to be closed before this test
    // returns; the script's close-browser does that. expect-browser is given only a part of the
    // address.
    WebView::Open("http://127.0.0.1:9/user/ledger/?userid=7", "Ledger", [&closed] { ++closed; });
    EXPECT_EQ(Run("pick-image " + (temp.path / "me.png").string() + "\nexpect-browser /user/ledger/\nclose-browser\n"), 0)
        << output;
    EXPECT_EQ(closed, 1) << "the opener's continuation ran";
    // The picture is never created, as only the chosen path is compared. The choice outlives the
    // run that made it, until "none" empties it.
    EXPECT_EQ(ImagePickerStandIn::PickFile(), temp.path / "me.png");
    EXPECT_EQ(Run("pick-image none\n"), 0);
    EXPECT_TRUE(ImagePickerStandIn::PickFile().empty());
    // The first script already closed the browser, so a second close has to fail rather than pass
    // silently.
    EXPECT_EQ(Run("close-browser\n"), 1) << "nothing is open";
    EXPECT_NE(output.find("the browser is not open"), std::string::npos) << output;
}

TEST(ScriptParsing, QuotesKeepTheSpacesOfATypedText) {
    auto r = ParseScript("type InputFieldName \" two  words \"\nexpect-toast \"Invalid Mobile No.!\"");
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->size(), 2u);
    // The outer quotes go and the blanks inside stay, including the two between the words.
    // Unquoted text would lose them at its ends.
    EXPECT_EQ((*r)[0].text, " two  words ");
    EXPECT_EQ((*r)[1].text, "Invalid Mobile No.!");
}

}  // namespace
}  // namespace ludo::testing
