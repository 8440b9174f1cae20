/*
 * Turns values into JSON text and reads JSON text back through a cursor that moves p_ towards
 * end_. The writing functions append to the caller's string, with AppendValue walking a tree and
 * passing its strings and numbers to the others. A container is read in a fixed order: Begin, then
 * First, then Next after each value until `more` is false, which keeps depth_ balanced. The Parse
 * and Skip methods leave a message in error_ when they fail, while the Try methods just return
 * false so that another reader can take the same token. Both halves rely on PlainPrefix to pass
 * over ordinary text quickly.
 */
#include "core/wire/WireJson.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <limits>
#include <numeric>

#include <nlohmann/detail/conversions/to_chars.hpp>

namespace ludo::wire {
namespace {

using Json = json::Json;

// Bytes a JSON string can copy as they are: printable ASCII other than '"' and '\\'.
constexpr std::array<bool, 256> MakePlainTable() {
    // Starts all false, so control characters and bytes from 0x80 up stay non-plain. The loop also
    // marks 0x7F as plain, since JSON does not require it to be escaped.
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[c] = c != '"' && c != '\\';
    return table;
}
constexpr auto kPlain = MakePlainTable();
constexpr bool IsPlain(unsigned char c) { return kPlain[c]; }

// Index of the first byte of `s` that is not plain (n when all are), eight bytes at a time:
// strings on the wire are mostly ids and names with nothing to escape.
static_assert(std::endian::native == std::endian::little, "PlainPrefix reads the first byte as the lowest");
[[gnu::always_inline]] inline std::size_t PlainPrefix(const unsigned char* s, std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::size_t i = 0;
    // The bound keeps the eight-byte load inside `s`; the last seven bytes or fewer are looked up
    // in kPlain one at a time.
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        // Copied with memcpy because `s + i` may have any alignment.
        std::memcpy(&x, s + i, 8);
        // The XOR turns a matching byte into 0, and taking 1 from 0 gives 0xFF, whose high bit is
        // the mark. If byte 3 is the first one marked, the lowest set bit is bit 31, and 31 / 8
        // gives back index 3.
        const std::uint64_t quote = x ^ (kOnes * '"');
        const std::uint64_t slash = x ^ (kOnes * '\\');
        // High bit set in a byte that is < 0x20, == '"', == '\\' or >= 0x80.
        const std::uint64_t special = ((x - kOnes * 0x20) | (quote - kOnes) | (slash - kOnes) | x) & kHigh;
        // The subtractions may borrow across bytes only after a byte that is itself special, so the
        // first flagged byte is exact.
        if (special != 0) return i + static_cast<std::size_t>(__builtin_ctzll(special) / 8);
    }
    while (i < n && IsPlain(s[i])) ++i;
    return i;
}

// Characters that may follow a scalar token.
constexpr bool EndsToken(const char* p, const char* end) {
    // The end test must come first, because `*p` may not be read when p equals end.
    return p == end || *p == ',' || *p == '}' || *p == ']' || *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t';
}

constexpr char kHex[] = "0123456789abcdef";

// Length of the UTF-8 sequence that starts at `s` (at most `n` bytes), 0 when it is not strict
// UTF-8 (over-long forms, surrogates, values past U+10FFFF, cut-off sequences).
std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t n) {
    // Needs n to be at least 1. ASCII bytes also give 0, so callers deal with those before
    // calling; stray continuation bytes and leads from 0xF8 up end in the same 0.
    const unsigned char c = s[0];
    std::size_t length;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (length > n) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // which is below 0x80, so it is refused as over-long.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool IsUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(s + i, text.size() - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// Expects a code point that is not a surrogate and is at most 0x10FFFF; ParseString sees to both
// before it calls. As an example, 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the first position and the last value of each repeated key, as the tree parser does.
// Runs once per large object; small objects are checked while they are filled.
void MergeDuplicateKeys(Json::object_t& object) {
    // Reaches a member by position; the indices in `order` and `dropped` are positions in the
    // object as it was filled.
    auto at = [&](std::size_t i) -> auto& { return *(object.begin() + static_cast<std::ptrdiff_t>(i)); };
    std::vector<std::size_t> order(object.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The sort must be stable: within a run of equal keys the first index is then the earliest
    // position and the last index the latest value. For keys a, b, a with values 1, 2, 3 the order
    // is 0, 2, 1; member 0 takes the value 3, member 2 is dropped, and the result is a=3, b=2.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return at(a).first < at(b).first; });
    std::vector<bool> dropped(object.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && at(order[j]).first == at(order[i]).first) ++j;
        if (j - i > 1) {
            any = true;
            at(order[i]).second = std::move(at(order[j - 1]).second);
            for (std::size_t k = i + 1; k < j; ++k) dropped[order[k]] = true;
        }
        i = j;
    }
    if (!any) return;
    // Survivors are moved to a new object in their old order, so the sort never shows in the
    // result.
    Json::object_t merged;
    merged.reserve(object.size());
    for (std::size_t i = 0; i < object.size(); ++i)
        if (!dropped[i]) merged.emplace_back(at(i).first, std::move(at(i).second));
    object.swap(merged);
}

// Up to this many members, ParseValue compares a new key with all earlier ones; beyond it,
// comparing each time would grow with the square of the size, so one sort at the end does the
// work.
constexpr std::size_t kCheckedWhileFilling = 32;

}  // namespace

// ---- writing --------------------------------------------------------------------------------

void AppendString(std::string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // When the whole text is plain, it is written with one resize and one copy. `text` must not
    // point into `out`, since growing `out` may move its buffer.
    std::size_t i = PlainPrefix(s, n);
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
    if (!IsUtf8(text.substr(i))) {
        out += json::Dump(Json(std::string(text)));
        return;
    }
    out += '"';
    // Starts again from the beginning, because nothing has been written yet; the plain prefix is
    // copied as part of the first run. Bytes from 0x80 up can join a run since IsUtf8 has already
    // accepted them.
    i = 0;
    while (i < n) {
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

void AppendDouble(std::string& out, double value) {
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // This to_chars returns the end of the text and adds no terminator, so the length comes from
    // `end`.
    char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, end);
}

void AppendValue(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "null"; return;
        case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer: AppendInteger(out, value.get<std::int64_t>()); return;
        // Kept apart from the signed case so that values above the int64 maximum print with their
        // true value.
        case Json::value_t::number_unsigned: AppendInteger(out, value.get<std::uint64_t>()); return;
        case Json::value_t::number_float: AppendDouble(out, value.get<double>()); return;
        case Json::value_t::string: AppendString(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                AppendValue(out, item);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            // Members come out in the order the tree stores them. Nested values recurse, so stack
            // use grows with the depth of the tree.
            for (const auto& [key, item] : value.get_ref<const Json::object_t&>()) {
                if (!first) out += ',';
                first = false;
                AppendString(out, key);
                out += ':';
                AppendValue(out, item);
            }
            out += '}';
            return;
        }
        default: out += json::Dump(value); return;  // binary and discarded values: never on the wire
    }
}

// Each step of the cursor reports failure as false, with the error kept in the cursor.
#define OK_(step)                 \
    do {                          \
        if (!(step)) return false; \
    } while (0)

// ---- reading --------------------------------------------------------------------------------

bool JsonCursor::Syntax(std::string_view what) {
    // The flag makes FailIn leave this message alone, as it already names a place by offset.
    syntaxFailed_ = true;
    // The offset is taken from p_, so a method that scans with a local pointer has to store its
    // position in p_ before it calls here.
    error_ = "not valid JSON: " + std::string(what) + " at offset " + std::to_string(p_ - begin_);
    return false;
}

bool JsonCursor::Fail(std::string message) {
    // Leaves syntaxFailed_ as it is, so callers further out can still add their location through
    // FailIn.
    error_ = std::move(message);
    return false;
}

bool JsonCursor::FailIn(std::string_view where) {
    if (!syntaxFailed_) error_ = json::detail::At(where, error_).message;
    return false;
}

bool JsonCursor::ExpectEnd() {
    SkipWhitespace();
    if (p_ != end_) return Syntax("content after the value");
    return true;
}

bool JsonCursor::ParseString(std::string& out) {
    SkipWhitespace();
    if (p_ == end_ || *p_ != '"') return Syntax("expected a string");
    ++p_;
    // The caller's buffer is reused. After a failure it may hold the part decoded so far.
    out.clear();
    // Scanning uses the local `s`; p_ moves only on the way out, to just past the closing quote or
    // to the place an error should name.
    const auto* s = reinterpret_cast<const unsigned char*>(p_);
    const auto* end = reinterpret_cast<const unsigned char*>(end_);
    for (;;) {
        const unsigned char* run = s;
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
            const std::size_t length = Utf8SequenceLength(s, static_cast<std::size_t>(end - s));
            if (length == 0) {
                p_ = reinterpret_cast<const char*>(s);
                return Syntax("invalid UTF-8 in a string");
            }
            out.append(reinterpret_cast<const char*>(s), length);
            s += length;
            continue;
        }
        if (c < 0x20) {
            p_ = reinterpret_cast<const char*>(s);
            return Syntax("control character in a string");
        }
        // A backslash escape.
        if (end - s < 2) {
            // A backslash needs at least one more byte, and this check is what makes reading s[1]
            // valid.
            p_ = end_;
            return Syntax("unterminated string");
        }
        const char e = static_cast<char>(s[1]);
        s += 2;
        // Each `continue` resumes the outer loop after a one-letter escape; only 'u' breaks out of
        // the switch to the code below.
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
        // Reads exactly four hex digits. On failure `s` has not moved, so the reported offset is
        // where the digits should begin.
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
            // Each half supplies ten bits. D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            // A low half with no high half before it stands for no character and could not be
            // written as valid UTF-8.
            p_ = reinterpret_cast<const char*>(s);
            return Syntax("unpaired surrogate in a \\u escape");
        }
        AppendUtf8(out, cp);
    }
}

bool JsonCursor::ParseNumber(Json& out) {
    // Expects p_ to be on the number already. The grammar is walked by hand first because
    // from_chars accepts forms JSON refuses, such as "1.".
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
    // A leading zero is the whole integer part. From "012" only the 0 is taken, and the caller
    // then fails on the 1 where it expects a comma, a bracket or the end.
    if (*s == '0') ++s;
    else digits();
    // A fraction or an exponent makes the value a double even when it is whole: 1e2 is kept as
    // 100.0, not as the integer 100.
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
            // 18446744073709551615 still fits here. One more is out of range and falls through to
            // the double below.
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
    // strtod gives infinity for 1e999, which is refused here, while a tiny value such as 1e-400 is
    // finite and passes.
    if (!std::isfinite(d)) return Syntax("number overflow");
    out = d;
    return true;
}

bool JsonCursor::TryBool(bool& out) {
    SkipWhitespace();
    // When neither word matches, only whitespace has been passed and no error is set. The
    // comparison is exact, so "True" or a quoted "true" is left for another reader.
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

bool JsonCursor::TryInteger(long long& out, long long min, long long max) {
    SkipWhitespace();
    const char* s = p_;
    if (s < end_ && *s == '-') ++s;
    // from_chars would accept leading zeros, so "007" is turned away here.
    if (s == end_ || *s < '0' || *s > '9' || (*s == '0' && s + 1 < end_ && s[1] >= '0' && s[1] <= '9')) return false;
    long long n = 0;
    auto [end, ec] = std::from_chars(p_, end_, n);
    // For 12.5 from_chars stops at the dot, EndsToken fails, and p_ stays on the 1 so that the
    // token can be read another way. Both limits are inclusive, and a value too large for long
    // long fails through `ec`.
    if (ec != std::errc() || !EndsToken(end, end_) || n < min || n > max) return false;
    p_ = end;
    out = n;
    return true;
}

bool JsonCursor::TryDouble(double& out) {
    SkipWhitespace();
    const char* s = p_;
    if (s < end_ && *s == '-') ++s;
    // Asking for a digit also keeps out "inf" and "nan", which from_chars would accept.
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

bool JsonCursor::SkipLiteral(std::string_view word) {
    // The length is compared first so the view stays inside the text. What follows the word is not
    // checked here: in "truex" the x fails at the caller's next step.
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
        return Syntax("invalid literal");
    p_ += word.size();
    return true;
}

bool JsonCursor::ParseLiteral(std::string_view word, Json value, Json& out) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word)
        return Syntax("invalid literal");
    p_ += word.size();
    out = std::move(value);
    return true;
}

bool JsonCursor::BeginObject() {
    if (Peek() != '{') return Syntax("expected an object");
    // Counted on opening and given back where the closing bracket is consumed, in Close or in the
    // First methods. The limit bounds the recursion of ParseValue and SkipValue on deeply nested
    // input.
    if (++depth_ > json::kMaxDepth) {
        syntaxFailed_ = true;
        error_ = "JSON nests too deeply";
        return false;
    }
    ++p_;
    return true;
}

bool JsonCursor::BeginArray() {
    if (Peek() != '[') return Syntax("expected a list");
    if (++depth_ > json::kMaxDepth) {
        // Marked as a syntax failure so that FailIn does not put a location for every enclosing
        // level in front of the message.
        syntaxFailed_ = true;
        error_ = "JSON nests too deeply";
        return false;
    }
    ++p_;
    return true;
}

bool JsonCursor::Close(char bracket, bool& more) {
    const char c = Peek();
    if (c == bracket) {
        ++p_;
        --depth_;
        more = false;
        return true;
    }
    // A comma only promises another item. In "[1,]" `more` becomes true, and the next value read
    // then fails on the bracket.
    if (c == ',') {
        ++p_;
        more = true;
        return true;
    }
    return Syntax(bracket == '}' ? "expected ',' or '}'" : "expected ',' or ']'");
}

bool JsonCursor::FirstMember(bool& more) {
    // An empty object is closed here, because Close would also accept a comma and let "{,"  pass
    // this step. Otherwise nothing is consumed and p_ stays on the first key.
    if (Peek() == '}') {
        ++p_;
        --depth_;
        more = false;
        return true;
    }
    more = true;
    return true;
}

bool JsonCursor::NextMember(bool& more) { return Close('}', more); }

bool JsonCursor::FirstElement(bool& more) {
    // The same split as for objects: "[]" is finished at once, anything else is left for the
    // element reader.
    if (Peek() == ']') {
        ++p_;
        --depth_;
        more = false;
        return true;
    }
    more = true;
    return true;
}

bool JsonCursor::NextElement(bool& more) { return Close(']', more); }

bool JsonCursor::MemberKey(std::string_view& key) {
    // The key is a view, either into the input or into key_. In the second case the next key that
    // needs decoding overwrites it, including one met while skipping a nested object, so use or
    // copy it before going on.
    if (Peek() != '"') return Syntax("expected a key");
    // Keys without escapes or non-ASCII bytes are viewed in place; others are decoded.
    const char* s = p_ + 1;
    s += PlainPrefix(reinterpret_cast<const unsigned char*>(s), static_cast<std::size_t>(end_ - s));
    if (s < end_ && *s == '"') {
        key = std::string_view(p_ + 1, static_cast<std::size_t>(s - p_ - 1));
        p_ = s + 1;
    } else {
        // p_ is still on the opening quote, so ParseString reads the key again from its start, and
        // also reports a missing closing quote.
        OK_(ParseString(key_));
        key = key_;
    }
    if (Peek() != ':') return Syntax("expected ':'");
    ++p_;
    return true;
}

bool JsonCursor::SkipValue(std::string_view* span) {
    const char first = Peek();
    // Taken after Peek has put p_ on the value's first character, so the span covers the value's
    // own text.
    const char* start = p_;
    switch (first) {
        // Skipped strings are decoded in full so that bad escapes and bad UTF-8 are still refused;
        // the text goes to scratch_, which leaves key_ alone.
        case '"': OK_(ParseString(scratch_)); break;
        case '[': {
            OK_(BeginArray());
            bool more = false;
            OK_(FirstElement(more));
            while (more) {
                OK_(SkipValue());
                OK_(NextElement(more));
            }
            break;
        }
        case '{': {
            OK_(BeginObject());
            bool more = false;
            OK_(FirstMember(more));
            while (more) {
                std::string_view key;
                OK_(MemberKey(key));
                OK_(SkipValue());
                OK_(NextMember(more));
            }
            break;
        }
        case 't': OK_(SkipLiteral("true")); break;
        case 'f': OK_(SkipLiteral("false")); break;
        case 'n': OK_(SkipLiteral("null")); break;
        default: {
            // Whole numbers of ordinary length cannot overflow a double: checking the grammar is
            // enough. Anything else is converted, so an overflow is refused as the tree refuses it.
            const char* s = p_;
            if (s < end_ && *s == '-') ++s;
            const char* digits = s;
            while (s < end_ && *s >= '0' && *s <= '9') ++s;
            const std::size_t count = static_cast<std::size_t>(s - digits);
            // Below 300 digits a value stays under 1e299, well inside the range of a double. "-12"
            // passes here; "1.5", "1e5" and "007" go to ParseValue.
            if (count > 0 && count < 300 && (count == 1 || *digits != '0') && EndsToken(s, end_)) {
                p_ = s;
            } else {
                Json scalar;
                OK_(ParseValue(scalar));
            }
        }
    }
    if (span) *span = std::string_view(start, static_cast<std::size_t>(p_ - start));
    return true;
}

bool JsonCursor::ParseValue(Json& out) {
    switch (Peek()) {
        // Peek gives '\0' both at the end and for a real zero byte, and the position tells them
        // apart. Handling it here also means the default case below can read `*p_`.
        case '\0': return Syntax(p_ == end_ ? "unexpected end" : "unexpected character");
        case '"': {
            std::string text;
            OK_(ParseString(text));
            out = std::move(text);
            return true;
        }
        case 't': return ParseLiteral("true", Json(true), out);
        case 'f': return ParseLiteral("false", Json(false), out);
        case 'n': return ParseLiteral("null", Json(nullptr), out);
        case '[': {
            OK_(BeginArray());
            out = Json::array();
            auto& array = out.get_ref<Json::array_t&>();
            array.reserve(4);
            bool more = false;
            OK_(FirstElement(more));
            while (more) {
                // The element is added as null and parsed in place. Nested parsing grows only that
                // element's own containers, so the reference stays valid until it is filled.
                OK_(ParseValue(array.emplace_back()));
                OK_(NextElement(more));
            }
            return true;
        }
        case '{': {
            OK_(BeginObject());
            out = Json::object();
            auto& object = out.get_ref<Json::object_t&>();
            object.reserve(8);
            bool more = false;
            OK_(FirstMember(more));
            // A local string rather than key_, because the key has to survive parsing its value,
            // which may contain objects with keys of their own. It is moved from below and cleared
            // by the next ParseString.
            std::string key;
            while (more) {
                OK_(ParseString(key));
                if (Peek() != ':') return Syntax("expected ':'");
                ++p_;
                Json item;
                OK_(ParseValue(item));
                bool repeated = false;
                // The check still runs at 32 members and stops at 33. An object never shrinks
                // while it is filled, so any object that had a key added unchecked is above the
                // limit at the end and goes through MergeDuplicateKeys.
                if (object.size() <= kCheckedWhileFilling) {
                    for (auto& [k, v] : object) {
                        if (k == key) {
                            // A repeated key keeps its first place and takes the newest value, the
                            // same outcome MergeDuplicateKeys gives for large objects.
                            v = std::move(item);
                            repeated = true;
                            break;
                        }
                    }
                }
                if (!repeated) object.emplace_back(std::move(key), std::move(item));
                OK_(NextMember(more));
            }
            if (object.size() > kCheckedWhileFilling) MergeDuplicateKeys(object);
            return true;
        }
        default: {
            const char c = *p_;
            if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(out);
            return Syntax("unexpected character");
        }
    }
}

#undef OK_

}  // namespace ludo::wire
