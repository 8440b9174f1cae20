#pragma once
// Checks and normal forms of the values clients send. Each answers the cleaned value, or
// nothing when the input does not fit; the caller turns that into a refusal. Pure functions.
#include <optional>
#include <string>
#include <string_view>

#include "server/storage/StorageTypes.h"

namespace ludo::server {

// The text without surrounding white space.
std::string Trimmed(std::string_view text);

bool IsDigits(std::string_view text, size_t minLength, size_t maxLength);

// Ten ASCII digits after trimming.
std::optional<std::string> NormaliseMobile(std::string_view text);

// Trimmed valid UTF-8 of 1..maxChars characters without control characters.
std::optional<std::string> CleanName(std::string_view text, size_t maxChars);

// A name from an outside account (Google display name): control characters dropped, trimmed,
// cut to maxChars characters; `fallback` when nothing is left.
std::string SanitiseName(std::string_view text, size_t maxChars, std::string_view fallback);

// 1..maxBytes visible ASCII characters (ids, tokens): no spaces, no controls.
bool IsToken(std::string_view text, size_t maxBytes);

// Trimmed, upper-cased, 3-16 of A-Z and 0-9.
std::optional<std::string> NormaliseReferralCode(std::string_view text);

// A positive rupee amount as typed: digits, optionally a point and one or two decimals.
std::optional<Paise> ParseRupeeText(std::string_view text);

bool IsValidUpi(std::string_view text);          // name@bank, no spaces
std::optional<std::string> NormaliseIfsc(std::string_view text);  // AAAA0XXXXXX, upper-cased
bool IsValidPicture(std::string_view text);      // a built-in picture name or an http(s) address
std::optional<std::string> NormaliseRoomCode(std::string_view text);  // 1-10 digits

}  // namespace ludo::server
