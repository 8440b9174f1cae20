#pragma once
// SignalRConnection: the app's hub client for the game server. It owns the SignalR connection
// (hub "Event"), encrypts and sends envelopes and room requests, registers the server-to-client
// methods, decrypts and parses what arrives and raises the class-wide events below. It also
// keeps the connection up: a reconnect timer while the connection is closed (1 s, then every
// 5 s) and a watch on the device's network reachability (checked every frame).
//
// Every send should go through IsAlive first: it keeps ONE pending "connected" continuation, so
// of several sends made while the connection is being re-established only the last one runs.
// Nothing is queued here; the RPC layer keeps its own pending list.
//
// A message that does not decrypt or parse is dropped (one log line); it reaches no handler and
// does not end the connection.
//
// ServerManager derives from it and adds the user-visible reactions. Main thread only: the hub
// client delivers its notifications through the frame loop's inbox. Warning: continuations and
// event listeners run from inside notifications; they must not destroy this object.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/Json.h"
#include "core/wire/Enums.h"
#include "core/wire/Envelope.h"
#include "core/wire/Rooms.h"
#include "net/ClientSettings.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"

namespace ludo {

class HubConnection;

class SignalRConnection : public ui::Behaviour {
public:
    using Callback = std::function<void()>;
    using TextCallback = std::function<void(const std::string&)>;

    explicit SignalRConnection(ClientSettings settings = {});
    ~SignalRConnection() override;

    // --- class-wide events (any number of listeners) ---
    static inline Event<const BaseDataModel&> EventResponse;
    static inline Event<const BroadcastDataModel&> BrodcastResponse;
    // Reachability lost (repeated every 5 s while lost) or regained.
    static inline Event<InternetState> InternetStateChange;
    // The connection is open again after it was lost.
    static inline Event<> ReconnectedToServer;
    // Every state change of the connection, except in offline mode.
    static inline Event<SignalRConnection*, ConnectionState, ConnectionState> ConnectionStateChanged;

    // Builds the connection for the current address (run when the object becomes active; again
    // after the address changed). Drops the old connection without notifications.
    void ConfigureServer();
    // Opens the connection; onConnected runs once it is open (at once when it already is).
    void Connect(Callback onConnected, TextCallback onFailed);
    // Makes sure the connection is usable, then runs onConnected (see the class comment).
    void IsAlive(Callback onConnected, TextCallback onFailed);
    // Closes the connection; onDisconnected runs when it is closed (at once when it already is).
    virtual void Disconnect(Callback onDisconnected);

    // Sends a BaseDataModel of the room through "OnRequestEvent" (fire and forget).
    virtual void RaiseEvent(const RoomInfo& room, const std::string& method, const json::Json& data, int actionCode,
                            RequestType type);
    // Sends a BroadcastDataModel of the room through "PublicBroadcast".
    void PublicBrodcast(const RoomInfo& room, const std::string& method, const json::Json& data);

    // --- room requests (sent at once; callers make sure the connection is alive) ---
    void ConnectUser(const Actor& actor);
    void JoinRandomRoom(const std::string& lobbyName, const std::string& pluginName, const RoomOptions& roomOptions,
                        bool isPublicRoom);
    void JoinOrCreateRoom(const std::string& lobbyName, const std::string& roomName, const std::string& pluginName,
                          const RoomOptions& roomOptions, bool isPublicRoom);
    void JoinRoom(const std::string& lobbyId, const std::string& roomId, const std::string& pluginName,
                  const std::string& lobbyName, const std::string& roomName, const RoomOptions& roomOptions);
    void SendReJoinRoom(const std::string& lobbyId, const std::string& roomId);
    void SendSwitchRoom(const std::string& lobbyId, const std::string& roomId);
    void SendLeaveRoom(const std::string& lobbyId, const std::string& roomId);

    virtual void ClearBuffer();
    ConnectionState GetConnectionState() const;
    bool IsDisconnected() const { return isDisconnected_; }
    bool IsOfflineMode() const { return offlineMode_; }
    // On: disconnects at once, stops watching the network and reconnecting. Off: nothing until
    // the next Connect or IsAlive.
    void SetIsOfflineMode(bool offline);
    bool IsDisconnectToInternet() const { return disconnectedFromInternet_; }
    // The address with surrounding white space removed.
    std::string ServerAddress() const;
    void SetServerAddress(std::string address) { settings_.ServerAddress = std::move(address); }
    bool IsAllowHttp() const { return settings_.IsAllowHttp; }
    void SetIsAllowHttp(bool allow) { settings_.IsAllowHttp = allow; }
    const ClientSettings& Settings() const { return settings_; }
    // The hub URL built by the last ConfigureServer.
    const std::string& ConnectionUrl() const { return url_; }

    // Notified of connection errors when set (diagnostics).
    TextCallback OnErrorOccured;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDestroy() override;

    // Connection notifications, on the main thread.
    virtual void OnConnected();
    virtual void OnClosed();
    virtual void OnError(const std::string& error);
    virtual void OnReconnecting() {}
    virtual void OnReconnected();
    virtual void OnStateChanged(ConnectionState oldState, ConnectionState newState);
    // Replies of the room service.
    virtual void OnUserConnected(const LobbyInfo& info) {}
    virtual void OnConnectUserFailed(const LobbyInfo& info) {}
    virtual void OnRoomJoined(const RoomInfo& room) {}
    virtual void OnRoomJoinFailed(const RoomInfo& room) {}
    virtual void OnSwitchRoom(const RoomInfo& room) {}
    virtual void OnLeaveRoom(const RoomInfo& room) {}

    // The reconnect timer's work (1 s after the close, then every 5 s while closed).
    void OnCloseReconnect();
    // The lost-network timer's work: raises InternetStateChange(Disconnect).
    void InternetConnectionToast();

private:
    void RegisterServerMethods();
    void Invoke(std::string_view hubMethod, const std::string& plainJson);
    // Runs the pending continuation of that slot once and clears it.
    static void RunOnce(Callback& slot);

    ClientSettings settings_;
    std::string url_;
    std::unique_ptr<HubConnection> signalR_;
    bool offlineMode_ = false;
    bool disconnectedFromInternet_ = false;
    bool isDisconnected_ = false;
    Callback onConnected_;
    TextCallback onFailedToConnect_;
    Callback onDisconnected_;
};

}  // namespace ludo
