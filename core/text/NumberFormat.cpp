/*
 * Holds numbers as decimal digits times a power of ten, so scaling and rounding work on digits and
 * not on binary fractions. The conversions and ParseDecimal pass their digits through Normalise,
 * and the size test depends on the result having no leading zeros. FormatDecimal rounds and writes
 * plain notation; FormatNumber chooses between that and an exponent form.
 */
#include "core/text/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ludo {
namespace {

// Drops leading zeros and moves trailing ones into the exponent: "001200" with exponent -2 becomes
// "12" with exponent 0.
void Normalise(DecimalNumber& number) {
    const std::size_t first = number.digits.find_first_not_of('0');
    if (first == std::string::npos) {
        // Zero also loses its sign and exponent, so "-0.00" is stored like "0".
        number = DecimalNumber{};
        return;
    }
    number.digits.erase(0, first);
    const std::size_t last = number.digits.find_last_not_of('0');
    number.exponent += static_cast<int>(number.digits.size() - 1 - last);
    number.digits.resize(last + 1);
}

// Splits a C-library exponent text such as "-1.2345e+17" into digits and a decimal exponent.
DecimalNumber FromScientificText(std::string_view text) {
    DecimalNumber number;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        number.negative = true;
        ++i;
    }
    int fractionDigits = 0;
    bool inFraction = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            inFraction = true;
            continue;
        }
        number.digits.push_back(text[i]);
        if (inFraction) ++fractionDigits;
    }
    int exponent = 0;
    if (i < text.size()) {
        std::string_view e = text.substr(i + 1);
        // std::from_chars accepts a minus sign but not a plus.
        if (!e.empty() && e[0] == '+') e.remove_prefix(1);
        std::from_chars(e.data(), e.data() + e.size(), exponent);
    }
    // For "-1.2345e+17" the digits are 12345 with four after the point, so the exponent is 17 - 4
    // = 13.
    number.exponent = exponent - fractionDigits;
    const bool negative = number.negative;
    Normalise(number);
    number.negative = negative && !number.IsZero();
    return number;
}

}  // namespace

bool DecimalNumber::IsAtLeastPowerOfTen(int power) const {
    // The sum is the count of digits before the point: 10000 has 5, more than 4, while 9999 has
    // only 4. Negative numbers never qualify.
    return !negative && !IsZero() && static_cast<int>(digits.size()) + exponent > power;
}

DecimalNumber DecimalNumber::DividedByPowerOfTen(int power) const {
    DecimalNumber result = *this;
    // Only the exponent moves, so no digit is lost before FormatDecimal rounds.
    if (!result.IsZero()) result.exponent -= power;
    return result;
}

DecimalNumber DecimalFromDouble(double value, int significantDigits) {
    char buffer[64];
    // The precision of %e counts digits after the point, and one more stands before it, hence the
    // - 1.
    std::snprintf(buffer, sizeof buffer, "%.*e", significantDigits - 1, value);
    return FromScientificText(buffer);
}

DecimalNumber DecimalFromUnsigned(std::uint64_t value) {
    DecimalNumber number;
    number.digits = std::to_string(value);
    Normalise(number);
    return number;
}

DecimalNumber DecimalFromInteger(std::int64_t value) {
    // Negating INT64_MIN overflows; go through the unsigned magnitude.
    const std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    DecimalNumber number = DecimalFromUnsigned(magnitude);
    number.negative = value < 0;
    return number;
}

Result<DecimalNumber> ParseDecimal(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    DecimalNumber number;
    std::size_t i = 0;
    // The increment steps past the sign whichever it is.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number.negative = text[i++] == '-';
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // A second point fails this test and ends in the error branch.
        if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else if (c >= '0' && c <= '9') {
            seenDigit = true;
            number.digits.push_back(c);
            // "12.50" collects 1250 with exponent -2, which Normalise turns into 125 with exponent
            // -1.
            if (seenPoint) --number.exponent;
        } else {
            return MakeError("not a decimal number: \"" + std::string(text) + "\"");
        }
    }
    // Refuses "", "-" and "."; ".5" and "5." pass because they have a digit.
    if (!seenDigit) return MakeError("not a decimal number: \"" + std::string(text) + "\"");
    const bool negative = number.negative;
    Normalise(number);
    number.negative = negative && !number.IsZero();
    return number;
}

std::string FormatDecimal(const DecimalNumber& value, int maxDecimals) {
    std::string digits = value.digits;
    int exponent = value.exponent;
    if (!digits.empty() && exponent < -maxDecimals) {
        // The count of digits beyond the last decimal kept: 3.456 is 3456 with exponent -3, so for
        // two decimals one digit drops and 6 rounds the rest up to 346.
        const std::size_t drop = static_cast<std::size_t>(-maxDecimals - exponent);
        bool roundUp = false;
        // Dropping every digit can still round up: 0.006 leaves no digits, then the carry below
        // makes it 0.01.
        if (drop <= digits.size()) {
            roundUp = digits[digits.size() - drop] >= '5';
            digits.erase(digits.size() - drop);
        } else {
            digits.clear();  // even the first dropped digit is an implied leading zero
        }
        exponent = -maxDecimals;
        if (roundUp) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
            // The carry ran through all the digits: 9.999 is cut to 999, becomes 000 and then
            // 1000, which is 10 at exponent -2.
            if (i == 0) digits.insert(digits.begin(), '1');
            else ++digits[i - 1];
        }
        // Rounding can leave zeros at the end, which are taken off so that they are not printed as
        // decimals.
        const std::size_t last = digits.find_last_not_of('0');
        if (last == std::string::npos) {
            digits.clear();
        } else {
            exponent += static_cast<int>(digits.size() - 1 - last);
            digits.resize(last + 1);
        }
    }
    // Comes before the sign is written, so -0.001 at two decimals is "0" and not "-0".
    if (digits.empty()) return "0";

    std::string out = value.negative ? "-" : "";
    // Places the point: 125 with exponent -1 has 2 integer digits and gives 12.5; 12 with exponent
    // -4 has -2, so two zeros follow "0." and give 0.0012.
    const int integerDigits = static_cast<int>(digits.size()) + exponent;
    if (exponent >= 0) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent), '0');
    } else if (integerDigits > 0) {
        out.append(digits, 0, static_cast<std::size_t>(integerDigits));
        out += '.';
        out.append(digits, static_cast<std::size_t>(integerDigits));
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-integerDigits), '0');
        out += digits;
    }
    return out;
}

std::string FormatNumber(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // Also catches negative zero, and ensures that digits[0] exists below.
    if (value == 0) return "0";

    char buffer[64];
    // Without a precision, std::to_chars writes the shortest digits that read back as the same
    // double.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const DecimalNumber number = FromScientificText(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));

    // .NET's general layout: "scale" is the count of digits before the point (1 for 1.5, -3
    // for 0.00015); exponent form when it exceeds max(digit count, 15) or is below -3.
    const int digitCount = static_cast<int>(number.digits.size());
    const int scale = digitCount + number.exponent;
    const int maxDigits = digitCount > 15 ? digitCount : 15;
    std::string out = number.negative ? "-" : "";
    // 1e14 has scale 15 and stays plain; 1e15 has scale 16 and becomes "1E+15". At the small end
    // 0.0001 stays plain and 0.00001 becomes "1E-05".
    if (scale > maxDigits || scale < -3) {
        out += number.digits[0];
        if (digitCount > 1) {
            out += '.';
            // Appends everything from position 1 on, not one character.
            out.append(number.digits, 1);
        }
        const int exponent = scale - 1;
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    DecimalNumber plain = number;
    // The sign is already in out.
    plain.negative = false;
    // The limit of 400 never rounds here: with at most 17 digits and a scale of -3 or more, there
    // are at most 20 decimals.
    return out + FormatDecimal(plain, 400);
}

}  // namespace ludo
