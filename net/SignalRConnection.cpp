/*
 * Drives one hub connection: builds it from the settings, turns its notifications into virtual
 * calls and events, and sends encrypted JSON through it. Incoming text passes ReadArgument
 * (decrypt, parse) and then reaches a static event or a virtual reply method; outgoing records
 * pass Invoke (encrypt, hand to the hub). Connect, IsAlive and Disconnect share one-shot
 * continuation slots, which the notifications empty through RunOnce. ConfigureServer must have run
 * before Connect can open anything, since it creates the hub object. OnStateChanged runs the
 * reconnect timer and Update the lost-network timer; offline mode holds both back.
 */
#include "net/SignalRConnection.h"

#include <utility>

#include "core/crypto/Encrypt.h"
#include "core/text/Utf8.h"
#include "core/wire/Constants.h"
#include "net/NetApp.h"
#include "platform/hub/HubConnection.h"
#include "platform/time/Log.h"

namespace ludo {
namespace {

// Timers are started and cancelled by name, so both sides must use the same constant.
constexpr std::string_view kReconnectTimer = "OnCloseReconnect";
constexpr std::string_view kInternetTimer = "InternetConnectionToast";

// Converts by number, so both enums must keep the same values for the same states; a state added
// to one needs the same number in the other.
ConnectionState FromHub(HubState state) { return static_cast<ConnectionState>(static_cast<int>(state)); }

// Decrypts and parses one hub argument; nothing (and a log line) when it does not fit.
template <class T>
std::optional<T> ReadArgument(std::string_view hubMethod, const std::vector<std::string>& args) {
    if (args.empty()) {
        LogLine(std::string("hub: ") + std::string(hubMethod) + " without an argument dropped");
        return std::nullopt;
    }
    // The first argument is the one read; further ones are ignored. Decryption and parsing log
    // their own errors, so the log shows which stage dropped the message.
    auto plain = Encrypt::ToDecrypt(args.front());
    if (!plain) {
        LogLine(std::string("hub: ") + std::string(hubMethod) + " dropped: " + plain.error());
        return std::nullopt;
    }
    auto record = json::FromJsonText<T>(*plain);
    if (!record) {
        LogLine(std::string("hub: ") + std::string(hubMethod) + " dropped: " + record.error());
        return std::nullopt;
    }
    return std::move(record).value();
}

}  // namespace

// No hub exists until OnEnable; until then GetConnectionState gives Initial and sends are dropped.
SignalRConnection::SignalRConnection(ClientSettings settings) : settings_(std::move(settings)) {}

// Defined here because the header only forward-declares HubConnection, and unique_ptr needs the
// complete type to delete it.
SignalRConnection::~SignalRConnection() = default;

void SignalRConnection::OnEnable() { ConfigureServer(); }

void SignalRConnection::OnDestroy() {
    // Timers go first, since their callbacks capture this and use the hub. The hub holds lambdas
    // that capture this too, so it must not outlive the object.
    CancelInvoke();
    signalR_.reset();
}

std::string SignalRConnection::ServerAddress() const { return std::string(Trim(settings_.ServerAddress)); }

void SignalRConnection::ConfigureServer() {
    // The desktop HTTP client keeps no response cache, so there is nothing to switch off.
    url_ = HubUrl(ServerAddress(), settings_.IsAllowHttp);
    HubConnectionOptions options;
    // TLS is required exactly when plain HTTP is not allowed; the URL is built from the same flag,
    // so the two agree.
    options.requireTls = !settings_.IsAllowHttp;
    options.tlsCaFile = settings_.TlsCaFile;
    // Replaces an earlier hub. Notifications and server methods belong to the hub object, so they
    // are set again on the new one below. It is not started here, Connect does that; continuations
    // still waiting in the slots stay and run on the new hub's notifications.
    signalR_ = std::make_unique<HubConnection>(url_, std::string(HubEndpoint::HubName), std::move(options));
    // The lambdas call virtual methods, so the overrides of a derived class receive the
    // notifications.
    signalR_->OnConnected = [this] { OnConnected(); };
    signalR_->OnClosed = [this] { OnClosed(); };
    signalR_->OnError = [this](const std::string& error) { OnError(error); };
    signalR_->OnReconnecting = [this] { OnReconnecting(); };
    signalR_->OnReconnected = [this] { OnReconnected(); };
    signalR_->OnStateChanged = [this](HubState oldState, HubState newState) {
        OnStateChanged(FromHub(oldState), FromHub(newState));
    };
    RegisterServerMethods();
}

void SignalRConnection::RegisterServerMethods() {
    // Game envelopes and broadcasts go to the static events, where several listeners can share
    // them; the room service replies below go to virtual methods of this object instead.
    signalR_->On(HubClientMethod::EventResponse, [this](std::vector<std::string> args) {
        if (auto envelope = ReadArgument<BaseDataModel>(HubClientMethod::EventResponse, args))
            EventResponse.Invoke(*envelope);
    });
    signalR_->On(HubClientMethod::OnPublicBroadcast, [this](std::vector<std::string> args) {
        if (auto broadcast = ReadArgument<BroadcastDataModel>(HubClientMethod::OnPublicBroadcast, args))
            BrodcastResponse.Invoke(*broadcast);
    });
    signalR_->On(HubClientMethod::OnConnectUser, [this](std::vector<std::string> args) {
        if (auto info = ReadArgument<LobbyInfo>(HubClientMethod::OnConnectUser, args)) OnUserConnected(*info);
    });
    signalR_->On(HubClientMethod::OnConnectUserFailed, [this](std::vector<std::string> args) {
        if (auto info = ReadArgument<LobbyInfo>(HubClientMethod::OnConnectUserFailed, args)) OnConnectUserFailed(*info);
    });
    signalR_->On(HubClientMethod::OnRoomJoined, [this](std::vector<std::string> args) {
        if (auto room = ReadArgument<RoomInfo>(HubClientMethod::OnRoomJoined, args)) OnRoomJoined(*room);
    });
    signalR_->On(HubClientMethod::OnRoomJoinFailed, [this](std::vector<std::string> args) {
        if (auto room = ReadArgument<RoomInfo>(HubClientMethod::OnRoomJoinFailed, args)) OnRoomJoinFailed(*room);
    });
    signalR_->On(HubClientMethod::OnSwitchRoom, [this](std::vector<std::string> args) {
        if (auto room = ReadArgument<RoomInfo>(HubClientMethod::OnSwitchRoom, args)) OnSwitchRoom(*room);
    });
    signalR_->On(HubClientMethod::OnLeaveRoom, [this](std::vector<std::string> args) {
        if (auto room = ReadArgument<RoomInfo>(HubClientMethod::OnLeaveRoom, args)) OnLeaveRoom(*room);
    });
}

// ---- opening and closing ------------------------------------------------------------------

void SignalRConnection::RunOnce(Callback& slot) {
    // The slot is emptied before the call, so a continuation may itself call Connect or Disconnect
    // and store a new one without losing it afterwards.
    if (auto run = std::exchange(slot, {})) run();
}

void SignalRConnection::Connect(Callback onConnected, TextCallback onFailed) {
    // Both slots are overwritten: a continuation still waiting from an earlier call is dropped
    // without being run.
    onConnected_ = std::move(onConnected);
    onFailedToConnect_ = std::move(onFailed);
    // Within this class an empty address is the one case reported through onFailed; the hub is not
    // started then.
    if (ServerAddress().empty()) {
        if (auto failed = std::exchange(onFailedToConnect_, {}))
            failed(std::string(NetworkConstent::ERROR_SERVER_ADDRESS_NOT_FOUND));
        return;
    }
    // While the connection is not open, onConnected stays in its slot until OnConnected or
    // OnReconnected runs it.
    if (GetConnectionState() != ConnectionState::Connected) {
        if (signalR_) signalR_->Start();  // does nothing unless Initial or Closed
        return;
    }
    RunOnce(onConnected_);
}

void SignalRConnection::IsAlive(Callback onConnected, TextCallback onFailed) {
    onConnected_ = std::move(onConnected);
    onFailedToConnect_ = std::move(onFailed);
    // Three outcomes: run now, wait for the attempt under way, or open a new connection. For
    // example, a send asked for while Reconnecting waits in the slot until OnReconnected; a second
    // one before that replaces it.
    switch (GetConnectionState()) {
        case ConnectionState::Connected: RunOnce(onConnected_); return;
        case ConnectionState::Authenticating:
        case ConnectionState::Negotiating:
        case ConnectionState::Connecting:
        case ConnectionState::Reconnecting:
            if (signalR_) signalR_->Reconnect();  // nothing while a (re)connection is under way
            return;
        case ConnectionState::Closed:
        // Connect takes its arguments by value, so the continuations are moved out of the slots
        // before it stores them there again.
        case ConnectionState::Initial: Connect(std::move(onConnected_), std::move(onFailedToConnect_)); return;
    }
}

void SignalRConnection::Disconnect(Callback onDisconnected) {
    onDisconnected_ = std::move(onDisconnected);
    const auto state = GetConnectionState();
    // A connection never opened has nothing to close: its continuation runs at once like a closed one.
    if (state == ConnectionState::Closed || state == ConnectionState::Initial || !signalR_) {
        RunOnce(onDisconnected_);
        return;
    }
    signalR_->Stop();  // the closed notification runs the continuation
}

ConnectionState SignalRConnection::GetConnectionState() const {
    // Without a hub the state counts as Initial, so Disconnect finishes at once and IsAlive goes
    // on to Connect.
    return signalR_ ? FromHub(signalR_->GetState()) : ConnectionState::Initial;
}

void SignalRConnection::ClearBuffer() {
    if (signalR_) signalR_->ClearBuffer();
}

void SignalRConnection::SetIsOfflineMode(bool offline) {
    // Must be set before the Disconnect below: the change to Closed has to find it on, or
    // OnStateChanged would start the reconnect timer again.
    offlineMode_ = offline;
    if (!offline) return;
    // Offline play needs no server: stop the timers that would bring the connection back.
    CancelInvoke(kReconnectTimer);
    CancelInvoke(kInternetTimer);
    // Cleared so that, once offline mode ends, Update treats a network that is still missing as a
    // new loss and starts its timer again.
    disconnectedFromInternet_ = false;
    Disconnect({});
}

// ---- notifications ------------------------------------------------------------------------

void SignalRConnection::OnConnected() {
    isDisconnected_ = false;
    RunOnce(onConnected_);
}

void SignalRConnection::OnClosed() {
    isDisconnected_ = true;
    RunOnce(onDisconnected_);
}

void SignalRConnection::OnError(const std::string& error) {
    LogLine("hub: " + error);
    // Works on a copy, so the handler may replace or clear OnErrorOccured while it runs.
    if (auto notify = OnErrorOccured) notify(error);
}

void SignalRConnection::OnReconnected() {
    // Reached when the hub reconnects by itself and from the reconnect timer's Connect. Listeners
    // are told before the waiting continuation runs, so what they do on a reconnection comes ahead
    // of that send.
    ReconnectedToServer.Invoke();
    // The hub client came back over a new socket without passing through Closed: a send that
    // waited for the connection meanwhile goes out now.
    RunOnce(onConnected_);
}

void SignalRConnection::OnStateChanged(ConnectionState oldState, ConnectionState newState) {
    if (offlineMode_) return;
    ConnectionStateChanged.Invoke(this, oldState, newState);
    if (newState == ConnectionState::Closed) {
        // Cancelled first so that a repeated Closed leaves one timer, not two. Ticks come 1, 6 and
        // 11 s after the close while the state stays Closed; an attempt that leaves Closed and
        // falls back to it begins again with the 1 s delay.
        CancelInvoke(kReconnectTimer);
        InvokeRepeating(std::string(kReconnectTimer), 1, 5, [this] { OnCloseReconnect(); });
    } else {
        CancelInvoke(kReconnectTimer);
    }
}

void SignalRConnection::OnCloseReconnect() {
    // Without a network the tick does nothing but the timer keeps running, so the first tick after
    // the network returns makes the attempt.
    if (disconnectedFromInternet_ || offlineMode_) return;
    onConnected_ = {};
    onFailedToConnect_ = {};
    // In the Closed state Disconnect runs its continuation at once, and Connect starts the hub.
    // When it opens, OnConnected empties the slot and calls OnReconnected, whose own RunOnce finds
    // nothing unless a listener has stored a new continuation.
    Disconnect([this] { Connect([this] { OnReconnected(); }, {}); });
}

// ---- network reachability -------------------------------------------------------------------

void SignalRConnection::Update() {
    if (offlineMode_) return;
    const bool reachable = NetApp::GetInternetStatus();
    // The flag makes each branch act once per change, not once per frame. The first Disconnect
    // event comes 0.5 s after the loss, so a gap of 0.3 s raises Connect alone.
    if (!reachable && !disconnectedFromInternet_) {
        disconnectedFromInternet_ = true;
        InvokeRepeating(std::string(kInternetTimer), 0.5, 5, [this] { InternetConnectionToast(); });
    } else if (reachable && disconnectedFromInternet_) {
        disconnectedFromInternet_ = false;
        InternetStateChange.Invoke(InternetState::Connect);
        CancelInvoke(kInternetTimer);
    }
}

void SignalRConnection::InternetConnectionToast() { InternetStateChange.Invoke(InternetState::Disconnect); }

// ---- sending --------------------------------------------------------------------------------

void SignalRConnection::Invoke(std::string_view hubMethod, const std::string& plainJson) {
    // With no hub the message is dropped without a log line; nothing is kept for later.
    if (!signalR_) return;
    auto cipherText = Encrypt::ToEncrypt(plainJson);
    if (!cipherText) {
        // Logs the method and the error but not the plain text, and sends nothing: unencrypted
        // content does not go out as a substitute.
        LogLine("hub: " + std::string(hubMethod) + " not sent: " + cipherText.error());
        return;
    }
    signalR_->Invoke(hubMethod, std::move(cipherText).value());
}

void SignalRConnection::RaiseEvent(const RoomInfo& room, const std::string& method, const json::Json& data,
                                   int actionCode, RequestType type) {
    BaseDataModel envelope;
    envelope.Type = type;
    // The ids are copied at the time of the call, so clearing the room record later does not
    // change this envelope.
    envelope.RoomId = room.RoomId;
    envelope.LobbyId = room.LobbyId;
    envelope.Method = method;
    envelope.Data = data;
    envelope.ActionCode = actionCode;
    Invoke(NetworkConstent::OnRequestEvent, EnvelopeToJsonText(envelope));
}

void SignalRConnection::PublicBrodcast(const RoomInfo& room, const std::string& method, const json::Json& data) {
    BroadcastDataModel broadcast;
    broadcast.RoomId = room.RoomId;
    broadcast.LobbyId = room.LobbyId;
    broadcast.Method = method;
    broadcast.Data = data;
    Invoke(NetworkConstent::PublicBroadcast, EnvelopeToJsonText(broadcast));
}

void SignalRConnection::ConnectUser(const Actor& actor) {
    Invoke(NetworkConstent::ConnectUser, json::ToJsonText(actor));
}

void SignalRConnection::JoinRandomRoom(const std::string& lobbyName, const std::string& pluginName,
                                       const RoomOptions& roomOptions, bool isPublicRoom) {
    // The random, create and by-id joins and the room switch all call the same hub method,
    // JoinRoom; the request record passed is what sets them apart.
    Invoke(NetworkConstent::JoinRoom, json::ToJsonText(JoinRandomRoomRequest(lobbyName, pluginName, roomOptions, isPublicRoom)));
}

void SignalRConnection::JoinOrCreateRoom(const std::string& lobbyName, const std::string& roomName,
                                         const std::string& pluginName, const RoomOptions& roomOptions,
                                         bool isPublicRoom) {
    Invoke(NetworkConstent::JoinRoom,
           json::ToJsonText(JoinOrCreateRoomRequest(lobbyName, roomName, pluginName, roomOptions, isPublicRoom)));
}

void SignalRConnection::JoinRoom(const std::string& lobbyId, const std::string& roomId, const std::string& pluginName,
                                 const std::string& lobbyName, const std::string& roomName,
                                 const RoomOptions& roomOptions) {
    Invoke(NetworkConstent::JoinRoom,
           json::ToJsonText(JoinRoomRequest(lobbyId, roomId, pluginName, lobbyName, roomName, roomOptions)));
}

void SignalRConnection::SendReJoinRoom(const std::string& lobbyId, const std::string& roomId) {
    Invoke(NetworkConstent::RejoinRoom, json::ToJsonText(ReJoinRoomRequest(lobbyId, roomId)));
}

void SignalRConnection::SendSwitchRoom(const std::string& lobbyId, const std::string& roomId) {
    Invoke(NetworkConstent::JoinRoom, json::ToJsonText(SwitchRoomRequest(lobbyId, roomId)));
}

void SignalRConnection::SendLeaveRoom(const std::string& lobbyId, const std::string& roomId) {
    Invoke(NetworkConstent::LeaveRoom, json::ToJsonText(LeaveRoomRequest(lobbyId, roomId)));
}

}  // namespace ludo
