#pragma once
// Letter case for protocol names (methods, hub names, schemes, enum names, header values):
// byte by byte with std::tolower, so ASCII letters fold and UTF-8 bytes stay as they are (the
// programs never set a locale). Pure functions.
#include <string>
#include <string_view>

namespace ludo {

std::string ToLower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

}  // namespace ludo
