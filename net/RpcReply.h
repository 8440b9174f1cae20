#pragma once
// Helpers of the RPC reply handlers (internal to net/): the refused-reply toast, reading a
// reply's Data into its record, and the stored user's ids that many requests carry.
#include <optional>
#include <string>
#include <string_view>

#include "app/PreferenceManager.h"
#include "core/wire/Envelope.h"
#include "core/wire/RpcRequest.h"
#include "net/NetApp.h"
#include "platform/time/Log.h"

namespace ludo::rpc_reply {

inline std::string MessageOf(const BaseDataModel& reply) { return reply.Message.value_or(""); }

// True (after showing Message as a toast) when the server refused the request.
inline bool Refused(const BaseDataModel& reply) {
    if (reply.Status) return false;
    NetApp::ShowToast(MessageOf(reply));
    return true;
}

// The reply's Data as T; nothing (and a log line) when it is missing or does not fit.
template <class T>
std::optional<T> Read(const BaseDataModel& reply) {
    auto value = ReadData<T>(reply);
    if (!value) {
        LogLine("rpc: reply \"" + reply.Method + "\" dropped: " + value.error());
        return std::nullopt;
    }
    return std::move(value).value();
}

// As Read, but a reply without Data reads as a fresh T (an empty list, an empty record).
template <class T>
std::optional<T> ReadOrEmpty(const BaseDataModel& reply) {
    if (reply.Data.is_null()) return T{};
    return Read<T>(reply);
}

// Calls the slot when it holds a callback.
template <class F, class... A>
void Call(const F& slot, const A&... args) {
    if (auto callback = slot) callback(args...);
}

inline UserProfileModel StoredUser() { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}); }

// { "UserId" } of the stored user.
inline RpcMap UserMap() { return {{"UserId", StoredUser().UserId}}; }

}  // namespace ludo::rpc_reply
