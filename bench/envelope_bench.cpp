// Cost of the hub envelope codec for a typical event (a SET_PLAYER_TURN of about 300 bytes):
// record -> JSON -> AES -> Base64 and back into the typed record. Compare with
// BM_AesBase64Only / BM_AesBase64Decrypt (crypto_bench.cpp), the cipher alone on the same bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "core/crypto/Cipher.h"
#include "core/crypto/Keys.h"
#include "core/wire/Envelope.h"
#include "core/wire/GameRecords.h"

namespace {

ludo::Cipher BenchCipher() { return ludo::Cipher::Create(ludo::kDevelopmentAesKey).value(); }

ludo::RoomInfo TypicalRoom() {
    return {"", "6f1c2a9e-4b7d-4e21-9a43-2d5f8c0e7b11", "b2e4d6f8-1a3c-4e5f-8a9b-0c1d2e3f4a5b"};
}

ludo::LTurnModel TypicalTurn() {
    ludo::LTurnModel turn;
    turn.UserId = "u-1029384756-7";
    turn.Pos = 2;
    turn.TableActionTime = 15;
    turn.ActionTime = 12;
    turn.DiceNumber = 6;
    turn.SetTimer = true;
    return turn;
}

ludo::BaseDataModel TypicalEnvelope() {
    auto envelope = ludo::MakeEventEnvelope(ludo::LEventCode::SET_PLAYER_TURN, TypicalTurn(), TypicalRoom());
    envelope.Message = "Your turn";
    return envelope;
}

void BM_EnvelopeEncode(benchmark::State& state) {
    const ludo::Cipher cipher = BenchCipher();
    const ludo::RoomInfo room = TypicalRoom();
    const ludo::LTurnModel turn = TypicalTurn();
    for (auto _ : state) {
        auto envelope = ludo::MakeEventEnvelope(ludo::LEventCode::SET_PLAYER_TURN, turn, room);
        envelope.Message = "Your turn";
        benchmark::DoNotOptimize(ludo::EncodeEnvelope(envelope, cipher));
    }
    state.counters["json_bytes"] = static_cast<double>(ludo::EnvelopeToJsonText(TypicalEnvelope()).size());
}
BENCHMARK(BM_EnvelopeEncode);

// The hub's receive path: route on the envelope's fields, then read the payload into its record.
void BM_EnvelopeDecode(benchmark::State& state) {
    const ludo::Cipher cipher = BenchCipher();
    const std::string cipherText = ludo::EncodeEnvelope(TypicalEnvelope(), cipher);
    for (auto _ : state) {
        auto envelope = ludo::ReceiveEnvelope(cipherText, cipher);
        auto turn = ludo::ReadData<ludo::LTurnModel>(*envelope);
        benchmark::DoNotOptimize(turn);
    }
}
BENCHMARK(BM_EnvelopeDecode);

// The same through the generic record, whose Data is a JSON tree.
void BM_EnvelopeDecodeTree(benchmark::State& state) {
    const ludo::Cipher cipher = BenchCipher();
    const std::string cipherText = ludo::EncodeEnvelope(TypicalEnvelope(), cipher);
    for (auto _ : state) {
        auto envelope = ludo::DecodeEnvelope(cipherText, cipher);
        auto turn = ludo::ReadData<ludo::LTurnModel>(*envelope);
        benchmark::DoNotOptimize(turn);
    }
}
BENCHMARK(BM_EnvelopeDecodeTree);

}  // namespace
