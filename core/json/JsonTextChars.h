#pragma once
// Character rules shared by the JSON text writer and reader (JsonText.h; not for other code).
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ludo::json::chars {

// Bytes a JSON string can copy as they are: printable ASCII other than '"' and '\\'.
constexpr std::array<bool, 256> MakePlainTable() {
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
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, s + i, 8);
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
    return p == end || *p == ',' || *p == '}' || *p == ']' || *p == ' ' || *p == '\n' || *p == '\r' || *p == '\t';
}

// Length of the UTF-8 sequence that starts at `s` (at most `n` bytes), 0 when it is not strict
// UTF-8 (over-long forms, surrogates, values past U+10FFFF, cut-off sequences).
inline std::size_t Utf8SequenceLength(const unsigned char* s, std::size_t n) {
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
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

inline bool IsUtf8(std::string_view text) {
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

}  // namespace ludo::json::chars
