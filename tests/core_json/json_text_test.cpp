// The straight record <-> text mapping (ToJsonText, FromJsonText, the envelope codec) must agree
// with the tree mapping on everything a peer can send or the app can write.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/json/Json.h"

namespace ludo::testing_json_text {

enum class PinColor : int { red = 0, green = 1, yellow = 2, blue = 3 };
LUDO_ENUM(PinColor, red, green, yellow, blue)
enum class PlayerState : int { ACTIVE = 0, INACTIVE = 1, WIN = 2 };
LUDO_ENUM(PlayerState, ACTIVE, INACTIVE, WIN)

using TextMap = std::vector<std::pair<std::string, std::string>>;

struct LPawnDataModel {
    int Index = 0;
    int Position = -1;
};
LUDO_RECORD(LPawnDataModel, Index, Position)

std::vector<LPawnDataModel> PawnsInYard() { return {{0, -1}, {1, -1}, {2, -1}, {3, -1}}; }

struct LPlayerData {
    std::string UserId;
    std::string Name;
    double Coins = 0;
    PlayerState state = PlayerState::INACTIVE;
    std::vector<LPawnDataModel> PawnData = PawnsInYard();
};
LUDO_RECORD(LPlayerData, UserId, Name, Coins, state, PawnData)

// A record without fields (some replies carry nothing).
struct Nothing {};
// Written by hand in place of LUDO_RECORD. The unnamed pointer only carries the type that selects
// this overload, and the empty tuple means there are no fields to visit.
[[maybe_unused]] inline constexpr auto LudoRecordFields(const Nothing*) { return std::tuple<>{}; }

// Gathers the kinds of value the cases below try. color and Pawns start with something other than
// zero or empty, so a kept default is visible in the written text. Props keeps its pairs in the
// order given and may hold a key twice; Sorted orders its keys and holds each once.
struct Probe {
    std::string Text;
    int Pos = 0;
    std::int64_t Big = 0;
    std::uint64_t Huge = 0;
    double Amount = 0;
    bool Flag = false;
    PinColor color = PinColor::blue;
    std::optional<std::string> Note;
    std::vector<LPawnDataModel> Pawns = PawnsInYard();
    TextMap Props;
    std::map<std::string, std::string> Sorted;
    json::Json Data;
    LPawnDataModel One;
    std::optional<LPawnDataModel> Maybe;
};
LUDO_RECORD(Probe, Text, Pos, Big, Huge, Amount, Flag, color, Note, Pawns, Props, Sorted, Data, One, Maybe)

bool IsSyntaxError(const std::string& error) {
    // rfind with position 0 tests for a prefix: what follows "not valid JSON" may vary, while the
    // depth message must match whole.
    return error.rfind("not valid JSON", 0) == 0 || error == "JSON nests too deeply";
}

// The tree mapping, which the text mapping must agree with.
template <class T>
Result<T> TreeRead(std::string_view text) {
    // The whole text is parsed before a field is looked at, so broken syntax near the end wins
    // over a wrong value near the start.
    auto parsed = json::Parse(text);
    if (!parsed) return Error{parsed.error()};
    return json::FromJson<T>(*parsed);
}
template <class T>
std::string TreeText(const T& value, json::EnumStyle enums = json::EnumStyle::Name) {
    return json::Dump(json::ToJson(value, {enums}));
}

// Nested(2) is [[]]. Inside the object of the cases below, depths 63 and 64 make 64 and 65 levels
// in all.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Runs each text through three readers: the two-step tree reader as the reference, ReadJsonText,
// and FromJsonText. The table holds no expected results; the tree reader's answer is the
// expectation, so a new case is just one more string.
TEST(JsonText, reading_gives_what_the_tree_reader_gives) {
    const std::string cases[] = {
        "{}", "null", "  { \"Pos\" : 2 , \"Unknown\" : {\"x\":[1,{\"y\":null}]} }  ", R"({"Pos":1,"Pos":2})",
        // numbers
        R"({"Pos":2.0})", R"({"Pos":2.5})", R"({"Pos":"3"})", R"({"Pos":1e2})", R"({"Pos":-0})",
        R"({"Pos":2147483648})", R"({"Big":9223372036854775807})", R"({"Big":9223372036854775808})",
        R"({"Big":-9223372036854775808})", R"({"Huge":18446744073709551615})", R"({"Huge":-1})",
        R"({"Amount":18446744073709551616})", R"({"Amount":1e400})", R"({"Amount":-1e-400})",
        R"({"Amount":"7.5"})", R"({"Amount":12})", R"({"Amount":0.1})", R"({"Amount":01})", R"({"Amount":1.})",
        R"({"Amount":.5})", R"({"Amount":-})", R"({"Amount":+1})", R"({"Amount":1e})", R"({"Amount":true})",
        // booleans
        R"({"Flag":true})", R"({"Flag":"True"})", R"({"Flag":"false"})", R"({"Flag":0})", R"({"Flag":1})",
        R"({"Flag":2})", R"({"Flag":tru})", R"({"Flag":truex})",
        // text
        R"({"Text":"caf\u00e9 \ud83d\ude00 \" \\ \/ \b\f\n\r\t"})", R"({"Text":"\ud83d"})", R"({"Text":"\ude00"})",
        "{\"Text\":\"a\x01\"}", "{\"Text\":\"\xff\"}", "{\"Text\":\"\xc3\xa9\xe2\x82\xac\"}", R"({"Text":12})",
        R"({"Text":true})", R"({"Text":1.5})", R"({"Text":[]})", R"({"Text":"\x"})", R"({"Text":"open)",
        R"({"Te\u0078t":"escaped key"})",
        // enumerations
        R"({"color":"green"})", R"({"color":"GREEN"})", R"({"color":1})", R"({"color":"1"})", R"({"color":9})",
        R"({"color":"purple"})", R"({"color":1.0})", R"({"color":null})",
        // optional and nested records
        R"({"Note":null})", R"({"Note":"x"})", R"({"Note":5})", R"({"One":{"Index":2}})", R"({"One":3})",
        R"({"Maybe":{"Position":9}})", R"({"Maybe":null})", R"({"Maybe":[]})",
        // lists and maps
        R"({"Pawns":null})", R"({"Pawns":[]})", R"({"Pawns":[{"Index":1},null]})", R"({"Pawns":[1]})",
        R"({"Pawns":{}})", R"({"Pawns":[{"Index":1},]})", R"({"Props":{"b":"1","a":2,"b":"3"}})",
        R"({"Props":[]})", R"({"Sorted":{"z":"1","a":true}})", R"({"Sorted":{"a":{}}})",
        // any value
        R"({"Data":{"k":1,"k":{"n":[true,false,null,-1.25e-3]},"é":"x"}})", R"({"Data":[]})", R"({"Data":"text"})",
        R"({"Data":null})",
        "{\"Data\":" + Nested(63) + "}", "{\"Data\":" + Nested(64) + "}",
        // not JSON
        "", "   ", "{", R"({"Pos":1} x)", R"({"Pos" 1})", R"({Pos:1})", R"([1,2])", "nul", R"({"Pos":1,})",
    };
    for (const std::string& text : cases) {
        auto tree = TreeRead<Probe>(text);
        auto fast = json::ReadJsonText<Probe>(text);
        // Stops here when the readers disagree, because the lines below dereference both results.
        // The message prints the error of whichever reader failed.
        ASSERT_EQ(tree.ok(), fast.ok()) << text << "\n  " << (tree.ok() ? fast.error() : tree.error());
        auto front = json::FromJsonText<Probe>(text);  // the tree reader's errors, word for word
        ASSERT_EQ(front.ok(), tree.ok()) << text;
        if (tree.ok()) {
            EXPECT_EQ(TreeText(*fast), TreeText(*tree)) << text;
            EXPECT_EQ(TreeText(*front), TreeText(*tree)) << text;
        } else {
            EXPECT_EQ(front.error(), tree.error()) << text;
        }
        // Successful reads are already compared above, so this branch is empty. For a wrong value
        // ReadJsonText must give the tree reader's error word for word; for broken syntax it is
        // enough that both report a syntax error.
        if (tree.ok()) {
        } else if (!IsSyntaxError(tree.error())) {
            EXPECT_EQ(fast.error(), tree.error()) << text;
        } else {
            EXPECT_TRUE(IsSyntaxError(fast.error())) << text << "\n  " << fast.error();
        }
    }
}

TEST(JsonText, a_large_object_with_repeated_keys_keeps_first_places_and_last_values) {
    std::string text = "{";
    // i % 37 gives k0 to k36, then k0 to k12 again for i from 37 to 49. So k0 stays first but ends
    // as 37, k12 ends as 49, and with "end" the object has 38 keys.
    for (int i = 0; i < 50; ++i) text += "\"k" + std::to_string(i % 37) + "\":" + std::to_string(i) + ",";
    text += "\"end\":true}";
    auto tree = json::Parse(text);
    auto fast = json::ReadJsonText<json::Json>(text);
    ASSERT_TRUE(tree.ok() && fast.ok());
    EXPECT_EQ(json::Dump(*fast), json::Dump(*tree));
}

TEST(JsonText, writing_gives_what_the_tree_writer_gives) {
    Probe p;
    p.Text = "quote \" slash \\ ctl \x01\x1f\n\t\b\f\r del \x7f é € 😀 / end";
    p.Big = std::numeric_limits<std::int64_t>::min();
    p.Huge = std::numeric_limits<std::uint64_t>::max();
    p.color = static_cast<PinColor>(9);  // not a member: written as its number
    p.Note = "note";
    p.Props = {{"b", "1"}, {"a", "2"}};
    p.Sorted = {{"z", "1"}, {"a", "2"}};
    p.Data = json::Json::parse(R"({"k":[1,-2,3.5,true,null,"x\u0001"],"é":{"n":18446744073709551615}})");
    p.Maybe = LPawnDataModel{3, 56};
    // Includes negative zero, fractions with no exact binary form, and 5e-324, the smallest
    // positive double. JSON has no notation for NaN or infinity, so the writers must agree on what
    // to put in their place.
    const double amounts[] = {0.0,   -0.0,   0.1,    1.0 / 3, 12.5,   1e15, 1e16,
                              1e-5,  1e-7,   1.5e300, 5e-324, 123456789.125, std::nan(""),
                              -std::numeric_limits<double>::infinity()};
    for (double amount : amounts) {
        p.Amount = amount;
        EXPECT_EQ(json::ToJsonText(p), TreeText(p)) << amount;
        EXPECT_EQ(json::ToJsonText(p, {json::EnumStyle::Number}), TreeText(p, json::EnumStyle::Number));
    }
    // Four ways to break UTF-8: a byte that no sequence uses, a lead byte with nothing after it,
    // an encoded surrogate, and a three-byte sequence cut after two.
    for (std::string broken : {"\xff", "a\xc3", "\xed\xa0\x80", "ok \xe2\x82"}) {
        p.Text = broken;
        EXPECT_EQ(json::ToJsonText(p), TreeText(p));
    }
    // p still has the cut-off Text and the infinite Amount from the loops above, so the remaining
    // checks on p cover those too. In Props, b must come out once with 3, ahead of a.
    p.Props = {{"b", "1"}, {"a", "2"}, {"b", "3"}};  // the tree keeps the first place and the last value
    EXPECT_EQ(json::ToJsonText(p), TreeText(p));
    EXPECT_EQ(json::ToJsonText(Nothing{}), TreeText(Nothing{}));
    EXPECT_EQ(json::ToJsonText(std::vector<Nothing>(2)), TreeText(std::vector<Nothing>(2)));
    EXPECT_EQ(json::Dump(json::ToJsonTree(p)), TreeText(p));
    EXPECT_EQ(json::Dump(json::ToJsonTree(p, json::EnumStyle::Number)), TreeText(p, json::EnumStyle::Number));
}

TEST(JsonText, a_record_written_fast_reads_back_unchanged) {
    LPlayerData player;
    player.UserId = "1042";
    player.Name = "Āsha \"the\" best";
    player.Coins = 150.75;
    player.state = PlayerState::WIN;
    player.PawnData = {{0, 56}, {1, 12}};
    auto back = json::FromJsonText<LPlayerData>(json::ToJsonText(player));
    ASSERT_TRUE(back.ok()) << back.error();
    // Two pawns must come back, not the four a new LPlayerData starts with, so reading has to
    // replace the default list and not add to it.
    EXPECT_EQ(json::ToJsonText(*back), json::ToJsonText(player));
}

}  // namespace ludo::testing_json_text
