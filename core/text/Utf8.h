#pragma once
// UTF-8 text helpers that count and cut by character (code point), never inside a multi-byte
// sequence, so names with non-ASCII letters or emoji shorten cleanly. Bytes that are not valid
// UTF-8 are each counted as one character and kept as they are. White space is what .NET's
// char.IsWhiteSpace calls white space (ASCII blanks and controls 9-13, NEL, no-break and the
// other Unicode space separators, line and paragraph separators). Pure functions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ludo {

// One step through a UTF-8 text: the code point at a byte offset and its length in bytes.
// An invalid or truncated sequence yields kInvalidCodePoint with length 1.
struct Utf8Step {
    std::uint32_t codePoint;
    std::size_t length;
};
inline constexpr std::uint32_t kInvalidCodePoint = 0xFFFFFFFF;
Utf8Step DecodeUtf8At(std::string_view text, std::size_t offset);

bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// Number of characters (code points; each invalid byte counts as one).
std::size_t Utf8Length(std::string_view text);

// The first `count` characters (all of the text when it is shorter).
std::string_view Utf8Prefix(std::string_view text, std::size_t count);

bool IsWhiteSpace(std::uint32_t codePoint);

// The text without leading and/or trailing white space.
std::string_view Trim(std::string_view text);
std::string_view TrimStart(std::string_view text);
std::string_view TrimEnd(std::string_view text);

}  // namespace ludo
