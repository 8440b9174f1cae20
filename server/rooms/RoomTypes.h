#pragma once
// The room service's records: a seat (RoomPlayer), a room, and the messages the service sends.
// Plain data; the registry owns them and hands its room plug-ins read-only views.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/Enums.h"
#include "core/wire/TextMap.h"
#include "server/rooms/RoomClock.h"

namespace ludo::server {

// The room logic a request gets when it names none.
inline constexpr std::string_view kDefaultRoomPlugin = "LudoPlugin";

// One seat of a room. A player who drops keeps the seat for the room's PlayerTtl seconds and
// may rejoin within that time; the seat belongs to the user, not to a connection.
struct RoomPlayer {
    std::string UserId;
    TextMap Properties;      // PlayerProperties as sent with the join ("profile", "HudData")
    bool Connected = true;   // false while the user's connection is gone
    double JoinedAt = 0;     // RoomClock seconds
    double DroppedAt = 0;    // when Connected last became false
    RoomTimerId expiry = 0;  // the pending end of a dropped seat
};

// One table. Rooms of a lobby share its kind of table (game type, mode, players and stake).
struct Room {
    std::string RoomId;  // random, unique for the life of the process
    std::string RoomName;
    std::string LobbyId;
    std::string LobbyName;
    std::string Plugin;
    bool IsPublic = true;  // found by a random join
    bool IsOpen = true;    // takes new players (a plug-in closes it once its match starts)
    int MaxPlayers = 4;
    int PlayerTtl = 0;     // seconds a dropped player's seat is kept
    int EmptyRoomTtl = 0;  // seconds an empty room is kept
    TextMap CustomRoomProperties;  // "TableInfo" as sent by the creator
    GameMode Mode = GameMode::CLASSIC;  // from "TableInfo", for the online counts
    std::vector<RoomPlayer> Players;    // in joining order
    double CreatedAt = 0;

    const RoomPlayer* FindPlayer(std::string_view userId) const {
        for (const auto& p : Players)
            if (p.UserId == userId) return &p;
        return nullptr;
    }
    bool HasFreeSeat() const { return static_cast<int>(Players.size()) < MaxPlayers; }
};

// Why a seat ended.
enum class LeaveReason { Left, Expired, Switched, JoinedElsewhere, RoomClosed };

// One hub call to a client: the method and the plain JSON of its one argument (the room
// service encrypts it on the way out).
struct RoomMessage {
    std::string connectionId;
    std::string method;
    std::string json;
};

}  // namespace ludo::server
