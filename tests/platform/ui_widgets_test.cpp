// Widgets: buttons, toggles in groups, input fields with content types, finding by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screens/Runtime.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo::ui {
namespace {

// Exercises buttons, listeners, toggles, input fields, name lookup and cloning on a real Runtime,
// with a login panel as the usual parent. Widgets are driven either directly, through their own
// Tap and TypeText, or by name through the free functions Tap, TypeInto and FindVisible, which
// also have to find the front-most usable match. Each test then checks listener calls and widget
// state. Destruction is queued, so tests that need a node really gone advance the engine by a
// zero-length frame.
struct WidgetFixture : ::testing::Test {
    Runtime rt;
    // Must stay below rt: the initialiser runs in declaration order and needs a finished tree.
    Node* panel = rt.tree.Root()->CreateChild("LoginPanel");

    Button* MakeButton(Node* parent, const std::string& name) {
        Node* n = parent->CreateChild(name);
        // Sets no position or size, so these buttons are meant to be tapped directly or by name
        // and not at a screen point.
        n->AddBehaviour<Image>("btn");
        return n->AddBehaviour<Button>();
    }
};

TEST_F(WidgetFixture, ATapRunsTheListenersOnlyWhenTheButtonCanBePressed) {
    Button* b = MakeButton(panel, "BtnLogin");
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    // All cases share one button, so undo must bring it back to pressable or the next case would
    // fail for the wrong reason.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        int expected;
    };
    const Case cases[] = {
        {"pressable", [] {}, [] {}, 1},
        {"not interactable", [&] { b->SetInteractable(false); }, [&] { b->SetInteractable(true); }, 0},
        {"parent hidden", [&] { panel->SetActive(false); }, [&] { panel->SetActive(true); }, 0},
        {"button disabled", [&] { b->SetEnabled(false); }, [&] { b->SetEnabled(true); }, 0},
        {"group not interactable", [&] { panel->AddBehaviour<CanvasGroup>()->SetInteractable(false); },
         [&] { panel->GetBehaviour<CanvasGroup>()->SetInteractable(true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        c.arrange();
        // Tap's return value must agree with the listener: true when the click went through, false
        // when it was refused.
        EXPECT_EQ(b->Tap(), c.expected == 1);
        EXPECT_EQ(clicks, c.expected);
        c.undo();
    }
}

TEST_F(WidgetFixture, ListenersAreRemovedOneByOneOrAllAtOnce) {
    Button* b = MakeButton(panel, "BtnClose");
    std::vector<int> calls;
    const ListenerId first = b->onClick.AddListener([&] { calls.push_back(1); });
    b->onClick.AddListener([&] { calls.push_back(2); });
    b->onClick.RemoveListener(first);
    b->Tap();
    EXPECT_EQ(calls, (std::vector<int>{2}));
    b->onClick.RemoveAllListeners();
    b->Tap();
    // Still the single entry from the earlier tap, so the second tap reached no listener.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(WidgetFixture, TurningAToggleOnSwitchesItsPartnersOffAndReportsBoth) {
    auto* group = panel->AddBehaviour<ToggleGroup>();
    std::vector<std::string> reports;
    std::vector<Toggle*> toggles;
    for (const char* name : {"ToggleClassic", "ToggleOneGoti"}) {
        Node* n = panel->CreateChild(name);
        n->AddBehaviour<Image>();
        Node* check = n->CreateChild("Checkmark");
        auto* t = n->AddBehaviour<Toggle>();
        t->SetGraphic(check);
        t->SetGroup(group);
        // The name is captured by value because the loop variable is gone when the listener runs;
        // reports outlives the toggles' use, so a reference is enough.
        t->onValueChanged.AddListener([&reports, name](bool on) { reports.push_back(std::string(name) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    toggles[0]->SetIsOn(true);
    // Drops the report from the setup above, leaving only what the tap causes.
    reports.clear();
    EXPECT_TRUE(Tap("ToggleOneGoti"));
    // The old toggle reports off before the new one reports on, so a listener never hears of two
    // being on.
    EXPECT_EQ(reports, (std::vector<std::string>{"ToggleClassic-", "ToggleOneGoti+"}));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_FALSE(toggles[0]->Graphic()->ActiveSelf());
    EXPECT_TRUE(toggles[1]->Graphic()->ActiveSelf());

    reports.clear();
    // By default a group refuses to turn off its last active toggle, and the refused tap reports
    // nothing.
    toggles[1]->Tap();  // the last one on stays on when the group allows none off
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_TRUE(reports.empty());
    group->SetAllowSwitchOff(true);
    toggles[1]->Tap();
    EXPECT_FALSE(toggles[1]->IsOn());
    EXPECT_EQ(reports, (std::vector<std::string>{"ToggleOneGoti-"}));
}

TEST_F(WidgetFixture, DestroyingAGroupOrAToggleUnlinksBothEnds) {
    Node* groupNode = panel->CreateChild("Group");
    auto* group = groupNode->AddBehaviour<ToggleGroup>();
    auto* a = panel->CreateChild("A")->AddBehaviour<Toggle>();
    auto* b = panel->CreateChild("B")->AddBehaviour<Toggle>();
    a->SetGroup(group);
    b->SetGroup(group);
    b->GetNode()->Destroy();
    // The toggle leaves its group only when it is really deleted, so a frame has to run before
    // counting.
    rt.engine.Advance(0);
    EXPECT_EQ(group->Toggles().size(), 1u);
    groupNode->Destroy();
    rt.engine.Advance(0);
    // The surviving toggle's link must be cleared, or the next SetIsOn would reach into a
    // destroyed group.
    EXPECT_EQ(a->Group(), nullptr);
    a->SetIsOn(true);
    EXPECT_TRUE(a->IsOn());
}

struct TypingCase {
    const char* name;
    ContentType type;
    // Zero means no limit.
    int limit;
    const char* typed;
    const char* kept;
    // Expected onValueChanged calls: one for each accepted character and none for a rejected one.
    int changes;
};

TEST_F(WidgetFixture, TypingKeepsOnlyWhatTheContentTypeAndLimitAccept) {
    // Characters are judged one at a time against the text so far. For "10.5.2" the second point
    // is refused and the 2 after it is still taken, giving "10.52" in five changes. In "héllo" the
    // é takes two bytes but counts once, so a limit of 3 keeps "hél".
    const TypingCase cases[] = {
        {"mobile number digits, limit 10", ContentType::PhoneDigits, 10, "98a76-543210999", "9876543210", 10},
        {"integer takes a leading minus only", ContentType::IntegerNumber, 0, "-12-3", "-123", 4},
        {"decimal takes one point", ContentType::DecimalNumber, 0, "10.5.2", "10.52", 5},
        {"pin is six digits", ContentType::Pin, 6, "12x34567", "123456", 6},
        {"alphanumeric drops symbols and non-ASCII", ContentType::Alphanumeric, 0, "ab_c1é!", "abc1", 4},
        {"email takes one at sign and no double dot", ContentType::EmailAddress, 0, "a..b@@c.in", "a.b@c.in", 8},
        {"standard takes any text, counted in characters", ContentType::Standard, 3, "héllo", "hél", 3},
        {"password keeps what it takes", ContentType::Password, 0, "p@ss", "p@ss", 4},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = panel->CreateChild("InputField");
        auto* field = n->AddBehaviour<InputField>();
        field->SetContentType(c.type);
        field->SetCharacterLimit(c.limit);
        int changes = 0;
        std::vector<std::string> ended;
        field->onValueChanged.AddListener([&](const std::string&) { ++changes; });
        field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
        // TypeText covers a whole edit: it types the text, ends the edit and drops the focus,
        // which is why onEndEdit is expected exactly once.
        EXPECT_TRUE(field->TypeText(c.typed));
        EXPECT_EQ(field->GetText(), c.kept);
        EXPECT_EQ(changes, c.changes);
        EXPECT_EQ(ended, (std::vector<std::string>{c.kept}));
        EXPECT_FALSE(field->IsFocused());
        n->Destroy();
        // The listeners refer to locals of this pass, so the field is deleted before they go out
        // of scope. It also keeps fields of the same name from piling up under the panel.
        rt.engine.Advance(0);
    }
}

TEST_F(WidgetFixture, AnInputFieldShowsMaskedTextAndItsPlaceholderOnlyWhenEmpty) {
    Node* n = panel->CreateChild("InputFieldPin");
    auto* field = n->AddBehaviour<InputField>();
    auto* shown = n->CreateChild("Text")->AddBehaviour<Text>();
    Node* placeholder = n->CreateChild("Placeholder");
    field->SetTextComponent(shown);
    field->SetPlaceholder(placeholder);
    field->SetContentType(ContentType::Pin);
    EXPECT_TRUE(placeholder->ActiveSelf());
    field->TypeText("4321");
    // The display component gets one star per character in place of the digits.
    EXPECT_EQ(shown->Content(), "****");
    EXPECT_FALSE(placeholder->ActiveSelf());
    // Clearing from code must bring the placeholder back just as clearing by typing would.
    field->SetText("");
    EXPECT_TRUE(placeholder->ActiveSelf());
}

TEST_F(WidgetFixture, AFieldThatFiltersItsOwnTextOnChangeSettles) {
    // The user-name filter rewrites the text from inside its change listener.
    auto* field = panel->CreateChild("InputFieldName")->AddBehaviour<InputField>();
    field->onValueChanged.AddListener([field](const std::string& t) {
        const auto at = t.find("fake");
        // SetText fires this listener again from within itself. It settles because each rewrite
        // makes the text four characters shorter and stops once "fake" is gone. Here the match is
        // at 4, so the result is "Ravi" plus an empty tail.
        if (at != std::string::npos) field->SetText(t.substr(0, at) + t.substr(at + 4));
    });
    field->TypeText("Ravifake");
    EXPECT_EQ(field->GetText(), "Ravi");
}

TEST_F(WidgetFixture, NonInteractableOrHiddenFieldsRefuseTyping) {
    auto* field = panel->CreateChild("InputFieldMobileNo")->AddBehaviour<InputField>();
    field->SetInteractable(false);
    EXPECT_FALSE(field->TypeText("123"));
    // A refused attempt must leave the text untouched, not merely return false.
    EXPECT_EQ(field->GetText(), "");
    EXPECT_FALSE(TypeInto("InputFieldMobileNo", "123"));
    field->SetInteractable(true);
    // The same call by name works once the field is interactable again; the path may also name the
    // parent.
    EXPECT_TRUE(TypeInto("LoginPanel/InputFieldMobileNo", "123"));
    EXPECT_EQ(field->GetText(), "123");
}

TEST_F(WidgetFixture, FindVisiblePicksTheFrontMostShownInteractableMatch) {
    // Created after the login panel, so it is the later sibling and its button is the one in
    // front.
    Node* dialog = rt.tree.Root()->CreateChild("InfoDialog");
    Button* back = MakeButton(panel, "BtnClose");
    Button* front = MakeButton(dialog, "BtnClose");
    EXPECT_EQ(FindVisible("BtnClose"), front->GetNode());
    EXPECT_EQ(FindVisible("LoginPanel/BtnClose"), back->GetNode());
    // A path may start at the root itself, which is called Canvas.
    EXPECT_EQ(FindVisible("Canvas/LoginPanel/BtnClose"), back->GetNode());
    // Every part of the path has to match; a known last name under the wrong parent finds nothing.
    EXPECT_EQ(FindVisible("Other/BtnClose"), nullptr);

    front->SetInteractable(false);
    EXPECT_EQ(FindVisible("BtnClose"), back->GetNode());
    // FindShown ignores interactability, so it still returns the front button that FindVisible now
    // skips.
    EXPECT_EQ(rt.tree.FindShown("BtnClose"), front->GetNode());
    front->SetInteractable(true);

    dialog->AddBehaviour<CanvasGroup>()->SetAlpha(0);  // faded out: not visible
    EXPECT_EQ(FindVisible("BtnClose"), back->GetNode());
    // Restores the alpha so that the next result can only be due to Destroy.
    dialog->GetBehaviour<CanvasGroup>()->SetAlpha(1);
    dialog->Destroy();  // going at the end of the frame: no longer offered
    // No frame has run, so the dialog still exists; lookup has to skip nodes that are merely
    // queued for deletion.
    EXPECT_EQ(FindVisible("BtnClose"), back->GetNode());
}

TEST_F(WidgetFixture, ACloneCopiesWidgetsAndRemapsTheirReferences) {
    Node* row = panel->CreateChild("ItemBet");
    // The copy of a hidden row is hidden as well, hence the SetActive(true) once it is attached.
    row->SetActive(false);
    auto* text = row->CreateChild("TxtAmount")->AddBehaviour<Text>("10");
    auto* field = row->AddBehaviour<InputField>();
    field->SetTextComponent(text);
    MakeButton(row, "BtnPlay")->onClick.AddListener([] {});
    auto copy = row->Clone();
    // Clone returns a detached copy owned by the caller; AddChild takes that ownership and hands
    // back a plain pointer to use from here on.
    Node* made = panel->AddChild(std::move(copy));
    made->SetActive(true);
    auto* madeField = made->GetBehaviour<InputField>();
    ASSERT_NE(madeField, nullptr);
    // A reference to something inside the cloned subtree must point at the copy's counterpart.
    // Otherwise typing in the new row would change the template's text.
    EXPECT_EQ(madeField->TextComponent(), made->Find("TxtAmount")->GetBehaviour<Text>());
    EXPECT_NE(madeField->TextComponent(), text);
    EXPECT_EQ(made->Find("BtnPlay")->GetBehaviour<Button>()->onClick.ListenerCount(), 0);  // listeners stay behind
    EXPECT_TRUE(made->Find("BtnPlay")->GetBehaviour<Button>()->IsInteractable());
}

}  // namespace
}  // namespace ludo::ui
