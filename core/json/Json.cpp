/*
 * Converts between text and JSON values and reads single values with some tolerance for their
 * kind. Parse limits the nesting before the library builds anything. The Read functions accept
 * equivalent forms, such as a number carried as text, and otherwise return an error naming what
 * was expected and found. At puts a location in front of such an error, so repeated calls build up
 * a path.
 */
#include "core/json/Json.h"

#include <cctype>

namespace ludo::json {

std::string Dump(const Json& value) {
    // Writes everything on one line; bytes that are not valid UTF-8 become the replacement
    // character, where the library's default handler would throw.
    return value.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

namespace {

// Deepest nesting of arrays/objects outside strings; stops counting once past the limit.
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string and
            // brackets after it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > limit) return false;
                break;
            case ']':
            // A stray closer may take the depth below zero; rejecting such text is left to the
            // parser.
            case '}': --depth; break;
            default: break;
        }
    }
    return true;
}

std::string KindOf(const Json& in) {
    switch (in.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::string: return "text";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        case Json::value_t::number_float: return "a fractional number";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "a number";
        default: return "an unknown value";
    }
}

// The whole text must be consumed: "12a" and "12.0" fail, as do a leading space or plus sign. For
// "12a" out already holds 12 when false is returned, which is why ReadInteger passes a local
// variable.
bool ParseWholeInteger(std::string_view text, long long& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

bool ParseWholeDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars also accepts "inf" and "nan", which JSON numbers cannot express.
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

}  // namespace

Result<Json> Parse(std::string_view text) {
    if (!NestingWithin(text, kMaxDepth)) return MakeError("JSON nests too deeply");
    // With exceptions off, a syntax error shows up as a discarded value, which must be tested
    // before use.
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return MakeError("not valid JSON");
    return value;
}

namespace detail {

Error Wrong(std::string_view what, const Json& in) {
    return Error{"expected " + std::string(what) + ", found " + KindOf(in)};
}

// Around "expected text, found null", At("id") gives "id: expected text, found null" and a further
// At("user") gives "user.id: expected text, found null". An inner path that starts with an index
// joins without a dot, as in "list[2]: ...".
Error At(std::string_view where, const std::string& inner) {
    // Leaf errors read "expected ..., found ..."; nested ones already start with a path.
    bool nested = inner.find(": ") != std::string::npos;
    std::string message(where);
    if (!nested) message += ": ";
    else if (inner[0] != '[') message += ".";
    return Error{message + inner};
}

Result<void> ReadBool(const Json& in, bool& out) {
    if (in.is_boolean()) {
        out = in.get<bool>();
        return {};
    }
    // Text maps carry booleans as "True"/"False".
    if (in.is_string()) {
        const auto& s = in.get_ref<const std::string&>();
        if (EqualsIgnoreCase(s, "true")) { out = true; return {}; }
        if (EqualsIgnoreCase(s, "false")) { out = false; return {}; }
    }
    if (in.is_number_integer()) {
        auto n = in.get<long long>();
        // Only 0 and 1 count as booleans; 2 falls through to the error.
        if (n == 0 || n == 1) { out = n == 1; return {}; }
    }
    return Wrong("a boolean", in);
}

// Writes out only after the range check, so the caller's value survives a failure.
Result<void> ReadInteger(const Json& in, long long& out, long long min, long long max) {
    long long n = 0;
    // Must come before the integer test, which is true for unsigned values as well; without the
    // limit check 18446744073709551615 would turn into -1.
    if (in.is_number_unsigned()) {
        auto u = in.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return Error{"number out of range"};
        n = static_cast<long long>(u);
    } else if (in.is_number_integer()) {
        n = in.get<long long>();
    } else if (in.is_number_float()) {
        double d = in.get<double>();
        // Accepts 3.0 but not 3.5. The bounds lie just inside the range of long long (about
        // 9.223e18), so the cast below cannot overflow.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9.2e18 || d > 9.2e18) return Wrong("a whole number", in);
        n = static_cast<long long>(d);
    } else if (in.is_string()) {
        if (!ParseWholeInteger(in.get_ref<const std::string&>(), n)) return Wrong("a whole number", in);
    } else {
        return Wrong("a whole number", in);
    }
    if (n < min || n > max) return Error{"number out of range"};
    out = n;
    return {};
}

// The direct branch carries values above the long long maximum. Other forms go through
// ReadInteger, so -1 is out of range and text reaches at most 9223372036854775807.
Result<void> ReadUnsigned(const Json& in, unsigned long long& out) {
    if (in.is_number_unsigned()) {
        out = in.get<unsigned long long>();
        return {};
    }
    long long n = 0;
    LUDO_TRY(ReadInteger(in, n, 0, std::numeric_limits<long long>::max()));
    out = static_cast<unsigned long long>(n);
    return {};
}

Result<void> ReadDouble(const Json& in, double& out) {
    if (in.is_number()) {
        out = in.get<double>();
        return {};
    }
    if (in.is_string() && ParseWholeDouble(in.get_ref<const std::string&>(), out)) return {};
    return Wrong("a number", in);
}

Result<void> ReadText(const Json& in, std::string& out) {
    if (in.is_string()) {
        out = in.get<std::string>();
        return {};
    }
    // Peers sometimes send ids as numbers; their decimal text is the value.
    if (in.is_number() || in.is_boolean()) {
        // The number 42 becomes "42" and true becomes "true", in lower case.
        out = in.dump();
        return {};
    }
    return Wrong("text", in);
}

}  // namespace detail
}  // namespace ludo::json
