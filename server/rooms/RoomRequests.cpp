/*
 * Turns the key/value map of a hub request into a RoomCommand in a fixed order: operation, names
 * and ids, public flag, options, and last the fields that operation cannot do without. The first
 * failing step ends the parse, so its text is the one returned and a half-filled command never
 * gets out. Missing, null and empty values are folded into empty text early on, which lets later
 * steps test only for empty. The two JSON readers at the end stand apart: parsing a command does
 * not call them, so profile and table contents are still unchecked when it succeeds.
 */
#include "server/rooms/RoomRequests.h"

#include "core/json/Json.h"
#include "core/wire/Constants.h"
#include "core/wire/GameRecords.h"
#include "server/rooms/RoomTypes.h"

namespace ludo::server {

namespace {

// Only the fields the room service reads from a profile or table record; the rest is carried
// as sent.
struct ProfileUser {
    std::optional<std::string> UserId;
};
LUDO_RECORD(ProfileUser, UserId)

// The value under `key`: empty when the key is missing or null.
std::string Text(const RoomRequest& request, std::string_view key) {
    // Two tests guard the double dereference: a null pointer means no such key, and an empty value
    // behind it means the key was sent as null.
    const auto* value = FindRoomRequestValue(request, key);
    return value && *value ? **value : std::string();
}

bool Present(const RoomRequest& request, std::string_view key) {
    const auto* value = FindRoomRequestValue(request, key);
    return value && *value && !(*value)->empty();
}

// Keys must be tokens, but values are bounded only in length, whatever they contain. With the
// default limits a map may carry 8 values of 16 KiB, so 128 KiB in all.
Result<void> CheckProperties(const TextMap& map, const RoomLimits& limits) {
    if (map.size() > limits.maxProperties) return MakeError(std::string(room_msg::kBadOptions));
    for (const auto& [key, value] : map)
        if (!IsRoomToken(key, limits.maxNameBytes) || value.size() > limits.maxPropertyBytes)
            return MakeError(std::string(room_msg::kBadOptions));
    return {};
}

// Fills the command as it goes and may fail after writing to it, so the caller must drop the
// command on error. Without options text the defaults stay.
Result<void> ReadOptions(const RoomRequest& request, const RoomLimits& limits, RoomCommand& command) {
    const std::string text = Text(request, NetworkConstent::RoomOption);
    if (text.empty()) return {};
    auto options = json::FromJsonText<RoomOptions>(text);
    if (!options) return MakeError(std::string(room_msg::kBadOptions));
    // 0 stands for "not given" and passes; otherwise 2 to 4 is accepted, so 1 and 5 are refused.
    const bool sizeOk = options->MaxPlayers == 0 || (options->MaxPlayers >= 2 && options->MaxPlayers <= 4);
    // Both bounds are inclusive. Only maxTtlSeconds counts here: with the defaults an EmptyRoomTtl
    // of 600 passes unchanged, although it exceeds maxEmptyRoomTtlSeconds.
    const bool ttlOk = options->PlayerTtl >= 0 && options->PlayerTtl <= limits.maxTtlSeconds &&
                       options->EmptyRoomTtl >= 0 && options->EmptyRoomTtl <= limits.maxTtlSeconds;
    if (!sizeOk || !ttlOk) return MakeError(std::string(room_msg::kBadOptions));
    command.maxPlayers = options->MaxPlayers;
    command.playerTtl = options->PlayerTtl;
    command.emptyRoomTtl = options->EmptyRoomTtl;
    if (options->CustomRoomProperties) command.customRoomProperties = std::move(*options->CustomRoomProperties);
    if (options->PlayerProperties) command.playerProperties = std::move(*options->PlayerProperties);
    // The checks read the command's maps because the ones in options have been moved from.
    LUDO_TRY(CheckProperties(command.customRoomProperties, limits));
    LUDO_TRY(CheckProperties(command.playerProperties, limits));
    return {};
}

// A name or id that must be a token when present.
Result<std::string> Token(const RoomRequest& request, std::string_view key, const RoomLimits& limits) {
    std::string value = Text(request, key);
    if (!value.empty() && !IsRoomToken(value, limits.maxNameBytes)) return MakeError(std::string(room_msg::kBadRequest));
    return value;
}

}  // namespace

// Compares plain byte ranges, so the result does not depend on the locale, and the bytes of a
// non-ASCII UTF-8 letter are refused.
bool IsRoomToken(std::string_view text, size_t maxBytes) {
    if (text.empty() || text.size() > maxBytes) return false;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

Result<RoomCommand> ParseRoomCommand(RoomHubMethod method, const RoomRequest& request, const RoomLimits& limits) {
    RoomCommand command;
    const std::string methodText = Text(request, NetworkConstent::Method);
    if (method == RoomHubMethod::LeaveRoom) {
        command.op = RoomOp::Leave;
    } else if (method == RoomHubMethod::ReJoinRoom) {
        // The Method key is redundant here; when present it must agree.
        if (!methodText.empty() && methodText != "4") return MakeError(std::string(room_msg::kBadRequest));
        command.op = RoomOp::Rejoin;
    } else {
        auto code = json::EnumFromText<Methods>(methodText);
        // Only digits are accepted, even if EnumFromText can read another spelling. Testing code
        // here also makes the dereference below valid.
        if (methodText.empty() || !code || methodText.find_first_not_of("0123456789") != std::string::npos)
            return MakeError(std::string(room_msg::kBadRequest));
        switch (*code) {
            case Methods::JoinOrCreateRoom: command.op = RoomOp::JoinOrCreate; break;
            case Methods::JoinRandomRoom: command.op = RoomOp::JoinRandom; break;
            case Methods::JoinRoom: command.op = RoomOp::JoinById; break;
            case Methods::ReJoinRoom: command.op = RoomOp::Rejoin; break;
            case Methods::SwitchRoom: command.op = RoomOp::Switch; break;
        }
    }

    auto lobbyName = Token(request, NetworkConstent::Lobby, limits);
    auto roomName = Token(request, NetworkConstent::RoomName, limits);
    auto lobbyId = Token(request, NetworkConstent::LobbyId, limits);
    auto roomId = Token(request, NetworkConstent::RoomId, limits);
    auto plugin = Token(request, NetworkConstent::PluginName, limits);
    // All five are checked whatever the operation, so a malformed lobby name fails even a leave.
    if (!lobbyName || !roomName || !lobbyId || !roomId || !plugin) return MakeError(std::string(room_msg::kBadRequest));
    command.lobbyName = std::move(*lobbyName);
    command.roomName = std::move(*roomName);
    command.lobbyId = std::move(*lobbyId);
    command.roomId = std::move(*roomId);
    command.plugin = plugin->empty() ? std::string(kDefaultRoomPlugin) : std::move(*plugin);

    // An empty flag counts as absent and keeps the default of public; a value such as "1" is
    // refused.
    if (Present(request, NetworkConstent::IsPublicRoom)) {
        const std::string flag = Text(request, NetworkConstent::IsPublicRoom);
        if (json::EqualsIgnoreCase(flag, "true")) command.isPublic = true;
        else if (json::EqualsIgnoreCase(flag, "false")) command.isPublic = false;
        else return MakeError(std::string(room_msg::kBadRequest));
    }
    LUDO_TRY(ReadOptions(request, limits, command));

    // What each operation cannot do without.
    switch (command.op) {
        case RoomOp::JoinOrCreate:
            if (command.lobbyName.empty() || command.roomName.empty()) return MakeError(std::string(room_msg::kBadRequest));
            break;
        case RoomOp::JoinRandom:
            if (command.lobbyName.empty()) return MakeError(std::string(room_msg::kBadRequest));
            break;
        case RoomOp::JoinById:
            // A room id is enough alone; without one, both names are needed, since a room name is
            // looked up within its lobby.
            if (command.roomId.empty() && (command.lobbyName.empty() || command.roomName.empty()))
                return MakeError(std::string(room_msg::kBadRequest));
            break;
        case RoomOp::Rejoin:
        case RoomOp::Switch:
        case RoomOp::Leave:
            if (command.roomId.empty()) return MakeError(std::string(room_msg::kBadRequest));
            break;
    }
    return command;
}

Result<std::optional<std::string>> ProfileUserId(std::string_view profileJson) {
    auto parsed = json::Parse(profileJson);
    if (!parsed || !parsed->is_object()) return MakeError("the profile is not a JSON object");
    auto profile = json::FromJson<ProfileUser>(*parsed);
    if (!profile) return Error{profile.error()};
    // An empty UserId is turned into nothing, so callers have one case for "names no user".
    if (profile->UserId && profile->UserId->empty()) return std::optional<std::string>();
    return profile->UserId;
}

Result<GameMode> TableGameMode(std::string_view tableInfoJson, int* maxPlayerOut) {
    auto table = json::FromJsonText<TableInfoModel>(tableInfoJson);
    if (!table) return Error{table.error()};
    // Written only after a successful parse, and without a range check; callers may pass null when
    // they need just the mode.
    if (maxPlayerOut) *maxPlayerOut = table->MaxPlayer;
    return table->gameMode;
}

}  // namespace ludo::server
