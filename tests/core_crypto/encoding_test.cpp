/*
 * Checks the building blocks under the cipher: Base64 and hex text, hashes, random bytes and the
 * choice of the AES key. Encoders and hashes are compared with fixed vectors, random draws by
 * their size, range and spread. Many checks unwrap a result with a fallback that can't be right,
 * so an error shows up as a mismatch. The key tests change an environment variable of the whole
 * process, and a guard object puts it back after each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/crypto/Base64.h"
#include "core/crypto/Hash.h"
#include "core/crypto/Keys.h"
#include "core/crypto/Random.h"

namespace ludo {
namespace {

TEST(Base64, encodes_the_standard_vectors_and_decodes_them_back) {
    // The lengths leave 0, 1 and 2 bytes over after groups of three, which gives no, two or one
    // padding sign. The last pair produces both '+' and '/', the two characters in which the
    // URL-safe alphabet differs.
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text);
        EXPECT_EQ(Base64Decode(text).value_or("?"), bytes) << text;
    }
    std::string everyByte;
    // Covers all 256 byte values, including zero, which a function working on C strings would cut
    // off.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    EXPECT_EQ(Base64Decode(Base64Encode(everyByte)).value_or("?"), everyByte);
}

TEST(Base64, a_text_outside_the_strict_layout_is_refused) {
    // These have missing, surplus or misplaced padding, text after the padding, characters of the
    // URL-safe alphabet, or a byte outside ASCII. Line breaks are the exception and are skipped,
    // as the check after the loop shows.
    for (const char* text : {"Zg=", "Zg", "Z===", "====", "Zg==Zg==", "=Zm9", "Zm9v!", "Zm-v", "Zm_v", "Zm9\x80"}) {
        EXPECT_FALSE(Base64Decode(text).ok()) << text;
    }
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy").value_or("?"), "foobar");
}

TEST(Hash, md5_is_32_upper_case_hex_digits) {
    const std::vector<std::pair<std::string, std::string>> vectors = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
    };
    for (const auto& [text, digest] : vectors) EXPECT_EQ(Md5Hex(text), digest) << text;
}

TEST(Hash, sha256_and_hmac_sha256_match_the_known_vectors) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Sha256 returns the 32 raw bytes, whereas Sha256Hex returns 64 digits, in lower case unlike
    // the MD5 text.
    EXPECT_EQ(Sha256("abc").size(), 32u);
    EXPECT_EQ(HmacSha256Hex("key", "The quick brown fox jumps over the lazy dog"),
              "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
}

TEST(Hash, hex_round_trips_in_either_case_and_refuses_what_is_not_hex) {
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once.
    const std::string bytes("\x00\x7f\x80\xff", 4);
    EXPECT_EQ(HexEncode(bytes), "007f80ff");
    EXPECT_EQ(HexEncode(bytes, HexCase::Upper), "007F80FF");
    EXPECT_EQ(HexDecode("007F80ff").value_or("?"), bytes);
    // An odd number of digits, letters beyond f and a space inside are all refused.
    for (const char* bad : {"0", "0g", "zz", "12 4"}) EXPECT_FALSE(HexDecode(bad).ok()) << bad;
}

TEST(Hash, constant_time_equality_tells_equal_from_different_and_differently_long) {
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_TRUE(ConstantTimeEquals("", ""));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    // The shorter text is a prefix of the longer one, so comparing just the common length would
    // wrongly call them equal.
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
}

TEST(Random, gives_the_asked_number_of_bytes_and_draws_differ) {
    EXPECT_EQ(RandomBytes(0).value_or("?"), "");
    EXPECT_EQ(RandomBytes(24)->size(), 24u);
    // The argument counts bytes and each byte gives two digits, so 16 gives 32. A failed draw
    // becomes an empty string and is caught by the size check.
    const std::string token = RandomHex(16).value_or("");
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Two draws of 16 random bytes match with a chance of 1 in 2^128, so equality means the source
    // is not random.
    EXPECT_NE(RandomHex(16).value_or(""), token);
}

TEST(Random, a_bounded_draw_stays_below_its_bound_and_bound_zero_is_an_error) {
    EXPECT_FALSE(RandomBelow(0).ok());
    // Zero is the only number below 1. The fallback 7 makes an error differ from that answer.
    EXPECT_EQ(RandomBelow(1).value_or(7), 0u);
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 200; ++i) {
        // The fallback 99 is not below 4, so a failed draw stops the test here and can't pass as a
        // value.
        const std::uint64_t value = RandomBelow(4).value_or(99);
        ASSERT_LT(value, 4u);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 4u);  // missing one in 200 draws happens with probability ~4e-25
}

// Sets or clears LUDO_AES_KEY for one case and puts the old value back afterwards.
class AesKeyEnvironment {
public:
    // A null pointer removes the variable, while an empty string sets it to an empty value, and
    // the key look-up treats the two differently. The old value is copied before the change
    // because the pointer from getenv may not stay valid after setenv.
    explicit AesKeyEnvironment(const char* value) {
        if (const char* old = std::getenv("LUDO_AES_KEY")) old_ = old;
        if (value) setenv("LUDO_AES_KEY", value, 1);
        else unsetenv("LUDO_AES_KEY");
    }
    ~AesKeyEnvironment() {
        if (old_) setenv("LUDO_AES_KEY", old_->c_str(), 1);
        else unsetenv("LUDO_AES_KEY");
    }

private:
    // Empty when the variable did not exist, so the destructor removes it instead of leaving an
    // empty value behind.
    std::optional<std::string> old_;
};

TEST(Keys, the_development_key_is_32_characters) { EXPECT_EQ(kDevelopmentAesKey.size(), 32u); }

TEST(Keys, the_environment_overrides_the_setting_which_overrides_the_development_default) {
    const std::string fromEnv(32, 'E');
    const std::string fromSetting(32, 'S');
    struct Case {
        const char* what;
        const char* environment;
        std::optional<std::string> setting;
        std::optional<std::string> expectedKey;  // absent: an error
        AesKeySource expectedSource;
    };
    // The rows that expect an error leave the source as {}, which is not compared. An environment
    // value that is present but empty is an error and does not fall back to the valid setting
    // beside it. The last row is 34 characters long, two more than a key may have.
    const std::vector<Case> cases = {
        {"nothing given", nullptr, std::nullopt, std::string(kDevelopmentAesKey), AesKeySource::DevelopmentDefault},
        {"a setting", nullptr, fromSetting, fromSetting, AesKeySource::Setting},
        {"environment and setting", fromEnv.c_str(), fromSetting, fromEnv, AesKeySource::Environment},
        {"environment alone", fromEnv.c_str(), std::nullopt, fromEnv, AesKeySource::Environment},
        {"a short setting", nullptr, std::string(31, 'S'), std::nullopt, {}},
        {"an empty environment value", "", fromSetting, std::nullopt, {}},
        {"a long environment value", "0123456789012345678901234567890123", std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // Must be set before the key is resolved. It lives for one pass of the loop, so the old
        // value is back before the next case starts, also when an assertion leaves the test early.
        AesKeyEnvironment environment(c.environment);
        auto resolved = ResolveAesKey(c.setting);
        ASSERT_EQ(resolved.ok(), c.expectedKey.has_value()) << c.what;
        if (!resolved.ok()) {
            // The settings used here consist of the letter S, so a run of them in the message
            // would mean that the error quotes the key.
            EXPECT_EQ(resolved.error().find("SSSS"), std::string::npos) << "the key leaked: " << resolved.error();
            continue;
        }
        EXPECT_EQ(resolved->key, *c.expectedKey) << c.what;
        EXPECT_EQ(resolved->source, c.expectedSource) << c.what;
    }
}

}  // namespace
}  // namespace ludo
