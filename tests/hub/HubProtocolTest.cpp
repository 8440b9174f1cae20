// The client's wire rules without sockets: the address, request targets, negotiate checks, frames.
#include <gtest/gtest.h>

#include "platform/hub/HubProtocol.h"

namespace ludo::hub {
namespace {

TEST(HubProtocol, TheAddressKeepsItsPathAsWritten) {
    // The doubled slash at the front survives, while a trailing slash and the query are dropped. A
    // missing port stays empty rather than becoming a default, IPv6 brackets are removed, and the
    // scheme is matched regardless of case.
    struct Case {
        const char* url;
        const char* host;
        const char* port;
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:5000//signalr", "127.0.0.1", "5000", "//signalr"},
        {"http://game.example/signalr/", "game.example", "", "/signalr"},
        {"ws://[::1]:81/signalr?x=1", "::1", "81", "/signalr"},
        {"HTTP://host:1", "host", "1", ""},
    };
    for (const auto& c : cases) {
        auto u = HubUrl::Parse(c.url);
        ASSERT_TRUE(u.ok()) << c.url;
        EXPECT_EQ(u->host, c.host) << c.url;
        EXPECT_EQ(u->port, c.port) << c.url;
        EXPECT_EQ(u->path, c.path) << c.url;
        EXPECT_FALSE(u->secure);
    }
    EXPECT_TRUE(HubUrl::Parse("https://h/signalr")->secure);
    // In order: no scheme, an unsupported scheme, an empty host and a port that is not a number.
    for (const char* bad : {"127.0.0.1:5000//signalr", "ftp://h/x", "http:///signalr", "http://h:port/x"})
        EXPECT_FALSE(HubUrl::Parse(bad).ok()) << bad;
}

TEST(HubProtocol, TokensAndIdsArePercentEncodedInEveryTarget) {
    auto url = *HubUrl::Parse("http://h:1//signalr");
    // Each key holds characters that would break a query if sent raw: a plain "+" in the token
    // would be read as a space by the server's form decoding.
    SessionKeys keys{"Event", "a+b/c=", "d-1,2|3", "g+/="};
    // The encoded form of [{"name":"event"}]: the hub name "Event" is sent in lower case.
    const std::string data = "connectionData=%5B%7B%22name%22%3A%22event%22%7D%5D";
    EXPECT_EQ(NegotiateTarget(url, keys), "//signalr/negotiate?clientProtocol=2.1&" + data);
    EXPECT_EQ(ConnectTarget(url, keys, 3),
              "//signalr/connect?transport=webSockets&clientProtocol=2.1&connectionToken=a%2Bb%2Fc%3D&" + data + "&tid=3");
    // Unlike connect, this target carries the last message id and the groups token, from which the
    // server can resume.
    EXPECT_EQ(ReconnectTarget(url, keys, 0),
              "//signalr/reconnect?transport=webSockets&messageId=d-1%2C2%7C3&groupsToken=g%2B%2F%3D&clientProtocol=2.1&"
              "connectionToken=a%2Bb%2Fc%3D&" + data + "&tid=0");
    EXPECT_EQ(StartTarget(url, keys), "//signalr/start?transport=webSockets&clientProtocol=2.1&connectionToken=a%2Bb%2Fc%3D&" + data);
    // Compares just the first 16 characters, the path and the question mark; the query is not
    // checked here.
    EXPECT_EQ(AbortTarget(url, keys).substr(0, 16), "//signalr/abort?");
    // A space becomes "%20", not "+", and the marks ~!*'() stay as they are.
    EXPECT_EQ(UrlEncode("a b~!*'()"), "a%20b~!*'()");
}

TEST(HubProtocol, NegotiateRepliesOutsideWhatThisClientSpeaksAreRefused) {
    const std::string good =
        R"({"Url":"/signalr","ConnectionToken":"t+/=","ConnectionId":"c","KeepAliveTimeout":20,"DisconnectTimeout":30,)"
        R"("TryWebSockets":true,"ProtocolVersion":"2.0","TransportConnectTimeout":5})";
    auto r = ParseNegotiateReply(good);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->connectionToken, "t+/=");
    EXPECT_EQ(r->keepAliveTimeoutSeconds, 20);
    EXPECT_EQ(r->disconnectTimeoutSeconds, 30);

    // The versions 1.3 and 2.2 lie just outside what is accepted, as 1.4 and 2.0 pass in this
    // test. The ASP.NET Core reply also lacks a token, but the error must name the real cause
    // instead of the missing token.
    struct Case {
        const char* body;
        const char* why;
    } refused[] = {
        {R"({"ConnectionToken":"t","ProtocolVersion":"1.3","TryWebSockets":true})", "isn't compatible"},
        {R"({"ConnectionToken":"t","ProtocolVersion":"2.2","TryWebSockets":true})", "isn't compatible"},
        {R"({"ConnectionToken":"t","ProtocolVersion":"2.0","TryWebSockets":false})", "WebSockets"},
        {R"({"connectionId":"x","availableTransports":[]})", "ASP.NET Core"},
        {R"({"ProtocolVersion":"2.0","TryWebSockets":true})", "token"},
        {"<html>", "JSON"},
    };
    for (const auto& c : refused) {
        auto bad = ParseNegotiateReply(c.body);
        ASSERT_FALSE(bad.ok()) << c.body;
        EXPECT_NE(bad.error().find(c.why), std::string::npos) << bad.error();
    }
    // A null keep-alive timeout is valid and becomes 0; it must not be refused as a wrong type.
    EXPECT_TRUE(ParseNegotiateReply(R"({"ConnectionToken":"t","ProtocolVersion":"1.4","TryWebSockets":true,"KeepAliveTimeout":null})")->keepAliveTimeoutSeconds == 0);
    EXPECT_TRUE(CheckStartReply(R"({"Response":"started"})").ok());
    EXPECT_FALSE(CheckStartReply(R"({"Response":"nope"})").ok());
}

TEST(HubProtocol, ServerFramesAreSortedIntoKeepAlivesResultsCallsAndErrors) {
    // An empty object is a keep-alive and not an error, so it must not be treated as a malformed
    // frame.
    auto ka = ParseServerFrame("{}");
    ASSERT_TRUE(ka.ok());
    EXPECT_EQ(ka->kind, ServerFrame::Kind::KeepAlive);

    auto init = ParseServerFrame(R"({"C":"d-0","S":1,"M":[]})");
    EXPECT_TRUE(init->initialized);
    EXPECT_EQ(init->messageId, "d-0");
    EXPECT_FALSE(ParseServerFrame(R"({"S":1})")->initialized);  // an init needs its M array

    // The bare 7 in the M array is not a call and is skipped, which leaves one. The number 5 among
    // the arguments becomes the text "5", since handlers receive strings. T set to 1 asks the
    // client to reconnect.
    auto calls = ParseServerFrame(R"({"C":"d-2","G":"g","T":1,"M":[{"H":"Event","M":"EventResponse","A":["x",5]},7]})");
    ASSERT_EQ(calls->calls.size(), 1u);
    EXPECT_EQ(calls->calls[0].method, "EventResponse");
    EXPECT_EQ(calls->calls[0].args, (std::vector<std::string>{"x", "5"}));
    EXPECT_EQ(calls->groupsToken, "g");
    EXPECT_TRUE(calls->shouldReconnect);

    // With an id, E is the error of that one call; without an id, as two checks further down, it
    // is an error frame of its own. The numeric id 3 is kept as text.
    auto result = ParseServerFrame(R"({"I":3,"E":"boom"})");
    EXPECT_EQ(result->kind, ServerFrame::Kind::Result);
    EXPECT_EQ(result->resultId, "3");
    EXPECT_EQ(result->resultError, "boom");
    EXPECT_EQ(ParseServerFrame(R"({"E":"fatal"})")->kind, ServerFrame::Kind::Error);
    EXPECT_FALSE(ParseServerFrame("not json").ok());
    // The hub name is put in lower case, the method keeps its spelling, and the quote in the
    // argument is escaped so that the frame stays valid JSON.
    EXPECT_EQ(InvocationFrame("Event", "OnRequestEvent", "a\"b", 9), R"({"H":"event","M":"OnRequestEvent","A":["a\"b"],"I":9})");
}

}  // namespace
}  // namespace ludo::hub
