#pragma once
// ServerManager: the app's one connection to the game server (ServerManager::Instance). It adds
// to SignalRConnection the user-visible reactions (loader "Connecting", the toasts "Disconnected
// from server!" and "Please check internet connection!", the "Tips" dialog with "Reconnect"),
// routes received envelopes by Type to the single RPC handler or game event handler, passes
// broadcasts to the single broadcast handler, and runs the room operations: connect the user,
// join (random, create, by ids), rejoin, switch and leave, keeping the room the user is in as
// ActiveRoom.
//
// Every loader ends: a loader (or data loader) that has blocked the screen for
// ConnectTimeoutSeconds while the connection is not open is taken down with the toast
// ServerUnreachable (silently in offline mode, where no server is expected); what was asked goes
// on in the background (a queued RPC is sent when the connection is back, a late reply lands).
// After an unreachable time-out the reconnect timer's attempts stay quiet (no "Connecting"
// loader) until the connection is open again; requests the user makes still show theirs.
// The start-up screen keeps its own loader logic.
//
// Lives from the first screen to the end of the process (its node is kept across screen loads).
// Each room operation keeps one callback slot: a new operation replaces the previous callback,
// and a reply reaches whatever the slot holds then. A failure inside the RPC reply handler is
// caught so that one bad reply cannot stop the connection. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/wire/GameRecords.h"
#include "net/SignalRConnection.h"

namespace ludo {

class ServerManager : public SignalRConnection {
public:
    using EnvelopeHandler = std::function<void(const BaseDataModel&)>;
    using BroadcastHandler = std::function<void(const BroadcastDataModel&)>;
    using RoomCallback = std::function<void(const RoomInfo&)>;
    // A rejoin that could not even be sent gets no record.
    using RoomFailedCallback = std::function<void(const std::optional<RoomInfo>&)>;

    explicit ServerManager(ClientSettings settings = {});
    ~ServerManager() override;

    // The active server manager, or null.
    static ServerManager* Instance() { return instance_; }

    // User-facing connect (hides the base's, which IsAlive keeps using): without internet the
    // "Tips" dialog (its "Reconnect" button tries again with the same continuations); with it,
    // the loader "Connecting", then the base's Connect.
    void Connect(Callback onConnected, TextCallback onFailed);
    // IsAlive, then the send with ActiveRoom's ids.
    void RaiseEvent(const std::string& method, const json::Json& data, int actionCode, RequestType type);
    void PublicBrodcast(const std::string& method, const json::Json& data);
    using SignalRConnection::PublicBrodcast;
    using SignalRConnection::RaiseEvent;

    // --- single handlers of what arrives ---
    void AttachRpc(EnvelopeHandler handler) { rpcResponse_ = std::move(handler); }
    void DetachRpc() { rpcResponse_ = {}; }
    void AttachEvent(EnvelopeHandler handler) { eventResponse_ = std::move(handler); }
    // Also clears the broadcast handler.
    void DetachEvent() {
        eventResponse_ = {};
        brodcastResponse_ = {};
    }
    void AttachPublicBrodcast(BroadcastHandler handler) { brodcastResponse_ = std::move(handler); }
    void DetachPublicBrodcast() { brodcastResponse_ = {}; }

    // --- room operations ---
    // Registers the user of this connection; sent at once (connect first).
    void ConnectUser(const std::string& userId, Callback onConnected, Callback onFailed);
    // Whether the server accepted ConnectUser on the current connection (a brand-new connection
    // starts anonymous; a resumed one keeps its user).
    bool IsUserAnnounced() const { return userAnnounced_; }
    // Joins a room of the table: RandomJoin (public search), CreateAndJoin; Join sends nothing.
    void JoinGame(const TableInfoModel& table, GameJoinMode mode, RoomCallback onJoined, RoomCallback onFailed,
                  bool isPublicRoom);
    // Joins a known room (a private table by code, a running game).
    void JoinGame(const std::string& lobbyId, const std::string& roomId, const std::string& lobbyName,
                  const std::string& roomName, const std::string& pluginName, RoomCallback onJoined,
                  RoomCallback onFailed);
    // Back into the match's room after a reconnection; shows "Synchronizing game data" once sent.
    void ReJoinRoom(const RoomInfo& room, RoomCallback onJoined, RoomFailedCallback onFailed);
    // Leaves ActiveRoom, or the given room.
    void LeaveRoom(RoomCallback onResponse);
    void LeaveRoom(const std::string& lobbyId, const std::string& roomId, RoomCallback onResponse);
    void SwitchRoom(const std::string& lobbyId, const std::string& roomId, RoomCallback onResponse);

    // The room the user is in. One shared record: the event channel holds the same object, so
    // clearing its ids on a leave or a failed join also stops that room's events there.
    const std::shared_ptr<RoomInfo>& ActiveRoom() const { return activeRoom_; }

    // The room options of a join from a table, and of a join by ids (only PlayerProperties).
    static RoomOptions TableRoomOptions(const TableInfoModel& table);
    static RoomOptions PlayerOnlyRoomOptions();

    // --- callback slots (public: the match and the lobby may also set them directly) ---
    Callback OnConnectedToMaster;
    Callback OnUserConnect;
    Callback OnUserConnectToFailed;
    RoomCallback OnJoinedRoom;
    RoomFailedCallback OnJoinedRoomFailed;
    RoomCallback OnLeaveRoomResponse;
    RoomCallback OnSwitchRoomResponse;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Update() override;
    void OnClosed() override;
    void OnStateChanged(ConnectionState oldState, ConnectionState newState) override;
    void OnUserConnected(const LobbyInfo& info) override;
    void OnConnectUserFailed(const LobbyInfo& info) override;
    void OnRoomJoined(const RoomInfo& room) override;
    void OnRoomJoinFailed(const RoomInfo& room) override;
    void OnSwitchRoom(const RoomInfo& room) override;
    void OnLeaveRoom(const RoomInfo& room) override;

private:
    void RouteEnvelope(const BaseDataModel& envelope);
    void OnInternetStateChange(InternetState state);
    void ClearActiveRoomIds();
    // The loader watchdog (see the class comment), run every frame.
    void EndLongLoaders();

    static inline ServerManager* instance_ = nullptr;

    EnvelopeHandler rpcResponse_;
    EnvelopeHandler eventResponse_;
    BroadcastHandler brodcastResponse_;
    std::shared_ptr<RoomInfo> activeRoom_ = std::make_shared<RoomInfo>();
    ListenerId internetListener_ = 0;
    ListenerId eventListener_ = 0;
    ListenerId broadcastListener_ = 0;
    ListenerId offlineListener_ = 0;
    double blockedSince_ = -1;       // real time the current loader wait began, -1 when none
    bool quietReconnects_ = false;   // set by an unreachable time-out, cleared once connected
    bool userAnnounced_ = false;     // the server accepted ConnectUser on the current connection
};

// Texts the connection shows.
struct ServerManagerText {
    static constexpr const char* Connecting = "Connecting";
    static constexpr const char* Disconnected = "Disconnected from server!";
    static constexpr const char* CheckInternet = "Please check internet connection!";
    static constexpr const char* Tips = "Tips";
    static constexpr const char* Reconnect = "Reconnect";
    static constexpr const char* Synchronizing = "Synchronizing game data";
    static constexpr const char* ServerUnreachable = "Cannot reach the server. Please try again later.";
    static constexpr double ConnectTimeoutSeconds = 10;
};

}  // namespace ludo
