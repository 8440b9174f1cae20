/*
 * Turns text into percent-encoded form and back, one byte at a time. Encoding joins name/value
 * pairs with '=' and '&' after escaping each part. Decoding splits on those separators first and
 * unescapes the parts afterwards. Encoding cannot be refused, while decoding returns an error at
 * the first bad escape and drops whatever it had built.
 */
#include "core/text/UrlEncoding.h"

#include <cctype>

namespace ludo {

namespace {

// Accepts both letter cases, and returns -1 for a non-digit because 0 is a real digit value.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 16);
    // The unsigned type matters: a negative char would break both isalnum and the hex[c >> 4]
    // index.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '!' || c == '*' || c == '\'' ||
            c == '(' || c == ')') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even an empty name and value add '=', so `out` is empty only before the first pair.
        if (!out.empty()) out.push_back('&');
        out += UrlEncode(name);
        out.push_back('=');
        out += UrlEncode(value);
    }
    return out;
}

Result<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must exist: "%4" has size 2, so 0 + 2 >= 2 refuses it.
            if (i + 2 >= text.size()) return MakeError("bad percent escape at the end of the text");
            int h = HexDigitValue(text[i + 1]);
            int l = HexDigitValue(text[i + 2]);
            if (h < 0 || l < 0) return MakeError("bad percent escape '%" + std::string(text.substr(i + 1, 2)) + "'");
            // For "%2F", 2 * 16 + 15 = 47, which is '/'.
            out.push_back(static_cast<char>(h * 16 + l));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

Result<std::vector<std::pair<std::string, std::string>>> FormDecode(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) amp = text.size();
        // Cutting before decoding keeps an escaped "%26" or "%3D" as data instead of a separator.
        std::string_view piece = text.substr(pos, amp - pos);
        // After the last piece this becomes size + 1, which ends the loop.
        pos = amp + 1;
        if (piece.empty()) continue;
        size_t eq = piece.find('=');
        std::string_view rawName = piece.substr(0, eq);
        // Only the first '=' splits, so "a=b=c" gives the value "b=c".
        std::string_view rawValue = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
        auto name = PercentDecode(rawName, true);
        if (!name) return Error{name.error()};
        auto value = PercentDecode(rawValue, true);
        if (!value) return Error{value.error()};
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

}  // namespace ludo
