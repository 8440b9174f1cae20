// The client against the real ludo-server speaking TLS only (a certificate made for the test):
// the hub over wss and the HTTP posts over https, the certificate checked; with plain http
// forbidden by the settings, an http address is refused before anything is sent.
#include "platform/hub/HubConnection.h"
#include "platform/http/HttpClient.h"
#include "tests/net/LiveServerFixture.h"

namespace ludo::testing {
namespace {

class RealServerTls : public LiveServer {
protected:
    RealServerTls() : LiveServer(LiveMode::BinaryTls) {}

    std::string HostPort() const { return settings_.ServerAddress.substr(std::string("https://").size()); }

    // What a bare hub client reports when it tries `url` with these options.
    std::string HubError(const std::string& url, HubConnectionOptions options) {
        HubConnection c(url, "Event", std::move(options));
        std::string error;
        bool closed = false, connected = false;
        c.OnError = [&](const std::string& e) { error = e; };
        c.OnClosed = [&] { closed = true; };
        c.OnConnected = [&] { connected = true; };
        c.Start();
        EXPECT_TRUE(RunUntil([&] { return closed || connected; }));
        return connected ? "connected" : error;
    }
};

TEST_F(RealServerTls, the_client_speaks_wss_and_https_to_a_server_with_tls_only) {
    // SetUp connected the hub over wss already; an RPC goes through it ...
    rpc_->GetContactUsData();
    ASSERT_TRUE(RunUntil([&] { return !PreferenceManager::GetContactUsData().BaseUrl.empty(); })) << LastToast();
    EXPECT_EQ(PreferenceManager::GetContactUsData().BaseUrl.rfind("https://127.0.0.1:", 0), 0u)
        << "the server hands out its https address";
    // ... and the start-up check goes over https.
    std::optional<std::optional<MaintenanceUpdateModel>> startup;
    std::optional<std::string> failure;
    rpc_->CheckForMaintenanceAndUpdateApi([&](const RpcResponseModel&, const auto& s) { startup = s; },
                                          [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(RunUntil([&] { return startup || failure; }));
    ASSERT_TRUE(startup.has_value()) << *failure;
}

TEST_F(RealServerTls, plain_http_is_refused_when_forbidden_and_an_unknown_certificate_never_connects) {
    HubConnectionOptions strict;
    strict.requireTls = true;
    strict.tlsCaFile = settings_.TlsCaFile;
    EXPECT_EQ(HubError("https://" + HostPort() + "//signalr", strict), "connected");
    struct Case {
        const char* name;
        std::string url;
        HubConnectionOptions options;
        std::string error;
    } cases[] = {
        {"http while the settings forbid it", "http://" + HostPort() + "//signalr", strict, "plain http is not allowed"},
        {"ws while the settings forbid it", "ws://" + HostPort() + "//signalr", strict, "plain http is not allowed"},
        {"a certificate no trusted authority signed", "https://" + HostPort() + "//signalr", {}, "TLS with"},
        {"plain http to a TLS port", "http://" + HostPort() + "//signalr", {}, "negotiate failed"},
    };
    for (const auto& c : cases) EXPECT_NE(HubError(c.url, c.options).find(c.error), std::string::npos) << c.name;

    // The HTTP client keeps the same rule.
    HttpClient http;
    http.SetTlsPolicy(true, settings_.TlsCaFile);
    std::optional<HttpResult> plain, secure;
    http.PostForm("http://" + HostPort() + "/api/authorize", {}, [&](const HttpResult& r) { plain = r; });
    http.PostForm("https://" + HostPort() + "/api/authorize", {}, [&](const HttpResult& r) { secure = r; });
    ASSERT_TRUE(RunUntil([&] { return plain && secure; }));
    EXPECT_NE(plain->error.find("plain http is not allowed"), std::string::npos) << plain->error;
    EXPECT_TRUE(secure->Ok()) << secure->error;
    EXPECT_EQ(secure->status, 200);
}

}  // namespace
}  // namespace ludo::testing
