#pragma once
// RoomRegistry: the room service's state and rules, as plain single-threaded logic over a
// RoomClock, so tests drive it directly and time only moves when they advance it.
//
// It knows which user each connection announced ("ConnectUser"), the lobbies by name, their
// rooms and seats, and each room's plug-in. Every operation queues the hub calls it answers
// with (TakeMessages); nothing here touches a socket or the disk.
//
// Rules:
//   - A connection acts only as the user it signed in as: ConnectUser is accepted only when
//     the Actor names that user, and rooms, events and broadcasts need a connection that
//     announced its user and is still that user's current connection (the latest ConnectUser
//     of a user wins; an older connection of the same user loses its say).
//   - A user holds at most one seat. Joining another room leaves the old one.
//   - A seat belongs to the user: when the connection drops, the seat is kept for the room's
//     PlayerTtl seconds; ReJoinRoom (or a join of the same room) within that time takes it back.
//     An empty room is closed after its EmptyRoomTtl seconds unless someone joins first.
//   - Events and broadcasts go only into the sender's own room: the envelope's RoomId (and
//     LobbyId, when given) must be that room's, and a payload's "UserId" (a chat's "UserId", an
//     emoji's "FromUserId") must be the sender's. Refusals change nothing.
//
// Threading: one thread (the room logic thread), like its clock and plug-ins.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Result.h"
#include "core/wire/Envelope.h"
#include "core/wire/Rooms.h"
#include "core/wire/RpcLobbyRecords.h"
#include "server/rooms/RoomClock.h"
#include "server/rooms/RoomPlugin.h"
#include "server/rooms/RoomRequests.h"
#include "server/rooms/RoomTypes.h"

namespace ludo::server {

struct RoomRegistryOptions {
    RoomLimits limits;
    // Fresh room and lobby ids; 32 random hex digits when empty.
    std::function<std::string()> newId;
    // A user took a seat (`room` set) or lost it (`room` null): what the stored current game
    // follows. Not called for drops and rejoins, which keep the seat.
    std::function<void(const std::string& userId, const Room* room)> onSeatChanged;
    // Diagnostics: refusal causes, never payloads.
    std::function<void(std::string_view)> log;
};

class RoomRegistry {
public:
    // `clock` and `plugins` must outlive the registry.
    RoomRegistry(RoomClock& clock, const RoomPluginRegistry& plugins, RoomRegistryOptions options = {});
    ~RoomRegistry();
    RoomRegistry(const RoomRegistry&) = delete;
    RoomRegistry& operator=(const RoomRegistry&) = delete;

    // "ConnectUser": `signedInUserId` is the user this connection signed in as (empty: none).
    // Answers "OnConnectUser" or "OnConnectUserFailed".
    void ConnectUser(const std::string& connectionId, const std::string& signedInUserId, const Actor& actor);
    // "JoinRoom", "ReJoinRoom", "LeaveRoom". Answers "OnRoomJoined", "OnRoomJoinFailed",
    // "OnSwitchRoom" or "OnLeaveRoom".
    void HandleRequest(const std::string& connectionId, RoomHubMethod method, const RoomRequest& request);
    // A game event (Type EVENT); an error naming the cause when it was refused.
    Result<void> HandleEvent(const std::string& connectionId, const ReceivedEnvelope& event);
    // A "PublicBroadcast"; relayed as "OnPublicBroadcast" to every connected player of the room.
    Result<void> HandleBroadcast(const std::string& connectionId, const ReceivedBroadcast& broadcast);
    // The connection ended or its user signed out: when it was the user's current connection,
    // the user is offline and its seat (if any) drops.
    void ConnectionEnded(const std::string& connectionId);

    // Runs `work` with the context of a room that still exists (work handed back to the room
    // from elsewhere, such as a storage answer); false when the room is gone.
    bool RunInRoom(std::string_view roomId, const std::function<void(RoomContext&)>& work);
    // True while `userId` holds a seat in room `roomId`.
    bool HasSeat(std::string_view userId, std::string_view roomId) const {
        const Room* room = FindRoom(roomId);
        return room && room->FindPlayer(userId);
    }

    // The hub calls queued since the last take, in order.
    std::vector<RoomMessage> TakeMessages();

    // ---- queries ----
    const Room* FindRoom(std::string_view roomId) const;
    const Room* RoomOfUser(std::string_view userId) const;
    // The connection a user announced last, while it lasts.
    std::optional<std::string> ConnectionOfUser(std::string_view userId) const;
    size_t RoomCount() const { return rooms_.size(); }
    // Seated players by game mode (QUICK counts as "OneGoti", the rest as "Classic").
    OnlinePlayers Counts() const;
    // Players waiting for opponents in open public rooms of a lobby.
    int WaitingAt(std::string_view lobbyName) const;

private:
    class Context;
    struct Slot {
        Room room;
        std::unique_ptr<RoomPlugin> plugin;
        std::unique_ptr<RoomContext> context;  // a Context (RoomEvents.cpp)
        RoomTimerId emptyTimer = 0;
        std::set<RoomTimerId> pluginTimers;
        std::string creatorUserId;
    };
    struct Lobby {
        std::string id;
        std::string name;
        std::vector<std::string> roomIds;  // in creation order
    };
    struct User {
        std::string connectionId;  // empty while offline
        std::string deviceId;
        std::string roomId;        // empty while seated nowhere
    };

    // requests
    void Fail(const std::string& connectionId, std::string_view method, std::string_view message,
              const std::string& lobbyId = {}, const std::string& roomId = {});
    void Reply(const std::string& connectionId, std::string_view method, const Room& room);
    void JoinRandom(const std::string& userId, User& user, const RoomCommand& command);
    void JoinOrCreate(const std::string& userId, User& user, const RoomCommand& command);
    void JoinById(const std::string& userId, User& user, const RoomCommand& command);
    void Rejoin(const std::string& userId, User& user, const RoomCommand& command);
    void Switch(const std::string& userId, User& user, const RoomCommand& command);
    void Leave(const std::string& userId, User& user, const RoomCommand& command);
    Slot* CreateRoom(const std::string& userId, const std::string& connectionId, const RoomCommand& command);
    // Room ids a user created that are still open, oldest first; at the limit the oldest empty
    // one is closed to make way, and with none empty the new room is refused.
    bool MakeWayForRoomOf(const std::string& userId);
    // Seats the user (or gives back the seat it holds) and answers `replyMethod`.
    void Seat(const std::string& userId, User& user, Slot& slot, const TextMap& properties, std::string_view replyMethod,
              LeaveReason leaveOld);
    Result<void> CheckPlayerProperties(const std::string& userId, const TextMap& properties) const;

    // seats and rooms
    void Drop(const std::string& userId, Slot& slot);
    void RemovePlayer(Slot& slot, const std::string& userId, LeaveReason reason);
    void ArmEmptyTimer(Slot& slot);
    void CloseRoom(const std::string& roomId);
    void ForgetIfIdle(const std::string& userId);
    Slot* FindSlot(std::string_view roomId);
    Slot* FindByIds(const RoomCommand& command);
    Lobby* FindLobby(std::string_view name);
    // The user whose current connection this is, or nullptr.
    const std::string* CurrentUser(const std::string& connectionId) const;

    // sending
    std::unique_ptr<RoomContext> MakeContext(Slot& slot);
    void SendToPlayers(const Room& room, const std::string& method, const std::string& json,
                       const std::string* exceptUserId);
    void Queue(const std::string& connectionId, std::string_view method, std::string json);
    std::string NewId();
    void Log(std::string_view text) const;

    RoomClock& clock_;
    const RoomPluginRegistry& plugins_;
    RoomRegistryOptions options_;
    std::unordered_map<std::string, std::unique_ptr<Slot>> rooms_;
    std::unordered_map<std::string, std::vector<std::string>> roomsByCreator_;
    std::map<std::string, Lobby, std::less<>> lobbies_;  // by name
    std::unordered_map<std::string, User> users_;
    std::unordered_map<std::string, std::string> connections_;  // connection id -> user id
    std::vector<RoomMessage> outbox_;
    int classicSeats_ = 0;
    int quickSeats_ = 0;
};

}  // namespace ludo::server
