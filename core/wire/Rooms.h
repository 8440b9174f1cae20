#pragma once
// Records and requests of the room operations on the hub: registering the user of a
// connection (Actor -> LobbyInfo) and joining, rejoining, switching and leaving rooms
// (room request maps -> RoomInfo). Each travels as the one encrypted argument of a hub method
// (Constants.h names them).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/Json.h"
#include "core/wire/TextMap.h"

namespace ludo {

// Sent with "ConnectUser". Lat and Long are always 0.
struct Actor {
    std::string UserId;
    std::string IpAddress;  // the device's public address
    double Lat = 0;
    double Long = 0;
    std::string DeviceId;
};
LUDO_RECORD(Actor, UserId, IpAddress, Lat, Long, DeviceId)

// Reply to "ConnectUser"; only which method arrived matters to the client.
struct LobbyInfo {
    std::string Msg;
    std::string LobbyId;
};
LUDO_RECORD(LobbyInfo, Msg, LobbyId)

// Reply to every room request, and the client's record of its current room. Msg is the
// server's text (why a join failed); empty ids mean "no room".
struct RoomInfo {
    std::string Msg;
    std::string LobbyId;
    std::string RoomId;
};
LUDO_RECORD(RoomInfo, Msg, LobbyId, RoomId)

// Options of a joined or created room, sent as JSON text inside the request. A fresh record
// has zero sizes and no property maps (a join by ids sends it so, with only PlayerProperties
// set); a join from a table copies MaxPlayer, PlayerTTL and RoomTTL (120, 360 by default).
// Property values are JSON texts written with enumerations as numbers (EnumStyle::Number):
// "TableInfo" in CustomRoomProperties; "profile" (without its PIN) and "HudData" in
// PlayerProperties, in that order.
struct RoomOptions {
    std::int32_t MaxPlayers = 0;
    std::int32_t PlayerTtl = 0;
    std::int32_t EmptyRoomTtl = 0;
    std::optional<TextMap> CustomRoomProperties;
    std::optional<TextMap> PlayerProperties;
};
LUDO_RECORD(RoomOptions, MaxPlayers, PlayerTtl, EmptyRoomTtl, CustomRoomProperties, PlayerProperties)

// A room request: texts in a fixed key order; a key without a value is written as null.
using RoomRequest = std::vector<std::pair<std::string, std::optional<std::string>>>;

// The requests, keys in protocol order (NetworkConstent names the keys). IsPublicRoom goes
// as "True"/"False", roomOptions as the JSON text of the options, Method as the Methods number.
RoomRequest JoinRandomRoomRequest(std::string lobbyName, std::string pluginName, const RoomOptions& options,
                                  bool isPublicRoom);  // "roomName" is sent without a value
RoomRequest JoinOrCreateRoomRequest(std::string lobbyName, std::string roomName, std::string pluginName,
                                    const RoomOptions& options, bool isPublicRoom);
RoomRequest JoinRoomRequest(std::string lobbyId, std::string roomId, std::string pluginName, std::string lobbyName,
                            std::string roomName, const RoomOptions& options);
RoomRequest ReJoinRoomRequest(std::string lobbyId, std::string roomId);
RoomRequest SwitchRoomRequest(std::string lobbyId, std::string roomId);
RoomRequest LeaveRoomRequest(std::string lobbyId, std::string roomId);

// The value under `key`; nullptr when the key is missing, an empty optional when it is null.
const std::optional<std::string>* FindRoomRequestValue(const RoomRequest& request, std::string_view key);

}  // namespace ludo
