/*
 * Produces a repeatable stream of numbers: Seed fills the four state words, Next advances them and
 * Range scales one output into an interval.
 */
#include "game/GameRandom.h"

#include <random>

namespace ludo {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
constexpr std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void SeededRandom::Seed(std::uint64_t seed) {
    // SplitMix takes the seed by reference and advances it, so the four words differ.
    for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t SeededRandom::Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int SeededRandom::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits before subtracting, because the difference of two ints can overflow an
    // int.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift keeps the draw unbiased enough for spans this small (at most a dozen).
    const auto pick = static_cast<std::uint64_t>((static_cast<unsigned __int128>(Next()) * span) >> 64);
    // The pick lies in 0..span-1: with span 6, an output of 2^63 gives 3.
    return minInclusive + static_cast<int>(pick);
}

std::uint64_t SeededRandom::DeviceSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace ludo
