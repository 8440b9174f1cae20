/*
 * Checks the helpers that prepare names and amounts for display: shortening, the blank test,
 * number formatting and the removal of blocked words. Tables of input and expected text drive the
 * larger tests, and a failing row prints its input. Lengths and white space go by Unicode
 * character, not by byte. An amount given as text can be refused, so that form returns a result
 * that may hold an error, while the numeric forms return the text directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/text/Extensions.h"
#include "core/text/UserNameFilter.h"

namespace ludo {
namespace {

using ExtensionsLibrary::Extensions;

TEST(ToShortner, shortens_the_trimmed_name_when_it_reaches_the_length) {
    struct Case {
        std::string value;
        int length;
        std::string expected;
    };
    // The text is trimmed first, then cut if its character count is at least the length. "Sunil
    // Kumar Yadav" has 17 characters, so at 10 the first ten stay and three dots follow. A length
    // of zero or less leaves only the dots of a name.
    const std::vector<Case> cases = {
        {"", 10, ""},
        {"Ravi", 10, "Ravi"},
        {"  Ravi  ", 10, "Ravi"},
        {"   ", 10, ""},
        {"ABCDEFGHIJKLMNO", 15, "ABCDEFGHIJKLMNO..."},  // exactly the length: the dots are added too
        {"ABCDEFGHIJKLMN", 15, "ABCDEFGHIJKLMN"},
        {"Sunil Kumar Yadav", 10, "Sunil Kuma..."},
        {"Rahul", 0, "..."},
        {"Rahul", -3, "..."},
        // Counted in characters: 7 Devanagari code points, 3 bytes each.
        {"\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\x9c\xe0\xa5\x87\xe0\xa4\xb6\xe0\xa4\x95\xe0\xa5\x81", 6,
         "\xe0\xa4\xb0\xe0\xa4\xbe\xe0\xa4\x9c\xe0\xa5\x87\xe0\xa4\xb6\xe0\xa4\x95..."},
        {"J\xc3\xbcrgen \xf0\x9f\x8e\xb2\xf0\x9f\x8e\xb2", 8, "J\xc3\xbcrgen \xf0\x9f\x8e\xb2..."},
        // A stray byte that is not UTF-8 counts as one character and is kept.
        {"ab\xff" "cdef", 3, "ab\xff..."},
    };
    for (const auto& c : cases) EXPECT_EQ(Extensions::ToShortner(c.value, c.length), c.expected) << c.value;
    EXPECT_EQ(Extensions::ToShortner(std::optional<std::string>(), 6), "");
    // The cast gives the null pointer its C string type; a null must act like an absent text.
    EXPECT_EQ(Extensions::ToShortner(static_cast<const char*>(nullptr), 6), "");
    EXPECT_EQ(Extensions::ToShortner("Priyanka", 6), "Priyan...");
}

TEST(IsNullOrEmpty, absent_empty_and_blank_texts_count_as_empty) {
    // The multi-byte entries are the no-break, ideographic and em spaces and the next-line
    // control, so a check for ASCII white space alone would fail.
    for (const char* blank : {"", " ", "\t\r\n", "\xc2\xa0", "\xe3\x80\x80 \xe2\x80\x83", "\xc2\x85"}) {
        EXPECT_TRUE(Extensions::IsNullOrEmpty(blank)) << blank;
    }
    for (const char* text : {"a", " a ", ".", "\xe0\xa4\x85", "\xff", "\xe2\x80\x8b" /* zero width: not white */}) {
        EXPECT_FALSE(Extensions::IsNullOrEmpty(text)) << text;
    }
    EXPECT_TRUE(Extensions::IsNullOrEmpty(std::optional<std::string>()));
    EXPECT_TRUE(Extensions::IsNullOrEmpty(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(Extensions::IsNullOrEmpty(std::optional<std::string>("x")));
}

TEST(ToNumberFormat, without_letters_keeps_at_most_two_decimals) {
    struct Case {
        double value;
        std::string expected;
    };
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67; rounding its shortest decimal text gives 2.68. A value that rounds to zero loses its
    // minus sign, and trailing zeros are dropped, so 99.999 becomes 100.
    const std::vector<Case> cases = {
        {12.5, "12.5"}, {3.456, "3.46"}, {7.0, "7"},     {0, "0"},         {1250000, "1250000"},
        {0.005, "0.01"}, {0.004, "0"},  {-0.004, "0"},   {-3.456, "-3.46"}, {2.675, "2.68"},  // half away, as a decimal
        {99.999, "100"}, {1.1, "1.1"},  {12345678.9, "12345678.9"},
    };
    for (const auto& c : cases) EXPECT_EQ(Extensions::ToNumberFormat(c.value, false, false), c.expected) << c.value;
}

TEST(ToNumberFormat, with_letters_uses_k_and_m_from_their_boundaries) {
    struct Case {
        double value;
        bool thousands;
        std::string expected;
    };
    // M starts at 1000000 and K at 10000, or at 1000 when thousands is set. The letter is chosen
    // before rounding: 999999 is below the M boundary, 999.999 rounds to 1000, and the result is
    // 1000K, not 1M.
    const std::vector<Case> cases = {
        {999, true, "999"},
        {1000, false, "1000"},
        {1000, true, "1K"},
        {9999, false, "9999"},
        {9999, true, "10K"},
        {9999.5, false, "9999.5"},
        {10000, false, "10K"},
        {12340, false, "12.34K"},
        {12345, false, "12.35K"},
        {999999, false, "1000K"},
        {1000000, false, "1M"},
        {2500000, false, "2.5M"},
        {9999999, true, "10M"},
        {25000000, false, "25M"},
        {1234567890, false, "1234.57M"},
        {-50000, false, "-50000"},  // the letters are for amounts of at least the boundary
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extensions::ToNumberFormat(c.value, true, c.thousands), c.expected) << c.value << " " << c.thousands;
    }
}

TEST(ToNumberFormat, integers_floats_and_texts_are_read_as_decimals_first) {
    EXPECT_EQ(Extensions::ToNumberFormat(12340, true, false), "12.34K");
    EXPECT_EQ(Extensions::ToNumberFormat(9999LL, true, true), "10K");
    EXPECT_EQ(Extensions::ToNumberFormat(INT64_MIN, false, false), "-9223372036854775808");
    // 18446744073709551615 divided by a million is 18446744073709.551615, which rounds to .55.
    EXPECT_EQ(Extensions::ToNumberFormat(UINT64_MAX, true, false), "18446744073709.55M");
    EXPECT_EQ(Extensions::ToNumberFormat(0.1f, false, false), "0.1");
    EXPECT_EQ(Extensions::ToNumberFormat(12.345f, false, false), "12.35");
    EXPECT_EQ(Extensions::ToNumberFormat(std::string("12.345"), false, false).value_or("?"), "12.35");
    // White space around the text is ignored, but group separators, exponents and a lone sign or
    // point are refused, as the bad texts below show.
    EXPECT_EQ(Extensions::ToNumberFormat(" 2500000 ", true, false).value_or("?"), "2.5M");
    EXPECT_EQ(Extensions::ToNumberFormat("-0.5", false, false).value_or("?"), "-0.5");
    for (const char* bad : {"", " ", "abc", "1,000", "1e5", "1.2.3", "-", "."}) {
        EXPECT_FALSE(Extensions::ToNumberFormat(bad, false, false).ok()) << bad;
    }
}

TEST(ToNumberFormat, values_that_are_not_amounts_do_not_crash) {
    EXPECT_EQ(Extensions::ToNumberFormat(std::nan(""), true, true), "NaN");
    EXPECT_EQ(Extensions::ToNumberFormat(-HUGE_VAL, false, false), "-Infinity");
    // 1e300 is over the M boundary, so it is divided to 1e294 and written out in full, without an
    // exponent.
    EXPECT_EQ(Extensions::ToNumberFormat(1e300, true, false).size(), 296u);  // 1 + 293 zeros + "M"
}

TEST(FilterUserName, removes_the_blocked_words_in_order_and_case_sensitively) {
    struct Case {
        std::string typed;
        std::string expected;
    };
    // The input is trimmed once, then each blocked word is cut out wherever it occurs, so
    // chorRavichor loses both ends. A match need not be a whole word: fakechor disappears
    // entirely. Changing the order of the words changes results, as the chfakeor and frfakeaud
    // rows show.
    const std::vector<Case> cases = {
        {"Ravi", "Ravi"},
        {"  Ravi Kumar  ", "Ravi Kumar"},
        {"fakechor", ""},
        {"chorRavichor", "Ravi"},
        {"vesk fraud cheater", "  "},  // the result is not trimmed again
        {"Fake CHOR Chor", "Fake CHOR Chor"},
        {"cheaterfraudvesk", ""},
        {"chfakeor", "chor"},   // "chor" only appears after its own turn has passed
        {"frfakeaud", ""},      // "fraud" comes after "fake", so it is caught
        {"\xe0\xa4\xb0" "fake\xe0\xa4\xbe", "\xe0\xa4\xb0\xe0\xa4\xbe"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FilterUserName(c.typed), c.expected) << c.typed;
}

}  // namespace
}  // namespace ludo
