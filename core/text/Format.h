#pragma once
// Format: composite formatting in the .NET style, for texts such as "{0}_{1}_{2}_{3}"
// (ONLINE_CLASSIC_2_10). Supported: "{index}", "{{" and "}}" for literal braces. Alignment and
// format components ("{0,5}", "{0:0.##}") are refused rather than half-done. Arguments: texts as
// they are, integers in decimal, doubles as FormatNumber writes them (10, 12.5), bools as
// "True"/"False" (the room property convention), single chars. Enumerations: pass the member's
// name. Floats are refused: store amounts as double.
#include <array>
#include <concepts>
#include <span>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "core/text/NumberFormat.h"

namespace ludo {

namespace format_detail {
inline std::string Argument(std::string_view text) { return std::string(text); }
inline std::string Argument(const char* text) { return text ? std::string(text) : std::string(); }
inline std::string Argument(char c) { return std::string(1, c); }
inline std::string Argument(bool value) { return value ? "True" : "False"; }
inline std::string Argument(double value) { return FormatNumber(value); }
std::string Argument(float value) = delete;
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string Argument(T value) {
    return std::to_string(value);
}
}  // namespace format_detail

// The format with each "{n}" replaced by the text of argument n; an error for a malformed
// placeholder, an unmatched brace or an index with no argument.
Result<std::string> FormatComposite(std::string_view format, std::span<const std::string> arguments);

template <class... Args>
Result<std::string> Format(std::string_view format, const Args&... args) {
    const std::array<std::string, sizeof...(Args)> texts{format_detail::Argument(args)...};
    return FormatComposite(format, texts);
}

}  // namespace ludo
