#pragma once
// Number texts as the other side of the wire writes them, with '.' as the decimal point whatever
// the machine's locale.
//
// FormatNumber: the shortest text that reads back as the same double, laid out like .NET's
// default double.ToString() ("R"/"G" shortest round trip): 10, 12.5, 0.5, 1000000, -3.25.
// Like .NET it switches to exponent form for large and small magnitudes: when the decimal
// exponent of the first digit is 15 or more (or beyond the digit count, for 16-17 digit values)
// and below 1e-4: 1E+15, 1.2345678901234568E+17, 1E-05, 1.5E-300 ("E", a sign, at least two
// digits). NaN gives "NaN", infinities "Infinity" and "-Infinity"; -0 gives "0".
//
// DecimalNumber: an exact decimal (digits × 10^exponent), standing in for .NET's decimal where
// amounts are rounded for display.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Result.h"

namespace ludo {

std::string FormatNumber(double value);

struct DecimalNumber {
    bool negative = false;
    std::string digits;  // no leading or trailing zeros; empty for zero
    int exponent = 0;    // value = digits × 10^exponent

    bool IsZero() const { return digits.empty(); }
    // True when the value is at least 10^power (never for zero or negative values).
    bool IsAtLeastPowerOfTen(int power) const;
    DecimalNumber DividedByPowerOfTen(int power) const;
};

// A double rounded to 15 significant digits, as .NET converts a double to decimal (so 2.675
// is 2.675, not 2.67499999999999982236431605997495353221893310546875). NaN and infinities are
// not decimals: check first.
DecimalNumber DecimalFromDouble(double value, int significantDigits = 15);
DecimalNumber DecimalFromInteger(std::int64_t value);
DecimalNumber DecimalFromUnsigned(std::uint64_t value);
// A decimal text: optional white space, an optional sign, digits with at most one '.', at least
// one digit. No exponent, no thousands separators.
Result<DecimalNumber> ParseDecimal(std::string_view text);

// The value with at most `maxDecimals` decimals, rounded half away from zero, trailing zeros
// dropped (.NET's "0.##" for 2): 12.5, 3.46 for 3.456, 7 for 7.0. A value that rounds to zero
// is "0", without a sign.
std::string FormatDecimal(const DecimalNumber& value, int maxDecimals);

}  // namespace ludo
