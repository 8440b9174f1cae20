#pragma once
// Hashing and minting of the secrets the back end keeps: PINs (slow PBKDF2, since a six-digit
// PIN is a small space), one-time passwords and device credentials (salted SHA-256 over the
// values they are bound to). Stored forms carry their scheme and parameters, so a later scheme
// can verify old rows. Pure functions, safe from any thread.
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo::server {

// "pbkdf2-sha256$ITERATIONS$SALTHEX$HASHHEX"
Result<std::string> HashPin(std::string_view pin, int iterations);
bool VerifyPin(std::string_view pin, std::string_view stored);

// "sha256$SALTHEX$HASHHEX" over the length-prefixed parts (so ("ab","c") != ("a","bc")).
Result<std::string> HashBound(std::initializer_list<std::string_view> parts);
bool VerifyBound(std::initializer_list<std::string_view> parts, std::string_view stored);

// `digits` random decimal digits (leading zeros kept), e.g. a 4-digit OTP.
Result<std::string> NewNumericCode(int digits);
// 32 hex digits (128 random bits): a device credential handed to the client.
Result<std::string> NewCredentialToken();

}  // namespace ludo::server
