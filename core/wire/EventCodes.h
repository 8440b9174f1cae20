#pragma once
// The numbered game events of a room. An event travels in a BaseDataModel with Type EVENT and
// Method = the code in decimal text ("8"); a server answer to a client request carries the
// request's code plus 100 where one exists. Codes 21 and 24 are unused. Numbers are protocol:
// never renumber.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/Json.h"

namespace ludo {

enum class LEventCode : int {
    GAME_INIT = 1,
    TABLE_INFO = 2,
    SEAT_POSITION = 3,
    FLASH_MESSAGE = 4,
    SET_PLAYER_DATA = 5,
    GAME_START = 6,  // declared; the client never sends it
    SET_PLAYER_TURN = 7,
    ON_DICE_ROLL = 8,
    ON_PAWN_CLICK = 9,
    GAME_LEAVE_REQUEST = 10,
    STANDUP_REQUEST = 11,  // declared; never sent, never handled
    TURN_SKIP = 12,
    SET_WINNER = 13,
    PAWN_SELECTION_TIMER = 14,
    SET_PRIVATE_GAME_INFO = 15,
    ON_APPLICATION_FOCUS = 16,
    PURCHASES_EVEN_ODD = 17,
    SET_EVEN_ODD = 18,
    SET_READY_BUTTON_IS_ENABLE = 19,
    SET_PLAYER_READY_STATUS = 20,
    GAME_HAND_ID = 22,
    SYNC_GAME_DATA = 23,
    SET_AUTO_DICE_ROLL = 25,
    GAME_START_RESPONSE = 106,
    ON_DICE_ROLL_RESPONSE = 108,
    ON_PAWN_CLICK_RESPONSE = 109,
    GAME_LEAVE_RESPONSE = 110,
    STANDUP_RESPONSE = 111,
    ON_APPLICATION_FOCUS_RESPONSE = 116,
    PURCHASES_EVEN_ODD_RESPONSE = 117,
    UPDATE_EVEN_ODD_COUNT = 118,
    PLAYER_READY_STATUS_RESPONSE = 120,
};
LUDO_ENUM(LEventCode, GAME_INIT, TABLE_INFO, SEAT_POSITION, FLASH_MESSAGE, SET_PLAYER_DATA, GAME_START,
          SET_PLAYER_TURN, ON_DICE_ROLL, ON_PAWN_CLICK, GAME_LEAVE_REQUEST, STANDUP_REQUEST, TURN_SKIP, SET_WINNER,
          PAWN_SELECTION_TIMER, SET_PRIVATE_GAME_INFO, ON_APPLICATION_FOCUS, PURCHASES_EVEN_ODD, SET_EVEN_ODD,
          SET_READY_BUTTON_IS_ENABLE, SET_PLAYER_READY_STATUS, GAME_HAND_ID, SYNC_GAME_DATA, SET_AUTO_DICE_ROLL,
          GAME_START_RESPONSE, ON_DICE_ROLL_RESPONSE, ON_PAWN_CLICK_RESPONSE, GAME_LEAVE_RESPONSE, STANDUP_RESPONSE,
          ON_APPLICATION_FOCUS_RESPONSE, PURCHASES_EVEN_ODD_RESPONSE, UPDATE_EVEN_ODD_COUNT,
          PLAYER_READY_STATUS_RESPONSE)

enum class EventDirection : int { ClientToServer = 0, ServerToClient = 1 };
LUDO_ENUM(EventDirection, ClientToServer, ServerToClient)

// Who sends an event: the client reports the user's actions, the server announces the table.
constexpr EventDirection DirectionOf(LEventCode code) {
    switch (code) {
        case LEventCode::GAME_INIT:
        case LEventCode::GAME_START:
        case LEventCode::ON_DICE_ROLL:
        case LEventCode::ON_PAWN_CLICK:
        case LEventCode::GAME_LEAVE_REQUEST:
        case LEventCode::STANDUP_REQUEST:
        case LEventCode::ON_APPLICATION_FOCUS:
        case LEventCode::PURCHASES_EVEN_ODD:
        case LEventCode::SET_EVEN_ODD:
        case LEventCode::SET_PLAYER_READY_STATUS:
        case LEventCode::SET_AUTO_DICE_ROLL: return EventDirection::ClientToServer;
        default: return EventDirection::ServerToClient;
    }
}

// The server's answer to a client request (code + 100), when the protocol has one.
constexpr std::optional<LEventCode> ResponseCodeOf(LEventCode request) {
    switch (request) {
        case LEventCode::GAME_START: return LEventCode::GAME_START_RESPONSE;
        case LEventCode::ON_DICE_ROLL: return LEventCode::ON_DICE_ROLL_RESPONSE;
        case LEventCode::ON_PAWN_CLICK: return LEventCode::ON_PAWN_CLICK_RESPONSE;
        case LEventCode::GAME_LEAVE_REQUEST: return LEventCode::GAME_LEAVE_RESPONSE;
        case LEventCode::STANDUP_REQUEST: return LEventCode::STANDUP_RESPONSE;
        case LEventCode::ON_APPLICATION_FOCUS: return LEventCode::ON_APPLICATION_FOCUS_RESPONSE;
        case LEventCode::PURCHASES_EVEN_ODD: return LEventCode::PURCHASES_EVEN_ODD_RESPONSE;
        case LEventCode::SET_PLAYER_READY_STATUS: return LEventCode::PLAYER_READY_STATUS_RESPONSE;
        default: return std::nullopt;
    }
}

// The envelope's Method text of an event: its code in decimal ("8").
inline std::string EventMethod(LEventCode code) { return std::to_string(static_cast<int>(code)); }

// The code in an envelope's Method: a decimal integer (an optional leading '-'), nothing else.
// Codes that parse but name no event come back as numbers, for the caller to ignore.
inline std::optional<int> ParseEventMethod(std::string_view method) {
    int code = 0;
    auto [end, ec] = std::from_chars(method.data(), method.data() + method.size(), code);
    if (method.empty() || ec != std::errc() || end != method.data() + method.size()) return std::nullopt;
    return code;
}

// The event an envelope's Method names; nothing for text that is not a known code.
inline std::optional<LEventCode> EventCodeFromMethod(std::string_view method) {
    auto code = ParseEventMethod(method);
    if (!code) return std::nullopt;
    return json::EnumFromNumber<LEventCode>(*code);
}

// The member name of a code, for diagnostics; empty for a code that names no event.
inline std::string_view GetEventName(int code) {
    auto known = json::EnumFromNumber<LEventCode>(code);
    return known ? json::EnumName(*known) : std::string_view{};
}

}  // namespace ludo
