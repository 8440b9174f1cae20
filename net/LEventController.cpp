/*
 * Carries match traffic in both directions. Outgoing actions are packed with the user's id and
 * pass through RaiseEvent, while chat and emoji pass through PublicBrodcast; both prefer the
 * outbox over the server manager. Incoming envelopes reach EventResponse, which checks the room,
 * the code and the handler in that order before it decodes the payload and calls the handler.
 * OnEnable attaches the two receiving callbacks and loads the profile, so sending before it would
 * carry a default user id.
 */
#include "net/LEventController.h"

#include <algorithm>

#include "app/PreferenceManager.h"
#include "core/wire/Constants.h"
#include "core/wire/EventPayloads.h"
#include "net/NetApp.h"
#include "net/ServerManager.h"
#include "platform/time/Log.h"

namespace ludo {

LEventController::LEventController() = default;

LEventController::~LEventController() {
    // The comparison keeps an old controller from clearing the pointer of a newer one that has
    // already been enabled.
    if (instance_ == this) instance_ = nullptr;
}

void LEventController::OnEnable() {
    instance_ = this;
    // The profile is read once per enable, and raised events use this copy; a profile stored later
    // is picked up at the next enable. With no stored profile a default record stands in.
    userProfile_ = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    if (auto* server = ServerManager::Instance()) {
        // The callbacks capture this, so OnDisable has to detach them before the controller goes
        // away.
        server->AttachEvent([this](const BaseDataModel& envelope) { EventResponse(envelope); });
        server->AttachPublicBrodcast([this](const BroadcastDataModel& broadcast) { OnBrodcastResponse(broadcast); });
    }
}

void LEventController::OnDisable() {
    if (instance_ == this) instance_ = nullptr;
    if (auto* server = ServerManager::Instance()) {
        server->DetachEvent();
        server->DetachPublicBrodcast();
    }
}

// The ludo:: prefix is needed: without it the name would find this member and call itself without
// end.
std::string_view LEventController::GetEventName(int code) { return ludo::GetEventName(code); }

// ---- raising --------------------------------------------------------------------------------

void LEventController::RaiseEvent(LEventCode eventCode, const TextMap& data) {
    // A set outbox takes the event instead of the server, not in addition to it. With neither an
    // outbox nor a server manager the event is dropped silently.
    if (outbox_) return outbox_(EventMethod(eventCode), json::ToJson(data), RequestType::EVENT);
    if (auto* server = ServerManager::Instance())
        server->RaiseEvent(EventMethod(eventCode), json::ToJson(data), 0, RequestType::EVENT);
}

void LEventController::InitGame() { RaiseEvent(LEventCode::GAME_INIT, UserEventData(userProfile_.UserId)); }
void LEventController::GameStart() { RaiseEvent(LEventCode::GAME_START, UserEventData(userProfile_.UserId)); }

void LEventController::OnDiceRoll(int diceNumber) {
    RaiseEvent(LEventCode::ON_DICE_ROLL, DiceRollEventData(userProfile_.UserId, diceNumber));
}

void LEventController::OnPawnClick(int pawnId, int diceNumber) {
    RaiseEvent(LEventCode::ON_PAWN_CLICK, PawnClickEventData(userProfile_.UserId, pawnId, diceNumber));
}

void LEventController::GameLeaveRequest() {
    RaiseEvent(LEventCode::GAME_LEAVE_REQUEST, UserEventData(userProfile_.UserId));
}

void LEventController::OnApplicationForground() {
    // The loader goes up before the event is raised, because an outbox may answer within the call;
    // showing it afterwards would then leave it up with no reply to come.
    NetApp::ShowLoader("");
    RaiseEvent(LEventCode::ON_APPLICATION_FOCUS, UserEventData(userProfile_.UserId));
}

void LEventController::PurchasesEvenOdd(int eoCost) {
    RaiseEvent(LEventCode::PURCHASES_EVEN_ODD, PurchaseEvenOddEventData(userProfile_.UserId, eoCost));
}

void LEventController::SetEvenOdd(NumberChoice numberChoice) {
    RaiseEvent(LEventCode::SET_EVEN_ODD, EvenOddChoiceEventData(userProfile_.UserId, numberChoice));
}

void LEventController::OnClickReadyButton(bool isReady) {
    RaiseEvent(LEventCode::SET_PLAYER_READY_STATUS, ReadyStatusEventData(userProfile_.UserId, isReady));
}

void LEventController::SetAutoDiceRoll(bool value) {
    RaiseEvent(LEventCode::SET_AUTO_DICE_ROLL, AutoDiceRollEventData(userProfile_.UserId, value));
}

// Chat and emoji are addressed by a method name instead of an event code, so they bypass
// RaiseEvent.
void LEventController::SendMessage(const ChatModel& chat) {
    PublicBrodcast(std::string(BroadcastMethod::ChatMessage), json::ToJson(chat));
}

void LEventController::SendEmoji(const EmojiDataModel& emoji) {
    PublicBrodcast(std::string(BroadcastMethod::SendEmoji), json::ToJson(emoji));
}

void LEventController::PublicBrodcast(const std::string& method, const json::Json& data) {
    // The outbox can tell broadcasts from events by the type: RPC here, EVENT in RaiseEvent.
    if (outbox_) return outbox_(method, data, RequestType::RPC);
    if (auto* server = ServerManager::Instance()) server->PublicBrodcast(method, data);
}

// ---- receiving ------------------------------------------------------------------------------

namespace {

// Writes to out only when decoding succeeds. On failure it logs the event's name with the reason
// and returns false, so one bad payload costs just that event.
template <class T>
bool DecodePayload(const json::Json& data, LEventCode code, T& out) {
    auto value = json::FromJson<T>(data);
    if (!value) {
        LogLine("event " + std::string(json::EnumName(code)) + " dropped: " + value.error());
        return false;
    }
    out = std::move(value).value();
    return true;
}

// Runs `apply` with the payload decoded as the code's record; a payload that does not fit is dropped.
template <LEventCode Code, class F>
void With(const json::Json& data, F&& apply) {
    // The payload lives only for this call, and apply runs before it returns; a handler that needs
    // the data later must copy it.
    EventPayloadT<Code> payload{};
    if (DecodePayload(data, Code, payload)) apply(payload);
}

}  // namespace

void LEventController::EventResponse(const BaseDataModel& envelope) {
    if (!activeRoom_ || envelope.RoomId != activeRoom_->RoomId) return;
    // An envelope without a room id matches only while no room id is set, which the line above
    // lets through; such an event belongs to no room and is not ours.
    if (activeRoom_->RoomId.empty()) return;
    // A method that maps to no known code is ignored without a log line, unlike a payload that
    // fails to decode.
    const auto code = EventCodeFromMethod(envelope.Method);
    if (!code) return;
    // Handled before the handler test, so that the loader also goes away when no match is
    // listening. The reply must still belong to the active room.
    if (*code == LEventCode::ON_APPLICATION_FOCUS_RESPONSE) {
        NetApp::HideLoader();  // the channel's own loader (OnApplicationForground), match or not
        return;
    }
    // The lambdas below use this local pointer, so the event finishes with the handler it started
    // with even if SetHandler is called meanwhile.
    LGameEventHandler* handler = handler_;
    if (!handler) return;
    const json::Json& data = envelope.Data;
    using C = LEventCode;
    switch (*code) {
        case C::TABLE_INFO: {
            // Stored as received, so that fields the table record does not know are kept.
            auto stored = PreferenceManager::SetTableInfo(json::Dump(data));
            // Storing comes before the handler is told, and a failed store ends the event. If the
            // store works but the payload does not decode, the new text stays stored and the
            // handler is not called.
            if (!stored) {
                LogLine("event TABLE_INFO dropped: " + stored.error());
                return;
            }
            With<C::TABLE_INFO>(data, [&](const auto& table) { handler->SetTableStructure(table); });
            return;
        }
        case C::SEAT_POSITION:
            // The list is taken by value so that it can be sorted. Seats arriving with Pos 2, 0, 1
            // are passed on as 0, 1, 2, and entries with equal Pos keep their order of arrival.
            With<C::SEAT_POSITION>(data, [&](auto seats) {
                std::stable_sort(seats.begin(), seats.end(), [](const auto& a, const auto& b) { return a.Pos < b.Pos; });
                handler->SetPlayerPosition(seats);
            });
            return;
        case C::FLASH_MESSAGE: With<C::FLASH_MESSAGE>(data, [&](const auto& m) { handler->ShowToastMessage(m); }); return;
        case C::SET_PLAYER_DATA: With<C::SET_PLAYER_DATA>(data, [&](const auto& p) { handler->SetPlayersData(p); }); return;
        case C::SET_PLAYER_TURN: With<C::SET_PLAYER_TURN>(data, [&](const auto& t) { handler->SetPlayerTurn(t); }); return;
        case C::TURN_SKIP: With<C::TURN_SKIP>(data, [&](const auto& s) { handler->SetTurnSkip(s); }); return;
        case C::SET_WINNER:
            // The dialog is hidden only after the winner has been decoded and handed over; a
            // dropped payload leaves it open.
            With<C::SET_WINNER>(data, [&](const auto& w) {
                handler->SetWinner(w);
                NetApp::HideConfirmationDialog();  // the exit confirmation has nothing left to ask
            });
            return;
        case C::PAWN_SELECTION_TIMER:
            With<C::PAWN_SELECTION_TIMER>(data, [&](const auto& t) { handler->SetPlayerDiceTimer(t); });
            return;
        case C::SET_PRIVATE_GAME_INFO:
            With<C::SET_PRIVATE_GAME_INFO>(data, [&](const auto& i) { handler->SetWaitGameInfo(i); });
            return;
        case C::SET_READY_BUTTON_IS_ENABLE:
            With<C::SET_READY_BUTTON_IS_ENABLE>(data, [&](const auto& r) { handler->SetReadyButtonIsEnable(r); });
            return;
        case C::GAME_HAND_ID: With<C::GAME_HAND_ID>(data, [&](const auto& h) { handler->SetGameHandId(h); }); return;
        case C::SYNC_GAME_DATA: With<C::SYNC_GAME_DATA>(data, [&](const auto& s) { handler->SyncGameData(s); }); return;
        // No payload is decoded here or for GAME_LEAVE_RESPONSE, so the content of the data cannot
        // cause these two to be dropped.
        case C::GAME_START_RESPONSE: handler->GameStartAnimation(); return;
        case C::ON_DICE_ROLL_RESPONSE:
            With<C::ON_DICE_ROLL_RESPONSE>(data, [&](const auto& d) { handler->OnDiceRollResponse(d); });
            return;
        case C::ON_PAWN_CLICK_RESPONSE:
            With<C::ON_PAWN_CLICK_RESPONSE>(data, [&](const auto& m) { handler->SetMovePawnData(m); });
            return;
        case C::GAME_LEAVE_RESPONSE: handler->LeavePlayerResponse(); return;
        case C::STANDUP_RESPONSE:
            With<C::STANDUP_RESPONSE>(data, [&](const auto& p) { handler->StandUpPlayerResponse(p); });
            return;
        // This code and UPDATE_EVEN_ODD_COUNT end in the same handler call; the flag tells them
        // apart, true for the answer to a purchase and false for a plain count update.
        case C::PURCHASES_EVEN_ODD_RESPONSE:
            With<C::PURCHASES_EVEN_ODD_RESPONSE>(data, [&](const auto& e) { handler->UpdateEvenOdd(e, true); });
            return;
        case C::UPDATE_EVEN_ODD_COUNT:
            With<C::UPDATE_EVEN_ODD_COUNT>(data, [&](const auto& e) { handler->UpdateEvenOdd(e, false); });
            return;
        case C::PLAYER_READY_STATUS_RESPONSE:
            With<C::PLAYER_READY_STATUS_RESPONSE>(data, [&](const auto& r) { handler->SetReadyStatus(r); });
            return;
        default: return;  // client-to-server codes and codes without a handler
    }
}

// Passes chat and emoji on as JSON text, not as decoded records, so parsing and dealing with
// malformed content fall to the handler. Methods other than these two are ignored, as are
// broadcasts with null data or no method.
void LEventController::OnBrodcastResponse(const BroadcastDataModel& broadcast) {
    if (broadcast.Data.is_null() || broadcast.Method.empty()) return;
    LGameEventHandler* handler = handler_;
    if (!handler) return;
    const std::string text = json::Dump(broadcast.Data);
    if (broadcast.Method == BroadcastMethod::ChatMessage) handler->ShowChatMessage(text);
    else if (broadcast.Method == BroadcastMethod::SendEmoji) handler->SendEmoji(text);
}

}  // namespace ludo
