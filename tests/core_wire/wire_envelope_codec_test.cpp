/*
 * Checks the path of a message: a payload record is put into an envelope, written as JSON,
 * enciphered, and turned back. DecodeEnvelope rebuilds the full envelope, while ReceiveEnvelope
 * keeps the payload as text in DataText; ReadData turns the payload of either into a record.
 * Broadcasts take the same path with fewer keys. Faults come back as error values at two points:
 * on receipt for a message that cannot be read, and in ReadData for a payload of the wrong shape.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypto/Cipher.h"
#include "core/crypto/Encrypt.h"
#include "core/wire/Envelope.h"
#include "core/wire/EventPayloads.h"
#include "core/wire/GameRecords.h"

namespace ludo {
namespace {

// The key is one character repeated 32 times, so a different fill gives a cipher with a different
// key.
Cipher TestCipher(char fill = 'k') { return Cipher::Create(std::string(32, fill)).value(); }

// The second value ends up in LobbyId and the third in RoomId, although the envelope writes RoomId
// first.
const RoomInfo kRoom{"", "L-6f1c", "R-b2e4"};

LTurnModel SomeTurn() { return {"u7", 2, 15, 12, false, 6, true}; }

TEST(Envelope, an_event_is_written_with_its_keys_in_order_and_its_type_by_name) {
    // Method carries the event's number as text, here 8, and the dice value 6 also becomes text in
    // the payload.
    const BaseDataModel envelope = MakeEventEnvelope(LEventCode::ON_DICE_ROLL, DiceRollEventData("u7", 6), kRoom);
    EXPECT_EQ(EnvelopeToJsonText(envelope),
              R"({"Type":"EVENT","RoomId":"R-b2e4","LobbyId":"L-6f1c","Method":"8","Message":null,)"
              R"("Data":{"UserId":"u7","DiceNumber":"6"},"Status":false,"ActionCode":0})");
    EXPECT_EQ(EnvelopeToJsonText(envelope), json::ToJsonText(envelope));  // the fast writer agrees

    // A broadcast is written without Type, Message, Status or ActionCode, and its Method is the
    // given name rather than a number.
    const BroadcastDataModel chat = MakeBroadcast("ChatMessage", ChatModel{"u7", "gg"}, kRoom);
    EXPECT_EQ(EnvelopeToJsonText(chat),
              R"({"RoomId":"R-b2e4","LobbyId":"L-6f1c","Method":"ChatMessage","Data":{"UserId":"u7","Message":"gg"}})");
}

TEST(Envelope, the_type_reads_as_a_name_or_a_number_and_missing_keys_keep_their_defaults) {
    // Each entry is pasted into the JSON as it stands, so the quotes inside the raw strings decide
    // whether Type is text or a number. 1 is the value of EVENT.
    for (const char* type : {R"("EVENT")", "1", R"("event")", R"("1")"}) {
        const std::string text = std::string(R"({"Type":)") + type + R"(,"Method":"7","Data":{"Pos":3}})";
        auto received = ReceivedEnvelopeFromJsonText(text);
        ASSERT_TRUE(received.ok()) << type << ": " << received.error();
        EXPECT_EQ(received->Type, RequestType::EVENT) << type;
        EXPECT_EQ(ReadData<LTurnModel>(*received)->Pos, 3);
        auto envelope = EnvelopeFromJsonText(text);
        ASSERT_TRUE(envelope.ok()) << type << ": " << envelope.error();
        EXPECT_EQ(envelope->Type, RequestType::EVENT) << type;
        EXPECT_EQ(envelope->RoomId, "");
        EXPECT_FALSE(envelope->Message.has_value());
        EXPECT_EQ(envelope->ActionCode, 0);
        EXPECT_EQ(ReadData<LTurnModel>(*envelope)->Pos, 3);
    }
}

TEST(Envelope, an_event_survives_the_cipher_both_ways_into_its_record) {
    const Cipher cipher = TestCipher();
    BaseDataModel sent = MakeEventEnvelope(LEventCode::SET_PLAYER_TURN, SomeTurn(), kRoom);
    // MakeEventEnvelope leaves Message unset; giving it a text here takes a present value through
    // the cipher as well.
    sent.Message = "Your turn";
    const std::string cipherText = EncodeEnvelope(sent, cipher);
    EXPECT_EQ(cipherText, EncodeEnvelope(sent, cipher));  // fixed IV: equal texts, equal cipher texts

    auto decoded = DecodeEnvelope(cipherText, cipher);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(json::ToJsonText(*decoded), json::ToJsonText(sent));

    auto received = ReceiveEnvelope(cipherText, cipher);
    ASSERT_TRUE(received.ok()) << received.error();
    EXPECT_EQ(received->Method, "7");
    EXPECT_EQ(received->RoomId, "R-b2e4");
    // The payload text must be exactly what the writer makes of the record; it is turned into a
    // record only by ReadData below.
    EXPECT_EQ(received->DataText, json::ToJsonText(SomeTurn()));
    auto turn = ReadData<LTurnModel>(*received);
    ASSERT_TRUE(turn.ok()) << turn.error();
    EXPECT_EQ(json::ToJsonText(*turn), json::ToJsonText(SomeTurn()));
    // Rebuilding the full envelope from the received form must lose nothing, Message included.
    EXPECT_EQ(json::ToJsonText(received->ToBaseDataModel()), json::ToJsonText(sent));
}

TEST(Envelope, a_broadcast_survives_the_cipher_with_its_emoji_by_name) {
    const Cipher cipher = TestCipher();
    const EmojiDataModel emoji{"u7", "u9", 1, Emoji::Tea};
    const std::string cipherText = EncodeBroadcast(MakeBroadcast("SendEmoji", emoji, kRoom), cipher);
    auto received = ReceiveBroadcast(cipherText, cipher);
    ASSERT_TRUE(received.ok()) << received.error();
    EXPECT_EQ(received->Method, "SendEmoji");
    EXPECT_NE(received->DataText.find(R"("emojiType":"Tea")"), std::string::npos);
    EXPECT_EQ(ReadData<EmojiDataModel>(*received)->emojiType, Emoji::Tea);
    auto decoded = DecodeBroadcast(cipherText, cipher);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(ReadData<EmojiDataModel>(*decoded)->ToUserPosition, 1);
}

TEST(Envelope, the_process_wide_key_encodes_and_decodes_like_a_cipher_of_that_key) {
    // The key belongs to the whole process, so it can outlive this test. The other tests here pass
    // their own cipher and do not depend on whether this one ran before them.
    ASSERT_TRUE(Encrypt::SetKey(std::string(32, 'p')).ok());
    const BaseDataModel sent = MakeEventEnvelope(LEventCode::GAME_INIT, UserEventData("u7"), kRoom);
    // Without a cipher argument encoding returns a result that may hold an error, not plain text
    // as the form with a cipher does.
    auto cipherText = EncodeEnvelope(sent);
    ASSERT_TRUE(cipherText.ok()) << cipherText.error();
    EXPECT_EQ(*cipherText, EncodeEnvelope(sent, TestCipher('p')));
    auto back = ReceiveEnvelope(*cipherText);
    ASSERT_TRUE(back.ok()) << back.error();
    auto data = ReadData<TextMap>(*back);
    ASSERT_TRUE(data.ok()) << data.error();
    ASSERT_NE(FindText(*data, "UserId"), nullptr);
    EXPECT_EQ(*FindText(*data, "UserId"), "u7");
}

TEST(Envelope, every_bad_message_is_refused_as_an_error_value) {
    const Cipher cipher = TestCipher();
    const std::string good = EncodeEnvelope(MakeEventEnvelope(LEventCode::GAME_INIT, UserEventData("u7"), kRoom), cipher);
    struct Case {
        const char* what;
        std::string cipherText;
    };
    // The rows go inward layer by layer: Base64, cipher, JSON syntax, then the kind and range of
    // the envelope's own fields. Cutting four characters takes off one Base64 group. 4294967296 is
    // 2 to the power 32, one more than 32 bits can hold. The last row shows that a payload must be
    // well formed on receipt, even though ReceiveEnvelope leaves it as text.
    const Case cases[] = {
        {"not Base64", "not base64!"},
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 4)},
        {"another key", EncodeEnvelope(MakeEventEnvelope(LEventCode::GAME_INIT, UserEventData("u7"), kRoom),
                                       TestCipher('x'))},
        {"not JSON", cipher.Encrypt(R"({"Type":"EVENT","Method":)")},
        {"trailing text", cipher.Encrypt(R"({"Type":"EVENT"} x)")},
        {"not an object", cipher.Encrypt(R"([1,2])")},
        {"unknown type", cipher.Encrypt(R"({"Type":"PUSH"})")},
        {"type out of range", cipher.Encrypt(R"({"Type":7})")},
        {"text for a flag", cipher.Encrypt(R"({"Status":"maybe"})")},
        {"action code too large", cipher.Encrypt(R"({"ActionCode":4294967296})")},
        {"broken data", cipher.Encrypt(R"({"Type":"EVENT","Data":{"UserId":})")},
    };
    for (const Case& c : cases) {
        auto decoded = DecodeEnvelope(c.cipherText, cipher);
        EXPECT_FALSE(decoded.ok()) << c.what;
        auto received = ReceiveEnvelope(c.cipherText, cipher);
        EXPECT_FALSE(received.ok()) << c.what;
        if (!received.ok()) {
            EXPECT_FALSE(received.error().empty()) << c.what;
        }
    }
}

TEST(Envelope, a_payload_of_the_wrong_kind_or_none_is_refused_when_read) {
    const Cipher cipher = TestCipher();
    struct Case {
        const char* what;
        std::string json;
        std::string expected;  // start of the error
    };
    // These envelopes are well formed, so receiving them succeeds; the fault appears only when
    // ReadData asks for a certain record. A missing Data and a null one are treated alike.
    const Case cases[] = {
        {"a list for a record", R"({"Data":[1,2]})", "Data: expected an object"},
        {"text for a number", R"({"Data":{"Pos":"two"}})", "Data: Pos: expected a whole number"},
        {"no data", R"({"Type":"EVENT"})", "the envelope carries no data"},
        {"null data", R"({"Data":null})", "the envelope carries no data"},
    };
    for (const Case& c : cases) {
        auto received = ReceiveEnvelope(cipher.Encrypt(c.json), cipher);
        ASSERT_TRUE(received.ok()) << c.what << ": " << received.error();
        auto fromText = ReadData<LTurnModel>(*received);
        ASSERT_FALSE(fromText.ok()) << c.what;
        // Only the start of the error is compared, so the table can leave out the part that says
        // what was found.
        EXPECT_EQ(fromText.error().rfind(c.expected, 0), 0u) << c.what << ": " << fromText.error();
        auto decoded = DecodeEnvelope(cipher.Encrypt(c.json), cipher);
        ASSERT_TRUE(decoded.ok()) << c.what;
        auto fromTree = ReadData<LTurnModel>(*decoded);
        ASSERT_FALSE(fromTree.ok()) << c.what;
        // The text route and the tree route must word the error the same, so a caller sees no
        // difference between them.
        EXPECT_EQ(fromTree.error(), fromText.error()) << c.what;
    }
    // A list payload reads as a list.
    auto seats = ReceiveEnvelope(cipher.Encrypt(R"({"Data":[{"Pos":3},{"Pos":0}]})"), cipher);
    ASSERT_TRUE(seats.ok());
    EXPECT_EQ(ReadData<std::vector<PlayerPositionModel>>(*seats)->size(), 2u);
}

}  // namespace
}  // namespace ludo
