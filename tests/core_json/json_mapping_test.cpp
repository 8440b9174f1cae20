/*
 * Checks the mapping between C++ records and JSON text on one record, Player, that mixes numbers,
 * text, enumerations, optionals, lists, a map and a free JSON value. Tests write it with
 * ToJsonText, read it with FromJsonText, or chain the two. Reading gives a result that holds
 * either the record or an error text, so ok() is checked before the value is used. The tests share
 * no data.
 */
#include <gtest/gtest.h>

#include "core/json/Json.h"

namespace ludo::testing_json {

enum class Colour { red = 0, green = 1, yellow = 2, blue = 3 };
LUDO_ENUM(Colour, red, green, yellow, blue)

enum class Count { TWO = 2, FOUR = 4 };
// The values 2 and 4 differ from the positions 0 and 1, so a mapping that mixed up the two would
// show: FOUR must be written as 4, and 2 must read as TWO.
LUDO_ENUM(Count, TWO, FOUR)

struct Pawn {
    int Index = 0;
    int Position = -1;
};
LUDO_RECORD(Pawn, Index, Position)

struct Player {
    std::string UserId;
    int Pos = 0;
    double Coins = 0;
    bool IsBot = false;
    Colour colour = Colour::blue;
    Count seats = Count::FOUR;
    // Two pawns by default, so a list that kept its default can be told from one that was emptied.
    std::vector<Pawn> PawnData{{0, -1}, {1, -1}};
    std::optional<std::string> PicUrl;
    std::optional<std::vector<int>> Marks;
    std::optional<Pawn> Leader;
    std::map<std::string, std::string> Props;
    json::Json Data;
    long long Big = 0;
};
// The written text follows this order, so moving a name here changes the string the first test
// expects.
LUDO_RECORD(Player, UserId, Pos, Coins, IsBot, colour, seats, PawnData, PicUrl, Marks, Leader, Props, Data, Big)

using json::FromJsonText;
using json::ToJsonText;

TEST(JsonMapping, writes_fields_in_declaration_order_with_absent_values_as_null) {
    Player p;
    p.UserId = "u1";
    EXPECT_EQ(ToJsonText(p),
              R"({"UserId":"u1","Pos":0,"Coins":0.0,"IsBot":false,"colour":"blue","seats":"FOUR",)"
              R"("PawnData":[{"Index":0,"Position":-1},{"Index":1,"Position":-1}],"PicUrl":null,"Marks":null,)"
              R"("Leader":null,"Props":{},"Data":null,"Big":0})");
}

TEST(JsonMapping, the_room_property_writer_writes_enumerations_as_numbers) {
    Player p;
    auto text = ToJsonText(p, {json::EnumStyle::Number});
    EXPECT_NE(text.find(R"("colour":3,"seats":4)"), std::string::npos) << text;
}

TEST(JsonMapping, a_record_written_and_read_back_is_unchanged) {
    Player p;
    p.UserId = "ü-7";
    p.Pos = 3;
    p.Coins = 12.5;
    p.IsBot = true;
    p.colour = Colour::green;
    p.seats = Count::TWO;
    p.PawnData = {{0, 56}, {1, 12}, {2, -1}};
    p.PicUrl = "http://x/y.png";
    p.Marks = std::vector<int>{1, 2};
    p.Leader = Pawn{3, 4};
    p.Props = {{"TableInfo", "{}"}};
    p.Data = json::Json::parse(R"({"b":1,"a":[true,null]})");
    // 2 to the power 40 is 1099511627776, which does not fit 32 bits, so narrowing on the way
    // would be noticed.
    p.Big = 1LL << 40;
    auto back = FromJsonText<Player>(ToJsonText(p));
    ASSERT_TRUE(back.ok()) << back.error();
    // Player has no equality operator, so the two records are compared through their text.
    EXPECT_EQ(ToJsonText(*back), ToJsonText(p));
    EXPECT_EQ(back->Data.dump(), R"({"b":1,"a":[true,null]})");  // key order kept
}

TEST(JsonMapping, reading_ignores_unknown_keys_and_keeps_defaults_for_missing_or_null_keys) {
    auto p = FromJsonText<Player>(R"({"Unknown":5,"Pos":2,"UserId":null,"PawnData":null,"Coins":"7.5"})");
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_EQ(p->Pos, 2);
    EXPECT_EQ(p->UserId, "");
    EXPECT_EQ(p->PawnData.size(), 2u);
    EXPECT_EQ(p->colour, Colour::blue);
    EXPECT_DOUBLE_EQ(p->Coins, 7.5);
}

TEST(JsonMapping, enumerations_read_from_name_or_number) {
    // expected is compared only when the read succeeds, so its value in the failing rows has no
    // effect.
    struct Case { const char* json; bool ok; Colour expected; };
    const Case cases[] = {
        {R"({"colour":"yellow"})", true, Colour::yellow},
        {R"({"colour":"YELLOW"})", true, Colour::yellow},
        {R"({"colour":1})", true, Colour::green},
        {R"({"colour":"0"})", true, Colour::red},
        {R"({"colour":9})", false, Colour::blue},
        {R"({"colour":"purple"})", false, Colour::blue},
        {R"({"colour":1.5})", false, Colour::blue},
    };
    for (const auto& c : cases) {
        auto p = FromJsonText<Player>(c.json);
        EXPECT_EQ(p.ok(), c.ok) << c.json;
        if (p.ok()) EXPECT_EQ(p->colour, c.expected) << c.json;
    }
    auto p = FromJsonText<Player>(R"({"seats":2})");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->seats, Count::TWO);
}

TEST(JsonMapping, values_of_the_wrong_kind_are_errors_naming_the_field) {
    struct Case { const char* json; const char* error; };
    // The error starts with the path to the field. List places count from 0, so the bad value in
    // the second pawn is at PawnData[1].Position, and a fault in the outermost value has no path.
    // 99999999999 is a whole number but exceeds 2147483647, the most a 32-bit int can hold.
    const Case cases[] = {
        {R"({"Pos":"two"})", "Pos: expected a whole number, found text"},
        {R"({"Pos":2.5})", "Pos: expected a whole number, found a fractional number"},
        {R"({"Pos":true})", "Pos: expected a whole number, found a boolean"},
        {R"({"Pos":99999999999})", "Pos: number out of range"},
        {R"({"IsBot":"maybe"})", "IsBot: expected a boolean, found text"},
        {R"({"PawnData":[{"Index":0},{"Position":"x"}]})", "PawnData[1].Position: expected a whole number, found text"},
        {R"({"Leader":{"Index":[]}})", "Leader.Index: expected a whole number, found a list"},
        {R"({"UserId":{}})", "UserId: expected text, found an object"},
        {R"([1,2])", "expected an object, found a list"},
    };
    for (const auto& c : cases) {
        auto p = FromJsonText<Player>(c.json);
        ASSERT_FALSE(p.ok()) << c.json;
        EXPECT_EQ(p.error(), c.error) << c.json;
    }
}

TEST(JsonMapping, text_that_does_not_parse_is_an_error_value) {
    for (const char* text : {"", "{", "{\"Pos\":1} trailing", "nul", "{\"a\":\"\xff\"}"}) {
        auto p = FromJsonText<Player>(text);
        EXPECT_FALSE(p.ok()) << text;
    }
    // A reader that went one call deeper per bracket without a limit could run out of stack here;
    // the answer must be an error value instead.
    std::string deep(100000, '[');
    EXPECT_FALSE(json::Parse(deep).ok());
}

TEST(JsonMapping, lenient_forms_of_text_maps_are_accepted) {
    auto p = FromJsonText<Player>(R"({"IsBot":"True","Pos":"3","UserId":42})");
    ASSERT_TRUE(p.ok()) << p.error();
    EXPECT_TRUE(p->IsBot);
    EXPECT_EQ(p->Pos, 3);
    EXPECT_EQ(p->UserId, "42");
}

TEST(JsonMapping, invalid_utf8_in_text_is_replaced_when_written) {
    Player p;
    // The literal is split because b is a hexadecimal digit and would otherwise become part of the
    // \xff escape.
    p.UserId = "a\xff" "b";
    auto text = ToJsonText(p);
    // EF BF BD is U+FFFD, the replacement character. Writing replaces the bad byte, while reading
    // text with such a byte is an error.
    EXPECT_NE(text.find("a\xEF\xBF\xBD" "b"), std::string::npos);
}

}  // namespace ludo::testing_json
