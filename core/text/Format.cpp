/*
 * Expands a composite format in one pass from left to right. Doubled braces are tested before a
 * single one is treated as a placeholder or an error. Argument text is appended without being
 * scanned, so braces inside it stay literal.
 */
#include "core/text/Format.h"

namespace ludo {

Result<std::string> FormatComposite(std::string_view format, std::span<const std::string> arguments) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return MakeError("format text has an unmatched '}' at " + std::to_string(i));
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t index = 0;
        // Reads at most six digits, so index cannot overflow; a seventh stays at j and is refused
        // as malformed below.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i <= 6) {
            index = index * 10 + static_cast<std::size_t>(format[j] - '0');
            ++j;
        }
        // Catches "{}", "{x}" and a format that ends inside a placeholder, and keeps the reads of
        // format[j] below in range.
        if (j == i + 1 || j >= format.size()) return MakeError("format text has a malformed placeholder at " + std::to_string(i));
        if (format[j] == ',' || format[j] == ':') {
            return MakeError("format text uses an alignment or format component, which is not supported, at " +
                             std::to_string(i));
        }
        if (format[j] != '}') return MakeError("format text has a malformed placeholder at " + std::to_string(i));
        if (index >= arguments.size()) {
            return MakeError("format text refers to argument " + std::to_string(index) + " of " +
                             std::to_string(arguments.size()));
        }
        out += arguments[index];
        // Leaves i on the closing brace; the loop's increment steps past it.
        i = j;
    }
    return out;
}

}  // namespace ludo
