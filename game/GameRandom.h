#pragma once
// GameRandom: the random source of a match (dice list draws, free dice rolls). Injected so that
// tests and simulations replay exactly; a match without one uses a SeededRandom seeded from the
// device. Not thread-safe; one per match.
#include <cstdint>

namespace ludo {

class GameRandom {
public:
    virtual ~GameRandom() = default;
    // A uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    virtual int Range(int minInclusive, int maxExclusive) = 0;
};

// SplitMix64-seeded xoshiro256**: fast, small, and the same sequence for the same seed on
// every machine.
class SeededRandom final : public GameRandom {
public:
    explicit SeededRandom(std::uint64_t seed) { Seed(seed); }
    void Seed(std::uint64_t seed);
    std::uint64_t Next();
    int Range(int minInclusive, int maxExclusive) override;

    // A seed from the device's entropy source.
    static std::uint64_t DeviceSeed();

private:
    std::uint64_t s_[4] = {};
};

}  // namespace ludo
