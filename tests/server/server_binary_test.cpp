// The real ludo-server executable on a loopback port: the start-up check, picture and KYC
// uploads with the pictures served back, rooms over the hub, and a clean stop.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>

#include "core/crypto/Base64.h"
#include "core/wire/Constants.h"
#include "core/wire/HttpRecords.h"
#include "core/wire/RpcNames.h"
#include "core/wire/RpcWalletRecords.h"
#include "core/wire/StartupRecords.h"
#include "tests/fixtures/HubTestClient.h"
#include "tests/fixtures/LoopbackHttp.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/SuiteServer.h"

namespace ludo::testing {
namespace {

using M = HubClientMethod;

// The length must be given because the data holds NUL bytes; without it the string would end at
// the first one, after 8 of the 67 bytes. Change the bytes and the number together.
const std::string kPng = std::string(
    "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89"
    "\x00\x00\x00\x0aIDATx\x9c\x63\x00\x01\x00\x00\x05\x00\x01\x0d\x0a\x2d\xb4\x00\x00\x00\x00IEND\xae\x42\x60\x82",
    67);
// Has NUL bytes too, hence the explicit length of 22. The upload tests also use it as the valid
// beginning of a picture that is too large.
const std::string kJpeg = std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xff\xd9", 22);

// The start-up test compares the server's reply with these values character by character, so a
// change under "Startup" has to be repeated there. Neighbouring values differ, such as 1.5 for
// Android and 1.4 for iOS, so that swapped fields would show.
constexpr const char* kConfig = R"({
  "PinHashIterations": 1000,
  "Startup": {
    "MaintenanceModel": {"IsForefull": true, "Msg": "Back at six", "AndroidVersion": 1.5, "IosVersion": 1.4,
                         "StartDate": "2024-06-01 10:00:00", "EndDate": "2024-06-01 18:00:00"},
    "ActiveAppVersion": {"IOSAppLink": "", "AndroidAppLink": "https://example.org/ludo.apk",
                         "UpdatedAndroidAppVersion": "1.10", "UpdatedIOSAppVersion": "1.0", "BlockVersion": "9",
                         "IsForcefulUpdate": true},
    "ScaleRatio": 1.25
  }
})";

// One server process is shared by the whole suite, so accounts, rooms and stored files outlast the
// test that made them. Tests stay apart by signing in with different mobile numbers, and a new
// test needs numbers of its own.
class ServerBinary : public SuiteServer<ServerBinary> {
public:
    // gtest calls this once before the first test of the suite, so the configuration cannot vary
    // from test to test.
    static void SetUpTestSuite() {
        LoopbackServerOptions options;
        options.configJson = kConfig;
        StartSharedServer(options);
    }

    // A body that does not parse is recorded as a failure together with the HTTP status and the
    // raw text, and the caller goes on with an empty record. The HTTP status is not checked here;
    // callers judge a refusal by the record's Status and Message.
    static RpcResponseModel Response(const LoopbackHttpReply& reply) {
        auto parsed = json::FromJsonText<RpcResponseModel>(reply.body);
        EXPECT_TRUE(parsed.ok()) << reply.status << " " << reply.body;
        return parsed.ok() ? *parsed : RpcResponseModel{};
    }

    // "http://127.0.0.1:PORT/uploads/..." -> "/uploads/..."
    std::string TargetOf(const std::string& url) const { return url.substr(server_->BaseUrl().size() - 1); }
};

TEST_F(ServerBinary, the_start_up_check_answers_the_configured_maintenance_versions_and_scale) {
    // The doubled slash is part of the check: the server has to take "//api/..." as well as the
    // single-slash form used for update-device-info below.
    auto reply = HttpPostForm(Port(), "//api/authorize", {{"Width", "1080"}, {"Height", "1920"}});
    ASSERT_EQ(reply.status, 200);
    // Comparing the text and not a parsed record also pins the order of the fields, the way
    // numbers are written and the presence of empty fields such as IOSAppLink.
    EXPECT_EQ(reply.body,
              R"({"Method":"authorize","Status":true,"ActionCode":0,"Message":"","Data":{"MaintenanceModel":)"
              R"({"IsForefull":true,"Msg":"Back at six","AndroidVersion":1.5,"IosVersion":1.4,)"
              R"("StartDate":"2024-06-01 10:00:00","EndDate":"2024-06-01 18:00:00"},"ActiveAppVersion":)"
              R"({"IOSAppLink":"","AndroidAppLink":"https://example.org/ludo.apk","UpdatedAndroidAppVersion":"1.10",)"
              R"("UpdatedIOSAppVersion":"1.0","BlockVersion":"9","IsForcefulUpdate":true},"ScaleRatio":1.25}})");
    EXPECT_EQ(Response(HttpPostForm(Port(), "/api/update-device-info", {{"UserId", "1"}, {"Os", "Android 13"}})).Status,
              true);
}

TEST_F(ServerBinary, a_profile_picture_is_stored_under_a_generated_name_and_served_back) {
    auto [client, profile] = SignedIn("9876511001");
    auto reply = Response(HttpPostForm(Port(), "//api/UploadProfilePic",
                                       {{"ProfilePic", Base64Encode(kPng)}, {"UserId", profile.UserId}, {"Guid", profile.Guid}}));
    ASSERT_TRUE(reply.Status) << reply.Message;
    EXPECT_EQ(reply.Message, "Profile picture updated successfully!");
    auto media = json::FromJson<UploadMediaModel>(reply.Data);
    ASSERT_TRUE(media.ok());
    const std::string prefix = server_->BaseUrl() + "uploads/profile/";
    // Fatal on a mismatch, because the file name is cut out by the length of this prefix and would
    // be meaningless after another one.
    ASSERT_EQ(media->ProfilePic.substr(0, prefix.size()), prefix);
    const std::string name = media->ProfilePic.substr(prefix.size());
    // 32 generated characters and the 4 of ".png" make 36, as in
    // 0123456789abcdef0123456789abcdef.png.
    EXPECT_EQ(name.size(), 36u);
    EXPECT_EQ(name.substr(32), ".png");
    EXPECT_EQ(media->UserId, profile.UserId);

    // TargetOf relies on BaseUrl ending in a slash: it cuts one character less than the base's
    // length, and that slash becomes the first character of the target.
    auto picture = HttpGet(Port(), TargetOf(media->ProfilePic));
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, "image/png");
    // The bytes come back unchanged, so the server neither re-encodes the picture nor alters it in
    // storage.
    EXPECT_EQ(picture.body, kPng);
    EXPECT_TRUE(std::filesystem::exists(server_->DataDir() / "uploads" / "profile" / name));

    // The profile now names the picture.
    ASSERT_TRUE(client->Rpc(RPC::GET_PROFILE, {{"UserId", profile.UserId}}));
    auto updated = client->NextReply(RPC::GET_PROFILE);
    ASSERT_TRUE(updated && updated->Status);
    // The upload went over HTTP and this answer comes over the hub, so both sides must read the
    // same stored profile.
    EXPECT_EQ(updated->Data["PPic"], media->ProfilePic);

    // A multipart JPEG file is taken too.
    auto multipart = Response(HttpPostMultipart(Port(), "/api/UploadProfilePic",
                                                {{"UserId", profile.UserId}, {"Guid", profile.Guid}},
                                                {{"ProfilePic", "me.jpg", "image/jpeg", kJpeg}}));
    ASSERT_TRUE(multipart.Status) << multipart.Message;
    // Skipping the folder prefix and the 32 generated characters leaves just the extension, which
    // follows the kind of picture sent.
    EXPECT_EQ(multipart.Data["ProfilePic"].get<std::string>().substr(prefix.size() + 32), ".jpg");
}

TEST_F(ServerBinary, picture_uploads_that_are_no_picture_or_name_another_account_are_refused) {
    auto [client, profile] = SignedIn("9876511002");
    struct Case {
        const char* name;
        HttpFormFields fields;
        std::string message;
    };
    // Each form departs from a valid one in one respect, so the message shows which check refused
    // it. An unknown user gets the same words as a wrong Guid, and the reply does not tell the two
    // apart. The last picture starts with valid JPEG bytes and is 22 bytes above the 2097152 of 2
    // MiB, so only its size can be at fault.
    const Case cases[] = {
        {"a wrong Guid", {{"ProfilePic", Base64Encode(kPng)}, {"UserId", profile.UserId}, {"Guid", "not-the-guid"}},
         "Unauthorized request!"},
        {"no Guid", {{"ProfilePic", Base64Encode(kPng)}, {"UserId", profile.UserId}}, "Unauthorized request!"},
        {"an unknown user", {{"ProfilePic", Base64Encode(kPng)}, {"UserId", "999999999"}, {"Guid", profile.Guid}},
         "Unauthorized request!"},
        {"text that is not Base64", {{"ProfilePic", "not*base64"}, {"UserId", profile.UserId}, {"Guid", profile.Guid}},
         "the picture is not Base64"},
        {"bytes that are no picture",
         {{"ProfilePic", Base64Encode("#!/bin/sh\necho hi\n")}, {"UserId", profile.UserId}, {"Guid", profile.Guid}},
         "the picture must be a PNG or JPEG file"},
        {"a picture above 2 MiB",
         {{"ProfilePic", Base64Encode(kJpeg + std::string(2 * 1024 * 1024, 'x'))}, {"UserId", profile.UserId}, {"Guid", profile.Guid}},
         "the picture is too large"},
    };
    for (const auto& c : cases) {
        auto reply = Response(HttpPostForm(Port(), "/api/UploadProfilePic", c.fields));
        EXPECT_FALSE(reply.Status) << c.name;
        EXPECT_EQ(reply.Message, c.message) << c.name;
    }
    // The content is the valid PNG, so the refusal has to come from the file name or the declared
    // type.
    auto script = Response(HttpPostMultipart(Port(), "/api/UploadProfilePic", {{"UserId", profile.UserId}, {"Guid", profile.Guid}},
                                             {{"ProfilePic", "run.sh", "text/x-shellscript", kPng}}));
    EXPECT_FALSE(script.Status);
    std::error_code ec;
    const auto folder = server_->DataDir() / "uploads" / "profile";
    // The two files allowed for are the PNG and the JPEG that the previous test uploads.
    size_t stored = 0;
    // When this test runs alone the folder may not exist. The constructor then sets ec instead of
    // throwing, the loop does not start and the count stays 0.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator(); ++it)
        ++stored;
    // Only the pictures of the test above (if it ran first) are there; none of these.
    EXPECT_LE(stored, 2u);
}

TEST_F(ServerBinary, only_generated_picture_names_are_served) {
    // The targets climb out of the folder with plain and with percent-encoded dots and slashes,
    // ask for a name of another form, name an unknown folder, or leave the name empty.
    const char* targets[] = {
        "/uploads/profile/../ludo.db",
        "/uploads/profile/..%2fludo.db",
        "/uploads/profile/%2e%2e/%2e%2e/etc/passwd",
        "/uploads/profile/ludo.db",
        "/uploads/kyc/../../ludo.db",
        "/uploads/other/0123456789abcdef0123456789abcdef.png",
        "/uploads/profile/0123456789abcdef0123456789abcdef.png",  // a name of our form that does not exist
        "/uploads/profile/",
    };
    for (const char* target : targets) {
        auto reply = HttpGet(Port(), target);
        // Either status will do, since a path may be rejected as malformed or simply not found;
        // what counts is that nothing is served.
        EXPECT_TRUE(reply.status == 404 || reply.status == 400) << target << " " << reply.status;
        // An SQLite database file begins with the text "SQLite format 3", so finding that word
        // would mean the database itself was sent.
        EXPECT_EQ(reply.body.find("SQLite"), std::string::npos) << target;
    }
}

// A fresh one-use upload token of the user signed in on `client`.
std::string KycToken(HubTestClient& client, const std::string& userId) {
    // The token is asked for over the signed-in connection and later presented over plain HTTP,
    // which ties the two channels together. A failure is recorded without stopping the test, so
    // the result is checked once more before Data is read, and an empty string is returned.
    EXPECT_TRUE(client.Rpc(RPC::GET_KYC_UPLOAD_TOKEN, {{"UserId", userId}}));
    auto reply = client.NextReply(RPC::GET_KYC_UPLOAD_TOKEN);
    EXPECT_TRUE(reply && reply->Status);
    return reply && reply->Status ? reply->Data["Token"].get<std::string>() : std::string();
}

TEST_F(ServerBinary, kyc_documents_are_taken_with_the_senders_token_kept_private_and_wait_for_review) {
    auto [client, profile] = SignedIn("9876511003");
    // The front of the card is sent as a data URL and the other two documents as bare Base64, so
    // both forms are covered. UploadToken has to stay the last field, because the second
    // submission replaces it through form.back().
    HttpFormFields form = {{"UserId", profile.UserId},       {"Name", "Asha Rao"},
                           {"Address", "12 Lake Road, Pune"}, {"PanCard", Base64Encode(kJpeg)},
                           {"AdhaarCardFront", "data:image/png;base64," + Base64Encode(kPng)},
                           {"AdhaarCardBack", Base64Encode(kJpeg)}, {"UploadToken", KycToken(*client, profile.UserId)}};
    auto reply = Response(HttpPostForm(Port(), "//api/Kyc", form));
    ASSERT_TRUE(reply.Status) << reply.Message;
    auto kyc = json::FromJson<KycModel>(reply.Data);
    ASSERT_TRUE(kyc.ok());
    EXPECT_EQ(kyc->KycStatus, "pending");
    EXPECT_EQ(kyc->Name, "Asha Rao");
    // The documents are named nowhere a client can see, and sit outside the public uploads.
    EXPECT_EQ(kyc->PanCard + kyc->AdhaarCardFront + kyc->AdhaarCardBack, "");
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(server_->DataDir() / "uploads" / "kyc", ec));
    std::vector<std::filesystem::path> stored;
    // One file per document is expected. The folder is shared by the suite, so the count of three
    // holds only while no earlier test stores KYC documents.
    for (const auto& entry : std::filesystem::directory_iterator(server_->DataDir() / "private" / "kyc", ec))
        stored.push_back(entry.path());
    ASSERT_EQ(stored.size(), 3u);
    const auto mode = std::filesystem::status(stored[0].parent_path()).permissions();
    // The folder must be open to its owner alone, mode 0700. Masking with perms::all leaves out
    // the set-id and sticky bits, which do not matter here.
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    for (const auto& file : stored) {
        // The loop variable is a std::string, not a char pointer, so that the path can be put
        // together with +. Each real file name is tried under both public folders.
        for (const std::string folder : {"kyc", "profile"}) {
            auto get = HttpGet(Port(), "/uploads/" + folder + "/" + file.filename().string());
            EXPECT_EQ(get.status, 404) << file;
        }
    }

    // Under review: a second submission is refused (with a fresh token; the first is used up).
    EXPECT_EQ(Response(HttpPostForm(Port(), "/api/Kyc", form)).Message, "Unauthorized request!");
    // The used token was turned away before the state of the KYC was looked at. With a new one the
    // form gets past that check, and the message changes to the one about the pending documents.
    form.back().second = KycToken(*client, profile.UserId);
    EXPECT_EQ(Response(HttpPostForm(Port(), "/api/Kyc", form)).Message, "Your KYC is already under review!");
    // The RPC side sees the same record.
    ASSERT_TRUE(client->Rpc(RPC::GET_KYC_DATA, {{"UserId", profile.UserId}}));
    auto state = client->NextReply(RPC::GET_KYC_DATA);
    ASSERT_TRUE(state && state->Status);
    EXPECT_EQ(state->Data["KycStatus"], "pending");
    EXPECT_EQ(state->Data["PanCard"], "");
}

TEST_F(ServerBinary, a_kyc_form_for_another_user_is_refused_and_changes_nothing) {
    auto [victim, victimProfile] = SignedIn("9876511007");
    auto [attacker, attackerProfile] = SignedIn("9876511008");
    // Both tokens are fetched before the forms are sent, so the later success with the second one
    // shows that the refusals in between left it valid.
    const std::string attackerToken = KycToken(*attacker, attackerProfile.UserId);
    const std::string victimToken = KycToken(*victim, victimProfile.UserId);
    // Builds a complete form so that only the user and the token vary. An empty token leaves the
    // UploadToken field out altogether. Name must stay second, since the honest form further down
    // overwrites it by index.
    auto form = [&](const std::string& userId, const std::string& token) {
        HttpFormFields f = {{"UserId", userId},  {"Name", "Mallory"},        {"Address", "Somewhere else"},
                            {"PanCard", Base64Encode(kJpeg)}, {"AdhaarCardFront", Base64Encode(kJpeg)},
                            {"AdhaarCardBack", Base64Encode(kJpeg)}};
        if (!token.empty()) f.emplace_back("UploadToken", token);
        return f;
    };
    struct Case {
        const char* name;
        HttpFormFields fields;
    };
    const Case attacks[] = {
        {"no token (the old form)", form(victimProfile.UserId, "")},
        {"the attacker's own token", form(victimProfile.UserId, attackerToken)},
        {"a made-up token", form(victimProfile.UserId, std::string(32, 'a'))},
    };
    for (const auto& c : attacks) {
        auto reply = Response(HttpPostForm(Port(), "/api/Kyc", c.fields));
        EXPECT_FALSE(reply.Status) << c.name;
        // The three cases get the same words, so the reply does not reveal whether a token was
        // missing, belonged to someone else or did not exist.
        EXPECT_EQ(reply.Message, "Unauthorized request!") << c.name;
    }
    ASSERT_TRUE(victim->Rpc(RPC::GET_KYC_DATA, {{"UserId", victimProfile.UserId}}));
    auto untouched = victim->NextReply(RPC::GET_KYC_DATA);
    ASSERT_TRUE(untouched && untouched->Status);
    // An empty KycStatus means that no submission was recorded; an accepted form would have made
    // it "pending".
    EXPECT_EQ(untouched->Data["KycStatus"], "");

    // The victim's own token still works (a refusal naming them did not void it), once.
    auto honest = form(victimProfile.UserId, victimToken);
    honest[1].second = "Asha Rao";
    auto reply = Response(HttpPostForm(Port(), "/api/Kyc", honest));
    ASSERT_TRUE(reply.Status) << reply.Message;
    EXPECT_EQ(reply.Data["Name"], "Asha Rao");
    // A signed-out user's form is refused even with a token.
    const std::string stale = KycToken(*attacker, attackerProfile.UserId);
    ASSERT_TRUE(attacker->Rpc(RPC::UPDATE_USER_PEER, {{"UserId", attackerProfile.UserId}, {"IsLogout", "True"}}));
    // Waiting for this reply makes sure the sign-out has been handled before the form arrives on
    // its separate HTTP connection.
    auto signedOut = attacker->NextReply(RPC::UPDATE_USER_PEER);
    ASSERT_TRUE(signedOut && signedOut->Status);
    auto offline = Response(HttpPostForm(Port(), "/api/Kyc", form(attackerProfile.UserId, stale)));
    EXPECT_FALSE(offline.Status);
    EXPECT_EQ(offline.Message, "Please login first!");
}

// The steps build on each other: A's room is the one B finds, and the room B opens after leaving
// is the one A switches to. The steps cannot be reordered on their own.
TEST_F(ServerBinary, rooms_answer_joins_leaves_and_switches_through_the_real_server) {
    auto [a, aProfile] = SignedIn("9876511005");
    auto [b, bProfile] = SignedIn("9876511006");
    ASSERT_TRUE(ConnectUserOnHub(*a, aProfile.UserId));
    ASSERT_TRUE(ConnectUserOnHub(*b, bProfile.UserId));
    RoomOptions options;
    options.MaxPlayers = 2;
    options.PlayerTtl = 120;
    options.EmptyRoomTtl = 360;

    // A random join does not create a room when there is none to enter. This holds only while no
    // earlier test of the suite leaves an open room in this lobby.
    ASSERT_TRUE(a->InvokeRecord(NetworkConstent::JoinRoom, JoinRandomRoomRequest("ONLINE_CLASSIC_2_10", "LudoPlugin", options, true)));
    auto none = a->NextRecord<RoomInfo>(M::OnRoomJoinFailed);
    ASSERT_TRUE(none.has_value());
    EXPECT_EQ(none->Msg, "No room found!");

    ASSERT_TRUE(a->InvokeRecord(NetworkConstent::JoinRoom,
                                JoinOrCreateRoomRequest("ONLINE_CLASSIC_2_10", "6f1c0e2a-guid", "LudoPlugin", options, true)));
    auto created = a->NextRecord<RoomInfo>(M::OnRoomJoined);
    ASSERT_TRUE(created.has_value());
    // B gives no room name. The same lobby, plugin and options are enough to lead it to the room A
    // has just created, which has one of its two seats free.
    ASSERT_TRUE(b->InvokeRecord(NetworkConstent::JoinRoom, JoinRandomRoomRequest("ONLINE_CLASSIC_2_10", "LudoPlugin", options, true)));
    auto joined = b->NextRecord<RoomInfo>(M::OnRoomJoined);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(joined->RoomId, created->RoomId);

    ASSERT_TRUE(b->InvokeRecord(NetworkConstent::LeaveRoom, LeaveRoomRequest(joined->LobbyId, joined->RoomId)));
    auto left = b->NextRecord<RoomInfo>(M::OnLeaveRoom);
    ASSERT_TRUE(left.has_value());
    EXPECT_EQ(left->RoomId, joined->RoomId);
    // Msg carries the reason when something fails, as in "No room found!" above, so a normal leave
    // has to come with an empty one.
    EXPECT_EQ(left->Msg, "");

    ASSERT_TRUE(b->InvokeRecord(NetworkConstent::JoinRoom,
                                JoinOrCreateRoomRequest("ONLINE_CLASSIC_2_10", "second", "LudoPlugin", options, true)));
    auto second = b->NextRecord<RoomInfo>(M::OnRoomJoined);
    ASSERT_TRUE(second.has_value());
    // A switch is sent through the same JoinRoom method as the joins, and the kind of request
    // record sets it apart. The answer comes back as OnSwitchRoom, so waiting for OnRoomJoined
    // here would fail.
    ASSERT_TRUE(a->InvokeRecord(NetworkConstent::JoinRoom, SwitchRoomRequest(second->LobbyId, second->RoomId)));
    auto switched = a->NextRecord<RoomInfo>(M::OnSwitchRoom);
    ASSERT_TRUE(switched.has_value());
    EXPECT_EQ(switched->RoomId, second->RoomId);

    // "LudoPlugin" answers a player's events itself and relays none: B's next broadcast from A
    // comes with no copy of A's GAME_INIT before it.
    ASSERT_TRUE(a->RaiseEvent(*second, 1, {{"UserId", aProfile.UserId}}));
    // Sent on the same connection after the event, so a relayed copy of the event would reach B
    // ahead of this message.
    ASSERT_TRUE(a->Broadcast(*second, "ChatMessage", {{"UserId", aProfile.UserId}, {"Message", "hello"}}));
    auto before = b->NextBefore(M::OnPublicBroadcast);
    ASSERT_TRUE(before.has_value());
    // Other EventResponse calls may come in between and are fine; only one with Method "1", the
    // code A raised, would be a relayed copy.
    for (const auto& call : *before)
        if (call.method == M::EventResponse && call.plain)
            EXPECT_NE(EnvelopeFromJsonText(*call.plain)->Method, "1");

    // The online count shows both players.
    ASSERT_TRUE(a->Rpc(RPC::GET_ONLINE_PLAYERS, nullptr));
    auto counts = a->NextReply(RPC::GET_ONLINE_PLAYERS);
    ASSERT_TRUE(counts && counts->Status);
    // The count is text, not a number, and stands for A and B, who now share the second room.
    EXPECT_EQ(counts->Data["Classic"], "2");
}

// This test has to remain the last one: it stops the server the suite shares. gtest runs tests in
// the order they are declared unless told to shuffle, so a new test belongs above it.
TEST_F(ServerBinary, zz_the_server_stops_cleanly_on_sigterm) {
    const int status = server_->Stop();
    // The exit code on the next line has a meaning only if the process ended by itself. Had a
    // signal killed it, WIFEXITED would be false.
    EXPECT_TRUE(WIFEXITED(status)) << server_->Log();
    EXPECT_EQ(WEXITSTATUS(status), 0) << server_->Log();
    // An exit code of 0 does not tell how far the shutdown got; the message in the log shows that
    // the server reached the point where it reports its stop.
    EXPECT_NE(server_->Log().find("ludo-server: stopped"), std::string::npos);
}

}  // namespace
}  // namespace ludo::testing
