/*
 * Chooses the AES key by precedence, checks its length and returns it together with its origin.
 */
#include "core/crypto/Keys.h"

#include <cstdlib>

#include "core/crypto/Cipher.h"

namespace ludo {

Result<ResolvedAesKey> ResolveAesKey(std::optional<std::string> fromConfigOrFlag) {
    const char* fromEnvironment = std::getenv("LUDO_AES_KEY");
    const AesKeySource source = fromEnvironment    ? AesKeySource::Environment
                                : fromConfigOrFlag ? AesKeySource::Setting
                                                   : AesKeySource::DevelopmentDefault;
    // Tests the same conditions in the same order as the source above; if the two chains drift
    // apart, the reported origin belongs to another key.
    const std::string_view key = fromEnvironment    ? std::string_view(fromEnvironment)
                                 : fromConfigOrFlag ? std::string_view(*fromConfigOrFlag)
                                                    : kDevelopmentAesKey;
    if (key.size() != Cipher::kKeySize) {
        const char* origin = source == AesKeySource::Environment ? "LUDO_AES_KEY" : "the AES key setting";
        return MakeError(std::string(origin) + " must be exactly 32 bytes, got " + std::to_string(key.size()));
    }
    ResolvedAesKey resolved;
    // Copies the bytes, since the view may point into the parameter, which ends with this call.
    resolved.key.assign(key);
    resolved.source = source;
    return resolved;
}

}  // namespace ludo
