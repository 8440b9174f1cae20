/*
 * Decodes, checks, counts, cuts and trims UTF-8 text. The functions that read text step through it
 * with one decoder, which reports a bad sequence as a single invalid byte, so each walk moves on
 * and they agree on where characters begin. Cutting and trimming return views into the caller's
 * bytes, which must outlive the result.
 */
#include "core/text/Utf8.h"

namespace ludo {

// Needs offset < text.size(), since the lead byte is read without a check. The lead byte's high
// bits give the length, and each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
Utf8Step DecodeUtf8At(std::string_view text, std::size_t offset) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data()) + offset;
    const std::size_t available = text.size() - offset;
    const unsigned char lead = s[0];
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    std::uint32_t cp;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return {kInvalidCodePoint, 1};
    }
    // Checked before the loop so that a sequence cut off by the end of the text is never read past
    // it.
    if (length > available) return {kInvalidCodePoint, 1};
    for (std::size_t k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80) return {kInvalidCodePoint, 1};
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Over-long forms, surrogates and values past U+10FFFF are not characters.
    static constexpr std::uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes require, so
    // it is refused.
    if (cp < kMinimum[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {kInvalidCodePoint, 1};
    return {cp, length};
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {  // most text is ASCII: no call per byte
            ++i;
            continue;
        }
        const Utf8Step step = DecodeUtf8At(text, i);
        if (step.codePoint == kInvalidCodePoint) return false;
        i += step.length;
    }
    return true;
}

// Picks the shortest form by range, then writes six bits per continuation byte: 0xE9 becomes C3
// A9.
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

std::size_t Utf8Length(std::string_view text) {
    std::size_t count = 0;
    // Each step is at least one byte long, so the loop ends even on invalid input.
    for (std::size_t i = 0; i < text.size(); ++count) i += DecodeUtf8At(text, i).length;
    return count;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    // `i` moves by whole steps, so the cut never splits a valid sequence.
    for (std::size_t taken = 0; taken < count && i < text.size(); ++taken) i += DecodeUtf8At(text, i).length;
    return text.substr(0, i);
}

bool IsWhiteSpace(std::uint32_t cp) {
    if (cp == ' ' || (cp >= 0x09 && cp <= 0x0D)) return true;
    // Shortcut for the remaining ASCII, as the other blanks start at 0x85.
    if (cp < 0x85) return false;
    return cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
           cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view TrimStart(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Step step = DecodeUtf8At(text, i);
        // kInvalidCodePoint is not white space, so a bad byte stops the trimming and is kept.
        if (!IsWhiteSpace(step.codePoint)) break;
        i += step.length;
    }
    return text.substr(i);
}

std::string_view TrimEnd(std::string_view text) {
    // Walk forwards (a backwards walk cannot tell a stray continuation byte from a sequence end)
    // and remember where the last non-blank character ended.
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = DecodeUtf8At(text, i);
        i += step.length;
        // Inner blanks survive because a later character moves `end` past them: "a b " ends at 3.
        // Text that is all blank leaves `end` at 0.
        if (!IsWhiteSpace(step.codePoint)) end = i;
    }
    return text.substr(0, end);
}

std::string_view Trim(std::string_view text) { return TrimEnd(TrimStart(text)); }

}  // namespace ludo
