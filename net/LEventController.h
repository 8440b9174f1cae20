#pragma once
// LEventController: the match screen's one channel for game events and room broadcasts
// (LEventController::Instance while the match screen is shown). It raises the user's actions as
// numbered events of the active room, and for what arrives it drops events of any other room
// (and everything before a room was joined), decodes each payload into its record by event code
// and calls the match's handler (LGameEventHandler). An event whose code or payload does not
// parse is dropped and the channel keeps working; with no handler set, events are dropped.
//
// Sending goes through ServerManager::IsAlive, which keeps one pending continuation: of the
// events raised while the connection is being re-established only the last is sent.
// Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/wire/AccountRecords.h"
#include "core/wire/Envelope.h"
#include "core/wire/OnlineRecords.h"
#include "core/wire/TextMap.h"
#include "net/LGameEventHandler.h"
#include "platform/ui/Behaviour.h"

namespace ludo {

class LEventController : public ui::Behaviour {
public:
    LEventController();
    ~LEventController() override;

    static LEventController* Instance() { return instance_; }

    // Where raised events and broadcasts go instead of the server manager, when set (a match
    // tested without a connection records them here).
    using Outbox = std::function<void(const std::string& method, const json::Json& data, RequestType type)>;
    void SetOutbox(Outbox outbox) { outbox_ = std::move(outbox); }

    // The match's handler (non-owning; null drops events). Clear it before the handler dies.
    void SetHandler(LGameEventHandler* handler) { handler_ = handler; }
    LGameEventHandler* Handler() const { return handler_; }

    // --- events the user raises ---
    void InitGame();
    void GameStart();  // declared by the protocol; this client does not call it
    void OnDiceRoll(int diceNumber);
    void OnPawnClick(int pawnId, int diceNumber);
    void GameLeaveRequest();
    // Shows the loader without text; ON_APPLICATION_FOCUS_RESPONSE hides it.
    void OnApplicationForground();
    void PurchasesEvenOdd(int eoCost);
    void SetEvenOdd(NumberChoice numberChoice);
    void OnClickReadyButton(bool isReady);
    void SetAutoDiceRoll(bool value);
    void RaiseEvent(LEventCode eventCode, const TextMap& data);

    // --- broadcasts ---
    void SendMessage(const ChatModel& chat);
    void SendEmoji(const EmojiDataModel& emoji);
    void PublicBrodcast(const std::string& method, const json::Json& data);

    // The room whose events are accepted: the server manager's ActiveRoom record after a join.
    void SetActiveRoom(std::shared_ptr<RoomInfo> roomInfo) { activeRoom_ = std::move(roomInfo); }
    const std::shared_ptr<RoomInfo>& ActiveRoom() const { return activeRoom_; }
    const UserProfileModel& UserProfile() const { return userProfile_; }

    static std::string_view GetEventName(int code);

    // --- what arrives (attached to the server manager while active) ---
    void EventResponse(const BaseDataModel& envelope);
    void OnBrodcastResponse(const BroadcastDataModel& broadcast);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline LEventController* instance_ = nullptr;
    LGameEventHandler* handler_ = nullptr;
    Outbox outbox_;
    UserProfileModel userProfile_;
    std::shared_ptr<RoomInfo> activeRoom_;
};

}  // namespace ludo
