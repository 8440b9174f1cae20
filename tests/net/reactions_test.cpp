// What the user sees of the connection layer, through the app's real dialog manager: the
// "Tips" dialog without network and its "Reconnect" button, the "Connecting" loader while the
// connection is away, loaders hidden by replies before their toasts, and the loader of the
// return to the foreground.
#include "net/LEventController.h"
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

using Reactions = NetFixture;

TEST_F(Reactions, connecting_without_network_offers_a_reconnect_that_connects_once_the_network_is_back) {
    StartClient();
    Device::SetReachable(false);
    bool connected = false;
    server_->Connect([&] { connected = true; }, {});
    rt_->engine.Advance(0.5);  // the dialog's open animation
    auto* info = dialogs_->InfoDialog();
    ASSERT_TRUE(info->IsShown());
    EXPECT_EQ(info->TxtTitle()->Content(), "Tips");
    EXPECT_EQ(info->TxtMessage()->Content(), "Please check internet connection!");
    EXPECT_EQ(backEnd_->ConnectedCount(), 0);

    Device::SetReachable(true);
    ASSERT_TRUE(ui::Tap("BtnAction"));  // "Reconnect"
    ASSERT_TRUE(RunUntil([&] { return connected; }));
    EXPECT_EQ(backEnd_->ConnectedCount(), 1);
}

TEST_F(Reactions, the_connecting_loader_shows_while_the_connection_is_away) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    dialogs_->HideLoader();  // the screen that connected would hide it
    ASSERT_TRUE(backEnd_->AbortConnection());
    ASSERT_TRUE(RunUntil([&] { return server_->GetConnectionState() != ConnectionState::Connected; }));
    EXPECT_TRUE(LoaderShows("Connecting"));
}

TEST_F(Reactions, a_lost_network_shows_the_connecting_loader_with_the_toast) {
    StartClient();
    Device::SetReachable(false);
    rt_->engine.Advance(0.6);
    EXPECT_TRUE(LoaderShows("Connecting"));
    EXPECT_TRUE(SawToast("Please check internet connection!"));
}

TEST_F(Reactions, a_refused_reply_hides_the_data_loader_before_its_toast) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    backEnd_->SetRpcOverride([](const BaseDataModel& request) {
        return RpcReply(request.Method, false, nullptr, "No tables at this stake!");
    });
    rpc_->GetOnlineGameBetlist({"42", "ONLINE_CLASSIC", 2}, {});
    EXPECT_TRUE(dialogs_->DataLoaderDialog()->IsShown());
    ASSERT_TRUE(RunUntil([&] { return SawToast("No tables at this stake!"); }));
    EXPECT_EQ(dataLoaderAtToast_.back(), false);
}

// The rejoin's own loader is tested against the real server (real_rooms_test.cpp); the focus
// answer is pushed, as the real room logic has no such answer to give on demand.
TEST_F(Reactions, the_foreground_resync_shows_an_empty_loader_that_the_focus_answer_hides) {
    UserProfileModel profile;
    profile.UserId = "42";
    ASSERT_TRUE(PreferenceManager::SetUserProfile(profile).ok());
    StartClient();
    ASSERT_TRUE(ConnectClient());
    dialogs_->HideLoader();
    ASSERT_TRUE(backEnd_->PushRecord("OnRoomJoined", RoomInfo{"", "L1", "R1"}));
    ASSERT_TRUE(RunUntil([&] { return server_->ActiveRoom()->RoomId == "R1"; }));

    auto* channel = rt_->tree.Root()->CreateChild("LEventController")->AddBehaviour<LEventController>();
    LGameEventHandler handler;
    channel->SetHandler(&handler);
    channel->SetActiveRoom(server_->ActiveRoom());
    channel->OnApplicationForground();
    EXPECT_TRUE(LoaderShows(""));
    BaseDataModel focus;
    focus.Type = RequestType::EVENT;
    focus.Method = "116";
    focus.RoomId = "R1";
    ASSERT_TRUE(backEnd_->PushEnvelope(focus));
    ASSERT_TRUE(RunUntil([&] { return !dialogs_->LoaderDialog()->IsShown(); }));
    channel->SetHandler(nullptr);
}

}  // namespace
}  // namespace ludo::testing
