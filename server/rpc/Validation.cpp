/*
 * Checks client text and brings it to one normal form before handlers store or compare it. The
 * checks work on bytes and accept ASCII only, except the two name functions, which decode UTF-8.
 * Most trim first, but IsDigits, IsToken, IsValidUpi and IsValidPicture judge the text exactly as
 * given, so their callers trim where spaces should be forgiven. There is no shared state, and a
 * text that does not fit gives false or an empty optional; SanitiseName alone repairs its input
 * instead.
 */
#include "server/rpc/Validation.h"

#include <cctype>

#include "core/text/Utf8.h"

namespace ludo::server {

namespace {

// Covers the C0 controls, DEL and the C1 range 0x80-0x9F, which UTF-8 text can carry as two-byte
// sequences.
bool IsControl(std::uint32_t cp) { return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0); }

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string Trimmed(std::string_view text) { return std::string(Trim(text)); }

bool IsDigits(std::string_view text, size_t minLength, size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<std::string> NormaliseMobile(std::string_view text) {
    auto trimmed = Trim(text);
    if (!IsDigits(trimmed, 10, 10)) return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::string> CleanName(std::string_view text, size_t maxChars) {
    auto trimmed = Trim(text);
    // Validity is tested before the length and the loop below, so both work on well-formed
    // sequences.
    if (trimmed.empty() || !IsValidUtf8(trimmed) || Utf8Length(trimmed) > maxChars) return std::nullopt;
    for (size_t at = 0; at < trimmed.size();) {
        auto step = DecodeUtf8At(trimmed, at);
        if (IsControl(step.codePoint)) return std::nullopt;
        at += step.length;
    }
    return std::string(trimmed);
}

std::string SanitiseName(std::string_view text, size_t maxChars, std::string_view fallback) {
    std::string kept;
    for (size_t at = 0; at < text.size();) {
        auto step = DecodeUtf8At(text, at);
        // Drops broken sequences and controls one by one where CleanName would refuse the whole
        // name, so an outside account can't fail over its display name.
        if (step.codePoint != kInvalidCodePoint && !IsControl(step.codePoint)) kept.append(text.substr(at, step.length));
        at += step.length;
    }
    std::string name(Utf8Prefix(Trim(kept), maxChars));
    // The cut can leave a space at the end: "Anna Maria" cut to 5 characters is "Anna ", which
    // becomes "Anna".
    name = std::string(Trim(name));
    return name.empty() ? std::string(fallback) : name;
}

bool IsToken(std::string_view text, size_t maxBytes) {
    if (text.empty() || text.size() > maxBytes) return false;
    for (char c : text)
        if (c <= ' ' || c > '~') return false;
    return true;
}

std::optional<std::string> NormaliseReferralCode(std::string_view text) {
    std::string code;
    // The cast to unsigned char is required: std::toupper is undefined for negative values, which
    // bytes above 0x7F have where char is signed.
    for (char c : Trim(text)) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (code.size() < 3 || code.size() > 16) return std::nullopt;
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return std::nullopt;
    return code;
}

std::optional<Paise> ParseRupeeText(std::string_view text) {
    auto t = Trim(text);
    auto dot = t.find('.');
    std::string_view whole = t.substr(0, dot);
    std::string_view fraction = dot == std::string_view::npos ? std::string_view() : t.substr(dot + 1);
    // At most nine rupee digits, so the sum below stays at or under 99999999999 paise. ".5" fails
    // here for its empty whole part, and "5." fails on the next line.
    if (!IsDigits(whole, 1, 9)) return std::nullopt;
    if (dot != std::string_view::npos && !IsDigits(fraction, 1, 2)) return std::nullopt;
    Paise paise = 0;
    for (char c : whole) paise = paise * 10 + (c - '0');
    paise *= 100;
    // A single decimal counts tens of paise: "12.5" is 1250 and "12.05" is 1205. Working on digits
    // avoids binary rounding. "0.00" ends as zero and is refused.
    if (!fraction.empty()) paise += (fraction[0] - '0') * 10 + (fraction.size() > 1 ? fraction[1] - '0' : 0);
    if (paise <= 0) return std::nullopt;
    return paise;
}

bool IsValidUpi(std::string_view text) {
    auto at = text.find('@');
    if (at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) return false;
    auto name = text.substr(0, at);
    auto bank = text.substr(at + 1);
    // Both sides need 2 to 64 characters; a dot is allowed only before the '@'.
    auto fits = [](std::string_view part, bool allowDot) {
        if (part.size() < 2 || part.size() > 64) return false;
        for (char c : part)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || (allowDot && c == '.')))
                return false;
        return true;
    };
    return fits(name, true) && fits(bank, true);
}

std::optional<std::string> NormaliseIfsc(std::string_view text) {
    std::string code;
    for (char c : Trim(text)) code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The length is tested first, so reading code[4] stays in range.
    if (code.size() != 11 || code[4] != '0') return std::nullopt;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        bool letter = c >= 'A' && c <= 'Z';
        bool digit = c >= '0' && c <= '9';
        if (i < 4 ? !letter : !(letter || digit)) return std::nullopt;
    }
    return code;
}

bool IsValidPicture(std::string_view text) {
    // Length picks the rule: up to six bytes is a built-in name, anything longer must be an
    // address. A built-in name of seven characters would be refused.
    if (text.size() <= 6) {
        for (char c : text)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
        return !text.empty();
    }
    if (!StartsWith(text, "http://") && !StartsWith(text, "https://")) return false;
    return IsToken(text, 512);
}

std::optional<std::string> NormaliseRoomCode(std::string_view text) {
    auto t = Trim(text);
    if (!IsDigits(t, 1, 10)) return std::nullopt;
    return std::string(t);
}

}  // namespace ludo::server
