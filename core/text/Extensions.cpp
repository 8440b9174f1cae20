/*
 * Turns names and amounts into display text. The numeric overloads all become a DecimalNumber
 * first, and FormatAmount alone picks the letter and divisor, so the thresholds do not depend on
 * the input type. Floating values that are not finite bypass it, and text that does not parse
 * returns the parser's error.
 */
#include "core/text/Extensions.h"

#include <cmath>

#include "core/text/NumberFormat.h"
#include "core/text/Utf8.h"

namespace ludo::ExtensionsLibrary {
namespace {

std::string FormatAmount(const DecimalNumber& value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    // The size tests are false for negative values, so -5000000 is written in full. They also look
    // at the unrounded value: 999,999 is still in thousands and comes out as "1000K".
    if (IsConvertToChar) {
        if (value.IsAtLeastPowerOfTen(6)) return FormatDecimal(value.DividedByPowerOfTen(6), 2) + "M";
        if (value.IsAtLeastPowerOfTen(4)) return FormatDecimal(value.DividedByPowerOfTen(3), 2) + "K";
        // 1,500 gives "1.5K" with the flag and "1500" without it.
        if (IsCharEnableOnThousand && value.IsAtLeastPowerOfTen(3)) {
            return FormatDecimal(value.DividedByPowerOfTen(3), 2) + "K";
        }
    }
    return FormatDecimal(value, 2);
}

std::string FormatFloating(double value, int significantDigits, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    // The digit splitter would take the letters of "inf" or "nan" for digits.
    if (!std::isfinite(value)) return FormatNumber(value);
    return FormatAmount(DecimalFromDouble(value, significantDigits), IsConvertToChar, IsCharEnableOnThousand);
}

}  // namespace

std::string Extensions::ToShortner(std::string_view value, int length) {
    // Without this return, a limit of 0 would turn empty text into "...".
    if (value.empty()) return {};
    const std::string_view trimmed = Trim(value);
    // A negative length cast directly would become a huge limit and nothing would be shortened.
    const std::size_t limit = length < 0 ? 0 : static_cast<std::size_t>(length);
    if (Utf8Length(trimmed) >= limit) return std::string(Utf8Prefix(trimmed, limit)) + "...";
    return std::string(trimmed);
}

std::string Extensions::ToShortner(const char* value, int length) {
    return value == nullptr ? std::string() : ToShortner(std::string_view(value), length);
}

std::string Extensions::ToShortner(const std::optional<std::string>& value, int length) {
    return value ? ToShortner(std::string_view(*value), length) : std::string();
}

bool Extensions::IsNullOrEmpty(std::string_view text) { return Trim(text).empty(); }

std::string Extensions::ToNumberFormat(double value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    // At 15 digits 1.005 reads as exactly 1.005 and rounds to 1.01; its binary value lies just
    // below and would round to 1.
    return FormatFloating(value, 15, IsConvertToChar, IsCharEnableOnThousand);
}

std::string Extensions::ToNumberFormat(float value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    // A float holds about 7 significant digits; more would print its binary noise (0.1f is
    // 0.100000001490116...).
    return FormatFloating(value, 7, IsConvertToChar, IsCharEnableOnThousand);
}

Result<std::string> Extensions::ToNumberFormat(std::string_view text, bool IsConvertToChar,
                                               bool IsCharEnableOnThousand) {
    auto value = ParseDecimal(text);
    if (!value) return Error{value.error()};
    return FormatAmount(*value, IsConvertToChar, IsCharEnableOnThousand);
}

std::string Extensions::FormatSigned(std::int64_t value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    return FormatAmount(DecimalFromInteger(value), IsConvertToChar, IsCharEnableOnThousand);
}

std::string Extensions::FormatUnsigned(std::uint64_t value, bool IsConvertToChar, bool IsCharEnableOnThousand) {
    return FormatAmount(DecimalFromUnsigned(value), IsConvertToChar, IsCharEnableOnThousand);
}

}  // namespace ludo::ExtensionsLibrary
