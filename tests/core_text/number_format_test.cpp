/*
 * Checks how numbers, templates and UTF-8 text become display strings. Format is expected to write
 * 10.0 as 10, the way FormatNumber does, so number layout matters for names built from templates
 * too. The Utf8 helpers count and cut by code point, and a broken sequence is counted byte by byte
 * instead of failing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/text/Format.h"
#include "core/text/NumberFormat.h"
#include "core/text/Utf8.h"

namespace ludo {
namespace {

TEST(FormatNumber, writes_the_shortest_round_trip_text_in_the_general_layout) {
    struct Case {
        double value;
        std::string expected;
    };
    // The cases fit one rule: plain layout while the whole part needs at most 15 places, or no
    // more places than there are digits, else an exponent of at least two digits. 1e14 needs 15
    // places and stays plain; 1e15 needs 16 but has a single digit, so it gets an exponent. Small
    // values switch below 0.0001.
    const std::vector<Case> cases = {
        {10, "10"},
        {12.5, "12.5"},
        {0.5, "0.5"},
        {1000000, "1000000"},
        {-3.25, "-3.25"},
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {100000000000000, "100000000000000"},  // 1e14: still plain
        {1e15, "1E+15"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {1234567890123456.7, "1234567890123456.8"},  // 17 digits, scale 16: plain
        {0.0001, "0.0001"},
        {0.00015, "0.00015"},
        {0.00001, "1E-05"},
        {-1.5e-300, "-1.5E-300"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {5e-324, "5E-324"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {HUGE_VAL, "Infinity"},
        {-HUGE_VAL, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.value), c.expected);
}

TEST(FormatNumber, every_text_reads_back_as_the_same_double) {
    // 9007199254740993 is 2 to the power 53 plus 1, which no double holds, so the loop gets its
    // rounded neighbour.
    for (double value : {0.1, 2.675, 1e-7, 123.456e200, 9007199254740993.0, 4.35, 1e21, 299792458.0}) {
        EXPECT_EQ(std::stod(FormatNumber(value)), value) << FormatNumber(value);
    }
}

TEST(Format, fills_numbered_placeholders_like_the_lobby_and_room_names) {
    EXPECT_EQ(Format("{0}_{1}_{2}_{3}", "ONLINE", "CLASSIC", 2, 10.0).value_or("?"), "ONLINE_CLASSIC_2_10");
    EXPECT_EQ(Format("{0}_{1}_{2}", "ONLINE", std::string("QUICK"), 12.5).value_or("?"), "ONLINE_QUICK_12.5");
    EXPECT_EQ(Format("{1}{0}{1} {{x}} {2}", 'a', "b", true).value_or("?"), "bab {x} True");
    EXPECT_EQ(Format("no placeholders").value_or("?"), "no placeholders");
}

TEST(Format, a_malformed_template_is_an_error_value) {
    // {1} fails because there is only one argument. Widths, number formats and spaces inside the
    // braces are refused, and so is a closing brace that is not doubled.
    for (const char* bad : {"{", "{0", "{}", "{x}", "}", "a}b", "{1}", "{0,5}", "{0:0.##}", "{ 0}"}) {
        EXPECT_FALSE(Format(bad, "only").ok()) << bad;
    }
}

TEST(Utf8, counts_cuts_and_trims_by_character) {
    const std::string word = "a\xc3\xa9\xe0\xa4\x85\xf0\x9f\x8e\xb2";  // a é अ 🎲: 1+2+3+4 bytes
    EXPECT_EQ(Utf8Length(word), 4u);
    EXPECT_EQ(Utf8Prefix(word, 2), "a\xc3\xa9");
    EXPECT_EQ(Utf8Prefix(word, 9), word);
    EXPECT_TRUE(IsValidUtf8(word));
    // In order: a lead byte alone, a slash in an overlong two-byte form, a surrogate, a value
    // above U+10FFFF and a lone continuation byte.
    for (const char* bad : {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80"}) {
        EXPECT_FALSE(IsValidUtf8(bad)) << Utf8Length(bad);
    }
    EXPECT_EQ(Utf8Length("\xe0\xa4"), 2u);  // a truncated sequence: two stray bytes
    EXPECT_EQ(Trim("\xe3\x80\x80 \xc2\xa0name\t\xe2\x80\xa8"), "name");
    EXPECT_EQ(TrimStart("  a b  "), "a b  ");
    EXPECT_EQ(TrimEnd("  a b  "), "  a b");
    EXPECT_EQ(Trim("\xe2\x80\x8bname"), "\xe2\x80\x8bname");  // zero-width space is not white space
}

}  // namespace
}  // namespace ludo
