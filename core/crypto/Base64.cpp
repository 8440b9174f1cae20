/*
 * Converts bytes to Base64 text and back, three bytes to four characters at a time. Decoding looks
 * each character up in a table built at compile time, which also marks padding, whitespace and
 * invalid characters. Base64DecodeInto strips whitespace only when it finds some, then hands over
 * to DecodeCompact, which does the strict checks; Base64Decode wraps that in a Result. There is no
 * mutable shared state.
 */
#include "core/crypto/Base64.h"

#include <array>
#include <cstdint>

namespace ludo {
namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Alphabet values are 0 to 63 and fit in six bits, while all three markers have the top two bits
// set. DecodeCompact's 0xC0 mask relies on that gap.
constexpr std::uint8_t kBase64Invalid = 0xFF;
constexpr std::uint8_t kBase64Pad = 0xFE;
constexpr std::uint8_t kBase64Space = 0xFD;

constexpr std::array<std::uint8_t, 256> MakeBase64DecodeTable() {
    std::array<std::uint8_t, 256> table{};
    // Without this fill, unknown characters would stay 0 and decode as 'A'.
    for (auto& entry : table) entry = kBase64Invalid;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::uint8_t>(i);
    table['='] = kBase64Pad;
    for (unsigned char c : {' ', '\t', '\r', '\n'}) table[c] = kBase64Space;
    return table;
}

constexpr auto kBase64Decode = MakeBase64DecodeTable();

// Decodes text that holds no whitespace. Returns false for anything but canonical layout:
// length a multiple of 4, "=" only as the last one or two characters.
bool DecodeCompact(std::string_view text, std::string& out) {
    out.clear();
    if (text.size() % 4 != 0) return false;
    if (text.empty()) return true;
    std::size_t padding = 0;
    // Reading size() - 2 is in range, since the text has at least four characters here.
    if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    // Eight characters ending in one "=" give 8 / 4 * 3 - 1 = 5 bytes.
    out.resize(text.size() / 4 * 3 - padding);

    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    // A padded last group yields only one or two bytes, so it is left out of the loop, which
    // writes three each time.
    const std::size_t fullQuads = text.size() / 4 - (padding > 0 ? 1 : 0);
    for (std::size_t q = 0; q < fullQuads; ++q, in += 4, dst += 3) {
        const std::uint8_t a = kBase64Decode[in[0]], b = kBase64Decode[in[1]];
        const std::uint8_t c = kBase64Decode[in[2]], d = kBase64Decode[in[3]];
        if ((a | b | c | d) & 0xC0) return false;  // any non-alphabet value has a high bit set
        // "TWFu" gives 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
        const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
        dst[0] = static_cast<unsigned char>(v >> 16);
        dst[1] = static_cast<unsigned char>(v >> 8);
        dst[2] = static_cast<unsigned char>(v);
    }
    if (padding > 0) {
        const std::uint8_t a = kBase64Decode[in[0]], b = kBase64Decode[in[1]];
        const std::uint8_t c = padding == 2 ? 0 : kBase64Decode[in[2]];
        // Also refuses a third "=": in "A===" the second character is a pad marker.
        if ((a | b | c) & 0xC0) return false;
        const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6);
        dst[0] = static_cast<unsigned char>(v >> 16);
        if (padding == 1) dst[1] = static_cast<unsigned char>(v >> 8);
    }
    return true;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
    // Rounds up to whole groups and prefills with "=", so the tail below writes only its data
    // characters. The single byte "M" becomes "TQ==", and empty input gives empty text.
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* dst = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3, dst += 4) {
        const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        dst[0] = kBase64Alphabet[v >> 18];
        dst[1] = kBase64Alphabet[(v >> 12) & 63];
        dst[2] = kBase64Alphabet[(v >> 6) & 63];
        dst[3] = kBase64Alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{in[i]} << 16;
        if (rest == 2) v |= std::uint32_t{in[i + 1]} << 8;
        dst[0] = kBase64Alphabet[v >> 18];
        dst[1] = kBase64Alphabet[(v >> 12) & 63];
        if (rest == 2) dst[2] = kBase64Alphabet[(v >> 6) & 63];
    }
    return out;
}

// The text must not view the memory of out, which is cleared and resized before the text is read.
bool Base64DecodeInto(std::string_view text, std::string& out) {
    bool hasSpace = false;
    for (unsigned char c : text) {
        if (kBase64Decode[c] == kBase64Space) {
            hasSpace = true;
            break;
        }
    }
    if (!hasSpace) return DecodeCompact(text, out);
    std::string compact;
    compact.reserve(text.size());
    for (unsigned char c : text) {
        if (kBase64Decode[c] != kBase64Space) compact.push_back(static_cast<char>(c));
    }
    // Length and padding are judged after stripping, so "TQ =\n=" is accepted as "TQ==", and text
    // of whitespace alone decodes to nothing, successfully.
    return DecodeCompact(compact, out);
}

Result<std::string> Base64Decode(std::string_view text) {
    std::string out;
    if (!Base64DecodeInto(text, out)) return MakeError("not a valid Base64 text");
    return out;
}

}  // namespace ludo
