/*
 * Adds the app's behaviour to SignalRConnection: loaders and toasts for the connection state,
 * routing of incoming envelopes to the event or RPC handler, and the room operations. Room
 * requests store their callbacks in member slots and send through IsAlive; the reply handlers
 * further down run whatever the slots then hold, so a newer request of the same kind replaces the
 * older callbacks. activeRoom_ is shared by sending and receiving: a join replaces it, while a
 * failed join, a switch or a leave empties its ids. Update also limits how long a loader may block
 * the screen while the server is out of reach.
 */
#include "net/ServerManager.h"

#include <exception>
#include <utility>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/LoaderDialogController.h"
#include "app/PreferenceManager.h"
#include "net/NetApp.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo {

ServerManager::ServerManager(ClientSettings settings) : SignalRConnection(std::move(settings)) {}

ServerManager::~ServerManager() {
    // OnEnable of another manager may have taken over instance_ already, so only the manager that
    // still holds it clears it.
    if (instance_ == this) instance_ = nullptr;
}

void ServerManager::Awake() {
    // One connection for the whole run: the node survives screen loads.
    if (auto* screens = ScreenManager::CurrentOrNull()) screens->DontDestroyOnLoad(GetNode());
}

// The listeners registered here capture this, so each handle is kept for OnDisable to remove.
void ServerManager::OnEnable() {
    SignalRConnection::OnEnable();
    instance_ = this;
    internetListener_ = InternetStateChange.AddListener([this](InternetState state) { OnInternetStateChange(state); });
    eventListener_ = EventResponse.AddListener([this](const BaseDataModel& envelope) { RouteEnvelope(envelope); });
    // The handler is copied before it is called, so it may replace brodcastResponse_ while it
    // runs. The other slots in this class are called the same way.
    broadcastListener_ = BrodcastResponse.AddListener([this](const BroadcastDataModel& broadcast) {
        if (auto handler = brodcastResponse_) handler(broadcast);
    });
    offlineListener_ = ApplicationManager::OnOfflineModeChanged.AddListener([this](bool offline) { SetIsOfflineMode(offline); });
    // The listener hears only later changes, so an offline mode that was already on has to be
    // applied by hand.
    if (ApplicationManager::IsOfflineMode()) SetIsOfflineMode(true);
}

void ServerManager::OnDisable() {
    InternetStateChange.RemoveListener(internetListener_);
    EventResponse.RemoveListener(eventListener_);
    BrodcastResponse.RemoveListener(broadcastListener_);
    ApplicationManager::OnOfflineModeChanged.RemoveListener(offlineListener_);
}

void ServerManager::Connect(Callback onConnected, TextCallback onFailed) {
    if (!NetApp::GetInternetStatus()) {
        // Without internet neither callback runs yet. The dialog's reconnect button calls Connect
        // again with the same callbacks, as often as needed.
        NetApp::ShowInfoDialog(ServerManagerText::Tips, ServerManagerText::CheckInternet, ServerManagerText::Reconnect,
                               [this, onConnected, onFailed] { Connect(onConnected, onFailed); }, true);
        return;
    }
    NetApp::ShowLoader(ServerManagerText::Connecting);
    SignalRConnection::Connect(std::move(onConnected), std::move(onFailed));
}

void ServerManager::RaiseEvent(const std::string& method, const json::Json& data, int actionCode, RequestType type) {
    // The action copies its arguments so that it can run after this call has returned. activeRoom_
    // is read only when it runs, so the event goes to the room active at that moment.
    IsAlive([this, method, data, actionCode, type] { RaiseEvent(*activeRoom_, method, data, actionCode, type); }, {});
}

void ServerManager::PublicBrodcast(const std::string& method, const json::Json& data) {
    IsAlive([this, method, data] { PublicBrodcast(*activeRoom_, method, data); }, {});
}

// ---- receiving ------------------------------------------------------------------------------

void ServerManager::RouteEnvelope(const BaseDataModel& envelope) {
    switch (envelope.Type) {
        case RequestType::EVENT:
            if (auto handler = eventResponse_) handler(envelope);
            return;
        case RequestType::RPC:
            if (auto handler = rpcResponse_) {
                // A reply handler that throws costs only its own reply. Without the catch the
                // exception would travel back into the code that raised EventResponse. Events in
                // the branch above have no such guard.
                try {
                    handler(envelope);
                } catch (const std::exception& e) {
                    LogLine("rpc: reply \"" + envelope.Method + "\" dropped: " + e.what());
                } catch (...) {
                    LogLine("rpc: reply \"" + envelope.Method + "\" dropped");
                }
            }
            return;
    }
}

void ServerManager::OnInternetStateChange(InternetState state) {
    if (state != InternetState::Disconnect || IsOfflineMode()) return;
    // Once EndLongLoaders has given up on a wait, further drops show only the toast and do not
    // block the screen again.
    if (!quietReconnects_) NetApp::ShowLoader(ServerManagerText::Connecting);
    NetApp::ShowToast(ServerManagerText::CheckInternet);
}

void ServerManager::Update() {
    // The base class goes first, so the loader check sees the connection state this frame's update
    // has left.
    SignalRConnection::Update();
    EndLongLoaders();
}

void ServerManager::EndLongLoaders() {
    auto* dialogs = ApplicationDialogManager::Instance;
    const LoaderDialogController* loader = dialogs ? dialogs->LoaderDialog() : nullptr;
    const DataLoaderDialogController* dataLoader = dialogs ? dialogs->DataLoaderDialog() : nullptr;
    // Without a dialog manager both pointers are null and blocked is false, so the method returns
    // below. That is why dialogs can be used unchecked further down.
    const bool blocked = (loader && loader->IsShown()) || (dataLoader && dataLoader->IsShown());
    // Waiting on an open connection is the server's to answer; the start-up screen has its own.
    if (!blocked || GetConnectionState() == ConnectionState::Connected ||
        ApplicationDialogManager::CurrentScreen() == Constant::SCENE_SPLASH) {
        // The value -1 means that no wait is being timed. One frame without a loader, or with an
        // open connection, makes the next wait start from zero.
        blockedSince_ = -1;
        return;
    }
    const double now = Time().realtimeSinceStartup;
    // The clock starts in the first blocked frame. A wait first seen at 40 s ends in the first
    // frame at or after 40 + ConnectTimeoutSeconds.
    if (blockedSince_ < 0) blockedSince_ = now;
    if (now - blockedSince_ < ServerManagerText::ConnectTimeoutSeconds) return;
    blockedSince_ = -1;
    dialogs->HideLoader();
    dialogs->HideDataLoader();
    // In offline mode the loaders still go, but an unreachable server is no news there, so no
    // toast appears and the quiet flag stays as it was.
    if (IsOfflineMode()) return;
    // From here until the next Connected state, OnInternetStateChange and OnStateChanged raise no
    // loader, so retries go on without blocking the screen.
    quietReconnects_ = true;
    LogLine("server: the loader ended: the server cannot be reached");
    NetApp::ShowToast(ServerManagerText::ServerUnreachable);
}

void ServerManager::OnClosed() {
    // The test comes before the base call, so it sees the state as it was before the base class
    // handled the closing.
    if (!IsDisconnected() && !IsOfflineMode()) NetApp::ShowToast(ServerManagerText::Disconnected);
    SignalRConnection::OnClosed();
}

void ServerManager::OnStateChanged(ConnectionState oldState, ConnectionState newState) {
    SignalRConnection::OnStateChanged(oldState, newState);
    if (newState == ConnectionState::Connected) quietReconnects_ = false;
    // A fresh connection has not announced its user yet, so the flag is cleared until
    // OnUserConnected sets it. Going from Reconnecting to Connected keeps it.
    if (newState == ConnectionState::Connected && oldState != ConnectionState::Reconnecting) userAnnounced_ = false;
    if (newState != ConnectionState::Connected && !IsOfflineMode() && !quietReconnects_)
        NetApp::ShowLoader(ServerManagerText::Connecting);
}

// ---- room operations ------------------------------------------------------------------------

void ServerManager::ConnectUser(const std::string& userId, Callback onConnected, Callback onFailed) {
    // Both slots are filled before the request is sent, so OnUserConnected or OnConnectUserFailed
    // finds the callbacks of this call.
    OnUserConnect = std::move(onConnected);
    OnUserConnectToFailed = std::move(onFailed);
    Actor actor;
    actor.UserId = userId;
    actor.IpAddress = NetApp::IpAddress();
    actor.DeviceId = NetApp::GetDeviceId();
    SignalRConnection::ConnectUser(actor);
}

RoomOptions ServerManager::PlayerOnlyRoomOptions() {
    // value_or gives a copy, so clearing the Pin below does not touch the stored profile. With no
    // stored profile a default one is sent.
    UserProfileModel profile = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    profile.Pin.clear();  // the other players' clients receive these properties
    // Enums are written as numbers in both texts, and TableRoomOptions does the same for
    // TableInfo. Whoever reads these properties has to expect that form.
    const json::WriteOptions engine{json::EnumStyle::Number};
    RoomOptions options;
    options.PlayerProperties = TextMap{{"profile", json::ToJsonText(profile, engine)},
                                       {"HudData", json::ToJsonText(PreferenceManager::GetHudData(), engine)}};
    return options;
}

RoomOptions ServerManager::TableRoomOptions(const TableInfoModel& table) {
    RoomOptions options = PlayerOnlyRoomOptions();
    options.PlayerTtl = table.PlayerTTL;
    options.EmptyRoomTtl = table.RoomTTL;
    options.MaxPlayers = table.MaxPlayer;
    options.CustomRoomProperties =
        TextMap{{"TableInfo", json::ToJsonText(table, json::WriteOptions{json::EnumStyle::Number})}};
    return options;
}

void ServerManager::JoinGame(const TableInfoModel& table, GameJoinMode mode, RoomCallback onJoined,
                             RoomCallback onFailed, bool isPublicRoom) {
    OnJoinedRoom = std::move(onJoined);
    // The caller's callback takes a plain RoomInfo, while the slot may be called with nothing, so
    // a missing room becomes an empty record.
    OnJoinedRoomFailed = [onFailed = std::move(onFailed)](const std::optional<RoomInfo>& room) {
        if (onFailed) onFailed(room.value_or(RoomInfo{}));
    };
    // The options are built now, so the profile and HUD data are those of the moment of the call,
    // even if the action runs later.
    const RoomOptions options = TableRoomOptions(table);
    IsAlive(
        [this, table, mode, options, isPublicRoom] {
            switch (mode) {
                case GameJoinMode::CreateAndJoin:
                    JoinOrCreateRoom(table.LobbyName, table.RoomName, table.Plugin, options, isPublicRoom);
                    return;
                case GameJoinMode::RandomJoin: JoinRandomRoom(table.LobbyName, table.Plugin, options, isPublicRoom); return;
                case GameJoinMode::Join: return;  // joining a known room goes through the by-ids form
            }
        },
        {});
}

void ServerManager::JoinGame(const std::string& lobbyId, const std::string& roomId, const std::string& lobbyName,
                             const std::string& roomName, const std::string& pluginName, RoomCallback onJoined,
                             RoomCallback onFailed) {
    OnJoinedRoom = std::move(onJoined);
    OnJoinedRoomFailed = [onFailed = std::move(onFailed)](const std::optional<RoomInfo>& room) {
        if (onFailed) onFailed(room.value_or(RoomInfo{}));
    };
    // Joining by ids sends only the player's properties. The room's limits and TableInfo go out
    // only with the table form above.
    const RoomOptions options = PlayerOnlyRoomOptions();
    // JoinRoom takes the plugin name before the lobby and room names, unlike this method. All five
    // are strings, so a swapped pair would still compile.
    IsAlive([this, lobbyId, roomId, lobbyName, roomName, pluginName,
             options] { JoinRoom(lobbyId, roomId, pluginName, lobbyName, roomName, options); },
            {});
}

void ServerManager::ReJoinRoom(const RoomInfo& room, RoomCallback onJoined, RoomFailedCallback onFailed) {
    OnJoinedRoom = std::move(onJoined);
    OnJoinedRoomFailed = std::move(onFailed);
    IsAlive(
        [this, room] {
            // The loader is raised inside the action, so it does not appear when the connection
            // check fails.
            NetApp::ShowLoader(ServerManagerText::Synchronizing);
            SendReJoinRoom(room.LobbyId, room.RoomId);
        },
        [this](const std::string&) {
            // An empty optional tells the caller that the request was never sent, whereas
            // OnRoomJoinFailed passes the room from the server's reply.
            if (auto failed = OnJoinedRoomFailed) failed(std::nullopt);
        });
}

void ServerManager::LeaveRoom(RoomCallback onResponse) {
    // The ids are taken now and copied into the action, so a later change of activeRoom_ does not
    // redirect the leave request.
    LeaveRoom(activeRoom_->LobbyId, activeRoom_->RoomId, std::move(onResponse));
}

void ServerManager::LeaveRoom(const std::string& lobbyId, const std::string& roomId, RoomCallback onResponse) {
    OnLeaveRoomResponse = std::move(onResponse);
    IsAlive([this, lobbyId, roomId] { SendLeaveRoom(lobbyId, roomId); }, {});
}

void ServerManager::SwitchRoom(const std::string& lobbyId, const std::string& roomId, RoomCallback onResponse) {
    OnSwitchRoomResponse = std::move(onResponse);
    IsAlive([this, lobbyId, roomId] { SendSwitchRoom(lobbyId, roomId); }, {});
}

// ---- room replies ---------------------------------------------------------------------------

void ServerManager::ClearActiveRoomIds() {
    // The ids are emptied inside the shared record, so every holder of the same pointer sees them
    // go. The record's other fields stay.
    activeRoom_->LobbyId.clear();
    activeRoom_->RoomId.clear();
}

void ServerManager::OnUserConnected(const LobbyInfo&) {
    userAnnounced_ = true;
    if (auto connected = OnUserConnect) connected();
}

void ServerManager::OnConnectUserFailed(const LobbyInfo&) {
    if (auto failed = OnUserConnectToFailed) failed();
}

void ServerManager::OnRoomJoined(const RoomInfo& room) {
    // A new record replaces the old one before the callback runs, so events raised from the
    // callback already go to the joined room.
    activeRoom_ = std::make_shared<RoomInfo>(room);
    if (auto joined = OnJoinedRoom) joined(*activeRoom_);
}

void ServerManager::OnRoomJoinFailed(const RoomInfo& room) {
    // Clearing comes before the callback, so a join started from within it cannot have its ids
    // wiped afterwards. The switch and leave replies keep the same order.
    ClearActiveRoomIds();
    if (auto failed = OnJoinedRoomFailed) failed(room);
}

void ServerManager::OnSwitchRoom(const RoomInfo& room) {
    ClearActiveRoomIds();
    // The callback gets the room from the reply, which still has its ids, although activeRoom_ has
    // none until the next OnRoomJoined.
    if (auto done = OnSwitchRoomResponse) done(room);
}

void ServerManager::OnLeaveRoom(const RoomInfo& room) {
    ClearActiveRoomIds();
    if (auto done = OnLeaveRoomResponse) done(room);
}

}  // namespace ludo
