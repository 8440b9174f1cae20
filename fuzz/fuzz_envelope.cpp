// Envelopes and broadcasts: the JSON layer, and the whole receive path (Base64, AES, JSON) under
// the development key.
#include "core/crypto/Cipher.h"
#include "core/crypto/Keys.h"
#include "core/wire/Envelope.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto cipher = ludo::Cipher::Create(std::string(ludo::kDevelopmentAesKey));
    const auto text = ludo::fuzz::Text(data, size);
    (void)ludo::EnvelopeFromJsonText(text);
    (void)ludo::BroadcastFromJsonText(text);
    if (auto received = ludo::ReceivedEnvelopeFromJsonText(text)) (void)received->ToBaseDataModel();
    if (auto received = ludo::ReceivedBroadcastFromJsonText(text)) (void)received->ToBroadcastDataModel();
    if (cipher) {
        (void)ludo::ReceiveEnvelope(text, *cipher);
        (void)ludo::DecodeBroadcast(text, *cipher);
    }
    return 0;
}
