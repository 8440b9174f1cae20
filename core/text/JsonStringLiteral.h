#pragma once
// The JSON string literal of the hub frames, client and server alike: '"' and '\\' escaped,
// \n \r \t by name, other control characters as \u00XX, every other byte as given (no UTF-8
// check: frames carry the peers' text unchanged). Pure function.
#include <string>
#include <string_view>

namespace ludo {

// Appends `text` as a JSON string literal (quotes included).
void AppendJsonStringLiteral(std::string& out, std::string_view text);

}  // namespace ludo
