// Cost of the hub cipher alone (AES-256-CBC + Base64 of a typical envelope-sized text), without
// the JSON work of the envelope.
#include <benchmark/benchmark.h>

#include <string>

#include "core/crypto/Cipher.h"
#include "core/crypto/Keys.h"

namespace {

std::string TypicalText() {
    std::string text =
        R"({"Method":"ON_PAWN_CLICK_RESPONSE","LobbyId":"6f1c2a9e-4b7d-4e21-9a43-2d5f8c0e7b11",)"
        R"("RoomId":"b2e4d6f8-1a3c-4e5f-8a9b-0c1d2e3f4a5b","Type":"EVENT","ActionCode":12,)"
        R"("Data":{"UserId":"u-1029384756","PawnIndex":2,"Position":34,"DiceValue":6,"IsKill":false}})";
    text.resize(300, ' ');
    return text;
}

ludo::Cipher DevelopmentCipher() { return ludo::Cipher::Create(ludo::kDevelopmentAesKey).value(); }

void BM_AesBase64Only(benchmark::State& state) {
    const ludo::Cipher cipher = DevelopmentCipher();
    const std::string text = TypicalText();
    for (auto _ : state) benchmark::DoNotOptimize(cipher.Encrypt(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AesBase64Only);

void BM_AesBase64Decrypt(benchmark::State& state) {
    const ludo::Cipher cipher = DevelopmentCipher();
    const std::string cipherText = cipher.Encrypt(TypicalText());
    for (auto _ : state) benchmark::DoNotOptimize(cipher.Decrypt(cipherText));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 300));
}
BENCHMARK(BM_AesBase64Decrypt);

// Worst case for the per-thread key cache: every call on the thread uses a different key.
void BM_AesBase64AlternatingKeys(benchmark::State& state) {
    const ludo::Cipher first = DevelopmentCipher();
    const ludo::Cipher second = ludo::Cipher::Create(std::string(32, 'k')).value();
    const std::string text = TypicalText();
    bool useFirst = true;
    for (auto _ : state) {
        benchmark::DoNotOptimize((useFirst ? first : second).Encrypt(text));
        useFirst = !useFirst;
    }
}
BENCHMARK(BM_AesBase64AlternatingKeys);

}  // namespace
