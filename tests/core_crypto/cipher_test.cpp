/*
 * Checks AES-256-CBC encryption to Base64 text, first through Cipher objects that each hold one
 * key and then through the process-wide Encrypt functions. One table of known texts feeds most of
 * the tests, which pick its rows by position, so the order of the rows matters. Failures are
 * expected as error values, not exceptions, and must leave the cipher usable. The Encrypt test
 * changes state shared by the whole process, and its second key stays set when it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/crypto/Base64.h"
#include "core/crypto/Cipher.h"
#include "core/crypto/Encrypt.h"
#include "core/crypto/Keys.h"

namespace ludo {
namespace {

// Vectors made with: printf '%s' TEXT | openssl enc -aes-256-cbc -K <key as hex> -iv 0...0 -a -A
struct KnownVector {
    std::string key;
    std::string plainText;
    std::string cipherText;
};

// The length is given explicitly because the key starts with a zero byte; without it the string
// would end there and be empty.
const std::string kSecondKey(
    "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
    "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f",
    32);

// Rows 0 to 2 use the development key and row 3 the second key, and tests below rely on those
// positions. The empty text still encrypts to one full block of padding, and the third row has
// characters of two, three and four UTF-8 bytes.
const std::vector<KnownVector> kKnownVectors = {
    {std::string(kDevelopmentAesKey), R"({"Method":"loginuser","Data":null})",
     "S9of5sUrBtsT1PG4TQky+JznGLfZyTJHR6vru40dBziqKyo0fPcfJNCNLdvsldq+"},
    {std::string(kDevelopmentAesKey), "", "m5AI/ocx6x1C9gSnFXNkhE=="},
    {std::string(kDevelopmentAesKey), "h\xc3\xa9llo \xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87 \xf0\x9f\x8e\xb2",
     "yyaBvqFJ57yUB6Zs3HSDJEhN2+aHfhMbzhoUvB09E54="},
    {kSecondKey, "The quick brown fox", "vORkaeL3q2t+p2e9MlJSmuzd5EuXaYLWB3AZVX7rc80="},
};

Cipher MakeCipher(const std::string& key) {
    auto cipher = Cipher::Create(key);
    // EXPECT is used because ASSERT returns without a value and so can't stand in a function that
    // returns one.
    EXPECT_TRUE(cipher.ok());
    return std::move(cipher).value();
}

TEST(Cipher, encrypts_to_the_same_text_as_the_openssl_command_line_and_back) {
    for (const auto& v : kKnownVectors) {
        const Cipher cipher = MakeCipher(v.key);
        EXPECT_EQ(cipher.Encrypt(v.plainText), v.cipherText) << v.plainText;
        auto plain = cipher.Decrypt(v.cipherText);
        ASSERT_TRUE(plain.ok()) << plain.error();
        EXPECT_EQ(*plain, v.plainText);
    }
}

TEST(Cipher, equal_plain_texts_give_equal_cipher_texts_and_round_trip_at_every_padding_length) {
    const Cipher cipher = MakeCipher(std::string(kDevelopmentAesKey));
    // Padding always adds 1 to 16 bytes, so lengths 0 and 15 give 16 bytes, 16 gives 32 and 48
    // gives 64. Running from 0 to 48 meets each padding length at least once.
    for (std::size_t length = 0; length <= 48; ++length) {
        const std::string text(length, 'x');
        const std::string once = cipher.Encrypt(text);
        // Equal results follow from the fixed initialisation vector; a random one for each message
        // would break this and the known vectors.
        EXPECT_EQ(cipher.Encrypt(text), once);
        EXPECT_EQ(Base64Decode(once)->size(), (length / 16 + 1) * 16);
        auto back = cipher.Decrypt(once);
        ASSERT_TRUE(back.ok()) << length << ": " << back.error();
        EXPECT_EQ(*back, text);
    }
}

TEST(Cipher, a_key_that_is_not_32_bytes_is_refused_without_showing_it) {
    for (const std::string& key : std::vector<std::string>{"", "short", std::string(31, 'k'), std::string(33, 'k')}) {
        auto cipher = Cipher::Create(key);
        ASSERT_FALSE(cipher.ok()) << key.size();
        // Searching for an empty string always finds it at position 0, so the empty key has to be
        // left out of this check.
        if (!key.empty()) {
            EXPECT_EQ(cipher.error().find(key), std::string::npos);
        }
    }
}

TEST(Cipher, malformed_cipher_texts_are_error_values) {
    const Cipher cipher = MakeCipher(std::string(kDevelopmentAesKey));
    // The login vector with one bit of its second block flipped: that flips the last padding byte.
    std::string damaged = *Base64Decode(kKnownVectors[0].cipherText);
    // In CBC, a bit flipped in one cipher block flips the same bit in the next plain block. The
    // text has 34 bytes, so the third block ends in 14 padding bytes of value 14. Byte 31 is the
    // last of the second block, so the final padding byte turns from 14 into 15 and no longer
    // agrees with the others.
    damaged[31] = static_cast<char>(damaged[31] ^ 0x01);
    struct Case {
        const char* what;
        std::string cipherText;
        const char* errorPart;
    };
    // The rows follow the stages of decryption: the Base64 layout, then the length in blocks, then
    // the padding and last the UTF-8 check. The last row can be made with Encrypt because
    // encryption accepts bytes that are not UTF-8.
    const std::vector<Case> cases = {
        {"empty", "", "multiple of 16"},
        {"not Base64", "this is not base64!", "Base64"},
        {"a padding sign in the middle", "m5SM/zne0r9K8=dSsDOTkvA==", "Base64"},
        {"Base64 of 3 bytes", "QUJD", "multiple of 16"},
        {"Base64 of 17 bytes", Base64Encode(std::string(17, 'a')), "multiple of 16"},
        {"bad padding", Base64Encode(damaged), "padding"},
        {"16 bytes that were never encrypted", Base64Encode("ABCDEFGHIJKLMNOP"), "padding"},
        {"decrypts to bytes that are not UTF-8", cipher.Encrypt("\xff\xfe{}"), "UTF-8"},
    };
    for (const auto& c : cases) {
        auto plain = cipher.Decrypt(c.cipherText);
        ASSERT_FALSE(plain.ok()) << c.what;
        EXPECT_NE(plain.error().find(c.errorPart), std::string::npos) << c.what << ": " << plain.error();
    }
    // The failures leave the thread's context usable.
    EXPECT_EQ(cipher.Decrypt(kKnownVectors[0].cipherText).value_or("?"), kKnownVectors[0].plainText);
}

TEST(Cipher, a_message_made_with_another_key_is_an_error_not_garbage) {
    const Cipher other = MakeCipher(kSecondKey);
    // Covers the three rows made with the development key. The texts and keys are fixed, so the
    // result is the same on each run.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(other.Decrypt(kKnownVectors[i].cipherText).ok()) << i;
}

TEST(Cipher, line_breaks_inside_the_base64_text_are_skipped) {
    const Cipher cipher = MakeCipher(std::string(kDevelopmentAesKey));
    std::string wrapped = kKnownVectors[0].cipherText;
    // Position 32 is a multiple of 4, so the break falls between two groups of Base64 characters.
    wrapped.insert(32, "\r\n");
    EXPECT_EQ(cipher.Decrypt(wrapped).value_or("?"), kKnownVectors[0].plainText);
}

TEST(Cipher, one_instance_and_two_keys_used_from_several_threads_give_the_known_results) {
    const Cipher first = MakeCipher(kKnownVectors[0].key);
    const Cipher second = MakeCipher(kKnownVectors[3].key);
    // One slot per thread, so no two threads write the same element, and the expectation runs on
    // the main thread after the joins.
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference and stays alive until the threads are joined.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Alternating keys on one thread also exercises the per-thread key switch.
                const bool useFirst = (i + t) % 2 == 0;
                const Cipher& cipher = useFirst ? first : second;
                const KnownVector& v = useFirst ? kKnownVectors[0] : kKnownVectors[3];
                if (cipher.Encrypt(v.plainText) != v.cipherText) ++failures[t];
                if (cipher.Decrypt(v.cipherText).value_or("?") != v.plainText) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Encrypt, the_process_wide_key_encrypts_like_a_cipher_and_a_refused_key_keeps_the_old_one) {
    ASSERT_TRUE(Encrypt::SetKey(std::string(kDevelopmentAesKey)).ok());
    EXPECT_TRUE(Encrypt::HasKey());
    EXPECT_EQ(Encrypt::ToEncrypt(kKnownVectors[0].plainText).value_or("?"), kKnownVectors[0].cipherText);

    EXPECT_FALSE(Encrypt::SetKey("too short").ok());
    // The refused key must not have replaced or cleared the old one, so a text made with the
    // development key still opens.
    EXPECT_EQ(Encrypt::ToDecrypt(kKnownVectors[0].cipherText).value_or("?"), kKnownVectors[0].plainText);
    EXPECT_FALSE(Encrypt::ToDecrypt("QUJD").ok());

    ASSERT_TRUE(Encrypt::SetKey(kSecondKey).ok());
    EXPECT_EQ(Encrypt::ToEncrypt(kKnownVectors[3].plainText).value_or("?"), kKnownVectors[3].cipherText);
}

}  // namespace
}  // namespace ludo
