#pragma once
// FairDice: the provably fair dice of one match. The match's secret seed (32 bytes from the
// system's secure generator) is revealed after the match; its SHA-256 is the HandId the players
// get before the first roll, so nobody can change the seed afterwards and anybody can replay
// every value:
//
//   roll k (0, 1, 2, ... over all players in the order rolled; a skipped turn takes none) reads
//   the bytes of HMAC-SHA256(key = seed, message = HandId + ":" + k) in order; the first byte b
//   below 252 gives 1 + (b mod 6) (no preference), 2 + 2 * (b mod 3) (EVEN) or
//   1 + 2 * (b mod 3) (ODD); when all 32 bytes are 252 or above, the message gets ":x" appended
//   and the search goes on in that digest, and so on.
//
// No streaks, no weighting. Pure functions; safe from any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "core/wire/Enums.h"

namespace ludo::server {

inline constexpr size_t kFairSeedBytes = 32;

// Lower-case hex SHA-256 of the seed.
std::string HandIdOfSeed(std::string_view seed);

// The value of roll `k` under `choice`.
int FairDiceValue(std::string_view seed, std::string_view handId, std::uint64_t k, NumberChoice choice);

// A fresh seed from the secure generator (an error when it fails; never a weak fallback).
Result<std::string> NewFairSeed();

}  // namespace ludo::server
