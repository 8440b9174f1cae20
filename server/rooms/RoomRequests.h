#pragma once
// Reading the room requests of the hub ("JoinRoom", "ReJoinRoom", "LeaveRoom" maps) into one
// checked command. Anything that does not fit (an unknown "Method", a name that is not a plain
// token, options that are not the options record or lie outside the limits) is an error whose
// text is what the client's "OnRoomJoinFailed" carries. Pure functions.
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "core/wire/Enums.h"
#include "core/wire/Rooms.h"
#include "core/wire/TextMap.h"

namespace ludo::server {

// Limits on what a client may ask of the room service.
struct RoomLimits {
    int maxTtlSeconds = 3600;          // PlayerTtl and EmptyRoomTtl above this are refused
    size_t maxPropertyBytes = 16 * 1024;  // one room or player property value
    size_t maxProperties = 8;          // keys of one property map
    size_t maxRooms = 50000;           // rooms alive at once; creating more is refused
    size_t maxNameBytes = 64;          // lobby and room names and ids
    int roomsPerUser = 2;              // open rooms one user created; the oldest empty one gives way
    int maxEmptyRoomTtlSeconds = 360;  // a longer EmptyRoomTtl asked for is cut to this
};

// The hub method a request came through.
enum class RoomHubMethod { JoinRoom, ReJoinRoom, LeaveRoom };

enum class RoomOp { JoinOrCreate, JoinRandom, JoinById, Rejoin, Switch, Leave };

struct RoomCommand {
    RoomOp op = RoomOp::JoinRandom;
    std::string lobbyName;
    std::string roomName;  // empty for a random join
    std::string lobbyId;
    std::string roomId;
    std::string plugin;    // "LudoPlugin" when the request names none
    bool isPublic = true;
    int maxPlayers = 0;    // 0: not given
    int playerTtl = 0;
    int emptyRoomTtl = 0;
    TextMap customRoomProperties;
    TextMap playerProperties;
};

// Refusal texts (what "OnRoomJoinFailed" / "OnLeaveRoom" carry in Msg).
namespace room_msg {
inline constexpr std::string_view kBadRequest = "Invalid room request!";
inline constexpr std::string_view kBadOptions = "Invalid room options!";
inline constexpr std::string_view kConnectFirst = "Please connect first!";
inline constexpr std::string_view kNoRoom = "No room found!";
inline constexpr std::string_view kRoomNotFound = "Room not found!";
inline constexpr std::string_view kRoomFull = "Room is full!";
inline constexpr std::string_view kRoomClosed = "Room is closed!";
inline constexpr std::string_view kSeatExpired = "You are no longer in this room!";
inline constexpr std::string_view kNotInRoom = "You are not in this room!";
inline constexpr std::string_view kUnknownPlugin = "Unknown room plugin!";
inline constexpr std::string_view kBusy = "Server is busy! Please try again later.";
inline constexpr std::string_view kTooManyRooms = "You have too many open rooms! Please leave one first.";
inline constexpr std::string_view kUnauthorized = "Unauthorized request!";
inline constexpr std::string_view kSignInFirst = "Please login first!";
}  // namespace room_msg

// 1..maxBytes of A-Z, a-z, 0-9, '_', '-', '.'.
bool IsRoomToken(std::string_view text, size_t maxBytes);

Result<RoomCommand> ParseRoomCommand(RoomHubMethod method, const RoomRequest& request, const RoomLimits& limits);

// The "UserId" of a "profile" property (a JSON object); nothing when it names none. An error
// when the text is not a JSON object or its UserId is not text.
Result<std::optional<std::string>> ProfileUserId(std::string_view profileJson);

// The game mode of a "TableInfo" property (the creator's table record); CLASSIC when absent.
Result<GameMode> TableGameMode(std::string_view tableInfoJson, int* maxPlayerOut);

}  // namespace ludo::server
