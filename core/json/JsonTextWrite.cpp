// The JSON text writer: text byte for byte as json::Dump writes it.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <nlohmann/detail/conversions/to_chars.hpp>

#include "core/json/JsonText.h"
#include "core/json/JsonTextChars.h"
#include "core/text/Utf8.h"

namespace ludo::json {
namespace {

using chars::IsPlain;

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

// Takes one of three routes: text that PlainPrefix covers to the end is copied whole between
// quotes, text with broken UTF-8 goes to json::Dump, and the rest is escaped run by run. New text
// goes after what `out` already holds.
void AppendJsonString(std::string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = chars::PlainPrefix(s, n);
    if (i == n) {
        const std::size_t at = out.size();
        out.resize(at + n + 2);
        char* d = out.data() + at;
        d[0] = '"';
        std::memcpy(d + 1, text.data(), n);
        d[n + 1] = '"';
        return;
    }
    // Broken UTF-8 is rare and its replacement rules are subtle: let the tree writer do it.
    if (!IsValidUtf8(text.substr(i))) {
        out += json::Dump(Json(std::string(text)));
        return;
    }
    out += '"';
    // Nothing has been copied yet: the plain prefix only helped to choose the route, so escaping
    // starts again from the first byte.
    i = 0;
    while (i < n) {
        // Bytes from 0x80 up can join a run unchanged because the UTF-8 was checked above. For a"b
        // the loop copies a, writes \" and then copies b.
        const std::size_t run = i;
        while (i < n && (IsPlain(s[i]) || s[i] >= 0x80)) ++i;
        out.append(text.data() + run, i - run);
        if (i == n) break;
        const unsigned char c = s[i++];
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default: {
                const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                out.append(escaped, sizeof escaped);
            }
        }
    }
    out += '"';
}

void AppendJsonDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // to_chars needs a finite value, hence the test above, and writes no terminating zero, so the
    // returned end gives the length.
    char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

// Recurses into lists and objects, so stack use grows with the nesting of the tree. Members come
// out in the order the object stores them.
void AppendJsonValue(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; return;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer: AppendJsonInteger(out, value.get<std::int64_t>()); return;
        // Kept apart from signed integers because 18446744073709551615 does not fit in an int64_t.
        case Json::value_t::number_unsigned: AppendJsonInteger(out, value.get<std::uint64_t>()); return;
        case Json::value_t::number_float: AppendJsonDouble(out, value.get<double>()); return;
        case Json::value_t::string: AppendJsonString(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                AppendJsonValue(out, item);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
                if (!first) out += ',';
                first = false;
                AppendJsonString(out, key);
                out += ':';
                AppendJsonValue(out, item);
            }
            out += '}';
            return;
        }
        default: out += json::Dump(value); return;  // binary and discarded values: never on the wire
    }
}


}  // namespace ludo::json
