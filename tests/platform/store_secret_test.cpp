// Sealed values for the records holding a PIN: key file, authenticity, binding to a label.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/crypto/Base64.h"
#include "platform/store/SecretStore.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo {
namespace {

using testing::TempFolder;

// Checks that a text sealed with the key in a file opens again only with the same key, the same
// label and unchanged bytes. The first Seal creates the key file, while building a store or a
// failed Unseal leaves the disk alone. Several stores on one path share the key through the file,
// which is how the tests play a later run of the program.
struct SecretStoreFixture : ::testing::Test {
    TempFolder folder;
    std::filesystem::path keyFile = folder / "secret.key";
    SecretStore secrets{keyFile};
};

TEST_F(SecretStoreFixture, TheKeyFileIsMadeOwnerOnlyOnTheFirstSealAndNotBefore) {
    // This must fail without making a key, since a new key could not open anything sealed earlier.
    EXPECT_FALSE(secrets.Unseal("sealed1:AAAA", "k").ok());
    EXPECT_FALSE(std::filesystem::exists(keyFile));
    ASSERT_TRUE(secrets.Seal("x", "k").ok());
    EXPECT_EQ(TempFolder::Mode(keyFile), 0600u);
    EXPECT_EQ(std::filesystem::file_size(keyFile), SecretStore::kKeySize);
}

TEST_F(SecretStoreFixture, ASealedValueHidesItsTextAndOpensWithAnotherStoreOnTheSameKey) {
    const std::string plain = R"({"MobNo":"9876543210","Pin":"482915"})";
    auto sealed = secrets.Seal(plain, "pk_user_cred");
    ASSERT_TRUE(sealed.ok());
    EXPECT_TRUE(SecretStore::IsSealed(*sealed));
    EXPECT_EQ(sealed->find("482915"), std::string::npos);
    EXPECT_NE(*secrets.Seal(plain, "pk_user_cred"), *sealed);  // a fresh nonce every time

    // A second store has to get the key from the file, as it shares no memory with the first.
    SecretStore later(keyFile);
    auto opened = later.Unseal(*sealed, "pk_user_cred");
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(*opened, plain);
}

TEST_F(SecretStoreFixture, AValueDoesNotOpenUnderAnotherLabelKeyOrAfterAnyChange) {
    auto sealed = *secrets.Seal("secret", "pk_user_cred");
    // The prefix is not part of the Base64 text, so it is cut off before decoding and put back
    // after the change.
    auto bytes = *Base64Decode(sealed.substr(SecretStore::kSealedPrefix.size()));
    bytes[14] ^= 0x01;  // one bit of the cipher text
    std::string altered = std::string(SecretStore::kSealedPrefix) + Base64Encode(bytes);
    TempFolder other;
    SecretStore otherKey(other / "secret.key");
    // Sealing once makes the other key exist, so the last check fails because of a wrong key and
    // not a missing one.
    ASSERT_TRUE(otherKey.Seal("make a key", "x").ok());

    EXPECT_FALSE(secrets.Unseal(sealed, "pk_user_profile").ok());
    EXPECT_FALSE(secrets.Unseal(altered, "pk_user_cred").ok());
    EXPECT_FALSE(secrets.Unseal(sealed.substr(0, 20), "pk_user_cred").ok());
    EXPECT_FALSE(secrets.Unseal("{\"Pin\":\"1\"}", "pk_user_cred").ok());
    EXPECT_FALSE(otherKey.Unseal(sealed, "pk_user_cred").ok());
}

TEST_F(SecretStoreFixture, ADamagedKeyFileIsKeptAsideAndReplacedOnTheNextSeal) {
    auto sealed = *secrets.Seal("secret", "k");
    TempFolder::Write(keyFile, "short");
    SecretStore reopened(keyFile);
    // The value was sealed with the key that was overwritten, so it stays closed; the next Seal
    // makes a new key for new values only.
    EXPECT_FALSE(reopened.Unseal(sealed, "k").ok());
    ASSERT_TRUE(reopened.Seal("new", "k").ok());
    EXPECT_EQ(TempFolder::Read(keyFile.string() + ".corrupt"), "short");
    EXPECT_EQ(std::filesystem::file_size(keyFile), SecretStore::kKeySize);
}

}  // namespace
}  // namespace ludo
