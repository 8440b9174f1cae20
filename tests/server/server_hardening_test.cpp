// The real ludo-server against abuse from outside, each attack next to the honest request that
// must still work: one server per data folder, bodies held to their route and to a server-wide
// budget, form fields and parts capped, floods of PIN resets, OTPs, guesses and Google sign-ups
// limited per connection, a bounded queue of calls per connection, and a stranger's failures that
// never remove a device credential.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <fstream>
#include <thread>

#include "core/wire/Constants.h"
#include "core/wire/HttpRecords.h"
#include "core/wire/RpcNames.h"
#include "core/wire/Rooms.h"
#include "core/wire/RpcRecords.h"
#include "tests/fixtures/HubTestClient.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/SuiteServer.h"

namespace ludo::testing {
namespace {

// Limits small enough to reach in a test; the per-source ones stay high because every test
// (and every parallel test) comes from 127.0.0.1.
constexpr const char* kConfig = R"({
  "PinHashIterations": 1000,
  "Limits": {
    "PinResetPerConnection": {"Count": 2, "WindowSeconds": 3600},
    "PinResetPerSource": {"Count": 1000, "WindowSeconds": 3600},
    "OtpPerConnection": {"Count": 3, "WindowSeconds": 3600},
    "OtpPerSource": {"Count": 1000, "WindowSeconds": 3600},
    "CodeFailuresPerConnection": {"Count": 4, "WindowSeconds": 3600},
    "CodeFailuresPerSource": {"Count": 1000, "WindowSeconds": 3600},
    "SignUpsPerConnection": {"Count": 2, "WindowSeconds": 3600},
    "SignUpsPerSource": {"Count": 1000, "WindowSeconds": 3600},
    "MaxPendingPerConnection": 4,
    "MaxBufferedMegabytes": 32
  }
})";

// A raw HTTP/1.1 exchange on its own socket: what a hostile client sends, byte for byte.
class RawHttp {
public:
    explicit RawHttp(uint16_t port, int timeoutMs = 10000) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval t{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawHttp() { ::close(fd_); }
    bool Send(const std::string& bytes) {
        return connected_ && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The status of the reply, 0 when none came before the time-out.
    int Status() {
        std::string got;
        char buffer[4096];
        while (got.find("\r\n") == std::string::npos) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(got.c_str() + 9) : 0;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

std::string Header(const std::string& method, const std::string& target, size_t length,
                   const std::string& type = "application/x-www-form-urlencoded") {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

class ServerHardening : public SuiteServer<ServerHardening> {
public:
    static void SetUpTestSuite() {
        LoopbackServerOptions options;
        options.configJson = kConfig;
        StartSharedServer(options);
    }

    std::unique_ptr<HubTestClient> Client() {
        auto client = std::make_unique<HubTestClient>();
        EXPECT_TRUE(client->Connect(Port()).ok());
        return client;
    }
    std::string DevOtp(const std::string& mobile) {
        std::ifstream file(server_->DataDir() / "dev-otp" / mobile);
        std::string code;
        std::getline(file, code);
        return code;
    }
    // A client that is not flooding gets its answer.
    void FreshClientIsAnswered() {
        auto fresh = Client();
        ASSERT_TRUE(fresh->Rpc(RPC::GET_NOTICE));
        auto reply = fresh->NextReply(RPC::GET_NOTICE);
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->Status);
    }

};

TEST_F(ServerHardening, a_second_server_on_the_same_data_folder_is_refused_and_the_first_serves_on) {
    LoopbackServerOptions second;
    second.dataDir = server_->DataDir();
    second.startTimeoutSeconds = 10;
    auto started = LoopbackServer::Start(second);
    ASSERT_FALSE(started.ok());
    EXPECT_NE(started.error().find("is in use by another ludo-server (pid " + std::to_string(server_->Pid()) + ")"),
              std::string::npos)
        << started.error();
    EXPECT_EQ(HttpPostForm(Port(), "/api/authorize", {}).status, 200);
}

TEST_F(ServerHardening, a_body_is_held_to_its_route_limit_and_form_fields_and_parts_are_capped) {
    std::string manyFields;
    for (int i = 0; i < 1000; ++i) manyFields += "&";
    std::string manyParts;
    for (int i = 0; i < 100; ++i) manyParts += "--b\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nx\r\n";
    manyParts += "--b--\r\n";
    struct Case {
        const char* name;
        std::string request;
        int status;
    } cases[] = {
        {"a body to a hub command", Header("POST", "/signalr/negotiate?clientProtocol=2.1", 10) + "0123456789", 413},
        {"a body to a page", Header("GET", "/terms", 5) + "hello", 413},
        {"a device report of 16 MB, refused before it is sent", Header("POST", "/api/update-device-info", 16'000'000), 413},
        {"a thousand empty form fields", Header("POST", "/api/authorize", manyFields.size()) + manyFields, 400},
        {"a hundred multipart parts",
         Header("POST", "/api/UploadProfilePic", manyParts.size(), "multipart/form-data; boundary=b") + manyParts, 400},
        {"the honest start-up check", Header("POST", "/api/authorize", 11) + "Width=1080&", 200},
    };
    for (const auto& c : cases) {
        RawHttp raw(Port());
        ASSERT_TRUE(raw.Send(c.request)) << c.name;
        EXPECT_EQ(raw.Status(), c.status) << c.name;
    }
}

TEST_F(ServerHardening, unfinished_bodies_take_at_most_the_buffer_budget_and_give_it_back) {
    // Each announces 3.5 MB (within the picture route's limit) and sends none of it: the bodies'
    // half of the 32 MB budget holds four of them; the fifth is refused at once, and the hub's
    // half stays free for everyone's messages.
    // The IO threads may take the headers in another order than they were sent: whichever two
    // come last are refused, the four others wait for their bodies (no reply).
    std::vector<std::unique_ptr<RawHttp>> holders;
    int refused = 0, waiting = 0;
    for (int i = 0; i < 6; ++i) {
        auto raw = std::make_unique<RawHttp>(Port(), 500);
        ASSERT_TRUE(raw->Send(Header("POST", "/api/UploadProfilePic", 3'500'000)));
        holders.push_back(std::move(raw));
    }
    for (auto& h : holders) {
        const int status = h->Status();
        refused += status == 503;
        waiting += status == 0;
    }
    EXPECT_EQ(refused, 2);
    EXPECT_EQ(waiting, 4);
    FreshClientIsAnswered();
    // Closed, they give their bytes back: a request of that size is taken again (the server
    // then waits for its body rather than refusing it).
    holders.clear();
    int status = 503;
    for (int tries = 0; tries < 100 && status == 503; ++tries) {
        RawHttp raw(Port(), 1000);
        raw.Send(Header("POST", "/api/UploadProfilePic", 3'500'000));
        status = raw.Status();
        if (status == 503) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(status, 0) << "the budget was not given back";
}

TEST_F(ServerHardening, a_flood_of_pin_resets_is_cut_per_connection_and_by_the_queue_bound) {
    auto owner = Client();
    ASSERT_TRUE(RegisterOnHub(*owner, server_->DataDir(), "9876522001").ok());
    auto flooder = Client();
    constexpr int kSent = 40;
    for (int i = 0; i < kSent; ++i) ASSERT_TRUE(flooder->Rpc(RPC::RETRIEVE_PIN, json::ToJson(RetrievePinReqModel{"9876522001"})));
    int accepted = 0, limited = 0, answered = 0, queueRefusals = 0;
    for (int i = 0; i < kSent; ++i) {
        auto result = flooder->NextResult();
        ASSERT_TRUE(result.has_value());
        if (result->find("\"E\"") != std::string::npos) ++queueRefusals;
    }
    for (int i = 0; i < kSent - queueRefusals; ++i) {
        auto reply = flooder->NextReply(RPC::RETRIEVE_PIN);
        ASSERT_TRUE(reply.has_value());
        ++answered;
        if (reply->Status) ++accepted;
        else if (reply->Message == "Too many attempts! Please try again later.") ++limited;
    }
    EXPECT_GT(queueRefusals, 0) << "the calls past the bound of pending calls are refused";
    EXPECT_EQ(accepted, 2) << "the connection's budget of resets";
    EXPECT_EQ(limited, answered - accepted);
    FreshClientIsAnswered();
    // The owner resets the PIN from a connection of its own.
    auto honest = Client();
    ASSERT_TRUE(honest->Rpc(RPC::RETRIEVE_PIN, json::ToJson(RetrievePinReqModel{"9876522001"})));
    auto reply = honest->NextReply(RPC::RETRIEVE_PIN);
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->Status) << reply->Message.value_or("");
}

TEST_F(ServerHardening, one_connection_sends_few_otps_and_guesses_few_codes_while_the_honest_user_registers) {
    auto spammer = Client();
    int sent = 0;
    for (int i = 0; i < 10; ++i) {
        OtpReqModel otp{"93300000" + std::to_string(10 + i), "Spam", "123456", "WELCOME", std::nullopt};
        ASSERT_TRUE(spammer->Rpc(RPC::GET_OTP, json::ToJson(otp)));
        auto reply = spammer->NextReply(RPC::GET_OTP);
        ASSERT_TRUE(reply.has_value());
        sent += reply->Status;
    }
    EXPECT_EQ(sent, 3);

    // Guessing the code of a number the spammer had sent one to: four tries, then nothing.
    const std::string code = DevOtp("9330000010");
    RegisterReqModel guess;
    guess.MobNo = "9330000010";
    guess.UName = "Spam";
    guess.PIN = "123456";
    guess.ReferralCode = "WELCOME";
    guess.DeviceId = "spam-device";
    std::vector<std::string> messages;
    for (int i = 0; i < 5; ++i) {
        guess.Otp = i == 4 ? code : (code == "0000" ? "1111" : "0000");
        ASSERT_TRUE(spammer->Rpc(RPC::REGISTER_USER, json::ToJson(guess)));
        auto reply = spammer->NextReply(RPC::REGISTER_USER);
        ASSERT_TRUE(reply.has_value());
        messages.push_back(reply->Message.value_or(""));
    }
    EXPECT_EQ(messages.front(), "Invalid OTP!");
    EXPECT_EQ(messages.back(), "Too many attempts! Please try again later.") << "not even the right code";

    auto honest = Client();
    auto profile = RegisterOnHub(*honest, server_->DataDir(), "9330000099");
    EXPECT_TRUE(profile.ok()) << profile.error();
}

TEST_F(ServerHardening, google_sign_ups_from_one_connection_stop_after_the_limit) {
    auto farm = Client();
    std::vector<bool> accepted;
    for (int i = 0; i < 4; ++i) {
        RegisterReqModel google;
        google.LoginId = "g-farm-" + std::to_string(i);
        google.PIN = google.LoginId;
        google.DeviceId = "farm-device";
        google.ReferralCode = "WELCOME";
        ASSERT_TRUE(farm->Rpc(RPC::REGISTER_USER, json::ToJson(google)));
        auto reply = farm->NextReply(RPC::REGISTER_USER);
        ASSERT_TRUE(reply.has_value());
        accepted.push_back(reply->Status);
    }
    EXPECT_EQ(accepted, (std::vector<bool>{true, true, false, false}));
    // A Google account's number is taken only with the OTP sent to it.
    auto honest = Client();
    RegisterReqModel google;
    google.LoginId = "g-honest-1";
    google.PIN = google.LoginId;
    google.DeviceId = "honest-device";
    ASSERT_TRUE(honest->Rpc(RPC::REGISTER_USER, json::ToJson(google)));
    auto reply = honest->NextReply(RPC::REGISTER_USER);
    ASSERT_TRUE(reply && reply->Status);
    auto profile = ReadData<UserProfileModel>(*reply);
    ASSERT_TRUE(profile.ok());
    json::Json edit = json::ToJson(EditProfileReqModel{profile->Guid, profile->UserId, "", "", "", "", "9440000001"});
    ASSERT_TRUE(honest->Rpc(RPC::EDIT_PROFILE, edit));
    auto asked = honest->NextReply(RPC::EDIT_PROFILE);
    ASSERT_TRUE(asked.has_value());
    EXPECT_FALSE(asked->Status);
    edit["Otp"] = DevOtp("9440000001");
    ASSERT_TRUE(honest->Rpc(RPC::EDIT_PROFILE, edit));
    auto done = honest->NextReply(RPC::EDIT_PROFILE);
    ASSERT_TRUE(done.has_value());
    EXPECT_TRUE(done->Status) << done->Message.value_or("");
    EXPECT_EQ(done->Data["MobNo"], "9440000001");
}

TEST_F(ServerHardening, a_strangers_wrong_automatic_sign_ins_never_remove_the_device_credential) {
    auto owner = Client();
    ASSERT_TRUE(RegisterOnHub(*owner, server_->DataDir(), "9876522002", "Owner", "owner-device").ok());
    // The owner signs in with an OTP on the device: that code is the device's credential.
    OtpReqModel ask{"9876522002", "", "", "", std::string("Login")};
    ASSERT_TRUE(owner->Rpc(RPC::GET_OTP, json::ToJson(ask)));
    ASSERT_TRUE(owner->NextReply(RPC::GET_OTP));
    const std::string credential = DevOtp("9876522002");
    ASSERT_TRUE(owner->Rpc(RPC::LOGIN_USER, json::ToJson(LoginReqModel{"9876522002", "", credential, "owner-device", ""})));
    auto first = owner->NextReply(RPC::LOGIN_USER);
    ASSERT_TRUE(first && first->Status);
    const std::string wrong = credential == "0000" ? "1111" : "0000";
    for (int i = 0; i < 12; ++i) {
        auto stranger = Client();
        ASSERT_TRUE(stranger->Rpc(RPC::LOGIN_USER, json::ToJson(LoginReqModel{"9876522002", "", wrong, "owner-device", ""})));
        auto reply = stranger->NextReply(RPC::LOGIN_USER);
        ASSERT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->Status);
    }
    auto again = Client();
    ASSERT_TRUE(again->Rpc(RPC::LOGIN_USER, json::ToJson(LoginReqModel{"9876522002", "", credential, "owner-device", ""})));
    auto reply = again->NextReply(RPC::LOGIN_USER);
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->Status) << reply->Message.value_or("");
}


TEST_F(ServerHardening, one_user_cannot_fill_the_room_table_while_others_still_create_rooms) {
    using M = HubClientMethod;
    std::vector<std::unique_ptr<HubTestClient>> users;
    std::vector<std::string> ids;
    for (const char* mobile : {"9876533001", "9876533002", "9876533003", "9876533004"}) {
        auto c = Client();
        auto profile = RegisterOnHub(*c, server_->DataDir(), mobile);
        ASSERT_TRUE(profile.ok()) << profile.error();
        ASSERT_TRUE(ConnectUserOnHub(*c, profile->UserId));
        ids.push_back(profile->UserId);
        users.push_back(std::move(c));
    }
    RoomOptions options;
    options.MaxPlayers = 2;
    options.EmptyRoomTtl = 3600;  // asked for; the server keeps an empty room for its own cap
    auto join = [&](HubTestClient& c, const std::string& room) {
        EXPECT_TRUE(c.InvokeRecord(NetworkConstent::JoinRoom,
                                   JoinOrCreateRoomRequest("ONLINE_CLASSIC_2_10", room, "LudoPlugin", options, true)));
        auto reply = c.NextAny({M::OnRoomJoined, M::OnRoomJoinFailed});
        EXPECT_TRUE(reply.has_value());
        return reply ? reply->method + (reply->plain ? " " + *reply->plain : "") : std::string();
    };
    // The owner opens two rooms and friends sit in both; a third is refused.
    EXPECT_EQ(join(*users[0], "owner-a").rfind(std::string(M::OnRoomJoined), 0), 0u);
    { const std::string r = join(*users[1], "owner-a"); EXPECT_EQ(r.rfind(std::string(M::OnRoomJoined), 0), 0u) << r; }
    EXPECT_EQ(join(*users[0], "owner-b").rfind(std::string(M::OnRoomJoined), 0), 0u);
    EXPECT_EQ(join(*users[2], "owner-b").rfind(std::string(M::OnRoomJoined), 0), 0u);
    const std::string refused = join(*users[0], "owner-c");
    EXPECT_EQ(refused.rfind(std::string(M::OnRoomJoinFailed), 0), 0u) << refused;
    EXPECT_NE(refused.find("You have too many open rooms!"), std::string::npos) << refused;
    // Another user creates a room as ever.
    EXPECT_EQ(join(*users[3], "someone-else").rfind(std::string(M::OnRoomJoined), 0), 0u);
}

}  // namespace
}  // namespace ludo::testing
