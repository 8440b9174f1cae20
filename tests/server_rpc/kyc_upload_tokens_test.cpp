// The one-use tokens that bind a KYC form to the signed-in connection that asked for it.
#include <gtest/gtest.h>

#include "server/rpc/KycUploadTokens.h"

namespace ludo::server {
namespace {

// The rows share one store and run in order, so their sequence matters. Ravi's token is first
// refused under Asha's id and then accepted under his own in the last row, which shows that a
// failed Take does not use a token up.
TEST(KycUploadTokens, a_token_works_once_for_its_own_user_within_its_lifetime) {
    KycUploadTokens tokens;
    constexpr std::int64_t t0 = 1'000'000;
    auto asha = tokens.Issue("100001", t0);
    auto ravi = tokens.Issue("100002", t0);
    ASSERT_TRUE(asha.ok() && ravi.ok());
    // The made-up token also has 32 characters, so it is refused for its value, while substr(1)
    // leaves 31 and tests the length.
    EXPECT_EQ(asha->size(), 32u);
    EXPECT_NE(*asha, *ravi);
    struct Case {
        const char* name;
        std::string token, user;
        std::int64_t at;
        bool taken;
    };
    const Case cases[] = {
        {"another user's token", *ravi, "100001", t0 + 1, false},
        {"a made-up token", std::string(32, 'a'), "100001", t0 + 1, false},
        {"a token of the wrong length", asha->substr(1), "100001", t0 + 1, false},
        {"its own token", *asha, "100001", t0 + 1, true},
        {"the same token again", *asha, "100001", t0 + 2, false},
        {"a token tried under the wrong name stays good", *ravi, "100002", t0 + 3, true},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens.Take(c.token, c.user, c.at), c.taken) << c.name;
}

TEST(KycUploadTokens, a_token_expires_and_a_new_one_replaces_the_old) {
    KycUploadTokens tokens;
    auto first = tokens.Issue("100001", 0);
    auto second = tokens.Issue("100001", 10);
    ASSERT_TRUE(first.ok() && second.ok());
    EXPECT_FALSE(tokens.Take(*first, "100001", 11)) << "the earlier token stopped working";
    auto late = tokens.Issue("100001", 20);
    ASSERT_TRUE(late.ok());
    // The end of the lifetime is exclusive: issued at 20, the token is already refused at exactly
    // 20 plus the lifetime.
    EXPECT_FALSE(tokens.Take(*late, "100001", 20 + KycUploadTokens::kLifetimeSeconds));
    // At 12 this token would be 2 seconds old, younger than one accepted at 3 seconds in the test
    // above, so age is not why it is refused.
    EXPECT_FALSE(tokens.Take(*second, "100001", 12)) << "replaced by the late one";
}

}  // namespace
}  // namespace ludo::server
