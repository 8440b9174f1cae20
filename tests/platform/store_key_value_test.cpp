// The preferences file: values by kind, persistence, atomic saves and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/store/AtomicFile.h"
#include "platform/store/KeyValueStore.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo {
namespace {

using testing::TempFolder;

// Checks that typed preferences survive a save and a reopen, and that the store starts in a usable
// state when the file is damaged. Each test works on prefs.json in its own temp folder, and
// opening the same path again stands for a restart. A store writes its pending changes when it is
// destroyed, so the inner blocks close one store before the next one opens the file. A file that
// cannot be loaded is moved to a ".corrupt" name and reported through LoadProblem, and the store
// begins empty.
struct KeyValueStoreFixture : ::testing::Test {
    TempFolder folder;
    // Members are initialised in declaration order, so the folder must stay above this line.
    std::filesystem::path file = folder / "prefs.json";
};

TEST_F(KeyValueStoreFixture, ValuesOfEveryKindComeBackAfterASaveAndAReopen) {
    // Five bytes in all. The bytes ff and fe never occur in UTF-8, and the zero byte is added as a
    // string of its own because a plain literal would end there.
    const std::string notUtf8 = std::string("a\xff\xfe", 3) + std::string(1, '\0') + "z";
    {
        auto store = KeyValueStore::Open(file);
        store->SetString("text", "Ludo \"Velmora\" ₹");
        store->SetString("raw", notUtf8);
        store->SetString("empty", "");
        // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
        // literal.
        store->SetInt("count", -2147483647 - 1);
        store->SetFloat("ratio", 0.1f);
        ASSERT_TRUE(store->Save().ok());
    }
    auto store = KeyValueStore::Open(file);
    EXPECT_TRUE(store->LoadProblem().empty());
    EXPECT_EQ(store->GetString("text"), "Ludo \"Velmora\" ₹");
    EXPECT_EQ(store->GetString("raw"), notUtf8);
    // HasKey tells a stored empty string from a key that was lost.
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetInt("count"), -2147483647 - 1);
    // The comparison is exact on purpose: 0.1 has no exact binary form, so the file must hold
    // enough digits to give back the same float.
    EXPECT_EQ(store->GetFloat("ratio"), 0.1f);
}

TEST_F(KeyValueStoreFixture, AKeyReadWithTheGetterOfAnotherKindGivesTheDefault) {
    auto store = KeyValueStore::Open(file);
    store->SetString("s", "5");
    store->SetInt("i", 5);
    // Nothing is converted between kinds: the text "5" is not parsed, and the int 5 does not
    // become 5.0.
    EXPECT_EQ(store->GetInt("s", 7), 7);
    EXPECT_EQ(store->GetFloat("i", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("i", "none"), "none");
    EXPECT_EQ(store->GetInt("absent"), 0);
}

TEST_F(KeyValueStoreFixture, ClosingTheStoreSavesUnsavedChangesAndDeletionsPersist) {
    {
        auto store = KeyValueStore::Open(file);
        // There is no Save in this block; the closing brace destroys the store, and that writes
        // the file.
        store->SetInt("kept", 1);
        store->SetInt("gone", 2);
    }
    {
        auto store = KeyValueStore::Open(file);
        EXPECT_EQ(store->GetInt("kept"), 1);
        // A deletion counts as an unsaved change too, so closing the store writes it out.
        store->DeleteKey("gone");
    }
    auto store = KeyValueStore::Open(file);
    EXPECT_FALSE(store->HasKey("gone"));
    store->DeleteAll();
    EXPECT_EQ(store->Count(), 0);
}

TEST_F(KeyValueStoreFixture, ASaveLeavesOnlyTheOwnerReadableFileAndNoTempFile) {
    auto store = KeyValueStore::Open(file);
    store->SetString("k", "v");
    ASSERT_TRUE(store->Save().ok());
    EXPECT_FALSE(std::filesystem::exists(AtomicTempPath(file)));
    // Octal 0600 is read and write for the owner and nothing for anyone else.
    EXPECT_EQ(TempFolder::Mode(file), 0600u);
    EXPECT_FALSE(store->HasUnsavedChanges());
}

TEST_F(KeyValueStoreFixture, ATempFileLeftByACrashIsIgnoredAndReplacedByTheNextSave) {
    {
        auto store = KeyValueStore::Open(file);
        store->SetInt("coins", 10);
    }
    // A crash in the middle of the next save leaves half a file beside the good one.
    TempFolder::Write(AtomicTempPath(file), "{\"format\":\"ludo-prefs/1\",\"values\":{\"coins\":{\"int\":99");
    // Opening reads only the real file, so the half-written 99 beside it is neither used nor
    // reported as a problem.
    auto store = KeyValueStore::Open(file);
    EXPECT_TRUE(store->LoadProblem().empty());
    EXPECT_EQ(store->GetInt("coins"), 10);
    store->SetInt("coins", 11);
    ASSERT_TRUE(store->Save().ok());
    EXPECT_FALSE(std::filesystem::exists(AtomicTempPath(file)));
    EXPECT_EQ(KeyValueStore::Open(file)->GetInt("coins"), 11);
}

TEST_F(KeyValueStoreFixture, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The last case is well-formed JSON, but 4294967296 is 2^32 and out of range for an int; cut
    // to 32 bits it would pass as 0.
    const std::string cases[] = {
        "{\"format\":\"ludo-prefs/1\",\"values\":{\"a\":{\"int\":1",        // torn
        "not json at all",                                                  // garbage
        "{\"values\":{}}",                                                  // another kind of file
        "{\"format\":\"ludo-prefs/1\",\"values\":{\"a\":{\"int\":\"1\"}}}",  // wrong value kind
        "{\"format\":\"ludo-prefs/1\",\"values\":{\"a\":{\"int\":4294967296}}}",
    };
    for (const auto& bytes : cases) {
        SCOPED_TRACE(bytes);
        // Frees the plain name for this pass; otherwise the copy would go to a numbered name and
        // the check below would read the bytes of the case before.
        std::filesystem::remove(file.string() + ".corrupt");
        TempFolder::Write(file, bytes);
        auto store = KeyValueStore::Open(file);
        EXPECT_FALSE(store->LoadProblem().empty());
        EXPECT_EQ(store->Count(), 0);
        EXPECT_EQ(TempFolder::Read(file.string() + ".corrupt"), bytes);
        store->SetInt("fresh", 1);
        EXPECT_TRUE(store->Save().ok());
    }
}

TEST_F(KeyValueStoreFixture, ASecondDamagedFileDoesNotOverwriteTheFirstKeptCopy) {
    TempFolder::Write(file, "first damage");
    // Opening alone moves the file aside. The temporary store ends with this statement, before the
    // second damaged file is written.
    KeyValueStore::Open(file);
    TempFolder::Write(file, "second damage");
    auto store = KeyValueStore::Open(file);
    EXPECT_EQ(TempFolder::Read(file.string() + ".corrupt"), "first damage");
    EXPECT_EQ(TempFolder::Read(file.string() + ".corrupt-2"), "second damage");
}

TEST_F(KeyValueStoreFixture, AnUnreadableFileIsReportedAndMovedAside) {
    // A directory exists at the path but cannot be read as a file, though it can still be renamed.
    std::filesystem::create_directories(file);  // something that is not a readable file
    auto store = KeyValueStore::Open(file);
    EXPECT_NE(store->LoadProblem().find("cannot read"), std::string::npos) << store->LoadProblem();
    EXPECT_TRUE(std::filesystem::is_directory(file.string() + ".corrupt"));
    store->SetInt("k", 1);
    // The save needs the name prefs.json to be free, so it also shows that the directory was moved
    // and not copied.
    EXPECT_TRUE(store->Save().ok());
}

TEST_F(KeyValueStoreFixture, NonFiniteFloatsAreRefusedSoTheFileStaysReadable) {
    {
        auto store = KeyValueStore::Open(file);
        store->SetFloat("ratio", 0.5f);
        // JSON has no way to write NaN or infinity. A refused value leaves the key as it was:
        // "ratio" keeps 0.5 and "other" is never created.
        store->SetFloat("ratio", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("other", std::numeric_limits<float>::infinity());
    }
    auto store = KeyValueStore::Open(file);
    EXPECT_TRUE(store->LoadProblem().empty());
    EXPECT_EQ(store->GetFloat("ratio"), 0.5f);
    EXPECT_FALSE(store->HasKey("other"));
}

}  // namespace
}  // namespace ludo
