#pragma once
// Payloads (the envelope's Data) of the game events.
//
// Client requests carry a JSON object of texts in a fixed key order: numbers as decimal text,
// booleans as "True"/"False", a NumberChoice by name. The builders below are the one place
// that writes them. Readers can take them straight into typed records: the record reader
// accepts decimal text for numbers and "True"/"False" for booleans.
//
// Server events carry the records of GameRecords.h / OnlineRecords.h, or lists of them;
// EventPayload<code>::type names the record (or list) of each code that has one.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/wire/Enums.h"
#include "core/wire/EventCodes.h"
#include "core/wire/GameRecords.h"
#include "core/wire/OnlineRecords.h"
#include "core/wire/TextMap.h"

namespace ludo {

// GAME_INIT, GAME_START, GAME_LEAVE_REQUEST, ON_APPLICATION_FOCUS: { "UserId" }.
inline TextMap UserEventData(std::string userId) { return {{"UserId", std::move(userId)}}; }

// ON_DICE_ROLL: { "UserId", "DiceNumber" }.
inline TextMap DiceRollEventData(std::string userId, int diceNumber) {
    return {{"UserId", std::move(userId)}, {"DiceNumber", std::to_string(diceNumber)}};
}

// ON_PAWN_CLICK: { "UserId", "Index", "DiceNumber" }; Index is the pawn's id 0-3.
inline TextMap PawnClickEventData(std::string userId, int pawnIndex, int diceNumber) {
    return {{"UserId", std::move(userId)}, {"Index", std::to_string(pawnIndex)},
            {"DiceNumber", std::to_string(diceNumber)}};
}

// PURCHASES_EVEN_ODD: { "UserId", "EOCost" }.
inline TextMap PurchaseEvenOddEventData(std::string userId, int eoCost) {
    return {{"UserId", std::move(userId)}, {"EOCost", std::to_string(eoCost)}};
}

// SET_EVEN_ODD: { "UserId", "NumberType" } with the choice's name.
inline TextMap EvenOddChoiceEventData(std::string userId, NumberChoice choice) {
    return {{"UserId", std::move(userId)}, {"NumberType", std::string(json::EnumName(choice))}};
}

// SET_PLAYER_READY_STATUS: { "UserId", "IsReady" }.
inline TextMap ReadyStatusEventData(std::string userId, bool isReady) {
    return {{"UserId", std::move(userId)}, {"IsReady", BoolText(isReady)}};
}

// SET_AUTO_DICE_ROLL: { "UserId", "IsDiceAuto" }.
inline TextMap AutoDiceRollEventData(std::string userId, bool isDiceAuto) {
    return {{"UserId", std::move(userId)}, {"IsDiceAuto", BoolText(isDiceAuto)}};
}

// The payload type of each server event that carries one (GAME_START_RESPONSE,
// GAME_LEAVE_RESPONSE and ON_APPLICATION_FOCUS_RESPONSE carry nothing that is read).
template <LEventCode Code>
struct EventPayload;

#define LUDO_EVENT_PAYLOAD_(code, ...) \
    template <>                        \
    struct EventPayload<LEventCode::code> { using type = __VA_ARGS__; };

LUDO_EVENT_PAYLOAD_(TABLE_INFO, TableInfoModel)
LUDO_EVENT_PAYLOAD_(SEAT_POSITION, std::vector<PlayerPositionModel>)
LUDO_EVENT_PAYLOAD_(FLASH_MESSAGE, MsgModel)
LUDO_EVENT_PAYLOAD_(SET_PLAYER_DATA, std::vector<LPlayerData>)
LUDO_EVENT_PAYLOAD_(SET_PLAYER_TURN, LTurnModel)
LUDO_EVENT_PAYLOAD_(TURN_SKIP, TurnSkipDataModel)
LUDO_EVENT_PAYLOAD_(SET_WINNER, std::vector<LWinningDataModel>)
LUDO_EVENT_PAYLOAD_(PAWN_SELECTION_TIMER, PawnSelectenTimeDataModel)
LUDO_EVENT_PAYLOAD_(SET_PRIVATE_GAME_INFO, PrivateGameDataModel)
LUDO_EVENT_PAYLOAD_(SET_READY_BUTTON_IS_ENABLE, std::vector<ReadyDataModel>)
LUDO_EVENT_PAYLOAD_(GAME_HAND_ID, HandIdDataModel)
LUDO_EVENT_PAYLOAD_(SYNC_GAME_DATA, std::vector<SyncGameDataModel>)
LUDO_EVENT_PAYLOAD_(ON_DICE_ROLL_RESPONSE, DiceRollData)
LUDO_EVENT_PAYLOAD_(ON_PAWN_CLICK_RESPONSE, PawnClickData)
LUDO_EVENT_PAYLOAD_(STANDUP_RESPONSE, PlayerInfoModel)
LUDO_EVENT_PAYLOAD_(PURCHASES_EVEN_ODD_RESPONSE, EvenOddDataModel)
LUDO_EVENT_PAYLOAD_(UPDATE_EVEN_ODD_COUNT, EvenOddDataModel)
LUDO_EVENT_PAYLOAD_(PLAYER_READY_STATUS_RESPONSE, ReadyDataModel)
LUDO_EVENT_PAYLOAD_(GAME_INIT, TextMap)
LUDO_EVENT_PAYLOAD_(GAME_START, TextMap)
LUDO_EVENT_PAYLOAD_(ON_DICE_ROLL, TextMap)
LUDO_EVENT_PAYLOAD_(ON_PAWN_CLICK, TextMap)
LUDO_EVENT_PAYLOAD_(GAME_LEAVE_REQUEST, TextMap)
LUDO_EVENT_PAYLOAD_(ON_APPLICATION_FOCUS, TextMap)
LUDO_EVENT_PAYLOAD_(PURCHASES_EVEN_ODD, TextMap)
LUDO_EVENT_PAYLOAD_(SET_EVEN_ODD, TextMap)
LUDO_EVENT_PAYLOAD_(SET_PLAYER_READY_STATUS, TextMap)
LUDO_EVENT_PAYLOAD_(SET_AUTO_DICE_ROLL, TextMap)

#undef LUDO_EVENT_PAYLOAD_

template <LEventCode Code>
using EventPayloadT = typename EventPayload<Code>::type;

}  // namespace ludo
