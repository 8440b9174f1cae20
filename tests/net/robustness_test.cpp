// What the server may send that the client cannot use: arguments that are not Base64, cipher
// text of another key, plain texts that are not JSON or not the record, unknown envelope types.
// Each is dropped; the connection and later messages are unaffected.
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

using Robustness = NetFixture;

TEST_F(Robustness, messages_that_do_not_decrypt_or_parse_are_dropped_and_the_connection_goes_on) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    int replies = 0;
    int joined = 0;
    server_->AttachRpc([&](const BaseDataModel&) { replies++; });
    server_->OnJoinedRoom = [&](const RoomInfo&) { joined++; };
    const Cipher otherKey = Cipher::Create("AnotherKey0123456789abcdefABCDEF").value();
    const Cipher& key = backEnd_->GetCipher();
    const std::string bad[] = {
        "not base64 at all!",
        "",
        "QUJD",                                                  // Base64 of 3 bytes: no cipher block
        otherKey.Encrypt(R"({"Type":"RPC","Method":"notice","Status":true})"),  // another key
        key.Encrypt("this is not JSON"),
        key.Encrypt(R"(["a","list"])"),
        key.Encrypt(R"({"Type":"BOGUS","Method":"notice"})"),   // neither RPC nor EVENT
        key.Encrypt(R"({"Type":7,"Method":"notice"})"),
        key.Encrypt(R"({"Type":"RPC","Method":["no"]})"),
    };
    int broadcasts = 0;
    server_->AttachPublicBrodcast([&](const BroadcastDataModel&) { broadcasts++; });
    for (size_t i = 0; i < std::size(bad); ++i) {
        ASSERT_TRUE(backEnd_->Push("EventResponse", bad[i]));
        // Any JSON object reads as a room or a broadcast (unknown keys are ignored): only the
        // arguments that are no object at all are wrong for those.
        if (i < 6) {
            ASSERT_TRUE(backEnd_->Push("OnRoomJoined", bad[i]));
            ASSERT_TRUE(backEnd_->Push("OnPublicBroadcast", bad[i]));
        }
    }
    BaseDataModel good;
    good.Type = RequestType::RPC;
    good.Method = "notice";
    good.Status = true;
    ASSERT_TRUE(backEnd_->PushEnvelope(good));
    ASSERT_TRUE(backEnd_->PushRecord("OnRoomJoined", RoomInfo{"", "L1", "R1"}));
    ASSERT_TRUE(RunUntil([&] { return replies == 1 && joined == 1; }));
    RunFor(0.2);
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(joined, 1);
    EXPECT_EQ(broadcasts, 0);
    EXPECT_EQ(server_->GetConnectionState(), ConnectionState::Connected);
    EXPECT_EQ(server_->ActiveRoom()->RoomId, "R1");
}

TEST_F(Robustness, the_same_plain_text_always_gives_the_same_cipher_text) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    server_->RaiseEvent(RoomInfo{}, "notice", nullptr, 0, RequestType::RPC);
    server_->RaiseEvent(RoomInfo{}, "notice", nullptr, 0, RequestType::RPC);
    ASSERT_TRUE(RunUntil([&] { return backEnd_->CallsOf("OnRequestEvent").size() == 2; }));
    auto calls = backEnd_->CallsOf("OnRequestEvent");
    EXPECT_EQ(calls[0].plain, calls[1].plain);
    EXPECT_EQ(Encrypt::ToEncrypt(calls[0].plain).value(), Encrypt::ToEncrypt(calls[1].plain).value());
    EXPECT_EQ(calls[0].plain,
              R"({"Type":"RPC","RoomId":"","LobbyId":"","Method":"notice","Message":null,"Data":null,"Status":false,"ActionCode":0})");
}

}  // namespace
}  // namespace ludo::testing
