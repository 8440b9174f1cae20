// The whole back end in this process on a loopback port, driven by bare hub clients: who a
// connection may act as, events and broadcasts of rooms, and refusals that harm nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/wire/Constants.h"
#include "core/wire/OnlineRecords.h"
#include "core/wire/RpcAccountRecords.h"
#include "core/wire/RpcNames.h"
#include "server/ServerApp.h"
#include "tests/fixtures/HubTestClient.h"

namespace ludo::server::test {
namespace {

using testing::ConnectUserOnHub;
using testing::HubCall;
using testing::HubTestClient;
using testing::RegisterOnHub;
using M = HubClientMethod;

// Relays every event to the whole room, as a referee's echo would.
class EchoPlugin final : public RoomPlugin {
public:
    // The room includes the sender, so a player who raises an event gets a copy of it as well; the
    // event test below waits for one on both A and B.
    EventRelay OnEvent(RoomContext&, const RoomPlayer&, const ReceivedEnvelope&) override { return EventRelay::Room; }
};

// Whether any of `calls` is a game event (RPC replies and pushes do not count).
bool HasGameEvent(const std::vector<HubCall>& calls) {
    for (const auto& call : calls) {
        // Replies, pushes and game events share the EventResponse callback, so the method name
        // cannot tell them apart and the envelope's Type has to decide. A text that does not parse
        // as an envelope is passed over, not counted.
        if (call.method != M::EventResponse || !call.plain) continue;
        auto envelope = EnvelopeFromJsonText(*call.plain);
        if (envelope && envelope->Type == RequestType::EVENT) return true;
    }
    return false;
}

// gtest builds a new fixture for each test, so a test starts with its own server, data folder and
// clients, and accounts or rooms left by one test are unknown to the next.
class ServerAppTest : public ::testing::Test {
public:
    // Tries up to five times to bring a server up. Config and options are rebuilt in each round
    // because both are moved into the ServerApp, and app_ is set only after Start succeeds, which
    // is also what ends the loop.
    void SetUp() override {
        std::random_device rd;
        // The random suffix keeps test processes that run side by side out of each other's data.
        // The name is chosen once, so a repeated attempt uses the same folder.
        dir_ = std::filesystem::temp_directory_path() / ("ludo-app-" + std::to_string(rd()));
        // A probed port can be taken by a parallel test before the server binds it: probe again.
        for (int attempt = 0; attempt < 5 && !app_; ++attempt) {
            auto port = ServerApp::FindFreePort("127.0.0.1");
            ASSERT_TRUE(port.ok());
            ServerArguments args;
            args.DataDir = dir_.string();
            args.Port = *port;
            args.DevMode = true;
            auto config = LoadServerConfig(args);
            ASSERT_TRUE(config.ok()) << config.error();
            // Set after loading, so it replaces whatever value LoadServerConfig put there.
            config->PinHashIterations = 1000;
            ServerAppOptions options;
            options.ioThreads = 2;
            options.workerThreads = 2;
            options.log = [](std::string_view) {};
            options.plugins = std::make_shared<RoomPluginRegistry>();
            // JoinOrCreate asks for rooms by this same plugin name; with another name here, the
            // rooms of these tests would not get the echoing plugin.
            options.plugins->Register("LudoPlugin", [] { return std::make_unique<EchoPlugin>(); });
            auto app = std::make_unique<ServerApp>(std::move(*config), std::move(options));
            auto started = app->Start();
            // The failed server is destroyed as this round ends and app_ stays null, so the loop
            // goes on to probe another port.
            if (!started) continue;
            port_ = *started;
            app_ = std::move(app);
        }
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
        // app_.
        ASSERT_TRUE(app_) << "the server did not start";
    }
    void TearDown() override {
        // The order matters: the clients go while the server is still there to talk to, and the
        // server goes before the folder it works in is removed. The error_code overload keeps a
        // failed removal from throwing.
        clients_.clear();
        app_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The returned reference stays valid while more clients are added, because the vector holds
    // pointers and its growth does not move the clients themselves. It ends with TearDown. The
    // check is an EXPECT since an ASSERT cannot be used in a function that returns a value.
    HubTestClient& NewClient() {
        clients_.push_back(std::make_unique<HubTestClient>());
        auto connected = clients_.back()->Connect(port_);
        EXPECT_TRUE(connected.ok()) << connected.error();
        return *clients_.back();
    }

    // A client signed in as a fresh user and announced with ConnectUser.
    std::pair<HubTestClient*, std::string> Player(const std::string& mobile) {
        HubTestClient& c = NewClient();
        auto profile = RegisterOnHub(c, dir_, mobile);
        EXPECT_TRUE(profile.ok()) << profile.error();
        // A failed registration gives an empty id here, so the error result is not dereferenced
        // and the pair can still be returned.
        const std::string userId = profile.ok() ? profile->UserId : "";
        EXPECT_TRUE(ConnectUserOnHub(c, userId));
        return {&c, userId};
    }

    // Two seats are enough for A and B to share a room; a test that puts a third player in the
    // same room needs a larger MaxPlayers.
    static RoomOptions Table() {
        RoomOptions o;
        o.MaxPlayers = 2;
        o.PlayerTtl = 120;
        o.EmptyRoomTtl = 360;
        return o;
    }

    // Joins or creates room `name` and answers the RoomInfo of "OnRoomJoined".
    static RoomInfo JoinOrCreate(HubTestClient& c, const std::string& name) {
        // The first caller with a name creates the room and a later one joins it. Waiting for
        // OnRoomJoined before returning means the player is seated by the time a test raises an
        // event.
        EXPECT_TRUE(c.InvokeRecord(NetworkConstent::JoinRoom,
                                   JoinOrCreateRoomRequest("ONLINE_CLASSIC_2_10", name, "LudoPlugin", Table(), true)));
        auto joined = c.NextRecord<RoomInfo>(M::OnRoomJoined);
        EXPECT_TRUE(joined.has_value());
        return joined.value_or(RoomInfo{});
    }

    std::filesystem::path dir_;
    std::unique_ptr<ServerApp> app_;
    uint16_t port_ = 0;
    std::vector<std::unique_ptr<HubTestClient>> clients_;
};

TEST_F(ServerAppTest, connect_user_is_refused_before_a_sign_in_and_for_another_user_and_accepted_after_it) {
    HubTestClient& c = NewClient();
    EXPECT_FALSE(ConnectUserOnHub(c, "100001"));
    auto profile = RegisterOnHub(c, dir_, "9876500001");
    ASSERT_TRUE(profile.ok()) << profile.error();
    // Adding a digit gives an id that cannot equal the user's own: 100001 would become 1000010.
    EXPECT_FALSE(ConnectUserOnHub(c, profile->UserId + "0"));
    EXPECT_TRUE(ConnectUserOnHub(c, profile->UserId));
    // Asks the server object directly, so the sign-in is proved by the server's state and not just
    // by the reply the client got.
    EXPECT_TRUE(app_->IsSignedInOnline(profile->UserId));
}

// That a message does not arrive cannot be waited for. The test therefore sends a chat message as
// a barrier and looks at what the client received ahead of it.
TEST_F(ServerAppTest, events_of_a_room_reach_its_players_and_no_one_else) {
    auto [a, aId] = Player("9876500011");
    auto [b, bId] = Player("9876500012");
    auto [c, cId] = Player("9876500013");
    const RoomInfo one = JoinOrCreate(*a, "one");
    ASSERT_EQ(JoinOrCreate(*b, "one").RoomId, one.RoomId);
    const RoomInfo two = JoinOrCreate(*c, "two");

    ASSERT_TRUE(a->RaiseEvent(one, 8, {{"UserId", aId}, {"DiceNumber", "6"}}));
    for (HubTestClient* player : {a, b}) {
        auto event = player->NextEvent();
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->RoomId, one.RoomId);
        // The event code was raised as the number 8 and comes back as text in Method.
        EXPECT_EQ(event->Method, "8");
        EXPECT_EQ(event->Data["DiceNumber"], "6");
    }
    // C's own chat comes back after anything the event could have sent it.
    ASSERT_TRUE(c->Broadcast(two, BroadcastMethod::ChatMessage, json::ToJson(ChatModel{cId, "barrier"})));
    auto before = c->NextBefore(M::OnPublicBroadcast);
    // Without the barrier the list of earlier calls would prove nothing, so a missing one is
    // fatal.
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(HasGameEvent(*before));

    // An event into a room the sender is not in, or naming another user, goes nowhere.
    ASSERT_TRUE(c->RaiseEvent(one, 8, {{"UserId", cId}}));
    // A does sit in this room, so only the UserId, which names B, can be the reason for dropping
    // the event.
    ASSERT_TRUE(a->RaiseEvent(one, 8, {{"UserId", bId}}));
    ASSERT_TRUE(a->Broadcast(one, BroadcastMethod::ChatMessage, json::ToJson(ChatModel{aId, "barrier"})));
    // B's copy of the valid event was already taken by NextEvent in the loop above; left unread,
    // it would be counted here.
    before = b->NextBefore(M::OnPublicBroadcast);
    ASSERT_TRUE(before.has_value());
    EXPECT_FALSE(HasGameEvent(*before));
}

// B sends and both are checked, which covers the sender's own copy. The ids are compared with
// those A was given on joining.
TEST_F(ServerAppTest, chat_is_relayed_to_every_player_of_the_room_with_the_room_ids) {
    auto [a, aId] = Player("9876500021");
    auto [b, bId] = Player("9876500022");
    const RoomInfo room = JoinOrCreate(*a, "chat");
    JoinOrCreate(*b, "chat");
    ASSERT_TRUE(b->Broadcast(room, BroadcastMethod::ChatMessage, json::ToJson(ChatModel{bId, "Good luck!"})));
    for (HubTestClient* player : {a, b}) {
        auto call = player->Next(M::OnPublicBroadcast);
        ASSERT_TRUE(call && call->plain);
        auto broadcast = BroadcastFromJsonText(*call->plain);
        ASSERT_TRUE(broadcast.ok());
        EXPECT_EQ(broadcast->RoomId, room.RoomId);
        EXPECT_EQ(broadcast->LobbyId, room.LobbyId);
        EXPECT_EQ(ReadData<ChatModel>(*broadcast)->Message, "Good luck!");
    }
}

TEST_F(ServerAppTest, a_player_back_on_a_new_connection_signs_in_again_and_takes_back_its_seat) {
    auto [a, aId] = Player("9876500031");
    const RoomInfo room = JoinOrCreate(*a, "comeback");
    // The connection is dropped without a LeaveRoom call, so the seat is still there to be taken
    // back.
    a->Close();

    HubTestClient& again = NewClient();
    EXPECT_FALSE(ConnectUserOnHub(again, aId));  // a new connection is nobody yet
    ASSERT_TRUE(again.Rpc(RPC::GET_OTP, json::ToJson(OtpReqModel{"9876500031", "", "", "", std::string("Login")})));
    // The reply has to be awaited before the code file is read, or the read could come before the
    // server has written it.
    ASSERT_TRUE(again.NextReply(RPC::GET_OTP).has_value());
    std::ifstream file(dir_ / "dev-otp" / "9876500031");
    std::string code;
    std::getline(file, code);
    ASSERT_TRUE(again.Rpc(RPC::LOGIN_USER, json::ToJson(LoginReqModel{"9876500031", "", code, "test-device", ""})));
    auto login = again.NextReply(RPC::LOGIN_USER);
    ASSERT_TRUE(login && login->Status) << (login ? login->Message.value_or("") : "no reply");
    ASSERT_TRUE(ConnectUserOnHub(again, aId));
    // The lobby and room ids come from the first join. The answer arrives through OnRoomJoined,
    // just as for an ordinary join.
    ASSERT_TRUE(again.InvokeRecord(NetworkConstent::RejoinRoom, ReJoinRoomRequest(room.LobbyId, room.RoomId)));
    auto joined = again.NextRecord<RoomInfo>(M::OnRoomJoined);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->RoomId, room.RoomId);
}

TEST_F(ServerAppTest, hub_calls_that_do_not_decrypt_parse_or_fit_are_refused_and_the_connection_keeps_serving) {
    HubTestClient& c = NewClient();
    auto other = Cipher::Create("0123456789abcdef0123456789abcdef").value();
    struct Case {
        const char* name;
        std::string method;
        std::vector<std::string> args;
    };
    // The cases move inwards: encoding, key, JSON, Type, record shape, argument count, method
    // name. Texts made with the client's own cipher decrypt properly, so their refusal has to come
    // from a later step than decryption.
    const Case cases[] = {
        {"not Base64", "OnRequestEvent", {"%%% not base64 %%%"}},
        {"another key", "OnRequestEvent", {other.Encrypt(R"({"Type":"RPC","Method":"notice"})")}},
        {"not JSON", "OnRequestEvent", {c.GetCipher().Encrypt("{not json")}},
        {"an unknown Type", "OnRequestEvent", {c.GetCipher().Encrypt(R"({"Type":"OTHER","Method":"notice"})")}},
        {"a broadcast that is a list", "PublicBroadcast", {c.GetCipher().Encrypt("[1,2,3]")}},
        {"an Actor with a numeric id", "ConnectUser", {c.GetCipher().Encrypt(R"({"UserId":{"a":1}})")}},
        {"a room request that is a list", "JoinRoom", {c.GetCipher().Encrypt("[\"lobby\"]")}},
        {"two arguments", "JoinRoom", {"a", "b"}},
        {"an unknown method", "DropTables", {"x"}},
    };
    for (const auto& k : cases) {
        // The SignalR frame is built by hand so that it can carry a wrong argument count or an
        // unknown method. The invocation id can stay "7" because each result is read before the
        // next frame goes out.
        json::Json frame = {{"H", "Event"}, {"M", k.method}, {"A", k.args}, {"I", "7"}};
        ASSERT_TRUE(c.SendFrame(json::Dump(frame))) << k.name;
        auto result = c.NextResult();
        ASSERT_TRUE(result.has_value()) << k.name;
        // SignalR puts a failed call's error under the key "E" of the result.
        EXPECT_NE(result->find("\"E\""), std::string::npos) << k.name << ": " << *result;
    }
    // This text has no invocation id that a result could name, so the RPC after it is what shows
    // that the connection still serves.
    ASSERT_TRUE(c.SendFrame("this is not a frame"));
    ASSERT_TRUE(c.Rpc(RPC::GET_CONTACT_US_DATA, {{"AppVer", "1.0"}, {"Platform", "Android"}}));
    auto reply = c.NextReply(RPC::GET_CONTACT_US_DATA);
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->Status);
    EXPECT_EQ(reply->Data["BaseUrl"], "http://127.0.0.1:" + std::to_string(port_) + "/");
}

}  // namespace
}  // namespace ludo::server::test

namespace ludo::server::test {
namespace {

TEST_F(ServerAppTest, configuration_replies_echo_each_requests_own_fields_and_name_this_servers_address) {
    HubTestClient& c = NewClient();
    // Code 1 comes again after 2 to catch a reply that keeps fields of an earlier request: the
    // third answer would then carry ActionCode 2 and "room-2".
    for (int code : {1, 2, 1}) {
        // The envelope is filled in by hand because this test needs its own RoomId and ActionCode
        // in the request.
        BaseDataModel request;
        request.Type = RequestType::RPC;
        request.Method = std::string(RPC::GET_CONTACT_US_DATA);
        request.RoomId = "room-" + std::to_string(code);
        request.ActionCode = code;
        ASSERT_TRUE(c.Invoke(NetworkConstent::OnRequestEvent, EncodeEnvelope(request, c.GetCipher())));
        auto reply = c.NextReply(RPC::GET_CONTACT_US_DATA);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->ActionCode, code);
        EXPECT_EQ(reply->RoomId, request.RoomId);
        EXPECT_EQ(reply->Data["BaseUrl"], "http://127.0.0.1:" + std::to_string(port_) + "/");
    }
}

}  // namespace
}  // namespace ludo::server::test
