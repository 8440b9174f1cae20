#pragma once
// Digests, message authentication and hex text for picture cache names, tokens, OTPs and signed
// requests. Pure functions over bytes; safe from any thread.
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo {

enum class HexCase { Lower, Upper };

std::string HexEncode(std::string_view bytes, HexCase letterCase = HexCase::Lower);
// Bytes of a hex text (either case); an error for an odd length or a non-hex character.
Result<std::string> HexDecode(std::string_view hex);

// MD5 of the text's bytes as 32 upper-case hex digits (a name, not a security measure).
std::string Md5Hex(std::string_view text);

// SHA-256: 32 raw bytes, or 64 lower-case hex digits.
std::string Sha256(std::string_view bytes);
std::string Sha256Hex(std::string_view bytes);

// HMAC-SHA256 of a message under a key: 32 raw bytes, or 64 lower-case hex digits.
std::string HmacSha256(std::string_view key, std::string_view message);
std::string HmacSha256Hex(std::string_view key, std::string_view message);

// Equality whose time does not depend on where the texts differ: compare signatures, tokens
// and OTP codes with this, never with ==.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace ludo
