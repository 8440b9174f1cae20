// RoomRegistry: game events and broadcasts of a room, the plug-in's context, and the outbox.
#include "core/wire/Constants.h"
#include "core/wire/OnlineRecords.h"
#include "server/rooms/RoomRegistry.h"

namespace ludo::server {

namespace {

// Cuts spaces and tabs at both ends; text of nothing else becomes empty.
std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return std::string(text.substr(b, e - b));
}

// A payload object that names a "UserId" must name the sender.
Result<void> CheckPayloadUser(std::string_view dataText, const std::string& userId) {
    // A payload that claims no user passes: empty text, JSON null, a value that is no object, or a
    // UserId that is missing or null.
    if (dataText.empty() || dataText == "null") return {};
    auto data = json::Parse(dataText);
    if (!data) return MakeError("the payload is not JSON");
    if (!data->is_object()) return {};
    auto it = data->find("UserId");
    if (it == data->end() || it->is_null()) return {};
    if (!it->is_string()) return MakeError("the payload's UserId is not text");
    // Blanks around the name are forgiven, so " u7 " still counts as u7.
    if (Trim(it->get_ref<const std::string&>()) != userId) return MakeError("the payload names another user");
    return {};
}

// Takes the event by value, so the stamping leaves the caller's copy alone. Type and both ids are
// overwritten, whatever the sender or the plug-in had put there.
std::string EventJson(const Room& room, BaseDataModel event) {
    event.Type = RequestType::EVENT;
    event.RoomId = room.RoomId;
    event.LobbyId = room.LobbyId;
    return EnvelopeToJsonText(event);
}

}  // namespace

// ---- the plug-in's view of its room ----------------------------------------------------------

class RoomRegistry::Context final : public RoomContext {
public:
    // Keeps references, which is sound because CreateRoom allocates the Slot on the heap and moves
    // only the pointer to it; the slot's address stays the same until CloseRoom.
    Context(RoomRegistry& registry, Slot& slot) : registry_(registry), slot_(slot) {}

    const Room& GetRoom() const override { return slot_.room; }
    double Now() const override { return registry_.clock_.Now(); }

    void SendEvent(std::string_view userId, const BaseDataModel& event) override {
        const RoomPlayer* player = slot_.room.FindPlayer(userId);
        // Being online is not enough: a user who has reconnected but not yet taken the seat back
        // is still marked as dropped and gets nothing.
        if (!player || !player->Connected) return;
        auto connection = registry_.ConnectionOfUser(userId);
        if (!connection) return;
        registry_.Queue(*connection, HubClientMethod::EventResponse, EventJson(slot_.room, event));
    }

    void SendEventToAll(const BaseDataModel& event) override {
        registry_.SendToPlayers(slot_.room, std::string(HubClientMethod::EventResponse), EventJson(slot_.room, event),
                                nullptr);
    }

    void SendEventToOthers(std::string_view exceptUserId, const BaseDataModel& event) override {
        // SendToPlayers compares through a pointer to a std::string, so the view is copied into
        // one that outlives the call.
        const std::string except(exceptUserId);
        registry_.SendToPlayers(slot_.room, std::string(HubClientMethod::EventResponse), EventJson(slot_.room, event),
                                &except);
    }

    void SendBroadcastToAll(const BroadcastDataModel& broadcast) override {
        BroadcastDataModel out = broadcast;
        out.RoomId = slot_.room.RoomId;
        out.LobbyId = slot_.room.LobbyId;
        registry_.SendToPlayers(slot_.room, std::string(HubClientMethod::OnPublicBroadcast), EnvelopeToJsonText(out),
                                nullptr);
    }

    RoomTimerId Schedule(double seconds, std::function<void(RoomContext&)> callback) override {
        // The callback must know its own timer id, but the id exists only once Schedule has
        // returned. Both share this cell, filled in right after; that works because a clock never
        // runs a callback inside Schedule.
        auto self = std::make_shared<RoomTimerId>(0);
        RoomRegistry* registry = &registry_;
        const std::string roomId = slot_.room.RoomId;
        const RoomTimerId id = registry_.clock_.Schedule(seconds, [registry, roomId, self, callback = std::move(callback)] {
            // The room is looked up again by id, since it may have closed meanwhile. Erasing the
            // id first drops a timer that was cancelled, and takes the running one off the list
            // before the callback schedules or cancels others.
            Slot* slot = registry->FindSlot(roomId);
            if (!slot || slot->pluginTimers.erase(*self) == 0) return;
            callback(*slot->context);
        });
        *self = id;
        slot_.pluginTimers.insert(id);
        return id;
    }

    void Cancel(RoomTimerId id) override {
        // Only ids this room's plug-in scheduled reach the clock, so a plug-in cannot stop a
        // seat's expiry or the empty-room timer by passing their ids.
        if (slot_.pluginTimers.erase(id)) registry_.clock_.Cancel(id);
    }

    void SetOpen(bool open) override { slot_.room.IsOpen = open; }

private:
    RoomRegistry& registry_;
    Slot& slot_;
};

// Context is defined in this file alone, so CreateRoom obtains one through this function.
std::unique_ptr<RoomContext> RoomRegistry::MakeContext(Slot& slot) {
    return std::make_unique<Context>(*this, slot);
}

// ---- events and broadcasts -------------------------------------------------------------------

Result<void> RoomRegistry::HandleEvent(const std::string& connectionId, const ReceivedEnvelope& event) {
    // The checks run from the connection to its user, the user's room, the seat and then the
    // payload. The first one that fails returns its error before the plug-in sees anything.
    if (event.Type != RequestType::EVENT) return MakeError("not an event");
    const std::string* current = CurrentUser(connectionId);
    if (!current) return MakeError("the connection has announced no user");
    // CurrentUser points into connections_, so the name is copied before other code can change
    // that map.
    const std::string userId = *current;
    // The index adds no entry here: CurrentUser returns a name only if users_ already holds it.
    Slot* slot = FindSlot(users_[userId].roomId);
    if (!slot) return MakeError("the user is in no room");
    // The room id must match exactly; the lobby id is compared only when the event carries one.
    if (event.RoomId != slot->room.RoomId || (!event.LobbyId.empty() && event.LobbyId != slot->room.LobbyId))
        return MakeError("the event names another room");
    const RoomPlayer* sender = slot->room.FindPlayer(userId);
    if (!sender || !sender->Connected) return MakeError("the player has not rejoined the room");
    if (!ParseEventMethod(event.Method)) return MakeError("the event code is not a number");
    LUDO_TRY(CheckPayloadUser(event.DataText, userId));

    // A copy, so the plug-in holds no reference into the Players vector, whose elements move when
    // seats come and go.
    const RoomPlayer seat = *sender;
    const EventRelay relay = slot->plugin->OnEvent(*slot->context, seat, event);
    if (relay == EventRelay::None) return {};
    // Built after OnEvent, so whatever the plug-in sent during that call is queued ahead of the
    // relayed event. Message and Status are reset and do not travel from one client to the others.
    BaseDataModel out = event.ToBaseDataModel();
    out.Message.reset();
    out.Status = false;
    SendToPlayers(slot->room, std::string(HubClientMethod::EventResponse), EventJson(slot->room, std::move(out)),
                  relay == EventRelay::Others ? &userId : nullptr);
    return {};
}

Result<void> RoomRegistry::HandleBroadcast(const std::string& connectionId, const ReceivedBroadcast& broadcast) {
    // The same identity, room and seat checks as in HandleEvent, and then the user named inside
    // the record must be the sender too.
    const std::string* current = CurrentUser(connectionId);
    if (!current) return MakeError("the connection has announced no user");
    const std::string userId = *current;
    Slot* slot = FindSlot(users_[userId].roomId);
    if (!slot) return MakeError("the user is in no room");
    if (broadcast.RoomId != slot->room.RoomId || (!broadcast.LobbyId.empty() && broadcast.LobbyId != slot->room.LobbyId))
        return MakeError("the broadcast names another room");
    const RoomPlayer* sender = slot->room.FindPlayer(userId);
    if (!sender || !sender->Connected) return MakeError("the player has not rejoined the room");

    if (broadcast.Method == BroadcastMethod::ChatMessage) {
        auto chat = ReadData<ChatModel>(broadcast);
        if (!chat) return MakeError("the chat message is not a chat record");
        if (Trim(chat->UserId) != userId) return MakeError("the chat message names another user");
    } else if (broadcast.Method == BroadcastMethod::SendEmoji) {
        auto emoji = ReadData<EmojiDataModel>(broadcast);
        if (!emoji) return MakeError("the emoji is not an emoji record");
        if (Trim(emoji->FromUserId) != userId) return MakeError("the emoji names another sender");
    } else {
        return MakeError("unknown broadcast method");
    }

    const RoomPlayer seat = *sender;
    // A broadcast the plug-in holds back is no error: the caller gets success and nothing is
    // queued.
    if (!slot->plugin->OnBroadcast(*slot->context, seat, broadcast)) return {};
    BroadcastDataModel out = broadcast.ToBroadcastDataModel();
    out.RoomId = slot->room.RoomId;
    out.LobbyId = slot->room.LobbyId;
    SendToPlayers(slot->room, std::string(HubClientMethod::OnPublicBroadcast), EnvelopeToJsonText(out), nullptr);
    return {};
}

// Returns false without running the work if the room has closed, so a late result can be dropped
// by its caller.
bool RoomRegistry::RunInRoom(std::string_view roomId, const std::function<void(RoomContext&)>& work) {
    Slot* slot = FindSlot(roomId);
    if (!slot) return false;
    work(*slot->context);
    return true;
}

// ---- the outbox ------------------------------------------------------------------------------

void RoomRegistry::SendToPlayers(const Room& room, const std::string& method, const std::string& json,
                                 const std::string* exceptUserId) {
    // Connections are looked up at send time, so a player who moved to a new connection without
    // losing the seat is reached there. Dropped seats and users without a connection are skipped.
    for (const auto& p : room.Players) {
        if (!p.Connected || (exceptUserId && p.UserId == *exceptUserId)) continue;
        auto u = users_.find(p.UserId);
        if (u == users_.end() || u->second.connectionId.empty()) continue;
        Queue(u->second.connectionId, method, json);
    }
}

// Nothing is sent from here. Messages leave in the order they were queued, which is why the order
// of replies and plug-in calls elsewhere matters.
void RoomRegistry::Queue(const std::string& connectionId, std::string_view method, std::string json) {
    if (connectionId.empty()) return;
    outbox_.push_back({connectionId, std::string(method), std::move(json)});
}

std::vector<RoomMessage> RoomRegistry::TakeMessages() {
    std::vector<RoomMessage> out;
    // Empties the outbox in one step, so each message is handed out once.
    out.swap(outbox_);
    return out;
}

}  // namespace ludo::server
