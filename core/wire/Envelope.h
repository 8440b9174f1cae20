#pragma once
// The envelopes of the hub and their codec.
//
// Every RPC and game event travels as a BaseDataModel, every room broadcast as a
// BroadcastDataModel, each as one hub argument: record -> JSON text -> AES -> Base64. Decoding
// runs the other way and refuses, as an error value, anything that is not Base64, does not
// decrypt with the key, is not JSON, or does not fit the record. The payload (`Data`) is any
// JSON value; MakeEnvelope writes a typed payload into it and ReadData reads it back out.
// ReceiveEnvelope is the receive path: the payload stays text until ReadData reads it straight
// into its record, so a message costs no JSON tree (DecodeEnvelope gives the tree form).
//
// The functions without a Cipher use the process-wide key (Encrypt); the server and tests pass
// their own Cipher. Pure functions, safe from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Result.h"
#include "core/crypto/Cipher.h"
#include "core/crypto/Encrypt.h"
#include "core/json/Json.h"
#include "core/wire/Enums.h"
#include "core/wire/EventCodes.h"
#include "core/wire/Rooms.h"
#include "core/json/JsonText.h"

namespace ludo {

// Envelope of every RPC and game event, both directions.
struct BaseDataModel {
    RequestType Type = RequestType::RPC;  // written by name; read as name or number
    std::string RoomId;                   // the sender's active room (events); empty for most RPCs
    std::string LobbyId;
    std::string Method;                   // an RPC name, or the decimal code of a game event
    std::optional<std::string> Message;   // the server's text on replies; null in requests
    json::Json Data;                      // payload: an object or a list; null when there is none
    bool Status = false;                  // success of an RPC (replies)
    std::int32_t ActionCode = 0;          // request tag; 0 in every request of the client
};
LUDO_RECORD(BaseDataModel, Type, RoomId, LobbyId, Method, Message, Data, Status, ActionCode)

// Envelope of a room broadcast ("ChatMessage", "SendEmoji").
struct BroadcastDataModel {
    std::string RoomId;
    std::string LobbyId;
    std::string Method;
    json::Json Data;
};
LUDO_RECORD(BroadcastDataModel, RoomId, LobbyId, Method, Data)

// ---- building and reading payloads ----------------------------------------------------------

// An envelope for sending: the room's ids, the method, the payload (a record, a list of
// records, a TextMap, or a json::Json) written into Data. Message stays null, Status false.
template <class T>
BaseDataModel MakeEnvelope(RequestType type, std::string method, const T& payload, const RoomInfo& room,
                           std::int32_t actionCode = 0) {
    static_assert(!std::is_arithmetic_v<T> && !std::is_same_v<T, std::string>, "Data is an object or a list");
    BaseDataModel envelope;
    envelope.Type = type;
    envelope.RoomId = room.RoomId;
    envelope.LobbyId = room.LobbyId;
    envelope.Method = std::move(method);
    envelope.Data = json::ToJsonTree(payload);
    envelope.ActionCode = actionCode;
    return envelope;
}

// A game event of the room: Type EVENT, Method the code's decimal text, ActionCode 0.
template <class T>
BaseDataModel MakeEventEnvelope(LEventCode code, const T& payload, const RoomInfo& room) {
    return MakeEnvelope(RequestType::EVENT, EventMethod(code), payload, room);
}

template <class T>
BroadcastDataModel MakeBroadcast(std::string method, const T& payload, const RoomInfo& room) {
    static_assert(!std::is_arithmetic_v<T> && !std::is_same_v<T, std::string>, "Data is an object or a list");
    BroadcastDataModel broadcast;
    broadcast.RoomId = room.RoomId;
    broadcast.LobbyId = room.LobbyId;
    broadcast.Method = std::move(method);
    broadcast.Data = json::ToJsonTree(payload);
    return broadcast;
}

// The payload read as T. An error when Data is missing (null) or does not fit T.
template <class T>
Result<T> ReadData(const json::Json& data) {
    if (data.is_null()) return MakeError("the envelope carries no data");
    auto value = json::FromJson<T>(data);
    if (!value) return Error{"Data: " + value.error()};
    return value;
}
template <class T>
Result<T> ReadData(const BaseDataModel& envelope) { return ReadData<T>(envelope.Data); }
template <class T>
Result<T> ReadData(const BroadcastDataModel& broadcast) { return ReadData<T>(broadcast.Data); }

// ---- the receive path -----------------------------------------------------------------------

// A received envelope whose payload is still JSON text: what the hub's receive path hands on,
// so routing by Type and Method costs no tree and ReadData reads the payload straight into its
// record. The fields are BaseDataModel's; DataText is Data exactly as it arrived (already
// checked to be JSON), empty when the key was missing.
struct ReceivedEnvelope {
    RequestType Type = RequestType::RPC;
    std::string RoomId;
    std::string LobbyId;
    std::string Method;
    std::optional<std::string> Message;
    std::string DataText;
    bool Status = false;
    std::int32_t ActionCode = 0;

    // The same envelope with Data as a tree.
    BaseDataModel ToBaseDataModel() const;
};

// A received broadcast, its payload still JSON text (see ReceivedEnvelope).
struct ReceivedBroadcast {
    std::string RoomId;
    std::string LobbyId;
    std::string Method;
    std::string DataText;

    BroadcastDataModel ToBroadcastDataModel() const;
};

// The payload of a received envelope read as T, with the same rules and errors as above.
template <class T>
Result<T> ReadDataText(std::string_view dataText) {
    if (dataText.empty() || dataText == "null") return MakeError("the envelope carries no data");
    auto value = json::ReadJsonText<T>(dataText);
    if (!value) return Error{"Data: " + value.error()};
    return value;
}
template <class T>
Result<T> ReadData(const ReceivedEnvelope& envelope) { return ReadDataText<T>(envelope.DataText); }
template <class T>
Result<T> ReadData(const ReceivedBroadcast& broadcast) { return ReadDataText<T>(broadcast.DataText); }

// ---- the JSON layer alone (no cipher) -------------------------------------------------------

std::string EnvelopeToJsonText(const BaseDataModel& envelope);
std::string EnvelopeToJsonText(const BroadcastDataModel& broadcast);
Result<BaseDataModel> EnvelopeFromJsonText(std::string_view text);
Result<BroadcastDataModel> BroadcastFromJsonText(std::string_view text);
Result<ReceivedEnvelope> ReceivedEnvelopeFromJsonText(std::string_view text);
Result<ReceivedBroadcast> ReceivedBroadcastFromJsonText(std::string_view text);

// ---- the full codec -------------------------------------------------------------------------

std::string EncodeEnvelope(const BaseDataModel& envelope, const Cipher& cipher);
std::string EncodeBroadcast(const BroadcastDataModel& broadcast, const Cipher& cipher);
Result<BaseDataModel> DecodeEnvelope(std::string_view cipherText, const Cipher& cipher);
Result<BroadcastDataModel> DecodeBroadcast(std::string_view cipherText, const Cipher& cipher);
// The receive path: the same checks, the payload left as text.
Result<ReceivedEnvelope> ReceiveEnvelope(std::string_view cipherText, const Cipher& cipher);
Result<ReceivedBroadcast> ReceiveBroadcast(std::string_view cipherText, const Cipher& cipher);

// Process-wide key: the same, with an error when no key has been set.
Result<std::string> EncodeEnvelope(const BaseDataModel& envelope);
Result<std::string> EncodeBroadcast(const BroadcastDataModel& broadcast);
Result<BaseDataModel> DecodeEnvelope(std::string_view cipherText);
Result<BroadcastDataModel> DecodeBroadcast(std::string_view cipherText);
Result<ReceivedEnvelope> ReceiveEnvelope(std::string_view cipherText);
Result<ReceivedBroadcast> ReceiveBroadcast(std::string_view cipherText);

// Any other hub argument (Actor, a RoomRequest, LobbyInfo, RoomInfo): JSON -> AES -> Base64
// and back, with the same checks.
template <class T>
std::string EncodeRecord(const T& record, const Cipher& cipher) {
    return cipher.Encrypt(json::ToJsonText(record));
}
template <class T>
Result<T> DecodeRecord(std::string_view cipherText, const Cipher& cipher) {
    auto plain = cipher.Decrypt(cipherText);
    if (!plain) return Error{plain.error()};
    return json::ReadJsonText<T>(*plain);
}
template <class T>
Result<std::string> EncodeRecord(const T& record) {
    return Encrypt::ToEncrypt(json::ToJsonText(record));
}
template <class T>
Result<T> DecodeRecord(std::string_view cipherText) {
    auto plain = Encrypt::ToDecrypt(cipherText);
    if (!plain) return Error{plain.error()};
    return json::ReadJsonText<T>(*plain);
}

}  // namespace ludo
