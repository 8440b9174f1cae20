#pragma once
// Standard Base64 (RFC 4648 alphabet "+/", "=" padding, no line breaks): the text form of every
// cipher text on the hub. Decoding is strict about the alphabet, the padding and the length, so a
// damaged message is refused rather than read as different bytes. Whitespace is skipped, as the
// other side's decoder does. Pure functions; safe from any thread.
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo {

// The Base64 text of any bytes.
std::string Base64Encode(std::string_view bytes);

// The bytes of a Base64 text; an error for a character outside the alphabet, misplaced or
// excess "=", or a length (without whitespace) that is not a multiple of 4.
Result<std::string> Base64Decode(std::string_view text);

// Same, into a caller's buffer (replacing its contents) so hot paths can reuse its memory.
// Returns false (leaving `out` unspecified) when the text is not valid Base64.
bool Base64DecodeInto(std::string_view text, std::string& out);

}  // namespace ludo
