// The operator's content: notices, banners and leaderboard texts of the configuration file are
// applied at every start (an edit shows after a restart), and banner pictures are served from
// the operator's folder, else from the ones shipped with the server, by plain names only.
#include <gtest/gtest.h>

#include "core/wire/AccountRecords.h"
#include "core/wire/RpcNames.h"
#include "tests/fixtures/HubTestClient.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo::testing {
namespace {

// A failed start is recorded and gives null, so callers assert the pointer before using it.
// Calling this again with the same folder is what makes a restart in these tests.
std::unique_ptr<LoopbackServer> Start(const std::filesystem::path& dataDir, const std::string& config) {
    LoopbackServerOptions options;
    options.dataDir = dataDir;
    options.configJson = config;
    auto started = LoopbackServer::Start(options);
    EXPECT_TRUE(started.ok()) << (started.ok() ? "" : started.error());
    return started.ok() ? std::move(*started) : nullptr;
}

// The notice and the banners a signed-in user gets.
std::pair<std::string, std::vector<BannerDataModel>> Content(LoopbackServer& server, const std::string& mobile) {
    // Uses a new connection and registers the given mobile number each time. The restart test
    // passes a different number after the restart, since its data folder has already seen the
    // first.
    HubTestClient client;
    EXPECT_TRUE(client.Connect(server.Port()).ok());
    auto profile = RegisterOnHub(client, server.DataDir(), mobile);
    EXPECT_TRUE(profile.ok()) << (profile.ok() ? "" : profile.error());
    EXPECT_TRUE(client.Rpc(RPC::GET_NOTICE, json::Json::object()));
    auto notice = client.NextReply(RPC::GET_NOTICE);
    EXPECT_TRUE(client.Rpc(RPC::BANNER_LIST, json::Json::object()));
    auto banners = client.NextReply(RPC::BANNER_LIST);
    // A missing reply gives empty content, so the caller's comparisons fail instead of a null
    // reply being read.
    if (!notice || !banners) return {};
    auto list = json::FromJson<std::vector<BannerDataModel>>(banners->Data);
    // A reply without "Msg" counts as an empty notice, and a banner list that does not parse as an
    // empty one.
    return {notice->Data.value("Msg", ""), list.ok() ? *list : std::vector<BannerDataModel>{}};
}

TEST(ConfiguredContent, anEditOfTheConfigurationFileShowsAfterARestart) {
    TempFolder data;
    auto server = Start(data.Path(), R"({"PinHashIterations": 1000, "Notices": ["First notice"],
        "Banners": [{"Id": "1", "Url": "https://a.example/", "Img": "{BaseUrl}uploads/banners/welcome.png"}]})");
    ASSERT_TRUE(server);
    auto [notice, banners] = Content(*server, "9876543001");
    EXPECT_EQ(notice, "First notice");
    ASSERT_EQ(banners.size(), 1u);
    // The {BaseUrl} placeholder must arrive replaced by the address of the running server, with
    // the rest of the path unchanged.
    EXPECT_EQ(banners[0].Img, server->BaseUrl() + "uploads/banners/welcome.png");
    // The first server is stopped and destroyed before the next one starts, so the two never use
    // the data folder at the same time.
    server->Stop();
    server.reset();

    // The new list shares no id with the old one. If the configuration were merged into the stored
    // banners, banner 1 would remain and the count would be 3.
    server = Start(data.Path(), R"({"PinHashIterations": 1000, "Notices": ["Old", "Diwali weekend!"],
        "Banners": [{"Id": "7", "Url": "https://b.example/", "Img": "{BaseUrl}uploads/banners/diwali.jpg"},
                    {"Id": "8", "Url": "", "Img": "{BaseUrl}uploads/banners/win.png"}]})");
    ASSERT_TRUE(server);
    std::tie(notice, banners) = Content(*server, "9876543002");
    EXPECT_EQ(notice, "Diwali weekend!") << "the file's last notice";
    // Must stop the test on a wrong count, as the next lines index both entries.
    ASSERT_EQ(banners.size(), 2u) << "the old banner is gone";
    EXPECT_EQ(banners[0].Id, "7");
    EXPECT_EQ(banners[1].Id, "8");
}

TEST(ConfiguredContent, bannerPicturesAreServedByPlainNamesFromTheOperatorsFolderFirst) {
    TempFolder data;
    // No banners are configured here, so serving a picture does not depend on its being listed.
    auto server = Start(data.Path(), "{}");
    ASSERT_TRUE(server);
    // Shipped with the server.
    auto shipped = HttpGet(server->Port(), "/uploads/banners/refer.png");
    EXPECT_EQ(shipped.status, 200);
    EXPECT_EQ(shipped.contentType, "image/png");
    // Checks only the start of the PNG signature, so the shipped picture can be redrawn without
    // touching this test.
    EXPECT_EQ(shipped.body.substr(0, 4), "\x89PNG");
    // The operator's own picture, and one that replaces a shipped name.
    TempFolder::Write(server->DataDir() / "uploads/banners/diwali.jpg", "\xff\xd8\xff operator's");
    // Written while the server is running and expected at once, so pictures have to be looked up
    // per request and not just at start.
    TempFolder::Write(server->DataDir() / "uploads/banners/win.png", "\x89PNG operator's");
    EXPECT_EQ(HttpGet(server->Port(), "/uploads/banners/diwali.jpg").body, "\xff\xd8\xff operator's");
    EXPECT_EQ(HttpGet(server->Port(), "/uploads/banners/win.png").body, "\x89PNG operator's");
    // Covers a step out of the folder, plain and percent-encoded, then a name in the wrong case,
    // another file type, no name, a bare extension, and a proper name with no file behind it.
    for (const char* target : {"/uploads/banners/../ludo.db", "/uploads/banners/..%2fludo.db", "/uploads/banners/Win.png",
                               "/uploads/banners/win.svg", "/uploads/banners/", "/uploads/banners/.png",
                               "/uploads/banners/missing.png"}) {
        auto reply = HttpGet(server->Port(), target);
        // Either status counts as a refusal, so the test does not fix which check turns a target
        // down.
        EXPECT_TRUE(reply.status == 404 || reply.status == 400) << target << " " << reply.status;
    }
}

}  // namespace
}  // namespace ludo::testing
