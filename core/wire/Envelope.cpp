#include "core/wire/Envelope.h"

namespace ludo {

// The received forms read every field but the payload like the envelopes; "Data" is caught
// as an unknown key and kept as text. The mapping is for this file only: written out, these
// records would lose their payload.
LUDO_RECORD(ReceivedEnvelope, Type, RoomId, LobbyId, Method, Message, Status, ActionCode)
LUDO_RECORD(ReceivedBroadcast, RoomId, LobbyId, Method)

namespace {

// Keeps Data's text (the last one, if a peer repeats the key) and skips other unknown keys.
struct KeepDataText {
    std::string& text;
    bool operator()(json::JsonCursor& cursor, std::string_view key) const {
        if (key != "Data") return cursor.SkipValue();
        std::string_view span;
        if (!cursor.SkipValue(&span)) return false;
        text.assign(span);
        return true;
    }
};

template <class T>
Result<T> ReadReceived(std::string_view text) {
    T out;
    json::JsonCursor cursor(text);
    // Anything but an object gets the reader's usual answer (an error, or the defaults for null).
    const bool read = cursor.Peek() == '{' ? json::detail::ReadRecord(cursor, out, KeepDataText{out.DataText})
                                           : json::Read(cursor, out);
    if (!read || !cursor.ExpectEnd()) return Error{cursor.Error()};
    return out;
}

json::Json TreeOf(const std::string& dataText) {
    if (dataText.empty()) return nullptr;
    // The text was checked when it was received, so this cannot fail; a null is the safe answer.
    auto tree = json::ReadJsonText<json::Json>(dataText);
    return tree ? std::move(tree).value() : json::Json(nullptr);
}

template <class T>
Result<T> Decrypted(Result<std::string> plain, Result<T> (*read)(std::string_view)) {
    if (!plain) return Error{plain.error()};
    return read(*plain);
}

}  // namespace

BaseDataModel ReceivedEnvelope::ToBaseDataModel() const {
    return {Type, RoomId, LobbyId, Method, Message, TreeOf(DataText), Status, ActionCode};
}

BroadcastDataModel ReceivedBroadcast::ToBroadcastDataModel() const {
    return {RoomId, LobbyId, Method, TreeOf(DataText)};
}

// Straight between record and text (core/json/JsonText.h): only Data becomes a JSON tree.
std::string EnvelopeToJsonText(const BaseDataModel& envelope) { return json::ToJsonText(envelope); }
std::string EnvelopeToJsonText(const BroadcastDataModel& broadcast) { return json::ToJsonText(broadcast); }
Result<BaseDataModel> EnvelopeFromJsonText(std::string_view text) { return json::ReadJsonText<BaseDataModel>(text); }
Result<BroadcastDataModel> BroadcastFromJsonText(std::string_view text) {
    return json::ReadJsonText<BroadcastDataModel>(text);
}
Result<ReceivedEnvelope> ReceivedEnvelopeFromJsonText(std::string_view text) {
    return ReadReceived<ReceivedEnvelope>(text);
}
Result<ReceivedBroadcast> ReceivedBroadcastFromJsonText(std::string_view text) {
    return ReadReceived<ReceivedBroadcast>(text);
}

std::string EncodeEnvelope(const BaseDataModel& envelope, const Cipher& cipher) {
    return cipher.Encrypt(EnvelopeToJsonText(envelope));
}
std::string EncodeBroadcast(const BroadcastDataModel& broadcast, const Cipher& cipher) {
    return cipher.Encrypt(EnvelopeToJsonText(broadcast));
}
Result<BaseDataModel> DecodeEnvelope(std::string_view cipherText, const Cipher& cipher) {
    return Decrypted(cipher.Decrypt(cipherText), &EnvelopeFromJsonText);
}
Result<BroadcastDataModel> DecodeBroadcast(std::string_view cipherText, const Cipher& cipher) {
    return Decrypted(cipher.Decrypt(cipherText), &BroadcastFromJsonText);
}
Result<ReceivedEnvelope> ReceiveEnvelope(std::string_view cipherText, const Cipher& cipher) {
    return Decrypted(cipher.Decrypt(cipherText), &ReceivedEnvelopeFromJsonText);
}
Result<ReceivedBroadcast> ReceiveBroadcast(std::string_view cipherText, const Cipher& cipher) {
    return Decrypted(cipher.Decrypt(cipherText), &ReceivedBroadcastFromJsonText);
}

Result<std::string> EncodeEnvelope(const BaseDataModel& envelope) {
    return Encrypt::ToEncrypt(EnvelopeToJsonText(envelope));
}
Result<std::string> EncodeBroadcast(const BroadcastDataModel& broadcast) {
    return Encrypt::ToEncrypt(EnvelopeToJsonText(broadcast));
}
Result<BaseDataModel> DecodeEnvelope(std::string_view cipherText) {
    return Decrypted(Encrypt::ToDecrypt(cipherText), &EnvelopeFromJsonText);
}
Result<BroadcastDataModel> DecodeBroadcast(std::string_view cipherText) {
    return Decrypted(Encrypt::ToDecrypt(cipherText), &BroadcastFromJsonText);
}
Result<ReceivedEnvelope> ReceiveEnvelope(std::string_view cipherText) {
    return Decrypted(Encrypt::ToDecrypt(cipherText), &ReceivedEnvelopeFromJsonText);
}
Result<ReceivedBroadcast> ReceiveBroadcast(std::string_view cipherText) {
    return Decrypted(Encrypt::ToDecrypt(cipherText), &ReceivedBroadcastFromJsonText);
}

}  // namespace ludo
