/*
 * Derives every dice value from the seed, the hand id and the roll number alone, keeping no state,
 * so a replay with the same three and the same choice gives the same value.
 */
#include "server/referee/FairDice.h"

#include "core/crypto/Hash.h"
#include "core/crypto/Random.h"

namespace ludo::server {

std::string HandIdOfSeed(std::string_view seed) { return Sha256Hex(seed); }

int FairDiceValue(std::string_view seed, std::string_view handId, std::uint64_t k, NumberChoice choice) {
    std::string message = std::string(handId) + ":" + std::to_string(k);
    for (;;) {
        const std::string digest = HmacSha256(seed, message);
        for (unsigned char b : digest) {
            // 252 is 6 * 42, so bytes 0 to 251 hit each remainder equally often; b = 250 gives 1 +
            // 4 = 5.
            if (b >= 252) continue;
            switch (choice) {
                case NumberChoice::EVEN: return 2 + 2 * (b % 3);
                case NumberChoice::ODD: return 1 + 2 * (b % 3);
                default: return 1 + (b % 6);
            }
        }
        message += ":x";  // all 32 bytes at 252 or above: about one digest in 10^58
    }
}

Result<std::string> NewFairSeed() { return RandomBytes(kFairSeedBytes); }

}  // namespace ludo::server
