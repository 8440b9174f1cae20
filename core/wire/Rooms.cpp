#include "core/wire/Rooms.h"

#include "core/wire/Constants.h"
#include "core/wire/Enums.h"

namespace ludo {
namespace {

std::string MethodText(Methods method) { return std::to_string(static_cast<int>(method)); }

std::string Key(std::string_view key) { return std::string(key); }

}  // namespace

RoomRequest JoinRandomRoomRequest(std::string lobbyName, std::string pluginName, const RoomOptions& options,
                                  bool isPublicRoom) {
    return {{Key(NetworkConstent::Lobby), std::move(lobbyName)},
            {Key(NetworkConstent::RoomName), std::nullopt},
            {Key(NetworkConstent::PluginName), std::move(pluginName)},
            {Key(NetworkConstent::IsPublicRoom), BoolText(isPublicRoom)},
            {Key(NetworkConstent::RoomOption), json::ToJsonText(options)},
            {Key(NetworkConstent::Method), MethodText(Methods::JoinRandomRoom)}};
}

RoomRequest JoinOrCreateRoomRequest(std::string lobbyName, std::string roomName, std::string pluginName,
                                    const RoomOptions& options, bool isPublicRoom) {
    return {{Key(NetworkConstent::Lobby), std::move(lobbyName)},
            {Key(NetworkConstent::RoomName), std::move(roomName)},
            {Key(NetworkConstent::PluginName), std::move(pluginName)},
            {Key(NetworkConstent::IsPublicRoom), BoolText(isPublicRoom)},
            {Key(NetworkConstent::RoomOption), json::ToJsonText(options)},
            {Key(NetworkConstent::Method), MethodText(Methods::JoinOrCreateRoom)}};
}

RoomRequest JoinRoomRequest(std::string lobbyId, std::string roomId, std::string pluginName, std::string lobbyName,
                            std::string roomName, const RoomOptions& options) {
    return {{Key(NetworkConstent::Lobby), std::move(lobbyName)},
            {Key(NetworkConstent::RoomName), std::move(roomName)},
            {Key(NetworkConstent::LobbyId), std::move(lobbyId)},
            {Key(NetworkConstent::RoomId), std::move(roomId)},
            {Key(NetworkConstent::PluginName), std::move(pluginName)},
            {Key(NetworkConstent::RoomOption), json::ToJsonText(options)},
            {Key(NetworkConstent::Method), MethodText(Methods::JoinRoom)}};
}

RoomRequest ReJoinRoomRequest(std::string lobbyId, std::string roomId) {
    return {{Key(NetworkConstent::LobbyId), std::move(lobbyId)},
            {Key(NetworkConstent::RoomId), std::move(roomId)},
            {Key(NetworkConstent::Method), MethodText(Methods::ReJoinRoom)}};
}

RoomRequest SwitchRoomRequest(std::string lobbyId, std::string roomId) {
    return {{Key(NetworkConstent::LobbyId), std::move(lobbyId)},
            {Key(NetworkConstent::RoomId), std::move(roomId)},
            {Key(NetworkConstent::Method), MethodText(Methods::SwitchRoom)}};
}

RoomRequest LeaveRoomRequest(std::string lobbyId, std::string roomId) {
    return {{Key(NetworkConstent::LobbyId), std::move(lobbyId)}, {Key(NetworkConstent::RoomId), std::move(roomId)}};
}

const std::optional<std::string>* FindRoomRequestValue(const RoomRequest& request, std::string_view key) {
    for (const auto& [k, v] : request)
        if (k == key) return &v;
    return nullptr;
}

}  // namespace ludo
