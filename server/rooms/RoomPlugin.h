#pragma once
// RoomPlugin: the game logic that runs in a room, chosen by the "Plugin" name of the request
// that created the room ("LudoPlugin" by default). The room service seats players, keeps
// seats through drops, checks every event's sender and room, and asks the room's plug-in what
// an event does; the plug-in answers through its RoomContext (events to seats, timers) and says
// whether the event itself is relayed.
//
// Threading: every call of a plug-in, and every timer it schedules, runs on the room logic
// thread, one at a time, so a plug-in needs no locks. It must not block (no storage calls; hand
// such work to the host later issues provide). Calls never overlap with another call of the same
// plug-in, also not from inside a RoomContext call: sends are queued and go out after the call.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/wire/Envelope.h"
#include "server/rooms/RoomClock.h"
#include "server/rooms/RoomTypes.h"

namespace ludo::server {

// What a plug-in sees of and does to its room. Valid for the plug-in's lifetime.
class RoomContext {
public:
    virtual ~RoomContext() = default;

    virtual const Room& GetRoom() const = 0;
    virtual double Now() const = 0;

    // A game event to one seated, connected user of this room; RoomId and LobbyId are set to
    // the room's, Type to EVENT. A user without a live seat gets nothing.
    virtual void SendEvent(std::string_view userId, const BaseDataModel& event) = 0;
    // The same to every connected player of the room.
    virtual void SendEventToAll(const BaseDataModel& event) = 0;
    // The same to every connected player but `exceptUserId`.
    virtual void SendEventToOthers(std::string_view exceptUserId, const BaseDataModel& event) = 0;
    // A room broadcast ("OnPublicBroadcast") to every connected player; RoomId and LobbyId are
    // set to the room's. For broadcasts a plug-in holds back and relays later (after a charge).
    virtual void SendBroadcastToAll(const BroadcastDataModel& broadcast) = 0;

    // A callback on this room after `seconds`; dropped when the room closes first.
    virtual RoomTimerId Schedule(double seconds, std::function<void(RoomContext&)> callback) = 0;
    virtual void Cancel(RoomTimerId id) = 0;

    // A closed room takes no new players (random joins skip it); seated players may still rejoin.
    virtual void SetOpen(bool open) = 0;
};

// How an event a player raised travels on after the plug-in has seen it.
enum class EventRelay {
    None,    // nowhere (the plug-in answers by itself, or not at all)
    Room,    // to every connected player of the room, the sender included
    Others,  // to every connected player but the sender
};

class RoomPlugin {
public:
    virtual ~RoomPlugin() = default;

    virtual void OnCreated(RoomContext& room) {}
    virtual void OnPlayerJoined(RoomContext& room, const RoomPlayer& player) {}
    // The user came back to a seat it still held (after a drop, or a repeated join).
    virtual void OnPlayerRejoined(RoomContext& room, const RoomPlayer& player) {}
    // The user's connection is gone; the seat waits PlayerTtl seconds for a rejoin.
    virtual void OnPlayerDropped(RoomContext& room, const RoomPlayer& player) {}
    // The seat has ended; `player` is the seat as it was (already removed from the room).
    virtual void OnPlayerLeft(RoomContext& room, const RoomPlayer& player, LeaveReason reason) {}
    // A game event of a seated player: its RoomId is this room's, any "UserId" of its payload is
    // the sender's, and Method is a decimal code.
    virtual EventRelay OnEvent(RoomContext& room, const RoomPlayer& sender, const ReceivedEnvelope& event) {
        return EventRelay::None;
    }
    // A chat or emoji broadcast of a seated player; false stops it (default: relayed to the room).
    virtual bool OnBroadcast(RoomContext& room, const RoomPlayer& sender, const ReceivedBroadcast& broadcast) {
        return true;
    }
    // The room is going away (empty past its EmptyRoomTtl); sends no longer reach anyone.
    virtual void OnClosing(RoomContext& room) {}
};

// The default room logic until a referee is registered: relays no event and answers nothing.
class NullRoomPlugin final : public RoomPlugin {};

// Room plug-ins by name ("LudoPlugin"). Filled before the service starts; read-only afterwards.
class RoomPluginRegistry {
public:
    using Factory = std::function<std::unique_ptr<RoomPlugin>()>;
    static constexpr std::string_view kDefaultPlugin = kDefaultRoomPlugin;

    // "LudoPlugin" registered with NullRoomPlugin.
    RoomPluginRegistry();

    // Adds or replaces the plug-in of that name.
    void Register(std::string name, Factory factory);
    bool Has(std::string_view name) const;
    // A fresh plug-in, or nullptr for an unknown name.
    std::unique_ptr<RoomPlugin> Create(std::string_view name) const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace ludo::server
