#pragma once
// ExtensionsLibrary::Extensions: the shared text utilities of the app (names shortened with "...",
// blank checks, coin amounts with K/M letters). Static functions only; safe from any thread.
// Lengths count characters (code points), so a name is never cut inside a UTF-8 sequence.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/Result.h"

namespace ludo::ExtensionsLibrary {

class Extensions {
public:
    // Empty or absent -> "". Otherwise the trimmed text; when it has `length` or more
    // characters, its first `length` characters followed by "..." (so a 15-character name
    // shortened to 15 gets the dots too). A negative length counts as 0.
    static std::string ToShortner(std::string_view value, int length);
    static std::string ToShortner(const std::string& value, int length) { return ToShortner(std::string_view(value), length); }
    static std::string ToShortner(const char* value, int length);
    static std::string ToShortner(const std::optional<std::string>& value, int length);

    // True for absent, empty or white-space-only text.
    static bool IsNullOrEmpty(std::string_view text);
    static bool IsNullOrEmpty(const std::string& text) { return IsNullOrEmpty(std::string_view(text)); }
    static bool IsNullOrEmpty(const char* text) { return text == nullptr || IsNullOrEmpty(std::string_view(text)); }
    static bool IsNullOrEmpty(const std::optional<std::string>& text) { return !text || IsNullOrEmpty(*text); }

    // An amount for display. Without letters: at most two decimals ("0.##"; 12.5, 3.46, 7).
    // With letters: from 1,000,000 the value in millions with "M" (2.5M), from 10,000 in
    // thousands with "K" (12.34K), from 1,000 with "K" only when IsCharEnableOnThousand (10K for
    // 9,999), else as without letters. Values of 10,000,000 and more keep the "M" form (25M,
    // 1234.57M). The value is first taken as a decimal: a double to 15 significant digits, a
    // float to 7, integers exactly. Rounding is half away from zero. NaN and infinities, which
    // are not amounts, come out as FormatNumber writes them.
    static std::string ToNumberFormat(double value, bool IsConvertToChar, bool IsCharEnableOnThousand);
    static std::string ToNumberFormat(float value, bool IsConvertToChar, bool IsCharEnableOnThousand);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    static std::string ToNumberFormat(T value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
        if constexpr (std::is_signed_v<T>) {
            return FormatSigned(static_cast<std::int64_t>(value), IsConvertToChar, IsCharEnableOnThousand);
        } else {
            return FormatUnsigned(static_cast<std::uint64_t>(value), IsConvertToChar, IsCharEnableOnThousand);
        }
    }
    // A text amount ("1250", "12.5", " -3 "); an error when it is not a decimal number.
    static Result<std::string> ToNumberFormat(std::string_view text, bool IsConvertToChar, bool IsCharEnableOnThousand);

    Extensions() = delete;

private:
    static std::string FormatSigned(std::int64_t value, bool IsConvertToChar, bool IsCharEnableOnThousand);
    static std::string FormatUnsigned(std::uint64_t value, bool IsConvertToChar, bool IsCharEnableOnThousand);
};

}  // namespace ludo::ExtensionsLibrary
