// The hub connection of the client against the real hub endpoint: the URL rule, opening,
// the invalid-address failure, drops and reconnects with their toasts and states, the pending
// RPC list across a reconnection, the reachability watch and offline mode.
#include "tests/net/NetFixture.h"

namespace ludo::testing {
namespace {

using Connection = NetFixture;

TEST(ConnectionUrl, the_hub_url_is_the_trimmed_address_followed_by_two_slashes_and_signalr) {
    struct Case {
        const char* address;
        bool allowHttp;
        const char* url;
    } cases[] = {
        {"127.0.0.1:8080", true, "http://127.0.0.1:8080//signalr"},
        {"  game.example:80 \n", true, "http://game.example:80//signalr"},
        {"https://game.example", false, "https://game.example//signalr"},
    };
    for (const auto& c : cases) EXPECT_EQ(HubUrl(c.address, c.allowHttp), c.url) << c.address;
}

TEST_F(Connection, connecting_opens_the_hub_and_a_second_connect_calls_back_at_once) {
    StartClient();
    EXPECT_EQ(server_->ConnectionUrl(), "http://127.0.0.1:" + std::to_string(backEnd_->Port()) + "//signalr");
    ASSERT_TRUE(ConnectClient());
    EXPECT_EQ(server_->GetConnectionState(), ConnectionState::Connected);
    EXPECT_FALSE(server_->IsDisconnected());
    bool again = false;
    // No frame runs between this call and the check, so the callback has to come from inside
    // Connect.
    server_->Connect([&] { again = true; }, {});
    EXPECT_TRUE(again);  // already connected: no second hub connection
    EXPECT_EQ(backEnd_->ConnectedCount(), 1);
}

TEST_F(Connection, an_empty_server_address_fails_every_send_with_the_invalid_address_text) {
    // Changed before StartClient, which hands the settings to the client's objects; the blanks
    // trim away to an empty address.
    settings_.ServerAddress = "   ";
    StartClient();
    std::vector<std::string> failures;
    bool connected = false;
    server_->Connect([&] { connected = true; }, [&](const std::string& e) { failures.push_back(e); });
    server_->IsAlive([&] { connected = true; }, [&](const std::string& e) { failures.push_back(e); });
    rpc_->GetOnlinePlayers();
    RunFor(0.3);
    EXPECT_FALSE(connected);
    // One entry from Connect and one from IsAlive. GetOnlinePlayers took no failure callback, so
    // its outcome shows in the pending list instead.
    EXPECT_EQ(failures, (std::vector<std::string>{"Invelid server address!", "Invelid server address!"}));
    EXPECT_TRUE(backEnd_->Calls().empty());
    EXPECT_EQ(rpc_->RpcRequestsList().size(), 1u);  // the request waits in the pending list

    // The outer optional tells whether the callback ran, the inner one is the record it was given.
    std::optional<std::optional<RoomInfo>> rejoinFailure;
    server_->ReJoinRoom(RoomInfo{"", "L1", "R1"}, {}, [&](const std::optional<RoomInfo>& r) { rejoinFailure = r; });
    ASSERT_TRUE(rejoinFailure.has_value());
    EXPECT_FALSE(rejoinFailure->has_value());  // a rejoin that cannot be sent fails without a record
}

TEST_F(Connection, a_connection_ended_by_the_server_shows_one_toast_and_comes_back_through_the_reconnect_timer) {
    StartClient();
    std::vector<ConnectionState> states;
    int reconnected = 0;
    auto stateListener = SignalRConnection::ConnectionStateChanged.AddListener(
        [&](SignalRConnection*, ConnectionState, ConnectionState now) { states.push_back(now); });
    auto reconnectListener = SignalRConnection::ReconnectedToServer.AddListener([&] { reconnected++; });
    ASSERT_TRUE(ConnectClient());
    // Drops the states of the first opening, so that the Closed and the final Connected checked
    // below come from the abort.
    states.clear();

    ASSERT_TRUE(backEnd_->AbortConnection());
    ASSERT_TRUE(RunUntil([&] { return reconnected == 1; }, 20));
    EXPECT_EQ(CountToasts("Disconnected from server!"), 1);
    // The hub client first tries to resume (refused), closes, and the timer connects afresh.
    ASSERT_FALSE(states.empty());
    EXPECT_NE(std::find(states.begin(), states.end(), ConnectionState::Closed), states.end());
    EXPECT_EQ(states.back(), ConnectionState::Connected);
    // One for the first connect and one for the fresh one; the refused resume does not count.
    EXPECT_EQ(backEnd_->ConnectedCount(), 2);
    EXPECT_FALSE(server_->IsDisconnected());
    // The events are static and outlive this test, while the listeners hold references to its
    // locals.
    SignalRConnection::ConnectionStateChanged.RemoveListener(stateListener);
    SignalRConnection::ReconnectedToServer.RemoveListener(reconnectListener);
}

// Requests made while the connection is away: distinct names each go once, in order; a second
// request of a pending name is not queued again.
void MakeQueuedRequests(RpcController& rpc) {
    rpc.GetOnlinePlayers();
    // Both calls share the RPC name, and the differing "From" shows which of them was kept.
    rpc.GetNoticeData({{"From", "first"}}, {});
    rpc.GetNoticeData({{"From", "second"}}, {});
    rpc.GetGameRules({});
}

TEST_F(Connection, requests_made_while_the_socket_is_down_are_sent_once_in_order_when_it_reconnects) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    ASSERT_TRUE(backEnd_->DropSocket());
    // Requests made before the client has noticed the drop could be sent at once instead of
    // waiting in the pending list.
    ASSERT_TRUE(RunUntil([&] { return server_->GetConnectionState() == ConnectionState::Reconnecting; }));
    MakeQueuedRequests(*rpc_);
    EXPECT_EQ(rpc_->RpcRequestsList().size(), 3u);
    ASSERT_TRUE(RunUntil([&] { return backEnd_->RpcNames().size() >= 3; }, 20));
    // Time for a duplicate to arrive; without it the exact comparison below could pass too early.
    RunFor(0.3);
    EXPECT_EQ(backEnd_->RpcNames(), (std::vector<std::string>{"getonlineplayers", "notice", "gamerules"}));
    EXPECT_TRUE(rpc_->RpcRequestsList().empty());
    auto notice = backEnd_->CallsOf("OnRequestEvent");
    ASSERT_EQ(notice.size(), 3u);
    EXPECT_NE(notice[1].plain.find("\"first\""), std::string::npos) << notice[1].plain;
    EXPECT_EQ(backEnd_->ConnectedCount(), 1);  // the same connection, resumed
}

TEST_F(Connection, requests_made_while_the_connection_is_closed_are_sent_once_in_order_after_the_fresh_connect) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    ASSERT_TRUE(backEnd_->AbortConnection());
    // Closed comes after the refused resume, so the requests start with no hub connection left to
    // resume and need the second one counted below.
    ASSERT_TRUE(RunUntil([&] { return server_->GetConnectionState() == ConnectionState::Closed; }));
    MakeQueuedRequests(*rpc_);
    ASSERT_TRUE(RunUntil([&] { return backEnd_->RpcNames().size() >= 3; }, 20));
    RunFor(0.3);
    EXPECT_EQ(backEnd_->RpcNames(), (std::vector<std::string>{"getonlineplayers", "notice", "gamerules"}));
    EXPECT_EQ(backEnd_->ConnectedCount(), 2);
}

TEST_F(Connection, of_the_events_raised_while_reconnecting_only_the_last_is_sent) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    ASSERT_TRUE(backEnd_->DropSocket());
    ASSERT_TRUE(RunUntil([&] { return server_->GetConnectionState() == ConnectionState::Reconnecting; }));
    // Events are not kept in a list as the RPCs are: the later one replaces the earlier, so dice
    // number 1 is lost and 2 is sent.
    server_->RaiseEvent("8", json::ToJson(TextMap{{"DiceNumber", "1"}}), 0, RequestType::EVENT);
    server_->RaiseEvent("8", json::ToJson(TextMap{{"DiceNumber", "2"}}), 0, RequestType::EVENT);
    ASSERT_TRUE(RunUntil([&] { return !backEnd_->CallsOf("OnRequestEvent").empty(); }, 20));
    RunFor(0.3);
    auto calls = backEnd_->CallsOf("OnRequestEvent");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].plain.find(R"("DiceNumber":"2")"), std::string::npos) << calls[0].plain;
}

TEST_F(Connection, a_lost_network_shows_the_check_internet_toast_every_five_seconds_until_it_is_back) {
    StartClient();
    std::vector<InternetState> changes;
    auto listener = SignalRConnection::InternetStateChange.AddListener([&](InternetState s) { changes.push_back(s); });
    Device::SetReachable(false);
    // The first warning is due within 0.6 s and the next 5 s after it, so 5.6 s of virtual time
    // hold two.
    rt_->engine.Advance(0.6);
    EXPECT_EQ(CountToasts("Please check internet connection!"), 1);
    EXPECT_TRUE(server_->IsDisconnectToInternet());
    rt_->engine.Advance(5);
    EXPECT_EQ(CountToasts("Please check internet connection!"), 2);
    Device::SetReachable(true);
    // A frame in which the client sees the network again, before the 12 s jump that would
    // otherwise hold two more warnings.
    rt_->engine.Advance(0);
    rt_->engine.Advance(12);
    EXPECT_EQ(CountToasts("Please check internet connection!"), 2);
    EXPECT_FALSE(server_->IsDisconnectToInternet());
    // Disconnect is raised twice for one loss, in step with the two toasts; Connect comes once.
    EXPECT_EQ(changes, (std::vector<InternetState>{InternetState::Disconnect, InternetState::Disconnect,
                                                    InternetState::Connect}));
    SignalRConnection::InternetStateChange.RemoveListener(listener);
}

TEST_F(Connection, offline_mode_disconnects_and_then_neither_warns_about_the_network_nor_reconnects) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    ApplicationManager::SetOfflineMode(true);
    ASSERT_TRUE(RunUntil([&] { return server_->GetConnectionState() == ConnectionState::Closed; }));
    // Taking the network away too gives the client a reason to warn, so the silence below is due
    // to offline mode.
    Device::SetReachable(false);
    RunFor(1.5);  // past the first reconnect and network-toast times
    rt_->engine.Advance(12);
    EXPECT_TRUE(toasts_.empty());  // not even "Disconnected from server!"
    EXPECT_EQ(server_->GetConnectionState(), ConnectionState::Closed);
    EXPECT_EQ(backEnd_->ConnectedCount(), 1);
    // A static setting that the fixture's TearDown does not put back itself.
    ApplicationManager::SetOfflineMode(false);
}

TEST_F(Connection, the_reconnect_timer_waits_while_the_network_is_down) {
    StartClient();
    ASSERT_TRUE(ConnectClient());
    Device::SetReachable(false);
    // Lets the client see the loss before the connection ends. SetReachable changes what the
    // device reports, not the loopback socket, so the abort still gets through.
    rt_->engine.Advance(0);
    ASSERT_TRUE(backEnd_->AbortConnection());
    ASSERT_TRUE(RunUntil([&] { return server_->GetConnectionState() == ConnectionState::Closed; }));
    RunFor(1.5);
    EXPECT_EQ(backEnd_->ConnectedCount(), 1);
    Device::SetReachable(true);
    // No Connect is called here: the timer has to notice the network and open the second
    // connection itself.
    ASSERT_TRUE(RunUntil([&] { return server_->GetConnectionState() == ConnectionState::Connected; }, 20));
    EXPECT_EQ(backEnd_->ConnectedCount(), 2);
}

}  // namespace
}  // namespace ludo::testing
