#pragma once
// RoomService: the RoomRegistry on its own logic thread, with real timers.
//
// All rooms are served in order on this one thread (one logic strand for every room): a room
// operation is a few map look-ups, so one thread keeps up with far more traffic than the hub
// carries, and match-making across the rooms of a lobby needs no locks. Plug-ins and their
// timers run here too.
//
// Threading: every method may be called from any thread. Calls made from one thread run in the
// order they were made. The sink runs on the logic thread with the hub calls the registry queued
// in one step (a request or a timer), in order; it must not block (encrypt and hand to
// WebServer::Send). The presence
// queries wait for the logic thread: call them from a worker, never from the logic thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/wire/Envelope.h"
#include "core/wire/Rooms.h"
#include "server/rooms/RoomPlugin.h"
#include "server/rooms/RoomRegistry.h"
#include "server/rpc/RpcService.h"

namespace ludo::server {

struct RoomServiceOptions {
    RoomRegistryOptions registry;  // its callbacks run on the logic thread
    std::function<void(std::vector<RoomMessage>)> sink;
};

class RoomService final : public PresenceSource {
public:
    // `plugins` must outlive the service.
    RoomService(const RoomPluginRegistry& plugins, RoomServiceOptions options);
    ~RoomService() override;  // Stop()

    void Start();
    // Ends the logic thread; calls after this are dropped.
    void Stop();

    void ConnectUser(std::string connectionId, std::string signedInUserId, Actor actor);
    void HandleRequest(std::string connectionId, RoomHubMethod method, RoomRequest request);
    void HandleEvent(std::string connectionId, ReceivedEnvelope event);
    void HandleBroadcast(std::string connectionId, ReceivedBroadcast broadcast);
    void ConnectionEnded(std::string connectionId);

    // Runs `work` on the logic thread in room `roomId` when the room still exists, then sends
    // what it queued. From any thread; never waits.
    void RunInRoom(std::string roomId, std::function<void(RoomContext&)> work);

    // Runs `look` on the logic thread and waits for it (diagnostics and tests).
    void Inspect(const std::function<void(const RoomRegistry&)>& look);

    OnlinePlayers OnlineCounts() override;
    int WaitingAt(std::string_view lobbyName) override;
    bool HasSeat(std::string_view userId, std::string_view roomId) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::server
