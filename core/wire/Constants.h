#pragma once
// Fixed texts of the hub protocol: the keys of room requests, the hub and its method names in
// both directions, and the broadcast methods. Client and server both use these, so a name is
// written in one place only.
#include <string_view>

namespace ludo {

// Room request keys, client-to-server hub methods, and the text of a missing server address.
struct NetworkConstent {
    static constexpr std::string_view Lobby = "lobby";
    static constexpr std::string_view Method = "Method";
    static constexpr std::string_view RoomName = "roomName";
    static constexpr std::string_view RoomOption = "roomOptions";
    static constexpr std::string_view PluginName = "Plugin";
    static constexpr std::string_view IsPublicRoom = "IsPublicRoom";
    static constexpr std::string_view RoomId = "RoomId";
    static constexpr std::string_view LobbyId = "LobbyId";
    static constexpr std::string_view OnRequestEvent = "OnRequestEvent";
    static constexpr std::string_view ConnectUser = "ConnectUser";
    static constexpr std::string_view JoinRoom = "JoinRoom";
    static constexpr std::string_view RejoinRoom = "ReJoinRoom";
    static constexpr std::string_view LeaveRoom = "LeaveRoom";
    static constexpr std::string_view PublicBroadcast = "PublicBroadcast";
    static constexpr std::string_view ERROR_SERVER_ADDRESS_NOT_FOUND = "Invelid server address!";
};

// The one hub and where the connection lives below the server address.
struct HubEndpoint {
    static constexpr std::string_view HubName = "Event";  // = the name of Hubs::Event
    static constexpr std::string_view PathSuffix = "//signalr";  // two slashes, as the server expects
};

// Server-to-client hub methods; each carries one Base64 cipher text.
struct HubClientMethod {
    static constexpr std::string_view EventResponse = "EventResponse";          // BaseDataModel
    static constexpr std::string_view OnPublicBroadcast = "OnPublicBroadcast";  // BroadcastDataModel
    static constexpr std::string_view OnConnectUser = "OnConnectUser";          // LobbyInfo
    static constexpr std::string_view OnConnectUserFailed = "OnConnectUserFailed";
    static constexpr std::string_view OnRoomJoined = "OnRoomJoined";  // RoomInfo
    static constexpr std::string_view OnRoomJoinFailed = "OnRoomJoinFailed";
    static constexpr std::string_view OnSwitchRoom = "OnSwitchRoom";
    static constexpr std::string_view OnLeaveRoom = "OnLeaveRoom";
};

// Broadcast methods of a room and their records.
struct BroadcastMethod {
    static constexpr std::string_view ChatMessage = "ChatMessage";  // ChatModel
    static constexpr std::string_view SendEmoji = "SendEmoji";      // EmojiDataModel
};

}  // namespace ludo
