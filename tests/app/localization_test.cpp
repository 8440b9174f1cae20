// Language files and look-ups: present keys, first of two, missing key or language, labels
// filled by key, and clear errors for files that are not language files.
#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures/TempFolder.h"
#include "app/LocalizationManager.h"
#include "app/LocalizationXml.h"
#include "platform/screens/Runtime.h"
#include "platform/ui/Graphic.h"

namespace ludo {
namespace {

using testing::TempFolder;

// The greeting key is there twice, so the list keeps both entries while a look-up has to settle on
// one. The rupee entry mixes named entities, a numeric reference and a CDATA section, which must
// join into the single value "<b> & ₹ 5 < 6". The self-closed element stands for a text that is
// present but empty, which is different from a missing key.
const char* kEnglish = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- test texts -->
<Language ID="1" LANG="English">
  <string key="exit_title">Exit Game</string>
  <string key="greeting">Hello</string>
  <string key="greeting">Hello again</string>
  <string key="rupee">&lt;b&gt; &amp; &#x20B9; <![CDATA[5 < 6]]></string>
  <string key="empty"/>
</Language>)";

// The attributes are in single quotes and the entry element is called text instead of string, so
// loading must depend on neither. There is no exit_title here, which the look-up without fallback
// relies on.
const char* kHindi = R"(<Language ID='2' LANG='Hindi'><text key="greeting">Namaste</text></Language>)";

struct LocalizationTest : ::testing::Test {
    TempFolder folder;
    // Declared after the folder, so it is destroyed before the folder that holds the files.
    Runtime rt;
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        TempFolder::Write(folder / name, text);
        return folder / name;
    }
    // Rewrites both files on each call, English first and Hindi second, and tests index
    // languages() in that order. The argument is a language ID as found in the files (1 or 2), not
    // a position in the list.
    LocalizationManager* Make(int currentLanguage) {
        return LocalizationManager::Create({Write("en.xml", kEnglish), Write("hi.xml", kHindi)}, currentLanguage);
    }
};

TEST_F(LocalizationTest, LookUpsUseTheCurrentLanguageTheFirstOfTwoEntriesAndUndefinedOtherwise) {
    struct Case {
        int language;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {1, "exit_title", "Exit Game"},
        {1, "greeting", "Hello"},  // the first of two
        {1, "rupee", "<b> & \u20B9 5 < 6"},
        {1, "empty", ""},
        {2, "greeting", "Namaste"},
        {1, "missing", "Undefined"},
        {2, "exit_title", "Undefined"},  // no fallback to another language
        {7, "greeting", "Undefined"},    // no such language
    };
    for (const Case& c : cases) {
        // Names the failing case in the output, since each row runs the same two expectations.
        SCOPED_TRACE(std::to_string(c.language) + " " + c.key);
        LocalizationManager* lm = Make(c.language);
        EXPECT_EQ(lm->GetText(c.key), c.value);
        EXPECT_EQ(LocalizationManager::Text(c.key), c.value);
        // Text takes no manager argument, so it depends on which manager exists at the time. This
        // one is taken down and the engine stepped by zero time before the next case creates its
        // own with another language.
        lm->GetNode()->Destroy();
        rt.engine.Advance(0);
    }
}

TEST_F(LocalizationTest, LanguagesKeepTheirIdNameAndEntriesInFileOrder) {
    LocalizationManager* lm = Make(1);
    ASSERT_EQ(lm->languages().size(), 2u);
    const Language& en = lm->languages()[0];
    EXPECT_EQ(en.languageID, 1);
    EXPECT_EQ(en.languageString, "English");
    // Five counts the second greeting and the empty text too: loading drops nothing, and index 2
    // is the greeting that look-ups never return.
    ASSERT_EQ(en.textKeyValueList.size(), 5u);
    EXPECT_EQ(en.textKeyValueList[2].value, "Hello again");
    EXPECT_EQ(lm->languages()[1].languageString, "Hindi");
}

TEST_F(LocalizationTest, ALabelShowsItsTextEachTimeItIsShownAndUndefinedForAMissingKey) {
    Make(1);
    ui::Node* label = rt.tree.Root()->CreateChild("TxtExit");
    // The label is hidden before its behaviours are added. Were it shown, the localized text would
    // replace the placeholder at once and the check for a hidden label would fail.
    label->SetActive(false);
    auto* text = label->AddBehaviour<ui::Text>("placeholder");
    label->AddBehaviour<LocalizationUIText>("exit_title");
    // This node stays active, so its label is filled without any call to SetActive.
    ui::Node* missing = rt.tree.Root()->CreateChild("TxtMissing");
    auto* missingText = missing->AddBehaviour<ui::Text>("placeholder");
    missing->AddBehaviour<LocalizationUIText>("no_such_key");

    EXPECT_EQ(text->Content(), "placeholder") << "nothing while hidden";
    label->SetActive(true);
    EXPECT_EQ(text->Content(), "Exit Game");
    // Overwrites the localized text while the label is shown. Hiding and showing it again must
    // look the key up anew, not keep "changed".
    text->SetText("changed");
    label->SetActive(false);
    label->SetActive(true);
    EXPECT_EQ(text->Content(), "Exit Game");
    EXPECT_EQ(missingText->Content(), "Undefined");
}

TEST_F(LocalizationTest, FilesThatAreNotLanguageFilesAreLeftOutWithAClearError) {
    struct Case {
        const char* xml;
        const char* error;
    };
    const Case cases[] = {
        {"", "no root element"},
        {"<Language ID=\"1\" LANG=\"x\"><s key=\"a\">b</s>", "not closed"},
        {"<Language ID=\"1\" LANG=\"x\"><s key=\"a\">b</t></Language>", "'</t>' closes 's'"},
        {"<!DOCTYPE x [<!ENTITY a \"b\">]><Language ID=\"1\" LANG=\"x\"/>", "DOCTYPE is not supported"},
        {"<Language ID=\"1\" LANG=\"x\"><s key=\"a\">&bogus;</s></Language>", "unknown entity '&bogus;'"},
        {"<Language ID=\"1\" LANG=\"x\"><s key=\"a\">&#0;</s></Language>", "does not allow"},
        {"<Language ID=\"1\" LANG=\"x\"><s key=a>b</s></Language>", "must be quoted"},
        {"<Language ID=\"1\" ID=\"2\" LANG=\"x\"/>", "appears twice"},
        {"<Language ID=\"1\" LANG=\"x\"/><Language ID=\"2\" LANG=\"y\"/>", "may follow the root"},
        {"<Strings ID=\"1\" LANG=\"x\"/>", "not 'Language'"},
        {"<Language ID=\"one\" LANG=\"x\"/>", "is not an integer"},
        {"<Language ID=\"1\"/>", "no \"LANG\" attribute"},
        {"<Language ID=\"1\" LANG=\"x\">\n<s>b</s></Language>", "line 2: element 's' has no \"key\""},
        {"<Language ID=\"1\" LANG=\"x\"><s key=\"a\">b<i>c</i></s></Language>", "texts are plain"},
    };
    // The expected text may stand anywhere in the message, but the file name must open it: rfind
    // with position 0 matches at the very start and nowhere else.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto parsed = ParseLanguage(c.xml, "bad.xml");
        ASSERT_FALSE(parsed.ok());
        EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
        EXPECT_EQ(parsed.error().rfind("bad.xml: ", 0), 0u) << "names the file";
    }
}

TEST_F(LocalizationTest, ABadOrMissingFileIsReportedAndTheOtherLanguagesStillLoad) {
    const auto bad = Write("bad.xml", "<Language ID=\"3\" LANG=\"x\"><s key=\"a\">b</Language>");
    // Create still returns a manager when files fail. Errors come in the order of the paths, and
    // language 2 loads although it is last in the list.
    LocalizationManager* lm = LocalizationManager::Create(
        {bad, folder / "absent.xml", Write("hi.xml", kHindi)}, 2);
    ASSERT_EQ(lm->LoadErrors().size(), 2u);
    EXPECT_NE(lm->LoadErrors()[0].find("bad.xml: line 1"), std::string::npos) << lm->LoadErrors()[0];
    EXPECT_NE(lm->LoadErrors()[1].find("absent.xml: cannot be read"), std::string::npos) << lm->LoadErrors()[1];
    EXPECT_EQ(lm->GetText("greeting"), "Namaste");
}

TEST_F(LocalizationTest, DeepNestingIsRefusedRatherThanExhaustingTheStack) {
    std::string xml;
    // None of the tags is closed, so the input is also incomplete. The depth limit of 64 must stop
    // the parser long before it reaches the end and could report that instead.
    for (int i = 0; i < 10000; ++i) xml += "<a>";
    auto parsed = ParseXml(xml);
    ASSERT_FALSE(parsed.ok());
    EXPECT_NE(parsed.error().find("nested deeper than 64"), std::string::npos);
}

TEST_F(LocalizationTest, TheShippedEnglishFileLoadsWithTheExitDialogsTexts) {
    const auto file = LocalizationManager::EnglishFile(std::filesystem::path(LUDO_SOURCE_DIR) / "assets");
    LocalizationManager* lm = LocalizationManager::Create({file}, LocalizationManager::kEnglish);
    // The streamed part runs only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(lm->LoadErrors().empty()) << lm->LoadErrors().front();
    // A missing key gives kUndefined instead of failing, so comparing with it shows whether the
    // key is in the file.
    for (const char* key : {"exit_title", "exit_message", "exit_confirm", "exit_cancel"}) {
        SCOPED_TRACE(key);
        EXPECT_NE(lm->GetText(key), LocalizationManager::kUndefined);
    }
}

}  // namespace
}  // namespace ludo
