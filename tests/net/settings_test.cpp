// Client settings: the JSON file over the defaults, unknown keys refused, and the flags.
#include <gtest/gtest.h>

#include "net/ClientSettings.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo::testing {
namespace {

// Pins the order in which client settings are put together: JSON text replaces the values of a
// default-constructed ClientSettings, and command-line arguments replace both. The first test
// hands text straight to the loader, while the second writes a real file and lets the arguments
// name it. In both, refused input must end in an error result.
TEST(ClientSettingsFile, keys_of_the_file_replace_the_defaults_and_an_unknown_key_is_refused) {
    auto loaded = LoadClientSettingsText(R"({"ServerAddress":"10.0.0.5:9000","IsAllowHttp":false})");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->ServerAddress, "10.0.0.5:9000");
    EXPECT_FALSE(loaded->IsAllowHttp);
    EXPECT_EQ(loaded->ControlPanelAddress, ClientSettings{}.ControlPanelAddress);

    struct Case {
        const char* text;
        const char* errorPart;
    } bad[] = {
        {R"({"ServerAdress":"x"})", "unknown key \"ServerAdress\""},
        {R"({"IsAllowHttp":"yes"})", "IsAllowHttp"},
        {"[1,2]", "one JSON object"},
        {"{", "client settings"},
    };
    for (const auto& c : bad) {
        auto r = LoadClientSettingsText(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_NE(r.error().find(c.errorPart), std::string::npos) << r.error();
    }
}

TEST(ClientSettingsFlags, flags_win_over_the_file_and_a_bad_value_changes_nothing) {
    TempFolder folder;
    TempFolder::Write(folder / "client.json", R"({"ServerAddress":"file:1","ControlPanelAddress":"http://file"})");
    const std::string config = (folder / "client.json").string();
    ClientSettings settings;
    // Seven entries, matching the count passed below. --server carries its value after an equals
    // sign, --allow-http takes it from the next entry, and the unknown --other must be passed over
    // without an error.
    const char* argv[] = {"ludo", "--client-config", config.c_str(), "--server=flag:2", "--allow-http", "false", "--other"};
    ASSERT_TRUE(ApplyClientArguments(settings, 7, argv).ok());
    EXPECT_EQ(settings.ServerAddress, "flag:2");
    EXPECT_EQ(settings.ControlPanelAddress, "http://file");
    EXPECT_FALSE(settings.IsAllowHttp);

    // The valid --server comes ahead of the bad value, so the unchanged flag:2 below shows that a
    // failing call leaves no partial result behind.
    const char* bad[] = {"ludo", "--server=changed", "--allow-http", "maybe"};
    EXPECT_FALSE(ApplyClientArguments(settings, 4, bad).ok());
    EXPECT_EQ(settings.ServerAddress, "flag:2");
    const char* missing[] = {"ludo", "--server"};
    EXPECT_FALSE(ApplyClientArguments(settings, 2, missing).ok());
}

}  // namespace
}  // namespace ludo::testing
