#include "core/crypto/Random.h"

#include <openssl/rand.h>

#include <climits>
#include <cstring>

#include "core/crypto/Hash.h"

namespace ludo {

Result<std::string> RandomBytes(std::size_t count) {
    if (count > static_cast<std::size_t>(INT_MAX)) return MakeError("too many random bytes asked for");
    std::string out(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        return MakeError("the random generator could not supply bytes");
    }
    return out;
}

Result<std::string> RandomHex(std::size_t byteCount) {
    auto bytes = RandomBytes(byteCount);
    if (!bytes) return Error{bytes.error()};
    return HexEncode(*bytes);
}

Result<std::uint64_t> RandomBelow(std::uint64_t bound) {
    if (bound == 0) return MakeError("RandomBelow needs a bound above 0");
    // Redraw values from the incomplete last stretch of the 64-bit range so every result is
    // equally likely; at most half the draws are redrawn, usually almost none.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    for (;;) {
        unsigned char raw[sizeof(std::uint64_t)];
        if (RAND_bytes(raw, sizeof raw) != 1) return MakeError("the random generator could not supply bytes");
        std::uint64_t value;
        std::memcpy(&value, raw, sizeof value);
        if (value < limit) return value % bound;
    }
}

}  // namespace ludo
