// The hub client and the server's transport over TLS: a certificate the client trusts and whose
// name matches connects and carries calls both ways; one for another name, or one the client does
// not trust, never gets as far as negotiate.
#include "tests/fixtures/TestCertificate.h"
#include "tests/hub/HubFixture.h"

namespace ludo::testing {
namespace {

class HubTls : public HubFixture {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running at the same time out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() / ("ludo-hub-tls-" + std::to_string(::getpid()));
        auto right = MakeTestCertificate(dir_, "right");
        auto other = MakeTestCertificate(dir_, "other", "DNS:other.example");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the dereferences below
        // and the tests themselves only see certificates that were made.
        ASSERT_TRUE(right.ok() && other.ok());
        right_ = *right;
        other_ = *other;
    }
    void TearDown() override {
        HubFixture::TearDown();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::filesystem::remove_all(dir_, ec);
    }
    void StartTls(const TestCertificate& cert) {
        auto o = FastOptions();
        o.tlsCertFile = cert.cert.string();
        o.tlsKeyFile = cert.key.string();
        StartServer(o);
    }
    std::string Wss() const { return "wss://127.0.0.1:" + std::to_string(port_) + "//signalr"; }

    std::filesystem::path dir_;
    TestCertificate right_, other_;
};

TEST_F(HubTls, a_trusted_certificate_for_the_address_connects_and_carries_calls_both_ways) {
    StartTls(right_);
    ClientSpy spy;
    HubConnectionOptions o;
    o.requireTls = true;
    // The served certificate doubles as the client's CA file, which makes it its own trust anchor.
    o.tlsCaFile = right_.cert.string();
    HubConnection c(Wss(), "Event", o);
    spy.Attach(c);
    ASSERT_TRUE(Connect(c, spy)) << (spy.errors.empty() ? "" : spy.errors[0]);
    c.Invoke("Echo", "over tls");
    ASSERT_TRUE(RunUntil([&] { return !spy.received.empty(); }));
    EXPECT_EQ(spy.received[0], "over tls");
}

TEST_F(HubTls, a_certificate_for_another_name_or_from_an_unknown_issuer_is_refused) {
    // Each row breaks one condition. In the first the client trusts exactly the certificate it is
    // shown, so only the name is wrong; in the second the name fits, but the CA file holds the
    // other certificate.
    struct Case {
        const char* name;
        const TestCertificate* served;
        std::string caFile;
    } cases[] = {
        {"a trusted certificate for another name", &other_, other_.cert.string()},
        {"a certificate the client does not trust", &right_, other_.cert.string()},
    };
    for (const auto& k : cases) {
        StartTls(*k.served);
        ClientSpy spy;
        HubConnectionOptions o;
        o.tlsCaFile = k.caFile;
        HubConnection c(Wss(), "Event", o);
        spy.Attach(c);
        EXPECT_FALSE(Connect(c, spy)) << k.name;
        // Checks that the failure is reported as a TLS one, so that a refused connection of
        // another kind does not pass.
        EXPECT_TRUE(spy.ErrorContains("TLS with")) << k.name << ": " << (spy.errors.empty() ? "" : spy.errors[0]);
        EXPECT_EQ(host_->invocations, 0) << k.name;
        // Each case starts its own server with another certificate, so this one is stopped first.
        server_->Stop();
    }
}

}  // namespace
}  // namespace ludo::testing
