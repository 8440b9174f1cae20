// RoomRegistry: users of connections, lobbies, rooms and seats (see RoomRegistry.h). Events,
// broadcasts and the plug-in context are in RoomEvents.cpp.
#include "server/rooms/RoomRegistry.h"

#include "core/crypto/Random.h"
#include "core/wire/Constants.h"

namespace ludo::server {

namespace {

// Cuts line breaks as well as spaces and tabs, since ids arrive here from client text.
std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n')) --e;
    return std::string(text.substr(b, e - b));
}

constexpr std::string_view kJoined = HubClientMethod::OnRoomJoined;
constexpr std::string_view kJoinFailed = HubClientMethod::OnRoomJoinFailed;
constexpr std::string_view kSwitched = HubClientMethod::OnSwitchRoom;
constexpr std::string_view kLeft = HubClientMethod::OnLeaveRoom;

}  // namespace

// The clock and the plug-in table are held by reference, so both must outlive the registry.
RoomRegistry::RoomRegistry(RoomClock& clock, const RoomPluginRegistry& plugins, RoomRegistryOptions options)
    : clock_(clock), plugins_(plugins), options_(std::move(options)) {}

RoomRegistry::~RoomRegistry() {
    // The clock may outlive the registry: no timer of ours may run after this.
    for (auto& [id, slot] : rooms_) {
        // An id of 0 means no timer is set. Empty-room, plug-in and seat timers all capture this
        // registry, so each kind has to be cancelled.
        if (slot->emptyTimer) clock_.Cancel(slot->emptyTimer);
        for (RoomTimerId t : slot->pluginTimers) clock_.Cancel(t);
        for (const auto& p : slot->room.Players)
            if (p.expiry) clock_.Cancel(p.expiry);
    }
}

// ---- connecting users ------------------------------------------------------------------------

void RoomRegistry::ConnectUser(const std::string& connectionId, const std::string& signedInUserId, const Actor& actor) {
    auto fail = [&](std::string_view message) {
        Queue(connectionId, HubClientMethod::OnConnectUserFailed, json::ToJsonText(LobbyInfo{std::string(message), ""}));
    };
    // signedInUserId is the name the sign-in proved, actor.UserId the one the client claims. Both
    // must agree, and a refusal changes neither users_ nor connections_.
    if (signedInUserId.empty()) {
        Log("rooms: ConnectUser before a sign-in on connection " + connectionId);
        return fail(room_msg::kSignInFirst);
    }
    if (Trim(actor.UserId) != signedInUserId) {
        Log("rooms: ConnectUser on connection " + connectionId + " names another user");
        return fail(room_msg::kUnauthorized);
    }
    // The connection announced someone else before: that user goes offline here.
    if (const std::string* previous = CurrentUser(connectionId); previous && *previous != signedInUserId)
        ConnectionEnded(connectionId);

    User& user = users_[signedInUserId];
    // A user has one connection, and the newest wins. Erasing the older one's entry means its
    // later end finds nothing in ConnectionEnded and does not drop the seat now served by the new
    // connection.
    if (!user.connectionId.empty() && user.connectionId != connectionId) connections_.erase(user.connectionId);
    user.connectionId = connectionId;
    // The device id is client text, so at most 128 bytes of it are kept.
    user.deviceId = Trim(actor.DeviceId).substr(0, 128);
    connections_[connectionId] = signedInUserId;
    Queue(connectionId, HubClientMethod::OnConnectUser, json::ToJsonText(LobbyInfo{"", ""}));
}

void RoomRegistry::ConnectionEnded(const std::string& connectionId) {
    auto it = connections_.find(connectionId);
    if (it == connections_.end()) return;
    // Copied before the erase, which destroys the string it comes from.
    const std::string userId = it->second;
    connections_.erase(it);
    auto u = users_.find(userId);
    // If the user has moved to another connection, the end of this one must not touch the seat.
    if (u == users_.end() || u->second.connectionId != connectionId) return;
    u->second.connectionId.clear();
    // A held seat keeps the user entry alive through its roomId. If Drop ends the seat at once,
    // because PlayerTtl is 0, the roomId is empty and ForgetIfIdle removes the entry.
    if (Slot* slot = FindSlot(u->second.roomId)) Drop(userId, *slot);
    ForgetIfIdle(userId);
}

// The pointer leads into connections_ and is good only until that entry goes, so callers copy the
// name before they change seats. A connection that the user has since replaced yields nullptr.
const std::string* RoomRegistry::CurrentUser(const std::string& connectionId) const {
    auto it = connections_.find(connectionId);
    if (it == connections_.end()) return nullptr;
    auto u = users_.find(it->second);
    if (u == users_.end() || u->second.connectionId != connectionId) return nullptr;
    return &it->second;
}

// An entry stays as long as it has a connection or a seat; with neither, nothing refers to it any
// more.
void RoomRegistry::ForgetIfIdle(const std::string& userId) {
    auto u = users_.find(userId);
    if (u != users_.end() && u->second.connectionId.empty() && u->second.roomId.empty()) users_.erase(u);
}

// ---- room requests ---------------------------------------------------------------------------

void RoomRegistry::HandleRequest(const std::string& connectionId, RoomHubMethod method, const RoomRequest& request) {
    // A failed leave is answered with the leave method; failures of every other request, a switch
    // included, go out as a failed join.
    const std::string_view failMethod = method == RoomHubMethod::LeaveRoom ? kLeft : kJoinFailed;
    const std::string* userId = CurrentUser(connectionId);
    if (!userId) return Fail(connectionId, failMethod, room_msg::kConnectFirst);
    auto command = ParseRoomCommand(method, request, options_.limits);
    if (!command) {
        Log("rooms: refused a room request on connection " + connectionId + ": " + command.error());
        return Fail(connectionId, failMethod, command.error());
    }
    const std::string user = *userId;  // the map entry may move while seats change
    // This reference holds for the whole request: ForgetIfIdle erases only users without a
    // connection, and this one was just found through its connection.
    User& entry = users_[user];
    // Leave and Rejoin do not use the properties of the request, so there is nothing to check for
    // them.
    if (command->op != RoomOp::Leave && command->op != RoomOp::Rejoin) {
        if (auto checked = CheckPlayerProperties(user, command->playerProperties); !checked) {
            Log("rooms: refused a join on connection " + connectionId + ": " + checked.error());
            return Fail(connectionId, failMethod, room_msg::kUnauthorized);
        }
    }
    switch (command->op) {
        case RoomOp::JoinRandom: return JoinRandom(user, entry, *command);
        case RoomOp::JoinOrCreate: return JoinOrCreate(user, entry, *command);
        case RoomOp::JoinById: return JoinById(user, entry, *command);
        case RoomOp::Rejoin: return Rejoin(user, entry, *command);
        case RoomOp::Switch: return Switch(user, entry, *command);
        case RoomOp::Leave: return Leave(user, entry, *command);
    }
}

Result<void> RoomRegistry::CheckPlayerProperties(const std::string& userId, const TextMap& properties) const {
    // The profile travels to the room's logic and to other players: it must be the sender's own.
    if (const std::string* profile = FindText(properties, "profile")) {
        auto named = ProfileUserId(*profile);
        if (!named) return MakeError("the profile property is not a profile: " + named.error());
        // A profile that names no user passes; only one naming somebody else is refused.
        if (*named && Trim(**named) != userId) return MakeError("the profile property names another user");
    }
    return {};
}

void RoomRegistry::Fail(const std::string& connectionId, std::string_view method, std::string_view message,
                        const std::string& lobbyId, const std::string& roomId) {
    Queue(connectionId, method, json::ToJsonText(RoomInfo{std::string(message), lobbyId, roomId}));
}

// Success has the same record shape as Fail, with an empty message and the room's real ids.
void RoomRegistry::Reply(const std::string& connectionId, std::string_view method, const Room& room) {
    Queue(connectionId, method, json::ToJsonText(RoomInfo{"", room.LobbyId, room.RoomId}));
}

// Picks among existing rooms and never creates one; if none fits, the client is told so.
void RoomRegistry::JoinRandom(const std::string& userId, User& user, const RoomCommand& command) {
    Lobby* lobby = FindLobby(command.lobbyName);
    if (!lobby) return Fail(user.connectionId, kJoinFailed, room_msg::kNoRoom);
    // Back to the seat the user already holds in this lobby, if any.
    if (Slot* current = FindSlot(user.roomId); current && current->room.LobbyName == command.lobbyName)
        return Seat(userId, user, *current, command.playerProperties, kJoined, LeaveReason::JoinedElsewhere);
    Slot* best = nullptr;
    // CreateRoom appends to roomIds, so this walks from the oldest room to the newest. With open
    // four-seat rooms holding 1, 3 and 3 players, the second is chosen: the strict comparison
    // keeps the first of equals.
    for (const auto& id : lobby->roomIds) {
        Slot* slot = FindSlot(id);
        if (!slot) continue;
        const Room& r = slot->room;
        if (!r.IsPublic || !r.IsOpen || !r.HasFreeSeat() || r.Plugin != command.plugin) continue;
        // The fullest table first, so waiting players meet sooner; the oldest among equals.
        if (!best || r.Players.size() > best->room.Players.size()) best = slot;
    }
    if (!best) return Fail(user.connectionId, kJoinFailed, room_msg::kNoRoom);
    Seat(userId, user, *best, command.playerProperties, kJoined, LeaveReason::JoinedElsewhere);
}

void RoomRegistry::JoinOrCreate(const std::string& userId, User& user, const RoomCommand& command) {
    Slot* slot = nullptr;
    if (Lobby* lobby = FindLobby(command.lobbyName)) {
        for (const auto& id : lobby->roomIds) {
            Slot* s = FindSlot(id);
            if (s && s->room.RoomName == command.roomName) {
                slot = s;
                break;
            }
        }
    }
    if (slot) {
        // A user who already sits here skips the open and free-seat checks, since coming back
        // takes no new seat; otherwise nobody could return to a full or closed table.
        const bool seated = slot->room.FindPlayer(userId) != nullptr;
        if (!seated && !slot->room.IsOpen) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomClosed);
        if (!seated && !slot->room.HasFreeSeat()) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomFull);
        return Seat(userId, user, *slot, command.playerProperties, kJoined, LeaveReason::JoinedElsewhere);
    }
    // On nullptr the failure has already been queued by CreateRoom, so nothing more is sent.
    slot = CreateRoom(userId, user.connectionId, command);
    if (slot) Seat(userId, user, *slot, command.playerProperties, kJoined, LeaveReason::JoinedElsewhere);
}

void RoomRegistry::JoinById(const std::string& userId, User& user, const RoomCommand& command) {
    Slot* slot = FindByIds(command);
    if (!slot) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomNotFound);
    // Same rule as in JoinOrCreate: only a newcomer needs an open room and a free seat.
    const bool seated = slot->room.FindPlayer(userId) != nullptr;
    if (!seated && !slot->room.IsOpen) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomClosed);
    if (!seated && !slot->room.HasFreeSeat()) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomFull);
    Seat(userId, user, *slot, command.playerProperties, kJoined, LeaveReason::JoinedElsewhere);
}

void RoomRegistry::Rejoin(const std::string& userId, User& user, const RoomCommand& command) {
    Slot* slot = FindByIds(command);
    if (!slot) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomNotFound);
    // The seat vanishes from Players when its time runs out, so a missing seat is reported as
    // expired and not replaced by a new one.
    if (!slot->room.FindPlayer(userId)) return Fail(user.connectionId, kJoinFailed, room_msg::kSeatExpired);
    // The empty properties tell Seat to keep those the seat already has.
    Seat(userId, user, *slot, {}, kJoined, LeaveReason::JoinedElsewhere);
}

void RoomRegistry::Switch(const std::string& userId, User& user, const RoomCommand& command) {
    Slot* target = FindByIds(command);
    if (!target) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomNotFound);
    // Switching to the room the user is already in passes without these checks; Seat then just
    // takes the seat back.
    if (user.roomId != target->room.RoomId) {
        if (!target->room.IsOpen) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomClosed);
        if (!target->room.HasFreeSeat()) return Fail(user.connectionId, kJoinFailed, room_msg::kRoomFull);
    }
    // The seat's properties travel with the player.
    TextMap properties = command.playerProperties;
    // Copied before Seat runs, because Seat removes the old seat, properties included, before it
    // adds the new one.
    if (properties.empty())
        if (const Slot* current = FindSlot(user.roomId))
            if (const RoomPlayer* seat = current->room.FindPlayer(userId)) properties = seat->Properties;
    Seat(userId, user, *target, properties, kSwitched, LeaveReason::Switched);
}

void RoomRegistry::Leave(const std::string& userId, User& user, const RoomCommand& command) {
    Slot* slot = FindByIds(command);
    if (!slot || !slot->room.FindPlayer(userId))
        return Fail(user.connectionId, kLeft, room_msg::kNotInRoom, command.lobbyId, command.roomId);
    // The reply is queued while the seat still exists, so the client hears of its own leave before
    // anything the plug-in sends from OnPlayerLeft.
    Reply(user.connectionId, kLeft, slot->room);
    RemovePlayer(*slot, userId, LeaveReason::Left);
}

// True means the user may create another room. With a limit of 3 and two rooms listed that holds
// at once; with three listed, one of them must be closable first.
bool RoomRegistry::MakeWayForRoomOf(const std::string& userId) {
    auto it = roomsByCreator_.find(userId);
    if (it == roomsByCreator_.end() || it->second.size() < static_cast<size_t>(options_.limits.roomsPerUser)) return true;
    // A room where nobody else sits gives way (its creator, if there, is about to move anyway).
    for (const auto& id : it->second) {
        const Slot* s = FindSlot(id);
        const auto& players = s ? s->room.Players : std::vector<RoomPlayer>{};
        if (s && (players.empty() || (players.size() == 1 && players.front().UserId == userId))) {
            // The id is copied because CloseRoom erases that very string from the list being
            // walked. Returning right away matters for the same reason: the loop cannot go on over
            // a changed list.
            CloseRoom(std::string(id));  // takes it off the creator's list
            return true;
        }
    }
    return false;
}

// Returns nullptr only after queuing the failure itself, so callers stay silent. All checks come
// before the lobby is touched, so a refused request leaves no half-made room or empty lobby
// behind.
RoomRegistry::Slot* RoomRegistry::CreateRoom(const std::string& userId, const std::string& connectionId,
                                             const RoomCommand& command) {
    // One user must not fill the server's room table: each keeps a few rooms of their own.
    if (!MakeWayForRoomOf(userId)) {
        Log("rooms: refused a room: the user's room limit is reached");
        Fail(connectionId, kJoinFailed, room_msg::kTooManyRooms);
        return nullptr;
    }
    if (rooms_.size() >= options_.limits.maxRooms) {
        Log("rooms: the room limit is reached");
        Fail(connectionId, kJoinFailed, room_msg::kBusy);
        return nullptr;
    }
    // Made ahead of the room, so an unknown name is refused while there is still nothing to undo.
    auto plugin = plugins_.Create(command.plugin);
    if (!plugin) {
        Fail(connectionId, kJoinFailed, room_msg::kUnknownPlugin);
        return nullptr;
    }
    // Without a TableInfo property the room is CLASSIC and the table suggests no seat count.
    GameMode mode = GameMode::CLASSIC;
    int tableSeats = 0;
    if (const std::string* table = FindText(command.customRoomProperties, "TableInfo")) {
        auto read = TableGameMode(*table, &tableSeats);
        if (!read) {
            Log("rooms: refused a TableInfo that is not a table record: " + read.error());
            Fail(connectionId, kJoinFailed, room_msg::kBadOptions);
            return nullptr;
        }
        mode = *read;
    }
    // The request wins over the table, and 4 is the fallback. A request of 3 with a table of 2
    // gives 3, a request of 0 with a table of 2 gives 2, and 0 with 0 gives 4.
    int seats = command.maxPlayers ? command.maxPlayers : tableSeats ? tableSeats : 4;
    if (seats < 2 || seats > 4) {
        Fail(connectionId, kJoinFailed, room_msg::kBadOptions);
        return nullptr;
    }

    auto& lobby = lobbies_[command.lobbyName];
    // An empty id marks an entry the lookup has just created; an existing lobby keeps its id.
    if (lobby.id.empty()) {
        lobby.id = NewId();
        lobby.name = command.lobbyName;
    }
    auto slot = std::make_unique<Slot>();
    Room& room = slot->room;
    room.RoomId = NewId();
    room.RoomName = command.roomName;
    room.LobbyId = lobby.id;
    room.LobbyName = lobby.name;
    room.Plugin = command.plugin;
    room.IsPublic = command.isPublic;
    room.MaxPlayers = seats;
    room.PlayerTtl = command.playerTtl;
    // The client's wish is capped: with a maximum of 60 seconds, 600 becomes 60 and 20 stays 20.
    room.EmptyRoomTtl = std::min(command.emptyRoomTtl, options_.limits.maxEmptyRoomTtlSeconds);
    room.CustomRoomProperties = command.customRoomProperties;
    room.Mode = mode;
    room.CreatedAt = clock_.Now();
    slot->plugin = std::move(plugin);
    // The context refers to the slot, so it is made once the slot is at its lasting place on the
    // heap.
    slot->context = MakeContext(*slot);
    slot->creatorUserId = userId;
    roomsByCreator_[userId].push_back(room.RoomId);
    lobby.roomIds.push_back(room.RoomId);
    // Taken before the move below, which leaves the local pointer empty.
    Slot* raw = slot.get();
    rooms_.emplace(room.RoomId, std::move(slot));
    // Called last, when the room can be found by id, so timers set in OnCreated will find it.
    // Nobody is seated yet, so events sent from there reach no one.
    raw->plugin->OnCreated(*raw->context);
    return raw;
}

// Every successful join, rejoin and switch ends here. The caller has already checked that a
// newcomer may enter; this function does not look at IsOpen or at free seats again.
void RoomRegistry::Seat(const std::string& userId, User& user, Slot& slot, const TextMap& properties,
                        std::string_view replyMethod, LeaveReason leaveOld) {
    Room& room = slot.room;
    // A user holds one seat at a time, so the old room's plug-in sees the player leave before the
    // new room's sees the join. RemovePlayer also clears user.roomId.
    if (!user.roomId.empty() && user.roomId != room.RoomId)
        if (Slot* old = FindSlot(user.roomId)) RemovePlayer(*old, userId, leaveOld);
    // Stopped before seating, so the room cannot be closed under its new player; the 0 lets
    // ArmEmptyTimer set a fresh timer later.
    if (slot.emptyTimer) {
        clock_.Cancel(slot.emptyTimer);
        slot.emptyTimer = 0;
    }
    for (auto& p : room.Players) {
        if (p.UserId != userId) continue;
        // The seat is still the user's: take it back.
        if (p.expiry) clock_.Cancel(p.expiry);
        p.expiry = 0;
        p.Connected = true;
        // Empty properties mean no change, which Rejoin relies on.
        if (!properties.empty()) p.Properties = properties;
        Reply(user.connectionId, replyMethod, room);
        // The plug-in gets a copy, and the return ends the loop, so p is not used after the call.
        const RoomPlayer seat = p;
        slot.plugin->OnPlayerRejoined(*slot.context, seat);
        return;
    }
    RoomPlayer seat;
    seat.UserId = userId;
    seat.Properties = properties;
    seat.JoinedAt = clock_.Now();
    // The seat, the user's roomId and the seat count for the mode change together here, and
    // RemovePlayer takes all three back.
    room.Players.push_back(seat);
    user.roomId = room.RoomId;
    (room.Mode == GameMode::QUICK ? quickSeats_ : classicSeats_)++;
    // The listener gets the room on a new seat and nullptr when one ends. A seat taken back is no
    // change and is not reported.
    if (options_.onSeatChanged) options_.onSeatChanged(userId, &room);
    // The reply first: the client takes the room's events only once it knows it is in.
    Reply(user.connectionId, replyMethod, room);
    slot.plugin->OnPlayerJoined(*slot.context, seat);
}

// ---- seats and rooms -------------------------------------------------------------------------

void RoomRegistry::Drop(const std::string& userId, Slot& slot) {
    for (auto& p : slot.room.Players) {
        // A seat that is already down is skipped, so a second drop cannot set a second expiry
        // timer.
        if (p.UserId != userId || !p.Connected) continue;
        p.Connected = false;
        p.DroppedAt = clock_.Now();
        const std::string roomId = slot.room.RoomId;
        // With no time to wait the seat ends at once, and the plug-in gets OnPlayerLeft but no
        // OnPlayerDropped. The return is needed because p has been erased.
        if (slot.room.PlayerTtl <= 0) {
            RemovePlayer(slot, userId, LeaveReason::Expired);
            return;
        }
        // The callback keeps ids and not p, as the vector may have shifted by then. With a
        // PlayerTtl of 30, a drop at 100 ends the seat at 130, unless Seat cancels the timer
        // first.
        p.expiry = clock_.Schedule(slot.room.PlayerTtl, [this, roomId, userId] {
            Slot* s = FindSlot(roomId);
            if (!s) return;
            for (auto& seat : s->room.Players) {
                if (seat.UserId != userId) continue;
                // This timer is the one running, so its id is cleared before RemovePlayer could
                // try to cancel it.
                seat.expiry = 0;
                if (!seat.Connected) {
                    RemovePlayer(*s, userId, LeaveReason::Expired);
                    // The seat may have been the last thing keeping the user entry. A user who is
                    // online again without having rejoined has a connection and stays.
                    ForgetIfIdle(userId);
                }
                // RemovePlayer has erased an element of the vector this loop walks, so it must
                // stop here.
                return;
            }
        });
        const RoomPlayer seat = p;
        slot.plugin->OnPlayerDropped(*slot.context, seat);
        return;
    }
}

void RoomRegistry::RemovePlayer(Slot& slot, const std::string& userId, LeaveReason reason) {
    auto& players = slot.room.Players;
    for (auto it = players.begin(); it != players.end(); ++it) {
        if (it->UserId != userId) continue;
        if (it->expiry) clock_.Cancel(it->expiry);
        // Moved out before the erase, since the plug-in is still to be shown the seat as it was.
        RoomPlayer seat = std::move(*it);
        seat.expiry = 0;
        players.erase(it);
        (slot.room.Mode == GameMode::QUICK ? quickSeats_ : classicSeats_)--;
        auto u = users_.find(userId);
        // Cleared only if it still names this room, so a seat held elsewhere is not lost.
        if (u != users_.end() && u->second.roomId == slot.room.RoomId) u->second.roomId.clear();
        if (options_.onSeatChanged) options_.onSeatChanged(userId, nullptr);
        // Comes after the bookkeeping, so the plug-in finds the room without the player and the
        // seat free.
        slot.plugin->OnPlayerLeft(*slot.context, seat, reason);
        if (players.empty()) ArmEmptyTimer(slot);
        return;
    }
}

void RoomRegistry::ArmEmptyTimer(Slot& slot) {
    // One timer per room is enough; a pending one keeps its due time.
    if (slot.emptyTimer) return;
    const std::string roomId = slot.room.RoomId;
    // Closing waits for a timer turn even at 0 s, so a caller never sees its room vanish.
    slot.emptyTimer = clock_.Schedule(slot.room.EmptyRoomTtl, [this, roomId] {
        Slot* s = FindSlot(roomId);
        if (!s) return;
        // Cleared first, as this timer has fired and CloseRoom would otherwise cancel it.
        s->emptyTimer = 0;
        if (s->room.Players.empty()) CloseRoom(roomId);
    });
}

void RoomRegistry::CloseRoom(const std::string& roomId) {
    auto it = rooms_.find(roomId);
    if (it == rooms_.end()) return;
    Slot& slot = *it->second;
    // Runs while the room is still registered and its context works. Timers the plug-in sets here
    // land in pluginTimers and are cancelled by the next line, so this order matters.
    slot.plugin->OnClosing(*slot.context);
    for (RoomTimerId t : slot.pluginTimers) clock_.Cancel(t);
    if (slot.emptyTimer) clock_.Cancel(slot.emptyTimer);
    for (const auto& p : slot.room.Players) {
        if (p.expiry) clock_.Cancel(p.expiry);
        auto u = users_.find(p.UserId);
        // MakeWayForRoomOf can close a room with its creator still seated; without this the user
        // would point at a room that no longer exists.
        if (u != users_.end() && u->second.roomId == roomId) u->second.roomId.clear();
    }
    if (auto created = roomsByCreator_.find(slot.creatorUserId); created != roomsByCreator_.end()) {
        // Frees one of the creator's places under the limit; an empty list is removed, so the map
        // holds only users with rooms.
        std::erase(created->second, roomId);
        if (created->second.empty()) roomsByCreator_.erase(created);
    }
    auto lobby = lobbies_.find(slot.room.LobbyName);
    // Keeps the slot, its plug-in and its context alive until the function returns, so they are
    // destroyed only after the room is out of rooms_ and off its lobby's list.
    std::unique_ptr<Slot> gone = std::move(it->second);
    rooms_.erase(it);
    if (lobby != lobbies_.end()) {
        auto& ids = lobby->second.roomIds;
        std::erase(ids, roomId);
        // A lobby lives as long as it has rooms, so client-chosen names cannot pile up.
        if (ids.empty()) lobbies_.erase(lobby);
    }
}

RoomRegistry::Slot* RoomRegistry::FindSlot(std::string_view roomId) {
    // Users without a room carry an empty roomId, so callers can pass it on unchecked and get
    // nullptr.
    if (roomId.empty()) return nullptr;
    auto it = rooms_.find(std::string(roomId));
    return it == rooms_.end() ? nullptr : it->second.get();
}

RoomRegistry::Slot* RoomRegistry::FindByIds(const RoomCommand& command) {
    // The room id decides if there is one, and a lobby id sent along must then match too. Without
    // it the room is sought by lobby name and room name, and the oldest match is returned.
    if (!command.roomId.empty()) {
        Slot* slot = FindSlot(command.roomId);
        if (!slot || (!command.lobbyId.empty() && slot->room.LobbyId != command.lobbyId)) return nullptr;
        return slot;
    }
    // A private table joined by its code: lobby and room name.
    Lobby* lobby = FindLobby(command.lobbyName);
    if (!lobby) return nullptr;
    for (const auto& id : lobby->roomIds)
        if (Slot* slot = FindSlot(id); slot && slot->room.RoomName == command.roomName) return slot;
    return nullptr;
}

RoomRegistry::Lobby* RoomRegistry::FindLobby(std::string_view name) {
    // Looks up without adding, unlike the index in CreateRoom, so asking for an unknown lobby
    // leaves no entry.
    auto it = lobbies_.find(name);
    return it == lobbies_.end() ? nullptr : &it->second;
}

std::string RoomRegistry::NewId() {
    // Serves rooms and lobbies alike; a generator given in the options goes before the random one.
    if (options_.newId) return options_.newId();
    auto hex = RandomHex(16);
    if (hex) return *hex;
    // The generator failing is fatal for tokens, not for room names: fall back to a counter.
    static std::uint64_t counter = 0;
    // Gives room-1, room-2 and so on; the counter is static, so two registries in one process do
    // not repeat each other's numbers.
    return "room-" + std::to_string(++counter);
}

void RoomRegistry::Log(std::string_view text) const {
    // The log function is optional; without one the text is dropped.
    if (options_.log) options_.log(text);
}

// ---- queries ---------------------------------------------------------------------------------

const Room* RoomRegistry::FindRoom(std::string_view roomId) const {
    auto it = rooms_.find(std::string(roomId));
    return it == rooms_.end() ? nullptr : &it->second->room;
}

// A dropped player whose seat still waits counts as being in the room.
const Room* RoomRegistry::RoomOfUser(std::string_view userId) const {
    auto u = users_.find(std::string(userId));
    return u == users_.end() ? nullptr : FindRoom(u->second.roomId);
}

std::optional<std::string> RoomRegistry::ConnectionOfUser(std::string_view userId) const {
    auto u = users_.find(std::string(userId));
    // A user may be known only through a held seat, with no connection; that gives nullopt, just
    // like an unknown user.
    if (u == users_.end() || u->second.connectionId.empty()) return std::nullopt;
    return u->second.connectionId;
}

OnlinePlayers RoomRegistry::Counts() const {
    // Classic first, then quick. Seats are counted, not connections, so a dropped player counts
    // until the seat ends.
    return {std::to_string(classicSeats_), std::to_string(quickSeats_)};
}

int RoomRegistry::WaitingAt(std::string_view lobbyName) const {
    auto lobby = lobbies_.find(lobbyName);
    if (lobby == lobbies_.end()) return 0;
    int waiting = 0;
    for (const auto& id : lobby->second.roomIds) {
        const Room* r = FindRoom(id);
        // Only rooms a random join could enter are counted. Open public four-seat rooms with 1, 3
        // and 4 players give 4, because the full one adds nothing.
        if (r && r->IsPublic && r->IsOpen && r->HasFreeSeat()) waiting += static_cast<int>(r->Players.size());
    }
    return waiting;
}

}  // namespace ludo::server
