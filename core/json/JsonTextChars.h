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

}  // namespace ludo::json::chars
