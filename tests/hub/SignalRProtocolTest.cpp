// The server's wire rules without sockets: commands, versions, hub lists, tokens, frames.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/crypto/Base64.h"
#include "server/hub/SignalRProtocol.h"

namespace ludo::server::signalr {
namespace {

// Matching ignores case. An unfamiliar name under the hub path gives Unknown, while a path outside
// it, or the bare hub path without a command, gives no value at all. The prefix has to be at the
// start, so /x/signalr/negotiate does not count.
TEST(SignalRProtocol, CommandsAreFoundByTheirLastSegmentUnderTheHubPath) {
    struct Case {
        const char* path;
        std::optional<Command> expected;
    } cases[] = {
        {"/signalr/negotiate", Command::Negotiate}, {"/SignalR/Connect", Command::Connect},
        {"/signalr/reconnect", Command::Reconnect}, {"/signalr/START", Command::Start},
        {"/signalr/abort", Command::Abort},         {"/signalr/ping", Command::Ping},
        {"/signalr/hubs", Command::Unknown},        {"/api/negotiate", std::nullopt},
        {"/signalr", std::nullopt},                 {"/x/signalr/negotiate", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchCommand(c.path, "/signalr"), c.expected) << c.path;
}

TEST(SignalRProtocol, TheProtocolVersionIsClampedLikeTheReferenceServer) {
    struct Case {
        std::optional<std::string> client;
        const char* expected;
    } cases[] = {{"2.1", "2.0"}, {"1.5", "1.5"}, {"1.4", "1.4"}, {"1.0", "1.2"},
                 {std::nullopt, "1.2"}, {"banana", "1.2"}, {"3.0", "2.0"}, {"1.5.0.0", "1.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(ResolveProtocolVersion(c.client ? &*c.client : nullptr), c.expected) << c.client.value_or("none");
}

// Two kinds of refusal are kept apart: 400 for data of the wrong shape, and 500 for a well-formed
// list that names another hub or the same hub twice. Names are compared without regard to case, so
// "event" and "EVENT" are duplicates. An empty list is accepted.
TEST(SignalRProtocol, ConnectionDataMustNameOnlyTheHubAndOnlyOnce) {
    struct Case {
        const char* data;
        int status;  // 0 = accepted
    } cases[] = {
        {R"([{"name":"event"}])", 0},      {R"([{"Name":"Event"}])", 0},       {R"([])", 0},
        {R"([{"name":"chat"}])", 500},     {R"([{"name":"event"},{"name":"EVENT"}])", 500},
        {R"({"name":"event"})", 400},      {R"([{"name":1}])", 400},           {"not json", 400},
        {R"([{"hub":"event"}])", 400},
    };
    for (const auto& c : cases) {
        std::string data = c.data;
        auto error = CheckConnectionData(&data, "Event");
        EXPECT_EQ(error ? error->status : 0, c.status) << c.data;
    }
    // A request without any connection data is accepted too.
    EXPECT_FALSE(CheckConnectionData(nullptr, "Event"));
}

TEST(SignalRProtocol, TokensCannotBeMadeUpOrAltered) {
    TokenSigner signer("server secret");
    auto id = NewConnectionId();
    ASSERT_TRUE(id.ok());
    const std::string token = signer.Mint(*id);
    // Verify() gives back the id the token was minted for, so the server can learn the connection
    // from the token alone.
    EXPECT_EQ(signer.Verify(token), *id);

    // The token is decoded first so that one bit of the signed bytes can be flipped and the result
    // encoded again. It stays valid base64, and only the check of the tag can turn it down.
    std::string altered = *Base64Decode(token);
    altered[3] ^= 1;  // another connection id, same tag
    std::string swappedTag = *Base64Decode(token);
    swappedTag.back() ^= 1;
    // Besides the two altered tokens, the list has text that is too short or not base64, an empty
    // string, and a token for the same id signed with a different secret. The last shows that the
    // secret takes part in the tag.
    for (const std::string& forged : {Base64Encode(altered), Base64Encode(swappedTag), std::string("bm9wZQ=="),
                                      std::string("not base64!"), std::string(), TokenSigner("other").Mint(*id)})
        EXPECT_FALSE(signer.Verify(forged)) << forged;
}

TEST(SignalRProtocol, MessageIdsReadBackAndJunkIsNotAnId) {
    // Zero is a real id, so the result has to tell it apart from "no id".
    EXPECT_EQ(ParseMessageId(MessageId(0)), 0u);
    EXPECT_EQ(ParseMessageId(MessageId(0x1234abcd)), 0x1234abcdu);
    // The prefix alone, a wrong prefix, trailing characters after a number and an overlong run of
    // digits must all be refused as a whole, not read up to the first bad character.
    for (const char* junk : {"", "d-", "x-1", "d-zz", "d-1,2|3", "d-11111111111111111"}) EXPECT_FALSE(ParseMessageId(junk)) << junk;
}

TEST(SignalRProtocol, InvocationsAcceptNumericAndTextIdsAndKeepNonTextArgumentsAsJson) {
    auto a = ParseInvocation(R"({"H":"event","M":"OnRequestEvent","A":["abc+/="],"I":0})");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a->hub, "event");
    EXPECT_EQ(a->method, "OnRequestEvent");
    // The id is held as text whichever way it was sent, so the number 0 here and the string "7"
    // below end up in the same form.
    EXPECT_EQ(a->id, "0");
    EXPECT_EQ(a->args, std::vector<std::string>{"abc+/="});
    auto b = ParseInvocation(R"({"H":"Event","M":"x","A":[1,{"k":true},null],"I":"7"})");
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b->id, "7");
    // A text argument loses its quotes, as above, while other values keep their JSON source, so
    // null arrives as the four letters null.
    EXPECT_EQ(b->args, (std::vector<std::string>{"1", R"({"k":true})", "null"}));
    // Refused here are an empty text, an array, a cut-off object, a call without an id, a hub name
    // that is a number, arguments that are not a list, and an id with a fraction.
    for (const char* bad : {"", "[]", "{", R"({"H":"event","M":"x","A":[]})", R"({"H":1,"M":"x","I":0})",
                            R"({"H":"event","M":"x","A":"no","I":0})", R"({"H":"event","M":"x","I":1.5})"})
        EXPECT_FALSE(ParseInvocation(bad).ok()) << bad;
}

TEST(SignalRProtocol, FramesAreValidJsonWithTextIdsAndEscapedArguments) {
    // Holds a quote, a backslash, a newline and a control character, which JSON does not allow
    // unescaped inside a string. The frames are parsed back, so a missed escape either throws in
    // the parser or changes the argument.
    const std::string arg = "quote\" backslash\\ newline\n ctrl\x01";
    auto call = nlohmann::json::parse(ClientCallFrame(5, "Event", "EventResponse", arg));
    EXPECT_EQ(call["C"], MessageId(5));
    EXPECT_EQ(call["M"][0]["H"], "Event");
    EXPECT_EQ(call["M"][0]["M"], "EventResponse");
    EXPECT_EQ(call["M"][0]["A"][0], arg);

    // Both calls sit under the one id 6 and each repeats the hub name, in the order they were
    // given.
    auto calls = nlohmann::json::parse(ClientCallsFrame(6, "Event", {{"A", "1"}, {"B", arg}}));
    EXPECT_EQ(calls["C"], MessageId(6));
    ASSERT_EQ(calls["M"].size(), 2u);
    EXPECT_EQ(calls["M"][0]["M"], "A");
    EXPECT_EQ(calls["M"][1]["H"], "Event");
    EXPECT_EQ(calls["M"][1]["A"][0], arg);

    auto init = nlohmann::json::parse(InitFrame(0));
    EXPECT_EQ(init["S"], 1);
    EXPECT_TRUE(init["M"].is_array());

    // These compare exact text. A call without a result leaves out "R", a value is inserted as
    // JSON and not quoted again, so [1,2] stays an array, and an error message is escaped as a
    // string.
    EXPECT_EQ(ResultFrame("0", InvokeResult::Void()), R"({"I":"0"})");
    EXPECT_EQ(ResultFrame("3", InvokeResult::Value("[1,2]")), R"({"I":"3","R":[1,2]})");
    EXPECT_EQ(ResultFrame("4", InvokeResult::Failure("no \"such\" method")), R"({"I":"4","E":"no \"such\" method"})");
}

TEST(SignalRProtocol, TheNegotiateReplyCarriesEveryFieldClientsRead) {
    // The values are positional: 20 is the keep-alive timeout, 30 the disconnect timeout and 5 the
    // transport connect timeout.
    auto reply = nlohmann::json::parse(NegotiateReply({"/signalr", "tok+/=", "id-1", 20, 30, 5, "2.0"}));
    EXPECT_EQ(reply["Url"], "/signalr");
    EXPECT_EQ(reply["ConnectionToken"], "tok+/=");
    EXPECT_EQ(reply["ConnectionId"], "id-1");
    EXPECT_EQ(reply["KeepAliveTimeout"], 20);
    EXPECT_EQ(reply["DisconnectTimeout"], 30);
    EXPECT_EQ(reply["ConnectionTimeout"], 110);
    EXPECT_EQ(reply["TryWebSockets"], true);
    EXPECT_EQ(reply["ProtocolVersion"], "2.0");
    EXPECT_EQ(reply["TransportConnectTimeout"], 5);
    EXPECT_EQ(reply["LongPollDelay"], 0);
    // A keep-alive of 0 is written as null and not as the number 0.
    EXPECT_TRUE(nlohmann::json::parse(NegotiateReply({"/signalr", "t", "i", 0, 30, 5, "1.5"}))["KeepAliveTimeout"].is_null());
}

}  // namespace
}  // namespace ludo::server::signalr
