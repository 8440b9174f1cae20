#pragma once
// Percent-encoding of URL parts and form bodies, both directions, shared by the HTTP client,
// the hub client and the stand-in server so all three write and read the same text.
//
// UrlEncode has encodeURIComponent semantics: ASCII letters and digits and - _ . ~ ! * ' ( )
// stay, every other byte becomes %XX (upper-case hex), so '+' -> %2B, '/' -> %2F, '=' -> %3D,
// space -> %20. Decoding refuses a '%' not followed by two hex digits (the text is refused,
// not guessed at). Pure functions, safe from any thread.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Result.h"

namespace ludo {

std::string UrlEncode(std::string_view text);

// application/x-www-form-urlencoded from name/value pairs: "a=1&b=x%20y" (each part UrlEncoded).
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);

// %XX decoding; with `plusIsSpace` a '+' becomes a space (form encoding).
Result<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// application/x-www-form-urlencoded ("a=1&b=x+y") to pairs in order: empty pieces are skipped,
// a piece without '=' is a name with an empty value.
Result<std::vector<std::pair<std::string, std::string>>> FormDecode(std::string_view text);

}  // namespace ludo
