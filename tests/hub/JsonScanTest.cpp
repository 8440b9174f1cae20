// The frame scanner must accept exactly what a JSON parser accepts, and unescape strings alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/hub/JsonScan.h"

namespace ludo::server {
namespace {

// Value() reads one value and may leave text behind it, so AtEnd() is needed as well: "[1]]"
// starts with a valid array and must still be refused.
bool ScanWhole(std::string_view text, std::string_view& raw) {
    JsonScan js(text);
    return js.Value(raw) && js.AtEnd();
}

TEST(JsonScan, AcceptsExactlyWhatAJsonParserAccepts) {
    const char* texts[] = {
        "0", "-0", "12.5e+3", "-1E-2", "true", "false", "null", R"("a\"b")", "[]", "{}", " [ 1 , [ ] , { } ] ",
        R"({"a":[1,{"b":null}],"c":"d"})", R"([{"x":[[["deep"]]]}])", R"("\ud83d\ude00")",
        // refused
        "", "01", "1.", ".5", "1e", "-", "+1", "tru", "nul", "[1,]", "[,1]", "{\"a\"}", "{\"a\":}", "{\"a\":1,}",
        "{1:2}", "[1 2]", "{\"a\" 1}", "\"unterminated", "\"bad \\x escape\"", "\"\\ud83d alone\"", "\"\\udc00\"",
        "[}", "{]", "[1]]", "\"tab\there\"", "{\"a\":1}}",
    };
    for (const char* t : texts) {
        std::string_view raw;
        // The library's own verdict is the expected value, so a text can be added to the list
        // without stating whether it is valid.
        EXPECT_EQ(ScanWhole(t, raw), nlohmann::json::accept(t)) << t;
    }
}

TEST(JsonScan, ValuesComeBackAsTheirSourceTextAndStringsUnescaped) {
    // In a raw literal the backslashes reach the scanner as written, so it has to decode the
    // escapes itself.
    JsonScan js(R"( {"k": [1, 2]} , "x\n\u00e9\u20ac\ud83d\ude00\/" )");
    std::string_view raw;
    ASSERT_TRUE(js.Value(raw));
    // The space inside [1, 2] survives, while the spaces around the value are not part of it.
    EXPECT_EQ(raw, R"({"k": [1, 2]})");
    ASSERT_TRUE(js.Take(','));
    std::string text;
    ASSERT_TRUE(js.String(text));
    EXPECT_EQ(text, "x\n\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80/");
    EXPECT_TRUE(js.AtEnd());
}

TEST(JsonScan, DeepNestingIsRefusedWithoutRecursion) {
    // The brackets balance, so depth is the only reason to refuse this text. 60 levels must still
    // pass.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    std::string_view raw;
    EXPECT_FALSE(ScanWhole(deep, raw));
    std::string fine(60, '[');
    fine += std::string(60, ']');
    EXPECT_TRUE(ScanWhole(fine, raw));
}

}  // namespace
}  // namespace ludo::server
