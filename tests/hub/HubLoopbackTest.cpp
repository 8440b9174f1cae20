// The hub client against the real server on loopback: connect, calls both ways, drops,
// keep-alive loss, abort, give-up and failures to start.
#include <thread>

#include "tests/hub/HubFixture.h"

namespace ludo::testing {
namespace {

using S = HubState;

class HubLoopback : public HubFixture {};

TEST_F(HubLoopback, AClientConnectsInvokesAndGetsTheServerCallOnTheMainThread) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    std::thread::id handlerThread;
    // The handler stores its thread, so the test can check that it ran on the thread that drives
    // the loop.
    c->On("eventresponse", [&](std::vector<std::string> args) {  // replaces the spy's handler, other case
        spy.received.push_back(args.at(0));
        handlerThread = std::this_thread::get_id();
    });
    ASSERT_TRUE(Connect(*c, spy)) << (spy.errors.empty() ? "" : spy.errors[0]);
    // The odd spelling checks that the server finds methods regardless of case. The payload holds
    // "+", "/" and "=", which must arrive unchanged.
    c->Invoke("eCHO", "cGF5bG9hZA+/=");
    ASSERT_TRUE(RunUntil([&] { return !spy.received.empty(); }));

    EXPECT_EQ(spy.received, std::vector<std::string>{"cGF5bG9hZA+/="});
    EXPECT_EQ(handlerThread, std::this_thread::get_id());
    EXPECT_EQ(spy.states, (std::vector<S>{S::Negotiating, S::Connecting, S::Connected}));
    EXPECT_EQ(spy.connected, 1);
    EXPECT_EQ(host_->Events(), std::vector<std::string>{"connected"});
    EXPECT_EQ(host_->LastId(), c->ConnectionId());
    EXPECT_FALSE(c->ConnectionId().empty());
}

TEST_F(HubLoopback, EverySpellingOfTheHubAddressReachesTheHub) {
    StartServer();
    for (const char* path : {"//signalr", "/signalr", "/SignalR/", "///signalr"}) {
        // The spy is declared before the client, so it is destroyed after it; the client's
        // callbacks point into the spy.
        ClientSpy spy;
        auto c = MakeClient(Url(path), spy);
        ASSERT_TRUE(Connect(*c, spy)) << path << ": " << (spy.errors.empty() ? "" : spy.errors[0]);
        // Sends the path itself as the argument, so each round checks for its own text.
        c->Invoke("Echo", path);
        ASSERT_TRUE(RunUntil([&] { return !spy.received.empty(); })) << path;
        EXPECT_EQ(spy.received[0], path);
    }
}

TEST_F(HubLoopback, ADroppedSocketReconnectsWithTheLastMessageIdAndGetsTheCallsSentMeanwhile) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    c->Invoke("Echo", "first");
    ASSERT_TRUE(RunUntil([&] { return spy.received.size() == 1; }));

    const std::string id = c->ConnectionId();
    // Cuts the socket but keeps the connection on the server, which is why the Send that follows
    // still succeeds.
    ASSERT_TRUE(server_->DropTransport(id));
    ASSERT_TRUE(server_->Send(id, "EventResponse", "while away"));  // queued behind the drop
    ASSERT_TRUE(RunUntil([&] { return spy.reconnected == 1 && spy.received.size() == 2; }));

    // The exact list shows both that the call sent meanwhile was not lost and that "first" was not
    // delivered twice.
    EXPECT_EQ(spy.received, (std::vector<std::string>{"first", "while away"}));
    EXPECT_EQ(spy.reconnecting, 1);
    EXPECT_EQ(spy.states, (std::vector<S>{S::Negotiating, S::Connecting, S::Connected, S::Reconnecting, S::Connected}));
    // The host sees a resumed connection: no "disconnected" and no second "connected", and the id
    // below stays the same.
    EXPECT_EQ(host_->Events(), (std::vector<std::string>{"connected", "reconnected"}));
    EXPECT_EQ(c->ConnectionId(), id);
}

TEST_F(HubLoopback, StopSendsAbortAndTheServerEndsTheConnectionAtOnce) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    c->Stop();
    // Waits for both sides, because the client's closing and the server's record of it may come in
    // either order.
    ASSERT_TRUE(RunUntil([&] { return spy.closed == 1 && host_->Saw("disconnected-stop"); }));
    EXPECT_EQ(c->GetState(), S::Closed);
    EXPECT_EQ(server_->ConnectionCount(), 0u);
    EXPECT_TRUE(spy.errors.empty());

    c->Stop();  // already closed: nothing more happens
    c->Invoke("Echo", "dropped");
    RunFor(0.2);
    EXPECT_EQ(spy.closed, 1);
    // The call made after closing must not reach the host, so the count stays at zero.
    EXPECT_EQ(host_->invocations, 0);
}

TEST_F(HubLoopback, ASilentServerMakesTheClientReconnectAfterTheKeepAliveTimeout) {
    auto o = FastOptions();
    o.keepAliveSeconds = 0.2;  // clients are told 0.4 s
    StartServer(o);
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    // 1500 ms is well past the 0.4 s after which the client treats the server as silent, but below
    // the 3 s disconnect timeout, so the client reconnects instead of giving up.
    c->Invoke("Stall", "1500");  // blocks the connection's strand: no keep-alive goes out
    ASSERT_TRUE(RunUntil([&] { return spy.reconnected == 1; }));
    EXPECT_EQ(spy.reconnecting, 1);
    c->Invoke("Echo", "after");
    ASSERT_TRUE(RunUntil([&] { return !spy.received.empty(); }));
    EXPECT_TRUE(host_->Saw("reconnected"));
}

TEST_F(HubLoopback, AConnectionTheServerEndedIsRefusedOnReconnectAndTheClientCloses) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    // The server forgets the connection while the client still believes in it. The client then
    // tries to reconnect, is refused and closes, rather than trying until the timeout.
    ASSERT_TRUE(server_->Abort(c->ConnectionId()));
    ASSERT_TRUE(RunUntil([&] { return spy.closed == 1; }));
    EXPECT_TRUE(spy.ErrorContains("refused")) << (spy.errors.empty() ? "" : spy.errors[0]);
    EXPECT_EQ(spy.states.back(), S::Closed);
    // The client did not ask for this end, so the host is called with stopCalled false and records
    // "disconnected-timeout", although no time ran out.
    EXPECT_EQ(host_->Events(), (std::vector<std::string>{"connected", "disconnected-timeout"}));
}

TEST_F(HubLoopback, TheClientGivesUpOnceTheDisconnectTimeoutHasPassed) {
    auto o = FastOptions();
    // Must be set before the client connects, because the client learns the timeout from the
    // negotiate reply.
    o.disconnectTimeoutSeconds = 0.5;
    StartServer(o);
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    server_->Stop();  // nothing answers any more
    ASSERT_TRUE(RunUntil([&] { return spy.closed == 1; }));
    EXPECT_TRUE(spy.ErrorContains("not re-established")) << (spy.errors.empty() ? "" : spy.errors[0]);
    // Failed attempts belong to one reconnecting phase, so the callback runs once, however many
    // attempts fit into the 0.5 s.
    EXPECT_EQ(spy.reconnecting, 1);
    EXPECT_EQ(spy.reconnected, 0);
}

TEST_F(HubLoopback, FailuresToOpenAreReportedAndEndInClosed) {
    StartServer();
    uint16_t closedPort = 0;
    {
        server::WebServer gone;
        closedPort = gone.Start().value_or(0);
    }
    // The cases fail at different stages: no listener, an answer with the wrong status, TLS
    // against a plain server, and an address that cannot be parsed. The second and third need the
    // running server.
    struct Case {
        std::string url;
        const char* error;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "//signalr", "negotiate failed"},
        {Url("/nothing"), "HTTP 404"},
        {"https://127.0.0.1:" + std::to_string(port_) + "//signalr", "TLS with"},  // a plain server
        {"127.0.0.1//signalr", "no scheme"},
    };
    for (const auto& k : cases) {
        ClientSpy spy;
        auto c = MakeClient(k.url, spy);
        c->Start();
        ASSERT_TRUE(RunUntil([&] { return spy.closed == 1; })) << k.url;
        EXPECT_TRUE(spy.ErrorContains(k.error)) << k.url << ": " << (spy.errors.empty() ? "" : spy.errors[0]);
        // Even the address without a scheme passes through Negotiating, so listeners see the same
        // two states for every failure, and Connecting is not among them.
        EXPECT_EQ(spy.states, (std::vector<S>{S::Negotiating, S::Closed})) << k.url;
        EXPECT_EQ(c->GetState(), S::Closed);
    }
}

TEST_F(HubLoopback, ServerErrorsForACallReachOnErrorWithoutServerDetails) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    c->Invoke("Fail", "x");
    c->Invoke("NoSuchMethod", "x");
    // Waits for the count and then searches by text, so the order of the two errors does not
    // matter.
    ASSERT_TRUE(RunUntil([&] { return spy.errors.size() == 2; }));
    EXPECT_TRUE(spy.ErrorContains("There was an error invoking Hub method 'event.Fail'"));
    EXPECT_TRUE(spy.ErrorContains("'NoSuchMethod' method could not be resolved"));
    // The text of the exception thrown by "Fail" must stay on the server; the client learns just
    // which method failed.
    EXPECT_FALSE(spy.ErrorContains("secret detail"));
    // A failed call is an error of that call and does not end the connection.
    EXPECT_EQ(c->GetState(), S::Connected);
}

TEST_F(HubLoopback, ReconnectActsOnlyOnAConnectedClient) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    // Before Start there is nothing to re-establish, so the call must leave the state at Initial.
    c->Reconnect();
    RunFor(0.1);
    EXPECT_EQ(c->GetState(), S::Initial);
    ASSERT_TRUE(Connect(*c, spy));
    c->Reconnect();
    // On a connected client the same call replaces the transport but keeps the server's
    // connection, so the host records "reconnected".
    ASSERT_TRUE(RunUntil([&] { return spy.reconnected == 1; }));
    EXPECT_EQ(host_->Events(), (std::vector<std::string>{"connected", "reconnected"}));
}

TEST_F(HubLoopback, DestroyingTheClientInsideItsOwnHandlerIsSafeAndTellsTheServer) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    bool ran = false;
    c->On("EventResponse", [&](std::vector<std::string>) {
        // Set before the reset, since destroying the client may destroy this handler and its
        // captures as well.
        ran = true;
        c.reset();
    });
    c->Invoke("Echo", "bye");
    ASSERT_TRUE(RunUntil([&] { return ran && host_->Saw("disconnected-stop"); }));
    RunFor(0.1);  // nothing of the destroyed connection runs any more
    // Destruction tells the server but does not call OnClosed, unlike Stop.
    EXPECT_EQ(spy.closed, 0);
}

TEST_F(HubLoopback, AClientCanStartAgainAfterItWasClosed) {
    StartServer();
    ClientSpy spy;
    auto c = MakeClient(Url(), spy);
    ASSERT_TRUE(Connect(*c, spy));
    const std::string first = c->ConnectionId();
    c->Stop();
    ASSERT_TRUE(RunUntil([&] { return spy.closed == 1; }));
    // Connect compares the counters with their values at its start, so the earlier closing does
    // not end this wait.
    ASSERT_TRUE(Connect(*c, spy));
    // A new start opens a new connection instead of resuming the old one, hence the new id.
    EXPECT_NE(c->ConnectionId(), first);
    c->Invoke("Echo", "again");
    ASSERT_TRUE(RunUntil([&] { return !spy.received.empty(); }));
}

}  // namespace
}  // namespace ludo::testing
