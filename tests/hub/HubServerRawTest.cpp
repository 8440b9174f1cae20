// The server's hub endpoints as a bare client sees them: status codes for bad requests, frames
// that are broken or aimed elsewhere, oversize frames, replay after a given message id.
#include <nlohmann/json.hpp>

#include "platform/hub/HubProtocol.h"
#include "tests/hub/HubFixture.h"
#include "tests/hub/RawHub.h"

namespace ludo::testing {
namespace {

using Json = nlohmann::json;

// It adds nothing to HubFixture; the separate name only groups these tests into a suite of their
// own.
class HubServerRaw : public HubFixture {};

TEST_F(HubServerRaw, NegotiateAndPingAnswerWithoutAToken) {
    // Neither request below carries a connectionToken, and the negotiate queries name no hub
    // either, so both endpoints must answer before a client has any session.
    StartServer();
    struct Case {
        const char* query;
        const char* version;
    } cases[] = {{"clientProtocol=2.1", "2.0"}, {"clientProtocol=1.5", "1.5"}, {"", "1.2"}};
    for (const auto& k : cases) {
        // The doubled slash in front of the path must be tolerated, while the Url in the reply
        // still comes back with a single one.
        RawReply r = RawRequest(port_, "GET", std::string("//signalr/negotiate?") + k.query);
        ASSERT_EQ(r.status, 200) << r.body;
        Json j = Json::parse(r.body);
        EXPECT_EQ(j["ProtocolVersion"], k.version);
        EXPECT_EQ(j["Url"], "/signalr");
        EXPECT_EQ(j["KeepAliveTimeout"], 1);  // twice the 0.5 s keep-alive
        EXPECT_NE(r.contentType.find("application/json"), std::string::npos);
    }
    RawReply pong = RawRequest(port_, "GET", "/signalr/ping?_=123");
    EXPECT_EQ(pong.status, 200);
    // Both sides are parsed before comparing, so spacing in the reply does not matter.
    EXPECT_EQ(Json::parse(pong.body), Json::parse(R"({"Response":"pong"})"));
}

TEST_F(HubServerRaw, HttpCommandsWithBadInputAreRefusedWithTheirStatus) {
    StartServer();
    RawSession s = RawNegotiate(port_);
    ASSERT_FALSE(s.token.empty());
    // Starts with "&" so it can be appended to any target below. With a correct hub list present,
    // a refusal has to come from the token, the transport or the path, not from missing data.
    const std::string data = "&connectionData=" + UrlEncode(R"([{"name":"event"}])");
    // The rows share one server and one session and run in order. A well-formed list naming
    // another hub gives 500, while broken JSON or a bad percent escape gives 400. The two 200 rows
    // come last and show that the session's token was good all along, so the 400s that used it
    // were caused by the rest of the request.
    struct Case {
        const char* method;
        std::string target;
        int status;
    } cases[] = {
        {"GET", "/signalr/negotiate?connectionData=" + UrlEncode(R"([{"name":"chat"}])"), 500},
        {"GET", "/signalr/negotiate?connectionData=%5Bbroken", 400},
        {"GET", "/signalr/negotiate?x=%zz", 400},
        {"GET", "/signalr/start?transport=webSockets&connectionToken=" + UrlEncode("Zm9yZ2VkIHRva2VuIQ==") + data, 400},
        {"GET", "/signalr/start?transport=webSockets" + data, 400},
        {"GET", "/signalr/start?transport=longPolling&connectionToken=" + s.token + data, 400},
        {"GET", "/signalr/connect?" + RawQuery(s), 400},  // not an upgrade
        {"POST", "/signalr/abort?transport=carrierPigeon&connectionToken=" + s.token + data, 400},
        {"GET", "/signalr/hubs", 404},
        {"GET", "/elsewhere", 404},
        {"GET", "/signalr/start?" + RawQuery(s), 200},
        {"POST", "/signalr/abort?transport=serverSentEvents&connectionToken=" + s.token + data, 200},
    };
    for (const auto& k : cases) {
        RawReply r = RawRequest(port_, k.method, k.target);
        EXPECT_EQ(r.status, k.status) << k.method << " " << k.target << " -> " << r.body;
    }
    // Runs after the successful abort in the table, and start is still expected to answer. The
    // bodies are compared as exact text here, and that of abort must be empty.
    EXPECT_EQ(RawRequest(port_, "GET", "/signalr/start?" + RawQuery(s)).body, R"({"Response":"started"})");
    EXPECT_EQ(RawRequest(port_, "POST", "/signalr/abort?" + RawQuery(s)).body, "");
}

TEST_F(HubServerRaw, AReconnectForAConnectionThatIsNotLiveIsForbidden) {
    StartServer();
    RawSession s = RawNegotiate(port_);
    RawSocket ws;
    // The token is genuine but no socket was ever opened with it, so the answer is 403. A token
    // the server did not issue fails earlier, with 400, as the second socket shows.
    EXPECT_EQ(ws.Open(port_, "/signalr/reconnect?" + RawQuery(s) + "&messageId=d-0"), 403);
    RawSocket forged;
    EXPECT_EQ(forged.Open(port_, "/signalr/connect?transport=webSockets&connectionToken=AAAA"), 400);
}

TEST_F(HubServerRaw, BadFramesAreAnsweredOrIgnoredWithoutHarmingTheConnection) {
    StartServer();
    RawSession s = RawNegotiate(port_);
    RawSocket ws;
    ASSERT_EQ(ws.Open(port_, "//signalr/connect?" + RawQuery(s)), 101);
    // The first frame after a connect is the init frame, marked by "S":1. It has to be read off
    // here or it would be taken for the reply to the first case.
    auto init = ws.ReadNonKeepAlive();
    ASSERT_TRUE(init);
    EXPECT_EQ(Json::parse(*init)["S"], 1);

    // One frame is not JSON, one is not an object and one has no "I" to answer to. Nothing is read
    // after them: if the server did reply to one, that reply would turn up as the answer to the
    // first case below and fail the comparison.
    for (const char* ignored : {"not json", "[1,2]", R"({"H":"event","M":"Echo","A":["no id"]})"})
        ASSERT_TRUE(ws.Send(ignored));
    // A numeric id comes back as text, so 1 becomes "1". Hub and method names match whatever their
    // case, as "EVENT" shows. The last row also shows arguments reaching the host as text: a
    // string arrives bare and an object as its JSON, giving a|1|{"b":null}.
    struct Case {
        const char* frame;
        const char* reply;
    } cases[] = {
        {R"({"H":"chat","M":"Echo","A":["x"],"I":1})", R"({"I":"1","E":"'chat' Hub could not be resolved."})"},
        {R"({"H":"event","M":"Nope","A":[],"I":2})", R"({"I":"2","E":"'Nope' method could not be resolved."})"},
        {R"({"H":"EVENT","M":"args","A":["a",1,{"b":null}],"I":"x3"})", R"({"I":"x3","R":"a|1|{\"b\":null}"})"},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(ws.Send(k.frame));
        auto reply = ws.ReadNonKeepAlive();
        ASSERT_TRUE(reply) << k.frame;
        EXPECT_EQ(Json::parse(*reply), Json::parse(k.reply));
    }
    // Of the six frames sent, only the two that name the served hub and carry an id, Nope and
    // args, count as invocations. The call to "chat" is answered without reaching the host.
    EXPECT_EQ(host_->invocations, 2);
    // A lone "connected" shows that none of the bad frames caused a disconnect event.
    EXPECT_EQ(host_->Events(), std::vector<std::string>{"connected"});
}

TEST_F(HubServerRaw, AnOversizeOrNonUtf8FrameClosesOnlyTheSocketNotTheConnection) {
    StartServer();
    RawSession s = RawNegotiate(port_);
    {
        // This socket only makes the connection live, so that the reconnects below are not refused
        // with 403. Leaving the block closes it, and the connection has to outlive it.
        RawSocket ws;
        ASSERT_EQ(ws.Open(port_, "/signalr/connect?" + RawQuery(s)), 101);
        ASSERT_TRUE(ws.ReadNonKeepAlive());
    }
    // The first frame is valid JSON with 71,680 letters in its argument, so only its size is
    // wrong. The second is short, but the bytes 0xff and 0xfe can never occur in UTF-8.
    const std::string frames[] = {
        R"({"H":"event","M":"Echo","A":[")" + std::string(70 * 1024, 'A') + R"("],"I":0})",
        "{\"H\":\"event\",\"M\":\"Echo\",\"A\":[\"\xff\xfe\"],\"I\":0}",
    };
    for (const auto& frame : frames) {
        RawSocket ws;
        ASSERT_EQ(ws.Open(port_, "/signalr/reconnect?" + RawQuery(s)), 101);
        // The result is not checked, because the server may close the socket while the large frame
        // is still being written.
        ws.Send(frame);
        EXPECT_FALSE(ws.ReadNonKeepAlive()) << frame.substr(0, 40);  // the server closed it
        EXPECT_EQ(server_->ConnectionCount(), 1u);
    }
    EXPECT_EQ(host_->invocations, 0);
    RawSocket again;
    ASSERT_EQ(again.Open(port_, "/signalr/reconnect?" + RawQuery(s)), 101);
    // The earlier sockets are gone, so an answer here proves that the same connection still takes
    // calls after both refusals.
    ASSERT_TRUE(again.Send(R"({"H":"event","M":"Echo","A":["still here"],"I":0})"));
    EXPECT_TRUE(again.ReadNonKeepAlive());
}

TEST_F(HubServerRaw, AReconnectReplaysOnlyTheCallsAfterItsMessageId) {
    StartServer();
    RawSession s = RawNegotiate(port_);
    {
        RawSocket ws;
        ASSERT_EQ(ws.Open(port_, "/signalr/connect?" + RawQuery(s)), 101);
        ASSERT_TRUE(ws.ReadNonKeepAlive());
        // One frame each: the second is sent after the first has arrived.
        server_->Send(s.connectionId, "EventResponse", "one");
        ASSERT_TRUE(ws.ReadNonKeepAlive());
        // Because the calls travel in separate frames they get separate ids: "one" is d-1 and
        // "two" is d-2. The table below depends on that.
        server_->Send(s.connectionId, "EventResponse", "two");
        ASSERT_TRUE(ws.ReadNonKeepAlive());
    }
    // d-0 lies before both calls and replays both, d-1 replays only the second, and d-2 is already
    // up to date. An id beyond the newest one, or one that cannot be read, replays nothing rather
    // than everything.
    struct Case {
        const char* messageId;
        std::vector<std::string> replayed;
    } cases[] = {
        {"d-0", {"one", "two"}}, {"d-1", {"two"}}, {"d-2", {}}, {"d-99", {}}, {"junk", {}},
    };
    for (const auto& k : cases) {
        RawSocket ws;
        ASSERT_EQ(ws.Open(port_, "/signalr/reconnect?" + RawQuery(s) + "&messageId=" + k.messageId), 101);
        // A marker sent after the reconnect ends the replay; everything before it was replayed.
        std::string marker = std::string("marker ") + k.messageId;
        std::vector<std::string> got;
        // The marker is sent on the first pass only. The limit of ten frames leaves room for the
        // longest case, which is three: d-1, for instance, reads "two", the marker of the d-0 case
        // and then its own marker. It also ends the loop if the marker never comes.
        for (int guard = 0; guard < 10; ++guard) {
            if (guard == 0) server_->Send(s.connectionId, "EventResponse", marker);
            auto f = ws.ReadNonKeepAlive();
            ASSERT_TRUE(f) << k.messageId;
            std::string arg = Json::parse(*f)["M"][0]["A"][0];
            if (arg == marker) break;
            got.push_back(arg);
        }
        // Markers of earlier cases are replayed too when they follow the id; keep one/two only.
        std::erase_if(got, [](const std::string& a) { return a.rfind("marker", 0) == 0; });
        EXPECT_EQ(got, k.replayed) << k.messageId;
    }
}

// Calls handed over together go out as one frame under one message id, in order; calls sent
// one by one arrive in order whatever frames they share; a replay gives a frame whole.
TEST_F(HubServerRaw, CallsSentTogetherShareAFrameAndAreReplayedWhole) {
    StartServer();
    RawSession s = RawNegotiate(port_);
    auto callsOf = [](const std::string& frame) {
        std::vector<std::string> args;
        // The document needs a name: operator[] returns a reference into it, and a temporary
        // written directly in the loop header could be destroyed before the loop body runs.
        const Json parsed = Json::parse(frame);
        for (const auto& call : parsed["M"]) args.push_back(call["A"][0]);
        return args;
    };
    std::string batchId;
    {
        RawSocket ws;
        ASSERT_EQ(ws.Open(port_, "/signalr/connect?" + RawQuery(s)), 101);
        ASSERT_TRUE(ws.ReadNonKeepAlive());
        // The overload taking a vector hands over the three calls at once, which is what puts them
        // in a single frame.
        server_->Send(s.connectionId, std::vector<server::ClientCall>{{"EventResponse", "a"}, {"EventResponse", "b"}, {"EventResponse", "c"}});
        auto batch = ws.ReadNonKeepAlive();
        ASSERT_TRUE(batch);
        EXPECT_EQ(callsOf(*batch), (std::vector<std::string>{"a", "b", "c"}));
        // Kept beyond this socket's life, to compare with the id of the replayed frame.
        batchId = Json::parse(*batch)["C"];

        std::vector<std::string> sent, got;
        for (int i = 0; i < 50; ++i) {
            sent.push_back(std::to_string(i));
            server_->Send(s.connectionId, "EventResponse", sent.back());
        }
        // Counts calls, not frames, since several of the 50 may share one. Comparing the whole
        // lists afterwards checks the order and rules out lost or repeated calls.
        while (got.size() < sent.size()) {
            auto f = ws.ReadNonKeepAlive();
            ASSERT_TRUE(f);
            for (auto& a : callsOf(*f)) got.push_back(a);
        }
        EXPECT_EQ(got, sent);
    }
    RawSocket again;
    // d-0 precedes the batch, so the batch must be the first frame replayed, with its original id
    // and all three calls. The 50 later calls may follow it and are not read.
    ASSERT_EQ(again.Open(port_, "/signalr/reconnect?" + RawQuery(s) + "&messageId=d-0"), 101);
    auto replayed = again.ReadNonKeepAlive();
    ASSERT_TRUE(replayed);
    EXPECT_EQ(Json::parse(*replayed)["C"], batchId);
    EXPECT_EQ(callsOf(*replayed), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(HubServerRaw, ARepeatedConnectForALiveConnectionReplacesItsSocket) {
    StartServer();
    RawSession s = RawNegotiate(port_);
    RawSocket first, second;
    ASSERT_EQ(first.Open(port_, "/signalr/connect?" + RawQuery(s)), 101);
    ASSERT_TRUE(first.ReadNonKeepAlive());
    // Uses connect again, not reconnect, with the same token while the first socket is still open.
    // The newcomer gets an init frame of its own.
    ASSERT_EQ(second.Open(port_, "/signalr/connect?" + RawQuery(s)), 101);
    ASSERT_TRUE(second.ReadNonKeepAlive());
    EXPECT_FALSE(first.ReadNonKeepAlive());  // closed by the server
    ASSERT_TRUE(second.Send(R"({"H":"event","M":"Echo","A":["x"],"I":0})"));
    auto call = second.ReadNonKeepAlive();
    ASSERT_TRUE(call);
    EXPECT_EQ(Json::parse(*call)["M"][0]["A"][0], "x");
    // The second connect must have taken over the existing connection instead of adding another.
    EXPECT_EQ(server_->ConnectionCount(), 1u);
}

}  // namespace
}  // namespace ludo::testing

namespace ludo::testing {
namespace {

TEST_F(HubServerRaw, APeerThatStopsAnsweringIsDroppedWhileAQuietClientThatAnswersPingsStays) {
    auto o = FastOptions();
    o.keepAliveSeconds = 0.1;
    o.disconnectTimeoutSeconds = 0.5;  // idle window max(0.5, 4 x 0.1) = 0.5 s
    o.disconnectThresholdSeconds = 0.1;
    StartServer(o);
    ClientSpy spy;
    auto quiet = MakeClient(Url(), spy);  // reads (and so answers pings) but never sends
    ASSERT_TRUE(Connect(*quiet, spy));

    RawSession s = RawNegotiate(port_);
    // Beast answers pings only while a read is in progress, so a RawSocket that nobody reads from
    // sends no pongs even though its TCP connection stays open.
    RawSocket silent;  // opens, starts, then never reads again: no pong goes back
    ASSERT_EQ(silent.Open(port_, "/signalr/connect?" + RawQuery(s)), 101);
    ASSERT_EQ(RawRequest(port_, "GET", "/signalr/start?" + RawQuery(s)).status, 200);

    ASSERT_TRUE(RunUntil([&] { return host_->Saw("disconnected-timeout"); }));
    // Ties the timeout to the silent socket and not to the quiet client, which is connected at the
    // same time.
    EXPECT_EQ(host_->LastId(), s.connectionId);
    RunFor(1.0);  // two more idle windows
    EXPECT_EQ(quiet->GetState(), HubState::Connected);
    // The state alone could hide a drop followed by a quick reconnect; a count of zero rules that
    // out.
    EXPECT_EQ(spy.reconnecting, 0);
}

}  // namespace
}  // namespace ludo::testing
