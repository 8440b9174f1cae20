// The limits against abuse by one number, one connection or one source: PIN resets, OTP
// messages and guesses, Google sign-ups and their bonus, and a new mobile number taken only with
// its OTP. Each case shows the attack refused and the honest request still answered.
#include <limits>

#include "core/wire/RpcNames.h"
#include "tests/server_rpc/RpcFixture.h"

namespace ludo::server::test {
namespace {

class RpcAbuseLimits : public RpcFixture {
public:
    // A fresh connection from `source`.
    static ConnectionContext From(const std::string& source, const std::string& connection) {
        ConnectionContext ctx;
        ctx.connectionId = connection;
        ctx.remoteAddress = source;
        return ctx;
    }

    RpcOutcome ResetPin(ConnectionContext& ctx, const std::string& mobile) {
        return SendRecord(ctx, RPC::RETRIEVE_PIN, RetrievePinReqModel{mobile});
    }

    RpcOutcome AskOtp(ConnectionContext& ctx, const std::string& mobile) {
        return SendRecord(ctx, RPC::GET_OTP, OtpReqModel{mobile, "Asha", "123456", "WELCOME", std::nullopt});
    }

    Player GoogleSignUp(const std::string& loginId, const std::string& referral = "") {
        Player p;
        p.ctx = From("198.51.100.20", "conn-" + loginId);
        RegisterReqModel google;
        google.LoginId = loginId;
        google.PIN = loginId;
        google.UName = "Ravi";
        google.DeviceId = "dev-" + loginId;
        google.ReferralCode = referral;
        auto out = SendRecord(p.ctx, RPC::REGISTER_USER, google);
        EXPECT_TRUE(out.reply.Status) << Message(out);
        auto profile = json::FromJson<UserProfileModel>(out.reply.Data);
        if (profile.ok()) p.guid = profile->Guid;
        return p;
    }

    RpcOutcome EditMobile(Player& p, const std::string& mobile, const std::string& otp = "") {
        json::Json data = json::ToJson(EditProfileReqModel{p.guid, p.userId(), "", "", "", "", mobile});
        if (!otp.empty()) data["Otp"] = otp;
        return Send(p.ctx, RPC::EDIT_PROFILE, data);
    }

    double ReferralPointsOf(const std::string& userId) {
        auto rows = storage_->ReferralLeaderboard(0, std::numeric_limits<std::int64_t>::max(), 50);
        EXPECT_TRUE(rows.ok());
        for (const auto& r : rows.ok() ? *rows : std::vector<LeaderRow>{})
            if (r.UserId == userId) return r.Points;
        return 0;
    }
};

TEST_F(RpcAbuseLimits, pin_resets_are_limited_per_number_connection_and_source_before_any_work) {
    Player victim = Register("9876543210");
    Player other = Register("9876543211");
    const std::string hashBefore = User(victim.userId()).PinHash;
    auto& l = config_.Limits;
    l.PinResetPerNumber = {2, 3600};
    l.PinResetPerConnection = {3, 3600};
    l.PinResetPerSource = {4, 3600};
    l.PinResetOverall = {100, 60};

    // Per number: two resets, then the number is left alone whoever asks.
    for (int i = 0; i < 2; ++i) {
        auto c = From("203.0.113." + std::to_string(i + 1), "a" + std::to_string(i));
        EXPECT_TRUE(ResetPin(c, victim.mobile).reply.Status);
    }
    const std::string hashAfterTwo = User(victim.userId()).PinHash;
    EXPECT_NE(hashAfterTwo, hashBefore);
    auto fresh = From("203.0.113.50", "fresh");
    auto refused = ResetPin(fresh, victim.mobile);
    EXPECT_FALSE(refused.reply.Status);
    EXPECT_EQ(Message(refused), "Too many attempts! Please try again later.");
    EXPECT_EQ(User(victim.userId()).PinHash, hashAfterTwo) << "a refused reset changes no PIN";
    // ... while another number can still be reset from that same fresh connection.
    EXPECT_TRUE(ResetPin(fresh, other.mobile).reply.Status) << "the honest reset";

    // Per connection and per source: numbers that need not even exist cost the sender its budget.
    struct Case {
        const char* name;
        std::string source;
        int allowed;
        bool sameConnection;
    } cases[] = {{"one connection", "192.0.2.1", 3, true}, {"one source", "192.0.2.2", 4, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto conn = From(c.source, std::string("c-") + c.name);
        for (int i = 0; i < c.allowed; ++i) {
            auto ctx = c.sameConnection ? conn : From(c.source, c.name + std::to_string(i));
            EXPECT_EQ(Message(ResetPin(ctx, "90000000" + std::to_string(10 + i))),
                      "Mobile No. is not registered! Please register first.");
        }
        auto ctx = c.sameConnection ? conn : From(c.source, std::string(c.name) + "-last");
        EXPECT_EQ(Message(ResetPin(ctx, "9000000099")), "Too many attempts! Please try again later.");
    }
}

TEST_F(RpcAbuseLimits, the_overall_pin_reset_budget_answers_busy_and_recovers_with_its_window) {
    Player user = Register("9876543210");
    config_.Limits.PinResetOverall = {2, 60};
    config_.Limits.PinResetPerNumber = {10, 3600};
    for (int i = 0; i < 2; ++i) {
        auto c = From("203.0.113." + std::to_string(i + 1), "o" + std::to_string(i));
        EXPECT_TRUE(ResetPin(c, user.mobile).reply.Status);
    }
    auto c = From("203.0.113.9", "o9");
    EXPECT_EQ(Message(ResetPin(c, user.mobile)), "Server is busy! Please try again later.");
    now_ += 61;
    EXPECT_TRUE(ResetPin(c, user.mobile).reply.Status);
}

TEST_F(RpcAbuseLimits, otp_messages_are_limited_per_connection_source_number_and_day) {
    auto& l = config_.Limits;
    l.OtpPerConnection = {3, 3600};
    l.OtpPerSource = {5, 3600};
    l.OtpPerNumberDaily = {2, 86400};
    config_.Otp.MaxPerHour = 10;

    // One connection asking for a registration code to one number after another.
    auto spammer = From("203.0.113.7", "spam");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(AskOtp(spammer, "91000000" + std::to_string(10 + i)).reply.Status);
    EXPECT_EQ(Message(AskOtp(spammer, "9100000099")), "Too many OTP requests! Please try again in an hour.");
    // The same source on new connections has two more, then none.
    for (int i = 0; i < 2; ++i) {
        auto c = From("203.0.113.7", "spam" + std::to_string(i));
        EXPECT_TRUE(AskOtp(c, "92000000" + std::to_string(10 + i)).reply.Status);
    }
    auto again = From("203.0.113.7", "spam-again");
    EXPECT_FALSE(AskOtp(again, "9300000010").reply.Status);

    // A number gets two codes a day from anywhere; the next day it gets codes again.
    for (int i = 0; i < 2; ++i) {
        auto c = From("198.51.100." + std::to_string(i + 1), "day" + std::to_string(i));
        EXPECT_TRUE(AskOtp(c, "9876500000").reply.Status);
    }
    auto third = From("198.51.100.3", "day3");
    EXPECT_FALSE(AskOtp(third, "9876500000").reply.Status);
    now_ += 86400;
    EXPECT_TRUE(AskOtp(third, "9876500000").reply.Status) << "the honest user, a day later";
}

TEST_F(RpcAbuseLimits, the_overall_otp_budget_per_minute_answers_busy) {
    config_.Limits.OtpOverall = {2, 60};
    for (int i = 0; i < 2; ++i) {
        auto c = From("203.0.113." + std::to_string(i + 1), "m" + std::to_string(i));
        EXPECT_TRUE(AskOtp(c, "94000000" + std::to_string(10 + i)).reply.Status);
    }
    auto c = From("203.0.113.3", "m3");
    EXPECT_EQ(Message(AskOtp(c, "9400000099")), "Server is busy! Please try again later.");
    now_ += 60;
    EXPECT_TRUE(AskOtp(c, "9400000099").reply.Status);
}

TEST_F(RpcAbuseLimits, wrong_codes_stop_the_guessing_connection_and_source_but_not_the_owner) {
    config_.Limits.CodeFailuresPerConnection = {3, 3600};
    config_.Limits.CodeFailuresPerSource = {4, 3600};
    config_.Otp.MaxAttempts = 20;  // so the code's own count is not what stops the guesser
    auto owner = From("198.51.100.1", "owner");
    ASSERT_TRUE(AskOtp(owner, "9876543210").reply.Status);
    const std::string code = DevOtp("9876543210");
    RegisterReqModel guess;
    guess.MobNo = "9876543210";
    guess.UName = "Mallory";
    guess.PIN = "123456";
    guess.ReferralCode = "WELCOME";
    guess.Otp = code == "0000" ? "1111" : "0000";

    auto guesser = From("203.0.113.66", "guesser");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Message(SendRecord(guesser, RPC::REGISTER_USER, guess)), "Invalid OTP!");
    // Past the connection's budget even the right code is refused on it.
    guess.Otp = code;
    EXPECT_EQ(Message(SendRecord(guesser, RPC::REGISTER_USER, guess)), "Too many attempts! Please try again later.");
    guess.Otp = code == "0000" ? "1111" : "0000";
    auto second = From("203.0.113.66", "guesser-2");
    EXPECT_EQ(Message(SendRecord(second, RPC::REGISTER_USER, guess)), "Invalid OTP!");
    EXPECT_EQ(Message(SendRecord(second, RPC::REGISTER_USER, guess)), "Too many attempts! Please try again later.");

    // The owner's own code still works from the owner's connection.
    RegisterReqModel honest = guess;
    honest.UName = "Asha";
    honest.Otp = code;
    auto out = SendRecord(owner, RPC::REGISTER_USER, honest);
    EXPECT_TRUE(out.reply.Status) << Message(out);
}

TEST_F(RpcAbuseLimits, google_sign_ups_are_limited_and_their_bonus_and_referral_wait_for_a_verified_number) {
    Player referrer = Register("9876543210");
    const std::string code = User(referrer.userId()).ReferralCode;
    config_.Limits.SignUpsPerConnection = {2, 3600};
    config_.Limits.SignUpsPerSource = {10, 3600};

    // One connection farming sign-ups: two, then refused.
    auto farm = From("203.0.113.5", "farm");
    for (int i = 0; i < 3; ++i) {
        RegisterReqModel google;
        google.LoginId = "g-farm-" + std::to_string(i);
        google.PIN = google.LoginId;
        google.DeviceId = "dev-farm";
        google.ReferralCode = code;
        auto out = SendRecord(farm, RPC::REGISTER_USER, google);
        EXPECT_EQ(out.reply.Status, i < 2) << i << ": " << Message(out);
        if (i == 2) EXPECT_EQ(Message(out), "Too many attempts! Please try again later.");
        farm.SignOut();
    }
    // The two that got in brought neither a bonus nor a point.
    EXPECT_EQ(ReferralPointsOf(referrer.userId()), 0);

    // An honest Google user: no bonus until the number is proven by its OTP.
    Player google = GoogleSignUp("g-honest", code);
    EXPECT_EQ(User(google.userId()).BonusCoins, 0);
    auto asked = EditMobile(google, "9123456789");
    EXPECT_FALSE(asked.reply.Status);
    EXPECT_EQ(Message(asked), "OTP sent to the new mobile number! Enter it to confirm the change.");
    EXPECT_EQ(User(google.userId()).MobNo, "") << "the number is not taken before its OTP";
    const std::string otp = DevOtp("9123456789");
    auto wrong = EditMobile(google, "9123456789", otp == "0000" ? "1111" : "0000");
    EXPECT_EQ(Message(wrong), "Invalid OTP!");
    auto done = EditMobile(google, "9123456789", otp);
    ASSERT_TRUE(done.reply.Status) << Message(done);
    const UserRecord after = User(google.userId());
    EXPECT_EQ(after.MobNo, "9123456789");
    EXPECT_TRUE(after.IsProfileLock);
    EXPECT_EQ(after.BonusCoins, PaiseFromRupees(config_.WelcomeBonus).value_or(-1));
    EXPECT_EQ(ReferralPointsOf(referrer.userId()), config_.ReferralPoints);
}

TEST_F(RpcAbuseLimits, a_google_account_cannot_take_a_number_without_its_otp_nor_a_registered_one) {
    Player owner = Register("9876543210");
    Player google = GoogleSignUp("g-squatter");
    // Someone else's number, or a code that was sent for another number, never takes it.
    EXPECT_EQ(Message(EditMobile(google, owner.mobile)), "Mobile No. is already registered with another account!");
    ASSERT_FALSE(EditMobile(google, "9000000001").reply.Status);
    const std::string codeForOne = DevOtp("9000000001");
    auto other = EditMobile(google, "9000000002", codeForOne);
    EXPECT_FALSE(other.reply.Status);
    EXPECT_EQ(User(google.userId()).MobNo, "");
    // Names and pictures still change without any OTP.
    json::Json rename = json::ToJson(EditProfileReqModel{google.guid, google.userId(), "Ravi K", "", "", "", ""});
    auto renamed = Send(google.ctx, RPC::EDIT_PROFILE, rename);
    EXPECT_TRUE(renamed.reply.Status) << Message(renamed);
    EXPECT_EQ(User(google.userId()).UName, "Ravi K");
}

}  // namespace
}  // namespace ludo::server::test
