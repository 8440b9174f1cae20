// The data folder's life (seed once, reopen, refuse a newer schema) and the configuration.
#include <sqlite3.h>

#include "tests/server_rpc/RpcFixture.h"

namespace ludo::server::test {
namespace {

// Each test works in its own temporary folder. Storage objects are locals of the test body, so
// they are closed before TearDown deletes the files under them.
class DataFolder : public ::testing::Test {
public:
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_ = MakeTempDir();
};

// Seed with a single stake whose bet is given in rupees and stored in paise. The conversion result
// is dereferenced unchecked, so pass only amounts that convert.
SeedData OneLobby(double bet) {
    SeedData seed;
    seed.Stakes = {{"ONLINE_CLASSIC_2", {{"A", *PaiseFromRupees(bet), 0}}}};
    seed.ReferralCodes = {"WELCOME"};
    return seed;
}

// Opens the same folder with two different seeds. The second must be ignored, while the user
// created in between must still be there.
TEST_F(DataFolder, a_fresh_folder_is_seeded_once_and_reopening_keeps_its_data) {
    std::string userId;
    {
        auto storage = SqliteStorage::Open(dir_.string(), OneLobby(10));
        ASSERT_TRUE(storage.ok()) << storage.error();
        // The id is left empty for storage to assign, and the first one is 100001. The result has
        // two layers: ok() tells that storage worked, accepted() that the record was not refused.
        auto user = (*storage)->CreateUser({"", "9876543210", "", "Asha", "", "", "", "", 1, 0, 0});
        ASSERT_TRUE(user.ok() && user->accepted());
        userId = user->value.UserId;
        EXPECT_EQ(userId, "100001");
    }
    // The block above has closed the first storage. A second seeding would now show as a bet of
    // 9900, from 99 rupees, instead of 1000.
    auto reopened = SqliteStorage::Open(dir_.string(), OneLobby(99));
    ASSERT_TRUE(reopened.ok()) << reopened.error();
    auto stakes = (*reopened)->ListStakes("ONLINE_CLASSIC_2");
    ASSERT_TRUE(stakes.ok() && stakes->has_value());
    ASSERT_EQ((*stakes)->size(), 1u);
    EXPECT_EQ((**stakes)[0].Bet, 1000);  // the first seed, not the second
    auto user = (*reopened)->FindUserByMobile("9876543210");
    ASSERT_TRUE(user.ok() && user->has_value());
    EXPECT_EQ((*user)->UserId, userId);
    // Only the mobile number collides; the name differs. A duplicate is an expected refusal and
    // not a storage error, so ok() stays true and the reason is in refusal.
    auto duplicate = (*reopened)->CreateUser({"", "9876543210", "", "Other", "", "", "", "", 1, 0, 0});
    ASSERT_TRUE(duplicate.ok());
    EXPECT_EQ(duplicate->refusal, StorageRefusal::Conflict);
}

TEST_F(DataFolder, a_folder_written_by_a_newer_server_is_refused) {
    // Creates the schema. The returned storage is a temporary that ends with this statement, so
    // the raw connection below has the file to itself.
    ASSERT_TRUE(SqliteStorage::Open(dir_.string(), {}).ok());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "ludo.db").string().c_str(), &db), SQLITE_OK);
    // SQLite also reports success when an UPDATE matches no row. That the row existed is shown by
    // the refusal at the next opening.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE meta SET value = '99' WHERE key = 'schema_version'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto reopened = SqliteStorage::Open(dir_.string(), {});
    ASSERT_FALSE(reopened.ok());
    EXPECT_NE(reopened.error().find("newer server"), std::string::npos) << reopened.error();
}

TEST(ServerConfigTest, the_built_in_configuration_runs_with_only_a_data_folder) {
    // The count passed must match the array, with the program name as its first entry.
    auto args = ParseServerArguments(3, std::array<const char*, 3>{"ludo-server", "--data-dir", "/tmp/x"}.data());
    ASSERT_TRUE(args.ok()) << args.error();
    auto config = LoadServerConfig(*args);
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->DataDir, "/tmp/x");
    EXPECT_FALSE(config->DevMode);
    // No public address is configured, so the links are built from the local default. The terms
    // and payment links start with the same base.
    EXPECT_EQ(config->Contact.BaseUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(config->Contact.TermsUrl, "http://127.0.0.1:8080/terms");
    EXPECT_EQ(config->ShopPlans[0].PaymentUrl, "http://127.0.0.1:8080/pay/?plan=1&userid=");
    EXPECT_EQ(config->ReferralCodes, std::vector<std::string>{"WELCOME"});
    EXPECT_EQ(config->Aes.key.size(), 32u);
    auto seed = MakeSeedData(*config);
    // Points into seed, which therefore has to outlive the checks below. It stays null if the
    // lobby is missing, hence the assertion before it is used.
    const LobbyStakes* classic2 = nullptr;
    for (const auto& lobby : seed.Stakes)
        if (lobby.Lobby == "ONLINE_CLASSIC_2") classic2 = &lobby;
    ASSERT_NE(classic2, nullptr);
    std::vector<Paise> bets;
    for (const auto& s : classic2->Stakes) bets.push_back(s.Bet);
    // In paise and in order: 0, 10, 50, 100 and 500 rupees.
    EXPECT_EQ(bets, (std::vector<Paise>{0, 1000, 5000, 10000, 50000}));
}

TEST(ServerConfigTest, a_config_file_and_arguments_override_the_defaults_in_that_order) {
    ServerArguments args;
    // The port appears in both sources, 9100 here and 9000 in the text, so the result shows which
    // one wins.
    args.Port = 9100;
    auto config = LoadServerConfigText(
        R"({"PublicUrl": "http://ludo.lan:9000", "Port": 9000, "DevMode": true, "Withdrawal": {"MinWithdraw": 50}})",
        args);
    ASSERT_TRUE(config.ok()) << config.error();
    EXPECT_EQ(config->Port, 9100);
    EXPECT_TRUE(config->DevMode);
    EXPECT_EQ(config->Withdrawal.MinWithdraw, 50);
    EXPECT_EQ(config->Withdrawal.MaxWithdraw, 10000);  // untouched keys keep their defaults
    // The links follow PublicUrl, so they keep port 9000 although the server listens on 9100. The
    // missing final slash is added, which lets paths be appended directly.
    EXPECT_EQ(config->Contact.BaseUrl, "http://ludo.lan:9000/");
    EXPECT_EQ(config->Contact.PrivacyPolicyUrl, "http://ludo.lan:9000/privacy");
}

TEST(ServerConfigTest, config_files_that_do_not_fit_are_refused_with_the_reason) {
    // The second text need only occur somewhere in the error. Unknown keys are named with their
    // full path, such as Otp.TTL, so a typing error in a nested section can be found. The last two
    // differ: one is valid JSON of the wrong kind, the other breaks off.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"Prot": 8080})", "unknown keys: Prot"},
        {R"({"Otp": {"TTL": 5}})", "unknown keys: Otp.TTL"},
        {R"({"Port": "eighty"})", "Port"},
        {R"({"Port": 70000})", "Port must be 1-65535"},
        {R"({"ReferralCodes": ["bad code"]})", "ReferralCodes"},
        {R"({"Withdrawal": {"MinWithdraw": 500, "MaxWithdraw": 100}})", "MinWithdraw <= MaxWithdraw"},
        {R"([1, 2])", "JSON object"},
        {R"({"Port": )", "not valid JSON"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(std::string(text));
        auto config = LoadServerConfigText(text);
        ASSERT_FALSE(config.ok());
        EXPECT_NE(config.error().find(reason), std::string::npos) << config.error();
    }
}

TEST(ServerConfigTest, command_line_arguments_are_parsed_or_refused_by_name) {
    struct Case {
        std::vector<const char*> argv;
        bool ok;
        std::string host;
        int port;
    };
    // An empty host or a 0 port stands for a value that was not given. Brackets separate an IPv6
    // address from its port; a bare ::1 is taken as an address as a whole, not split at its last
    // colon. An explicit port of 0 is refused.
    const Case cases[] = {
        {{"ludo-server", "--listen", "0.0.0.0:9000", "--dev"}, true, "0.0.0.0", 9000},
        {{"ludo-server", "--listen", "[::1]:9001"}, true, "::1", 9001},
        {{"ludo-server", "--listen", "::1"}, true, "::1", 0},
        {{"ludo-server", "--port"}, false, "", 0},
        {{"ludo-server", "--port", "0"}, false, "", 0},
        {{"ludo-server", "--bogus"}, false, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argv.back());
        auto args = ParseServerArguments(static_cast<int>(c.argv.size()), c.argv.data());
        ASSERT_EQ(args.ok(), c.ok);
        // A refused command line has no parsed value, so the comparisons below must not touch
        // args.
        if (!c.ok) continue;
        EXPECT_EQ(args->ListenAddress.value_or(""), c.host);
        EXPECT_EQ(args->Port.value_or(0), c.port);
    }
}

}  // namespace
}  // namespace ludo::server::test
