/*
 * Pins the exact JSON and text that the game's wire records, enumerations, event codes and room
 * requests produce and accept. Most checks write a record with ToJsonText and compare the whole
 * string, so key order, number form and null handling are all part of what is fixed; others read
 * sample text with FromJsonText and inspect the fields. Larger sets, such as event codes and room
 * requests, are driven by local Case tables walked in a loop. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/wire/Constants.h"
#include "core/wire/Enums.h"
#include "core/wire/EventCodes.h"
#include "core/wire/EventPayloads.h"
#include "core/wire/GameRecords.h"
#include "core/wire/OnlineRecords.h"
#include "core/wire/Rooms.h"

namespace ludo {
namespace {

using json::FromJsonText;
using json::ToJsonText;

// The whole text is compared, so adding, renaming or reordering a field fails here. Number form
// counts too: BetAmount must appear as 0.0 and MaxPlayer as 4, which means changing a field
// between a floating and a whole number type also shows up.
TEST(GameRecords, a_fresh_table_carries_the_defaults_the_set_up_screens_rely_on) {
    EXPECT_EQ(ToJsonText(TableInfoModel{}),
              R"({"LobbyName":"","RoomName":"","MaxPlayer":4,"gameType":"ONLINE","gameMode":"CLASSIC",)"
              R"("pinColor":"red","BetAmount":0.0,"WinAmount":0.0,"IsJoinRoom":false,"EvenOddCost":0,)"
              R"("EvenOddCount":0,"MaxTurnSkip":0,"IsEnablePinIndex":false,"IsEvenOddEnable":false,)"
              R"("IsEnableAutoDiceRoll":false,"PlayerTTL":120,"RoomTTL":360,"Plugin":"LudoPlugin","LobbyId":"",)"
              R"("RoomId":"","TableCharge":"","IsSearchingEnable":false})");
}

// Two defaults here are not zero values: the state is INACTIVE, which is number 1, and each pawn's
// position is -1. Zero-initialising the record would therefore give an ACTIVE player with pawns at
// 0.
TEST(GameRecords, a_fresh_player_is_inactive_with_four_pawns_in_the_yard) {
    EXPECT_EQ(ToJsonText(LPlayerData{}),
              R"({"UserId":"","Pos":0,"Name":"","MobNo":"","Coins":0.0,"PicUrl":"","IsBot":false,"WinRank":0,)"
              R"("state":"INACTIVE","PawnData":[{"Index":0,"Position":-1},{"Index":1,"Position":-1},)"
              R"({"Index":2,"Position":-1},{"Index":3,"Position":-1}],"HudData":"","IsCanBuyEO":false,"EOCount":0})");
    // The sync record has to start with the same pawns as a player. Comparing the written text
    // means the pawn type needs no equality operator for this check.
    EXPECT_EQ(ToJsonText(SyncGameDataModel{}.PawnData), ToJsonText(LPlayerData{}.PawnData));
}

// Reading is more lenient than writing. The sample mixes a number for a text field (UserId), text
// for a number (Coins), a number for an enumeration (state) and "True" for a boolean, and adds a
// key, Rank, that the record does not have. None of these may turn the read into an error.
TEST(GameRecords, a_server_player_list_reads_with_enumerations_by_number_and_unknown_keys) {
    auto players = FromJsonText<std::vector<LPlayerData>>(
        R"([{"UserId":1042,"Pos":2,"Name":"Asha","Coins":"150.5","state":0,"Rank":9,)"
        R"("PawnData":[{"Index":0,"Position":12},{"Index":1,"Position":56}],"IsCanBuyEO":"True"},)"
        R"({"UserId":"7","state":"WIN","WinRank":1,"PawnData":null}])");
    // An ASSERT, because the lines below dereference the result; on failure the reader's own
    // message is printed.
    ASSERT_TRUE(players.ok()) << players.error();
    ASSERT_EQ(players->size(), 2u);
    const LPlayerData& asha = (*players)[0];
    EXPECT_EQ(asha.UserId, "1042");
    EXPECT_DOUBLE_EQ(asha.Coins, 150.5);
    // The sent 0 means ACTIVE. A fresh player is INACTIVE, so this can pass only if the value was
    // really read.
    EXPECT_EQ(asha.state, PlayerState::ACTIVE);
    EXPECT_EQ(asha.PawnData.size(), 2u);  // the list as sent, not the fresh four
    EXPECT_TRUE(asha.IsCanBuyEO);
    // The second player gives the state by name where the first gave it by number; both forms must
    // read.
    EXPECT_EQ((*players)[1].state, PlayerState::WIN);
    EXPECT_EQ((*players)[1].PawnData.size(), 4u);  // null keeps the fresh pawns
}

// Names and numbers are both fixed because both travel: records write an enumeration by name, yet
// replies may send the number. Renaming or reordering members therefore changes the protocol and
// must fail here.
TEST(GameRecords, every_enumeration_has_the_protocol_names_and_numbers) {
    // The first two fields hold what the code yields, the last two what the protocol expects.
    struct Case {
        std::string_view name;
        long long number;
        std::string_view expected;
        long long expectedNumber;
    };
// Turns one enumerator into a full row. CASE(PlayersCount::TWO, "TWO", 2) becomes
// {json::EnumName(PlayersCount::TWO), 2, "TWO", 2}, with the first 2 coming from the cast. Since
// every value ends up as plain text and a number, enumerators of unrelated types can share one
// table. The macro is undefined right after the table so that its short name does not leak.
#define CASE(value, name, number) {json::EnumName(value), static_cast<long long>(value), name, number}
    const Case cases[] = {
        CASE(GameType::ONLINE, "ONLINE", 0), CASE(GameType::COMPUTER, "COMPUTER", 1),
        CASE(GameType::LOCAL, "LOCAL", 2), CASE(GameType::PRIVATE, "PRIVATE", 3),
        CASE(GameMode::CLASSIC, "CLASSIC", 0), CASE(GameMode::QUICK, "QUICK", 1),
        CASE(GameMode::TWOGOTI, "TWOGOTI", 2),
        CASE(PlayersCount::TWO, "TWO", 2), CASE(PlayersCount::THREE, "THREE", 3),
        CASE(PlayersCount::FOUR, "FOUR", 4),
        CASE(PinColor::red, "red", 0), CASE(PinColor::green, "green", 1), CASE(PinColor::yellow, "yellow", 2),
        CASE(PinColor::blue, "blue", 3),
        CASE(PlayerState::ACTIVE, "ACTIVE", 0), CASE(PlayerState::INACTIVE, "INACTIVE", 1),
        CASE(PlayerState::WIN, "WIN", 2),
        CASE(NumberChoice::ALL, "ALL", 0), CASE(NumberChoice::EVEN, "EVEN", 1), CASE(NumberChoice::ODD, "ODD", 2),
        CASE(Emoji::Like, "Like", 0), CASE(Emoji::Kiss, "Kiss", 1), CASE(Emoji::Angry, "Angry", 2),
        CASE(Emoji::Claping, "Claping", 3), CASE(Emoji::Cry, "Cry", 4), CASE(Emoji::Music, "Music", 5),
        CASE(Emoji::Smile, "Smile", 6), CASE(Emoji::Oops, "Oops", 7), CASE(Emoji::Smoking, "Smoking", 8),
        CASE(Emoji::Tea, "Tea", 9),
        CASE(MessageType::Flash, "Flash", 0), CASE(MessageType::Wait, "Wait", 1),
        CASE(AnimationStyle::Pop, "Pop", 0), CASE(AnimationStyle::LeftSlide, "LeftSlide", 1),
        CASE(AnimationStyle::RightSlide, "RightSlide", 2),
        CASE(AUDIO::COLLECT_REWARD, "COLLECT_REWARD", 0), CASE(AUDIO::BUTTON_CLICK, "BUTTON_CLICK", 1),
        CASE(AUDIO::DIALOG_OPEN, "DIALOG_OPEN", 2), CASE(AUDIO::DICE_ROLL, "DICE_ROLL", 3),
        CASE(AUDIO::MOVE_PAWN, "MOVE_PAWN", 4), CASE(AUDIO::OPEN_PAWN, "OPEN_PAWN", 5),
        CASE(AUDIO::BITE_PAWN, "BITE_PAWN", 6), CASE(AUDIO::SAFE_PLACE, "SAFE_PLACE", 7),
        CASE(AUDIO::PAWN_AT_WIN_BOX, "PAWN_AT_WIN_BOX", 8), CASE(AUDIO::WIN_PLAYER, "WIN_PLAYER", 9),
        CASE(AUDIO::WARNING, "WARNING", 10), CASE(AUDIO::TURN, "TURN", 11), CASE(AUDIO::CLOCK_TICK, "CLOCK_TICK", 12),
        CASE(AUDIO::GAME_START_BEEP, "GAME_START_BEEP", 13), CASE(AUDIO::LETS_PLAY, "LETS_PLAY", 14),
        CASE(AUDIO::SEARCHING_PLAYER, "SEARCHING_PLAYER", 15), CASE(AUDIO::COLLECT_BET, "COLLECT_BET", 16),
        CASE(AUDIO::BEEP, "BEEP", 17), CASE(AUDIO::BACKGROUND_MUSIC, "BACKGROUND_MUSIC", 18),
        CASE(RequestType::RPC, "RPC", 0), CASE(RequestType::EVENT, "EVENT", 1),
        CASE(Hubs::Event, "Event", 0),
        CASE(InternetState::Connect, "Connect", 0), CASE(InternetState::Disconnect, "Disconnect", 1),
        CASE(ConnectionState::Initial, "Initial", 0), CASE(ConnectionState::Authenticating, "Authenticating", 1),
        CASE(ConnectionState::Negotiating, "Negotiating", 2), CASE(ConnectionState::Connecting, "Connecting", 3),
        CASE(ConnectionState::Connected, "Connected", 4), CASE(ConnectionState::Reconnecting, "Reconnecting", 5),
        CASE(ConnectionState::Closed, "Closed", 6),
        CASE(GameJoinMode::RandomJoin, "RandomJoin", 0), CASE(GameJoinMode::Join, "Join", 1),
        CASE(GameJoinMode::CreateAndJoin, "CreateAndJoin", 2),
        CASE(Methods::JoinOrCreateRoom, "JoinOrCreateRoom", 1), CASE(Methods::JoinRandomRoom, "JoinRandomRoom", 2),
        CASE(Methods::JoinRoom, "JoinRoom", 3), CASE(Methods::ReJoinRoom, "ReJoinRoom", 4),
        CASE(Methods::SwitchRoom, "SwitchRoom", 5),
    };
#undef CASE
    // The number check prints the expected name, because two differing numbers alone would not
    // tell which enumerator is wrong.
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, c.expected);
        EXPECT_EQ(c.number, c.expectedNumber) << c.expected;
    }
    // The table alone cannot notice a member that has no row. These counts do so for the two
    // enumerations: AUDIO runs from 0 to 18, giving 19 members, and Emoji from 0 to 9, giving 10.
    // A new member needs a new row and a new count.
    EXPECT_EQ(json::EnumMembers<AUDIO>().size(), 19u);
    EXPECT_EQ(json::EnumMembers<Emoji>().size(), 10u);
}

// Takes each code through every lookup: number to name, decimal text to code, code to direction,
// and code back to text.
TEST(EventCodes, every_event_has_its_code_name_and_direction) {
    // One-letter aliases keep the rows of the table below short.
    constexpr auto C = EventDirection::ClientToServer;
    constexpr auto S = EventDirection::ServerToClient;
    struct Case {
        int code;
        std::string_view name;
        EventDirection direction;
    };
    // The numbering has gaps: 21 and 24 are unused, and the codes above 100 are the number of a
    // client request plus 100, as with 8 ON_DICE_ROLL and 108 ON_DICE_ROLL_RESPONSE.
    const Case cases[] = {
        {1, "GAME_INIT", C}, {2, "TABLE_INFO", S}, {3, "SEAT_POSITION", S}, {4, "FLASH_MESSAGE", S},
        {5, "SET_PLAYER_DATA", S}, {6, "GAME_START", C}, {7, "SET_PLAYER_TURN", S}, {8, "ON_DICE_ROLL", C},
        {9, "ON_PAWN_CLICK", C}, {10, "GAME_LEAVE_REQUEST", C}, {11, "STANDUP_REQUEST", C}, {12, "TURN_SKIP", S},
        {13, "SET_WINNER", S}, {14, "PAWN_SELECTION_TIMER", S}, {15, "SET_PRIVATE_GAME_INFO", S},
        {16, "ON_APPLICATION_FOCUS", C}, {17, "PURCHASES_EVEN_ODD", C}, {18, "SET_EVEN_ODD", C},
        {19, "SET_READY_BUTTON_IS_ENABLE", S}, {20, "SET_PLAYER_READY_STATUS", C}, {22, "GAME_HAND_ID", S},
        {23, "SYNC_GAME_DATA", S}, {25, "SET_AUTO_DICE_ROLL", C}, {106, "GAME_START_RESPONSE", S},
        {108, "ON_DICE_ROLL_RESPONSE", S}, {109, "ON_PAWN_CLICK_RESPONSE", S}, {110, "GAME_LEAVE_RESPONSE", S},
        {111, "STANDUP_RESPONSE", S}, {116, "ON_APPLICATION_FOCUS_RESPONSE", S},
        {117, "PURCHASES_EVEN_ODD_RESPONSE", S}, {118, "UPDATE_EVEN_ODD_COUNT", S},
        {120, "PLAYER_READY_STATUS_RESPONSE", S},
    };
    // Equal sizes make sure that an event code added to the enumeration cannot go without a row
    // here.
    ASSERT_EQ(json::EnumMembers<LEventCode>().size(), std::size(cases));
    for (const Case& c : cases) {
        EXPECT_EQ(GetEventName(c.code), c.name);
        auto code = EventCodeFromMethod(std::to_string(c.code));
        // Stops the test when the text names no event, since the code is dereferenced in the next
        // lines.
        ASSERT_TRUE(code) << c.name;
        EXPECT_EQ(DirectionOf(*code), c.direction) << c.name;
        EXPECT_EQ(EventMethod(*code), std::to_string(c.code));
        // Not every code has an answer, so a missing one is accepted. Where there is one, it must
        // be the request's number plus 100: an answer to 9 has to be 109.
        if (auto answer = ResponseCodeOf(*code)) {
            EXPECT_EQ(static_cast<int>(*answer), c.code + 100) << c.name;
        }
    }
}

// Parsing and lookup are separate steps. ParseEventMethod checks only that the text is a decimal
// number, so "21" parses, while EventCodeFromMethod also needs the number to belong to an event
// and gives nothing for it.
TEST(EventCodes, a_method_is_a_decimal_code_and_unused_codes_name_no_event) {
    EXPECT_EQ(ParseEventMethod("21"), 21);
    EXPECT_FALSE(EventCodeFromMethod("21"));
    EXPECT_FALSE(EventCodeFromMethod("24"));
    // An unused number gives an empty name and not an error.
    EXPECT_EQ(GetEventName(24), "");
    // The whole text must be digits. Spaces on either side, trailing letters and a hex prefix are
    // refused instead of being read up to the first odd character, so "8a" is not taken as 8. A
    // word such as "loginuser", which is an RPC name, is not a code either.
    for (std::string_view bad : {"", "8 ", " 8", "8a", "0x8", "loginuser"}) EXPECT_FALSE(ParseEventMethod(bad)) << bad;
}

// Every value goes out as a JSON string: whole numbers in decimal, enumerations by name, and
// booleans as "True" or "False" with a capital letter.
TEST(EventPayloads, client_requests_carry_every_value_as_text) {
    EXPECT_EQ(ToJsonText(UserEventData("u7")), R"({"UserId":"u7"})");
    EXPECT_EQ(ToJsonText(DiceRollEventData("u7", 6)), R"({"UserId":"u7","DiceNumber":"6"})");
    // Index and DiceNumber are both passed as plain integers, so the compiler would not notice a
    // swap; the different values 2 and 5 do.
    EXPECT_EQ(ToJsonText(PawnClickEventData("u7", 2, 5)), R"({"UserId":"u7","Index":"2","DiceNumber":"5"})");
    EXPECT_EQ(ToJsonText(PurchaseEvenOddEventData("u7", 25)), R"({"UserId":"u7","EOCost":"25"})");
    EXPECT_EQ(ToJsonText(EvenOddChoiceEventData("u7", NumberChoice::EVEN)), R"({"UserId":"u7","NumberType":"EVEN"})");
    EXPECT_EQ(ToJsonText(ReadyStatusEventData("u7", true)), R"({"UserId":"u7","IsReady":"True"})");
    EXPECT_EQ(ToJsonText(AutoDiceRollEventData("u7", false)), R"({"UserId":"u7","IsDiceAuto":"False"})");
}

// Unlike the client requests above, this record keeps ToUserPosition as a bare number. The emoji
// is written by name but may arrive by number.
TEST(EventPayloads, an_emoji_broadcast_names_its_emoji) {
    EmojiDataModel emoji{"u7", "u9", 3, Emoji::Tea};
    EXPECT_EQ(ToJsonText(emoji), R"({"FromUserId":"u7","ToUserId":"u9","ToUserPosition":3,"emojiType":"Tea"})");
    // The recipient fields are left out here, and the read must still succeed.
    auto back = FromJsonText<EmojiDataModel>(R"({"FromUserId":"u7","emojiType":8})");
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->emojiType, Emoji::Smoking);
}

// The room options are written as JSON text and then carried as a string value, so their quotes
// are escaped once. TableInfo is JSON text inside those options, so its quotes are escaped twice:
// {"MaxPlayer":2} ends up as {\\\"MaxPlayer\\\":2}. Passing a nested object instead of text at
// either level would change the message.
TEST(Rooms, a_random_join_sends_no_room_name_a_public_flag_and_the_options_as_text) {
    RoomOptions options;
    options.MaxPlayers = 2;
    options.PlayerTtl = 120;
    options.EmptyRoomTtl = 360;
    options.CustomRoomProperties = TextMap{{"TableInfo", R"({"MaxPlayer":2})"}};
    options.PlayerProperties = TextMap{{"profile", "{}"}, {"HudData", "{}"}};
    // The request takes no room name, yet the roomName key is still sent with a null value. The
    // Method "2" is the number of Methods::JoinRandomRoom, sent as text.
    EXPECT_EQ(ToJsonText(JoinRandomRoomRequest("ONLINE_CLASSIC_2_10", "LudoPlugin", options, true)),
              R"({"lobby":"ONLINE_CLASSIC_2_10","roomName":null,"Plugin":"LudoPlugin","IsPublicRoom":"True",)"
              R"("roomOptions":"{\"MaxPlayers\":2,\"PlayerTtl\":120,\"EmptyRoomTtl\":360,)"
              R"(\"CustomRoomProperties\":{\"TableInfo\":\"{\\\"MaxPlayer\\\":2}\"},)"
              R"(\"PlayerProperties\":{\"profile\":\"{}\",\"HudData\":\"{}\"}}","Method":"2"})");
}

TEST(Rooms, each_room_request_has_its_keys_in_order_and_its_method_number) {
    RoomOptions byIds;
    byIds.PlayerProperties = TextMap{{"profile", "{}"}, {"HudData", "{}"}};
    // An empty method means that the request must have no Method key at all.
    struct Case {
        RoomRequest request;
        std::vector<std::string> keys;
        std::optional<std::string> method;
    };
    // Joining by ids sends lobby and room name as well as LobbyId and RoomId, whereas rejoining,
    // switching and leaving send the two ids alone. Leaving carries no method number.
    const Case cases[] = {
        {JoinOrCreateRoomRequest("PRIVATE", "483920", "LudoPlugin", {}, false),
         {"lobby", "roomName", "Plugin", "IsPublicRoom", "roomOptions", "Method"}, "1"},
        {JoinRoomRequest("L1", "R1", "LudoPlugin", "PRIVATE", "483920", byIds),
         {"lobby", "roomName", "LobbyId", "RoomId", "Plugin", "roomOptions", "Method"}, "3"},
        {ReJoinRoomRequest("L1", "R1"), {"LobbyId", "RoomId", "Method"}, "4"},
        {SwitchRoomRequest("L1", "R1"), {"LobbyId", "RoomId", "Method"}, "5"},
        {LeaveRoomRequest("L1", "R1"), {"LobbyId", "RoomId"}, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::string> keys;
        // A request is walked as key and value pairs in the order they were added, so comparing
        // the key lists checks order as well as presence.
        for (const auto& [key, value] : c.request) keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
        // The lookup returns a pointer to an optional text. A null pointer means the key is
        // absent, while an empty optional means the key is sent with the value null, as roomName
        // is in a random join.
        const auto* method = FindRoomRequestValue(c.request, NetworkConstent::Method);
        if (c.method) {
            ASSERT_NE(method, nullptr);
            EXPECT_EQ(*method, c.method);
        } else {
            EXPECT_EQ(method, nullptr);
        }
    }
    // A join by ids carries zero sizes and no room properties.
    EXPECT_EQ(*(*FindRoomRequestValue(cases[1].request, NetworkConstent::RoomOption)),
              R"({"MaxPlayers":0,"PlayerTtl":0,"EmptyRoomTtl":0,"CustomRoomProperties":null,)"
              R"("PlayerProperties":{"profile":"{}","HudData":"{}"}})");
    // Two dereferences are needed: the first follows the pointer to the entry, the second opens
    // the optional text. The false given to the first request must arrive as the text "False".
    EXPECT_EQ(*(*FindRoomRequestValue(cases[0].request, NetworkConstent::IsPublicRoom)), "False");
}

}  // namespace
}  // namespace ludo
