// The scalars of the JSON text cursor: strings, numbers, literals and its error reporting.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/json/JsonText.h"
#include "core/json/JsonTextChars.h"
#include "core/text/Utf8.h"

namespace ludo::json {
namespace {

using chars::EndsToken;
using chars::PlainPrefix;

// Returns the digit's value from 0 to 15, or -1 for any other character, which is how hex4 in
// ParseString notices a bad escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the first position and the last value of each repeated key, as the tree parser does.

}  // namespace

// Each step of the cursor reports failure as false, with the error kept in the cursor.
#define OK_(step)                  \
    do {                           \
        if (!(step)) return false; \
    } while (0)

// Records a grammar error with the offset of the current position, so callers that scan with a
// local pointer store it in p_ first. The flag set here makes FailIn leave the message alone. The
// result is false so that a caller can return the call directly.
bool JsonCursor::Syntax(std::string_view what) {
    syntaxFailed_ = true;
    error_ = "not valid JSON: " + std::string(what) + " at offset " + std::to_string(p_ - begin_);
    return false;
}

// Unlike Syntax, this leaves syntaxFailed_ unset, so FailIn can still put field names or list
// indexes in front of the message as the calls unwind.
bool JsonCursor::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// Adds one level of location to a type error. A syntax error already carries its own offset and
// passes through unchanged.
bool JsonCursor::FailIn(std::string_view where) {
    if (!syntaxFailed_) error_ = json::detail::At(where, error_).message;
    return false;
}

bool JsonCursor::ExpectEnd() {
    SkipWhitespace();
    if (p_ != end_) return Syntax("content after the value");
    return true;
}

// Decodes a quoted string into out, replacing what it held. The scan runs on the local pointer s,
// and p_ is written back only on leaving, either past the closing quote or near the fault. After a
// failure out may hold the part decoded so far.
bool JsonCursor::ParseString(std::string& out) {
    SkipWhitespace();
    if (p_ == end_ || *p_ != '"') return Syntax("expected a string");
    ++p_;
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(p_);
    const auto* end = reinterpret_cast<const unsigned char*>(end_);
    for (;;) {
        const unsigned char* run = s;
        // Copies the longest plain run in one append. The run may be empty, for instance between
        // two escapes, and then nothing is appended and the byte at s is handled below.
        s += PlainPrefix(s, static_cast<std::size_t>(end - s));
        out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(s - run));
        if (s == end) {
            p_ = end_;
            return Syntax("unterminated string");
        }
        const unsigned char c = *s;
        if (c == '"') {
            p_ = reinterpret_cast<const char*>(s + 1);
            return true;
        }
        if (c >= 0x80) {
            const Utf8Step step =
                DecodeUtf8At(std::string_view(reinterpret_cast<const char*>(s), static_cast<std::size_t>(end - s)), 0);
            // A length of 0 stands for a malformed sequence. Without that test the loop would not
            // advance on such a byte.
            const std::size_t length = step.codePoint == kInvalidCodePoint ? 0 : step.length;
            if (length == 0) {
                p_ = reinterpret_cast<const char*>(s);
                return Syntax("invalid UTF-8 in a string");
            }
            out.append(reinterpret_cast<const char*>(s), length);
            s += length;
            continue;
        }
        // Raw bytes below 0x20, such as a literal line break, are refused; JSON allows them in a
        // string only as escapes.
        if (c < 0x20) {
            p_ = reinterpret_cast<const char*>(s);
            return Syntax("control character in a string");
        }
        // A backslash escape.
        if (end - s < 2) {
            p_ = end_;
            return Syntax("unterminated string");
        }
        const char e = static_cast<char>(s[1]);
        // Both escape characters are consumed before the switch, so each continue resumes right
        // after the escape. Only 'u' breaks out, to read its four digits below.
        s += 2;
        switch (e) {
            case '"': out += '"'; continue;
            case '\\': out += '\\'; continue;
            case '/': out += '/'; continue;
            case 'b': out += '\b'; continue;
            case 'f': out += '\f'; continue;
            case 'n': out += '\n'; continue;
            case 'r': out += '\r'; continue;
            case 't': out += '\t'; continue;
            case 'u': break;
            default: p_ = reinterpret_cast<const char*>(s); return Syntax("invalid escape in a string");
        }
        // Reads exactly four hex digits and moves s only when all four are good, so after a
        // failure the reported offset is that of the first digit.
        auto hex4 = [&](std::uint32_t& value) {
            if (end - s < 4) return false;
            value = 0;
            for (int k = 0; k < 4; ++k) {
                const int h = HexValue(static_cast<char>(s[k]));
                if (h < 0) return false;
                value = (value << 4) | static_cast<std::uint32_t>(h);
            }
            s += 4;
            return true;
        };
        std::uint32_t cp = 0;
        if (!hex4(cp)) {
            p_ = reinterpret_cast<const char*>(s);
            return Syntax("invalid \\u escape");
        }
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end - s < 2 || s[0] != '\\' || s[1] != 'u' || (s += 2, !hex4(low)) || low < 0xDC00 || low > 0xDFFF) {
                p_ = reinterpret_cast<const char*>(s);
                return Syntax("unpaired surrogate in a \\u escape");
            }
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            p_ = reinterpret_cast<const char*>(s);
            return Syntax("unpaired surrogate in a \\u escape");
        }
        AppendUtf8(out, cp);
    }
}

// Checks the JSON grammar by hand first, because from_chars alone follows different rules, then
// converts the checked span. It does not skip whitespace: the position must already be on the
// minus sign or first digit.
bool JsonCursor::ParseNumber(Json& out) {
    const char* start = p_;
    const char* s = p_;
    bool negative = false;
    if (s < end_ && *s == '-') {
        negative = true;
        ++s;
    }
    auto digits = [&] {
        const char* from = s;
        while (s < end_ && *s >= '0' && *s <= '9') ++s;
        return s - from;
    };
    if (s == end_ || *s < '0' || *s > '9') return Syntax("invalid number");
    // A leading zero is the whole integer part. In 012 the number ends after the 0, and the 12
    // left behind is refused by whatever reads next, such as Close or ExpectEnd.
    if (*s == '0') ++s;
    else digits();
    bool integral = true;
    if (s < end_ && *s == '.') {
        ++s;
        integral = false;
        if (digits() == 0) return Syntax("invalid number");
    }
    if (s < end_ && (*s == 'e' || *s == 'E')) {
        ++s;
        integral = false;
        if (s < end_ && (*s == '+' || *s == '-')) ++s;
        if (digits() == 0) return Syntax("invalid number");
    }
    // The position moves before the conversion, so an overflow is reported at the end of the
    // number, while the grammar errors above point at its start.
    p_ = s;
    // Whole numbers are kept as integers when they fit (unsigned when not negative, as the tree
    // parser keeps them), otherwise as doubles.
    if (integral) {
        if (negative) {
            std::int64_t n = 0;
            auto [end, ec] = std::from_chars(start, s, n);
            if (ec == std::errc() && end == s) {
                out = n;
                return true;
            }
        } else {
            // 18446744073709551615 still fits here; one more makes from_chars report out of range,
            // and the value falls through to the double conversion below.
            std::uint64_t n = 0;
            auto [end, ec] = std::from_chars(start, s, n);
            if (ec == std::errc() && end == s) {
                out = n;
                return true;
            }
        }
    }
    double d = 0;
    auto [end, ec] = std::from_chars(start, s, d);
    if (ec == std::errc::result_out_of_range) {
        // Rare: let strtod say whether it is an underflow (a tiny value, kept as the tree parser
        // keeps it) or an overflow (refused).
        d = std::strtod(std::string(start, s).c_str(), nullptr);
    } else if (ec != std::errc() || end != s) {
        return Syntax("invalid number");
    }
    // 1e400 becomes infinity in strtod and is refused here, while 1e-400 comes back as zero or a
    // tiny value and is kept.
    if (!std::isfinite(d)) return Syntax("number overflow");
    out = d;
    return true;
}

// The Try methods return false without setting an error and move past whitespace at most, so the
// caller can read the same value another way. The EndsToken test keeps a longer word such as
// trueish from passing as true.
bool JsonCursor::TryBool(bool& out) {
    SkipWhitespace();
    const auto left = end_ - p_;
    if (left >= 4 && std::string_view(p_, 4) == "true" && EndsToken(p_ + 4, end_)) {
        p_ += 4;
        out = true;
        return true;
    }
    if (left >= 5 && std::string_view(p_, 5) == "false" && EndsToken(p_ + 5, end_)) {
        p_ += 5;
        out = false;
        return true;
    }
    return false;
}

// Accepts only a whole number within min and max. For 1.5 from_chars stops at the dot, which does
// not end a token, so the result is false and the position stays on the 1.
bool JsonCursor::TryInteger(long long& out, long long min, long long max) {
    SkipWhitespace();
    const char* s = p_;
    if (s < end_ && *s == '-') ++s;
    // Refuses a lone minus sign and leading zeros such as 01 or -01, which from_chars would
    // otherwise accept in the latter case.
    if (s == end_ || *s < '0' || *s > '9' || (*s == '0' && s + 1 < end_ && s[1] >= '0' && s[1] <= '9')) return false;
    long long n = 0;
    auto [end, ec] = std::from_chars(p_, end_, n);
    if (ec != std::errc() || !EndsToken(end, end_) || n < min || n > max) return false;
    p_ = end;
    out = n;
    return true;
}

bool JsonCursor::TryDouble(double& out) {
    SkipWhitespace();
    const char* s = p_;
    if (s < end_ && *s == '-') ++s;
    // Requiring a digit here also keeps out inf and nan, which from_chars reads as doubles but
    // JSON does not have.
    if (s == end_ || *s < '0' || *s > '9' || (*s == '0' && s + 1 < end_ && s[1] >= '0' && s[1] <= '9')) return false;
    // from_chars is laxer than JSON only about "1." and ".e": those end in a character JSON
    // refuses, which the check below catches.
    double d = 0;
    auto [end, ec] = std::from_chars(p_, end_, d);
    if (ec != std::errc() || !EndsToken(end, end_) || end[-1] == '.' || !std::isfinite(d)) return false;
    p_ = end;
    out = d;
    return true;
}

// The length is compared first so that the view never reaches past the end of the input. What
// follows the word is not checked here: in truex the x is left for the next step to refuse.
bool JsonCursor::SkipLiteral(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
        return Syntax("invalid literal");
    p_ += word.size();
    return true;
}

// Works like SkipLiteral, but hands over the ready-made value; out is untouched when the word does
// not match.
bool JsonCursor::ParseLiteral(std::string_view word, Json value, Json& out) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
        return Syntax("invalid literal");
    p_ += word.size();
    out = std::move(value);
    return true;
}


#undef OK_

}  // namespace ludo::json
