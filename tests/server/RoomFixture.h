/*
 * Drives a room registry directly, without a network, and reads back what it queued for each
 * connection. A test connects its users, sends requests through Create, JoinRandom or Request, and
 * then looks at the reply, the plug-in log or the seat changes. Connection ids are formed from the
 * user name as "c-" plus the name, and the helpers rely on that to match replies to users. Reading
 * messages empties the queue, while the log and the seat changes keep growing for the whole test.
 */
#pragma once
// A RoomRegistry on virtual time with a plug-in that records what it is told and relays every
// event to the room, and helpers that speak the room requests the client sends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/wire/Constants.h"
#include "core/wire/Rooms.h"
#include "server/rooms/RoomClock.h"
#include "server/rooms/RoomRegistry.h"

namespace ludo {
// Compares these three fields only. It lives in the namespace of RoomInfo so that the test macros
// find it by argument-dependent lookup, also when the value sits inside a pair.
inline bool operator==(const RoomInfo& a, const RoomInfo& b) {
    return a.Msg == b.Msg && a.LobbyId == b.LobbyId && a.RoomId == b.RoomId;
}
inline void PrintTo(const RoomInfo& r, std::ostream* os) { *os << "{" << r.Msg << "|" << r.LobbyId << "|" << r.RoomId << "}"; }
}  // namespace ludo

namespace ludo::server::test {

// Records the plug-in calls of every room ("joined:U", "left:U", ...) and relays events.
struct PluginLog {
    // One list for all rooms, in the order of the calls, so a test can check how events of
    // different rooms interleave.
    std::vector<std::string> lines;
    // Read anew at each event, so a test may change it while rooms are open.
    EventRelay relay = EventRelay::Room;
};

// The factory makes a new plug-in at each call, and all of them share one log. Because the log is
// held by shared pointer, its lines remain after a plug-in is destroyed.
class SpyPlugin final : public RoomPlugin {
public:
    explicit SpyPlugin(std::shared_ptr<PluginLog> log) : log_(std::move(log)) {}
    void OnCreated(RoomContext& room) override { Add("created:" + room.GetRoom().RoomName); }
    void OnPlayerJoined(RoomContext&, const RoomPlayer& p) override { Add("joined:" + p.UserId); }
    void OnPlayerRejoined(RoomContext&, const RoomPlayer& p) override { Add("rejoined:" + p.UserId); }
    void OnPlayerDropped(RoomContext&, const RoomPlayer& p) override { Add("dropped:" + p.UserId); }
    // The leave reason is not recorded, so a test cannot tell from the log why a player left.
    void OnPlayerLeft(RoomContext&, const RoomPlayer& p, LeaveReason) override { Add("left:" + p.UserId); }
    EventRelay OnEvent(RoomContext&, const RoomPlayer& p, const ReceivedEnvelope& e) override {
        // Recorded before the relay answer is given, so events appear in the log even when the
        // relay setting is changed. Code 5 from user U reads "event:U:5".
        Add("event:" + p.UserId + ":" + e.Method);
        return log_->relay;
    }
    void OnClosing(RoomContext& room) override { Add("closing:" + room.GetRoom().RoomName); }

private:
    void Add(std::string line) { log_->lines.push_back(std::move(line)); }
    std::shared_ptr<PluginLog> log_;
};

class RoomFixture : public ::testing::Test {
public:
    RoomFixture() {
        // The factory holds its own copy of the log pointer and does not depend on the fixture for
        // it. The plug-in is registered before the registry is built.
        plugins_.Register("LudoPlugin", [log = log_] { return std::make_unique<SpyPlugin>(log); });
        RoomRegistryOptions options;
        // Ids are predictable: the first is "id1", and each further request for one counts up by
        // one.
        options.newId = [this] { return "id" + std::to_string(++ids_); };
        options.onSeatChanged = [this](const std::string& user, const Room* room) {
            // Gives "U>R" when user U takes a seat in room R, and "U>none" when the room pointer
            // is null.
            seatChanges_.push_back(user + (room ? ">" + room->RoomName : ">none"));
        };
        registry_ = std::make_unique<RoomRegistry>(clock_, plugins_, options);
    }

    // A connection "c-U" signed in and announced as user U.
    void Connect(const std::string& user) {
        registry_->ConnectUser("c-" + user, user, Actor{user, "", 0, 0, "dev-" + user});
        // Drops what connecting queued, so that the next read starts with the request under test.
        // It also drops unread messages of other users, so read those before connecting someone.
        Take();
    }

    static RoomOptions Options(int maxPlayers = 2, int playerTtl = 120, int emptyTtl = 360) {
        RoomOptions o;
        o.MaxPlayers = maxPlayers;
        o.PlayerTtl = playerTtl;
        o.EmptyRoomTtl = emptyTtl;
        // The lobby name in this text is fixed and matches the default lobby of Create and
        // JoinRandom. Passing another lobby to them does not change it.
        o.CustomRoomProperties = TextMap{{"TableInfo", R"({"LobbyName":"ONLINE_CLASSIC_2_10","gameMode":0})"}};
        return o;
    }

    void Request(const std::string& user, RoomHubMethod method, const RoomRequest& request) {
        registry_->HandleRequest("c-" + user, method, request);
    }
    // Uses the same hub method as JoinRandom; only the request object tells the two apart.
    void Create(const std::string& user, const std::string& room, bool isPublic = true, RoomOptions o = Options(),
                const std::string& lobby = "ONLINE_CLASSIC_2_10") {
        Request(user, RoomHubMethod::JoinRoom, JoinOrCreateRoomRequest(lobby, room, "LudoPlugin", o, isPublic));
    }
    void JoinRandom(const std::string& user, const std::string& lobby = "ONLINE_CLASSIC_2_10") {
        Request(user, RoomHubMethod::JoinRoom, JoinRandomRoomRequest(lobby, "LudoPlugin", Options(), true));
    }

    // Every queued message, as "connection method Msg/ids" records, taking them.
    std::vector<RoomMessage> Take() { return registry_->TakeMessages(); }

    // The one reply a request produced for `user`: its method and RoomInfo.
    std::pair<std::string, RoomInfo> ReplyTo(const std::string& user) {
        // Takes the whole queue and returns the first match, skipping relayed events and public
        // broadcasts. Replies to other users are lost with it, so a test that needs several must
        // call Take once and search the result itself.
        for (auto& m : Take())
            if (m.connectionId == "c-" + user && m.method != HubClientMethod::EventResponse &&
                m.method != HubClientMethod::OnPublicBroadcast) {
                // If the text does not parse, the method name is still returned, with an empty
                // RoomInfo.
                auto info = json::FromJsonText<RoomInfo>(m.json);
                return {m.method, info ? *info : RoomInfo{}};
            }
        // An empty method name means that no reply was queued for this user.
        return {"", {}};
    }

    RoomInfo RoomOf(const std::string& user) {
        const Room* r = registry_->RoomOfUser(user);
        // Msg stays empty, so the result equals a reply only if that reply carries no message. A
        // user without a room gives an empty RoomInfo.
        return r ? RoomInfo{"", r->LobbyId, r->RoomId} : RoomInfo{};
    }

    // Only builds the envelope; the test has to pass it on. The code travels as decimal text in
    // Method.
    ReceivedEnvelope Event(const RoomInfo& room, int code, std::string data) {
        ReceivedEnvelope e;
        e.Type = RequestType::EVENT;
        e.RoomId = room.RoomId;
        e.LobbyId = room.LobbyId;
        e.Method = std::to_string(code);
        e.DataText = std::move(data);
        return e;
    }

    // The clock and the plug-ins are declared before the registry that is built from them. Members
    // are destroyed in reverse order, so the registry goes first.
    ManualRoomClock clock_;
    RoomPluginRegistry plugins_;
    std::shared_ptr<PluginLog> log_ = std::make_shared<PluginLog>();
    std::unique_ptr<RoomRegistry> registry_;
    std::vector<std::string> seatChanges_;
    int ids_ = 0;
};

}  // namespace ludo::server::test
