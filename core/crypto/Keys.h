#pragma once
// The AES key setting of the hub cipher, shared by the client and the server.
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo {

// Development default only, so a checkout runs out of the box against its own local server. The
// real key is a setting: config file or command-line flag, or the LUDO_AES_KEY environment
// variable, resolved by each app through ResolveAesKey. Never ship a build that relies on this.
inline constexpr std::string_view kDevelopmentAesKey = "LudoVelmoraDevKey0123456789ABCDE";
static_assert(kDevelopmentAesKey.size() == 32, "an AES-256 key is 32 bytes");

// Where the resolved key came from, so an app can warn when it runs on the development default.
enum class AesKeySource { Environment, Setting, DevelopmentDefault };

struct ResolvedAesKey {
    std::string key;
    AesKeySource source = AesKeySource::DevelopmentDefault;
};

// LUDO_AES_KEY when set (even empty) wins; else the config/flag value; else the development
// default. An error when the chosen value is not exactly 32 bytes: a wrong key must stop start-up,
// not fall back silently to another one. Error texts never contain the key.
Result<ResolvedAesKey> ResolveAesKey(std::optional<std::string> fromConfigOrFlag);

}  // namespace ludo
