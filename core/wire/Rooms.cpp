/*
 * Builds the argument lists for joining, rejoining, switching and leaving a room, as key/value
 * entries whose values are all text or absent. Numbers, booleans and the room options are turned
 * into text first, so a reader has to parse them back. Each builder is independent and keeps no
 * state; the lookup at the end reads an entry back from a finished list.
 */
#include "core/wire/Rooms.h"

#include "core/wire/Constants.h"
#include "core/wire/Enums.h"

namespace ludo {
namespace {

// Yields the enumerator's number in decimal, not its name, so renumbering Methods changes what is
// sent.
std::string RoomMethodText(Methods method) { return std::to_string(static_cast<int>(method)); }

// A string_view does not convert to std::string implicitly, so this makes the owned copy an entry
// needs.
std::string RoomKey(std::string_view key) { return std::string(key); }

}  // namespace

RoomRequest JoinRandomRoomRequest(std::string lobbyName, std::string pluginName, const RoomOptions& options,
                                  bool isPublicRoom) {
    // RoomName stays in the list without a value, so a lookup finds the key but an empty optional.
    return {{RoomKey(NetworkConstent::Lobby), std::move(lobbyName)},
            {RoomKey(NetworkConstent::RoomName), std::nullopt},
            {RoomKey(NetworkConstent::PluginName), std::move(pluginName)},
            {RoomKey(NetworkConstent::IsPublicRoom), BoolText(isPublicRoom)},
            {RoomKey(NetworkConstent::RoomOption), json::ToJsonText(options)},
            {RoomKey(NetworkConstent::Method), RoomMethodText(Methods::JoinRandomRoom)}};
}

RoomRequest JoinOrCreateRoomRequest(std::string lobbyName, std::string roomName, std::string pluginName,
                                    const RoomOptions& options, bool isPublicRoom) {
    return {{RoomKey(NetworkConstent::Lobby), std::move(lobbyName)},
            {RoomKey(NetworkConstent::RoomName), std::move(roomName)},
            {RoomKey(NetworkConstent::PluginName), std::move(pluginName)},
            {RoomKey(NetworkConstent::IsPublicRoom), BoolText(isPublicRoom)},
            {RoomKey(NetworkConstent::RoomOption), json::ToJsonText(options)},
            {RoomKey(NetworkConstent::Method), RoomMethodText(Methods::JoinOrCreateRoom)}};
}

// Carries both names and ids, but no IsPublicRoom entry, unlike the two joins above.
RoomRequest JoinRoomRequest(std::string lobbyId, std::string roomId, std::string pluginName, std::string lobbyName,
                            std::string roomName, const RoomOptions& options) {
    return {{RoomKey(NetworkConstent::Lobby), std::move(lobbyName)},
            {RoomKey(NetworkConstent::RoomName), std::move(roomName)},
            {RoomKey(NetworkConstent::LobbyId), std::move(lobbyId)},
            {RoomKey(NetworkConstent::RoomId), std::move(roomId)},
            {RoomKey(NetworkConstent::PluginName), std::move(pluginName)},
            {RoomKey(NetworkConstent::RoomOption), json::ToJsonText(options)},
            {RoomKey(NetworkConstent::Method), RoomMethodText(Methods::JoinRoom)}};
}

RoomRequest ReJoinRoomRequest(std::string lobbyId, std::string roomId) {
    return {{RoomKey(NetworkConstent::LobbyId), std::move(lobbyId)},
            {RoomKey(NetworkConstent::RoomId), std::move(roomId)},
            {RoomKey(NetworkConstent::Method), RoomMethodText(Methods::ReJoinRoom)}};
}

// Same entries as ReJoinRoomRequest; only the Method number tells them apart.
RoomRequest SwitchRoomRequest(std::string lobbyId, std::string roomId) {
    return {{RoomKey(NetworkConstent::LobbyId), std::move(lobbyId)},
            {RoomKey(NetworkConstent::RoomId), std::move(roomId)},
            {RoomKey(NetworkConstent::Method), RoomMethodText(Methods::SwitchRoom)}};
}

// The one request here without a Method entry.
RoomRequest LeaveRoomRequest(std::string lobbyId, std::string roomId) {
    return {{RoomKey(NetworkConstent::LobbyId), std::move(lobbyId)}, {RoomKey(NetworkConstent::RoomId), std::move(roomId)}};
}

// Returns a pointer into the request, so it must not outlive that list or be taken from a
// temporary.
const std::optional<std::string>* FindRoomRequestValue(const RoomRequest& request, std::string_view key) {
    // Linear scan with an exact, case-sensitive match; the first of duplicate keys wins.
    for (const auto& [k, v] : request)
        if (k == key) return &v;
    // Null means the key is absent, whereas a key without a value gives a non-null pointer to an
    // empty optional. Test both before reading the text.
    return nullptr;
}

}  // namespace ludo
