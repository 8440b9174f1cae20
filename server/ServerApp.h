#pragma once
// ServerApp: the back end in one object, as `ludo-server` runs it. It owns the storage, the
// RPC service, the room service, the HTTP API and the WebServer, and is the hub's host: every
// hub call's one argument is decrypted with the server's cipher and routed —
//   "OnRequestEvent" Type RPC  -> RpcService on a worker, answered with "EventResponse";
//   "OnRequestEvent" Type EVENT, "PublicBroadcast", "ConnectUser", "JoinRoom", "ReJoinRoom",
//   "LeaveRoom"                -> the room service.
// An argument that does not decrypt, parse or fit is refused with an error result and changes
// nothing.
//
// Who a connection is: the RPC service binds a connection to a user by a successful sign-in
// ("loginuser", "registeruser"; the automatic sign-in with the device-bound credential too).
// "ConnectUser" is accepted only for that user, and the room service then takes rooms, events
// and broadcasts of that connection as that user only.
//
// Threading: the hub callbacks run on the WebServer's IO threads and never block. Each
// connection has a queue on the worker pool (an Asio strand) where its calls run in arrival
// order: RPCs (which block on storage) run there, and room calls pass through it on their way
// to the room logic thread, so a "ConnectUser" that follows a sign-in always sees it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "core/crypto/Cipher.h"
#include "server/ServerConfig.h"
#include "server/hub/HubHost.h"
#include "server/rooms/RoomPlugin.h"
#include "server/rpc/OtpSender.h"

namespace ludo::server {

class Storage;
class RoomService;

struct ServerAppOptions {
    int ioThreads = 0;      // WebServer IO threads; 0 = one per hardware thread
    int workerThreads = 0;  // RPC and storage workers; 0 = half the hardware threads, at least 2
    std::function<void(std::string_view)> log;  // one line per call; stderr when empty
    std::shared_ptr<RoomPluginRegistry> plugins;  // "LudoPlugin" = NullRoomPlugin when null
    std::unique_ptr<OtpSender> otpSender;         // MakeOtpSender(config) when null
};

class ServerApp final : public HubHost {
public:
    explicit ServerApp(ServerConfig config, ServerAppOptions options = {});
    ~ServerApp() override;  // Stop()
    ServerApp(const ServerApp&) = delete;
    ServerApp& operator=(const ServerApp&) = delete;

    // Opens DATA_DIR (created if missing) and its database, then listens on ListenAddress:Port.
    // The bound port on success.
    Result<uint16_t> Start();
    // Stops listening, lets running work finish, closes the rooms and the database.
    void Stop();

    uint16_t Port() const;
    const ServerConfig& Config() const;
    const Cipher& GetCipher() const;
    Storage& GetStorage();  // after Start
    RoomService& Rooms();   // after Start
    // True while the user is signed in on a live hub connection.
    bool IsSignedInOnline(std::string_view userId) const;

    // A free TCP port on `address` right now, for a server about to start there (it may be
    // taken again before then; Start reports that).
    static Result<uint16_t> FindFreePort(const std::string& address);

    // HubHost
    void OnConnected(const std::string& connectionId) override;
    void OnDisconnected(const std::string& connectionId, bool stopCalled) override;
    InvokeResult OnInvoke(const std::string& connectionId, const std::string& method,
                          std::vector<std::string> args) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace ludo::server
