// Registration, OTP sign-in, automatic sign-in, Google sign-up and the PIN operations.
#include "tests/server_rpc/RpcFixture.h"

namespace ludo::server::test {
namespace {

// Stands in for the SMS gateway: keeps what it was asked to deliver.
class GatewaySpy final : public OtpSender {
public:
    // Copies both views into owned strings, because the caller's buffers may be gone when the test
    // reads them. Answering success makes the server treat the code as delivered, so the reply to
    // GET_OTP is positive without a real gateway.
    Result<void> Send(std::string_view mobNo, std::string_view code, OtpPurpose) override {
        std::lock_guard lock(mutex);
        sent.emplace_back(std::string(mobNo), std::string(code));
        return {};
    }
    std::mutex mutex;
    // Pairs of number and code in the order of sending. The test reads this without taking the
    // mutex, after the request that triggers the sending has returned.
    std::vector<std::pair<std::string, std::string>> sent;
};

using RpcSignIn = RpcFixture;

// Checks the stored record first and then the profile built from it by an OTP login. Amounts
// differ in unit between the two: storage counts paise, the profile counts rupees, so a BonusCoins
// of 1000 shows up as Coins 10.
TEST_F(RpcSignIn, registration_with_otp_and_the_welcome_code_then_an_otp_login_signs_the_user_in) {
    Player asha = Register("9876543210", "Asha");
    ASSERT_TRUE(asha.ctx.IsSignedIn());
    UserRecord stored = User(asha.userId());
    EXPECT_EQ(stored.ReferredBy, "WELCOME");
    EXPECT_EQ(stored.BonusCoins, 1000);  // the 10-rupee welcome bonus
    EXPECT_FALSE(stored.ReferralCode.empty());
    // The scheme tag must be in the stored text while the plain digits must not be. Together the
    // two checks show that a salted hash format is kept instead of the PIN.
    EXPECT_NE(stored.PinHash.find("pbkdf2-sha256$"), std::string::npos);
    EXPECT_EQ(stored.PinHash.find("123456"), std::string::npos);

    ConnectionContext phone;
    auto login = LoginWithOtp(phone, "9876543210", "dev-A");
    ASSERT_TRUE(login.reply.Status) << Message(login);
    auto profile = json::FromJson<UserProfileModel>(login.reply.Data);
    ASSERT_TRUE(profile.ok()) << profile.error();
    EXPECT_EQ(profile->UserId, asha.userId());
    EXPECT_EQ(profile->UName, "Asha");
    EXPECT_EQ(profile->RefferCode, stored.ReferralCode);
    EXPECT_EQ(profile->Coins, 10);
    EXPECT_EQ(profile->userType, UserType::Registered);
    // An OTP login hands out no credential in Pin. Google sign-up differs: there the client has no
    // code of its own, and Pin carries the device credential.
    EXPECT_TRUE(profile->Pin.empty());
    EXPECT_EQ(phone.userId, asha.userId());
    // The size is asserted before the index is used, so a login without a push ends the test here
    // instead of reading past the end.
    ASSERT_EQ(login.pushes.size(), 1u);
    EXPECT_EQ(login.pushes[0].Method, RPC::BANNER_LIST);
}

TEST_F(RpcSignIn, an_otp_is_never_part_of_a_reply_or_of_the_service_log) {
    Register("9876543210");
    ConnectionContext phone;
    auto out = SendRecord(phone, RPC::GET_OTP, OtpReqModel{"9876543210", "", "", "", std::string("Login")});
    ASSERT_TRUE(out.reply.Status);
    // Has to follow the GET_OTP call, since that request creates the code. The test gets it
    // through the development channel because the reply must leave Otp empty.
    std::string code = DevOtp("9876543210");
    EXPECT_EQ(out.reply.Data["Otp"], "");
    EXPECT_EQ(out.reply.Data["MobileNo"], "9876543210");
    auto login = SendRecord(phone, RPC::LOGIN_USER, LoginReqModel{"9876543210", "", code, "dev-A", ""});
    ASSERT_TRUE(login.reply.Status);
    // Searches the whole serialized envelope, not just the Otp field, so a code that slips into a
    // message or another data field is caught too.
    for (const auto* reply : {&out.reply, &login.reply})
        EXPECT_EQ(EnvelopeToJsonText(*reply).find(code), std::string::npos);
    // Covers the lines logged for the request and for the login, because both calls have finished
    // by now.
    for (const auto& line : logged_) EXPECT_EQ(line.find(code), std::string::npos) << line;
}

// Each case registers its own number, so codes and attempt counts of one case can't influence
// another. GET_OTP issues a real code, prepare may spoil the situation and picks the code to send,
// and the final login must fail with exactly the listed message.
TEST_F(RpcSignIn, wrong_expired_reused_and_overtried_codes_are_refused_with_a_message) {
    struct Case {
        std::string name;
        std::string mobile;
        // Receives the fixture so that a case can move the clock or make further logins before the
        // final one. The code passed in is the valid one.
        std::function<std::string(RpcSignIn&, const std::string& code)> prepare;  // answers the code to send
        std::string message;
    };
    const Case cases[] = {
        {"wrong code", "9000000001", [](auto&, const std::string& code) { return code == "0000" ? "1111" : "0000"; },
         "Invalid OTP!"},
        {"expired code", "9000000002",
         [](auto& t, const std::string& code) {
             // Moves the clock by exactly the lifetime, so the boundary itself counts as expired:
             // with a lifetime of 300 seconds, a code is already dead at second 300. The clock
             // stays advanced for the later cases, which is harmless because each requests its own
             // code afterwards.
             t.now_ += t.config_.Otp.TtlSeconds;
             return code;
         },
         "OTP has expired! Please request a new one."},
        {"reused code", "9000000003",
         [](auto& t, const std::string& code) {
             ConnectionContext first;
             // The device id is empty here and in the final login, and the second use is refused.
             // With a device id such as dev-A the same code is accepted again, as the test of the
             // stored OTP shows.
             EXPECT_TRUE(t.SendRecord(first, RPC::LOGIN_USER, LoginReqModel{"9000000003", "", code, "", ""}).reply.Status);
             return code;
         },
         "OTP not found or already used! Please request a new one."},
        {"right code after too many wrong ones", "9000000004",
         [](auto& t, const std::string& code) {
             ConnectionContext guesser;
             // Uses up all permitted attempts with a code that is surely wrong. The right code
             // then gets the same answer as a used one, so the reply doesn't reveal that it was
             // correct.
             for (int i = 0; i < t.config_.Otp.MaxAttempts; ++i)
                 (void)t.SendRecord(guesser, RPC::LOGIN_USER,
                                    LoginReqModel{"9000000004", "", code == "0000" ? "1111" : "0000", "", ""});
             return code;
         },
         "OTP not found or already used! Please request a new one."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Register(c.mobile);
        ConnectionContext phone;
        ASSERT_TRUE(SendRecord(phone, RPC::GET_OTP, OtpReqModel{c.mobile, "", "", "", std::string("Login")}).reply.Status);
        // Evaluated before the final login on purpose: prepare's side effects, such as expiry or a
        // first use, must already have happened when the code is sent.
        std::string code = c.prepare(*this, DevOtp(c.mobile));
        auto out = SendRecord(phone, RPC::LOGIN_USER, LoginReqModel{c.mobile, "", code, "", ""});
        EXPECT_FALSE(out.reply.Status);
        EXPECT_EQ(Message(out), c.message);
        EXPECT_FALSE(phone.IsSignedIn());
    }
}

TEST_F(RpcSignIn, a_number_gets_only_so_many_codes_an_hour_so_guesses_stay_limited) {
    Register("9876543210");
    ConnectionContext phone;
    auto ask = [&] { return SendRecord(phone, RPC::GET_OTP, OtpReqModel{"9876543210", "", "", "", std::string("Login")}); };
    // All requests share one moment of the test clock, so none of them drops out of the hour while
    // the loop runs. The registration before it must not shorten this allowance.
    for (int i = 0; i < config_.Otp.MaxPerHour; ++i) ASSERT_TRUE(ask().reply.Status) << i;
    auto refused = ask();
    EXPECT_FALSE(refused.reply.Status);
    EXPECT_EQ(Message(refused), "Too many OTP requests! Please try again in an hour.");
    // One hour later to the second, the earlier requests no longer count. The boundary is
    // therefore open at 3600 seconds, not at 3601.
    now_ += 3600;
    EXPECT_TRUE(ask().reply.Status);
}

// Starts the server three times: with a gateway in production mode, without one in production
// mode, and without one in development mode. The folder must stay absent through the first two, so
// the development start has to come last.
TEST_F(RpcSignIn, codes_go_to_the_dev_otp_folder_only_in_development_mode) {
    auto spy = std::make_unique<GatewaySpy>();
    // Taken before the move below, since Start receives ownership of the spy. The pointer is used
    // only until the next Start, which sets up the server anew without this gateway.
    GatewaySpy* gateway = spy.get();
    Start(/*devMode=*/false, std::move(spy));
    ConnectionContext phone;
    // Name, PIN and referral code are filled in and the last field is nullopt: this is the
    // registration form of the request. A login request leaves those three empty and passes
    // "Login" instead.
    auto out = SendRecord(phone, RPC::GET_OTP, OtpReqModel{"9876543210", "Asha", "123456", "WELCOME", std::nullopt});
    ASSERT_TRUE(out.reply.Status) << Message(out);
    ASSERT_EQ(gateway->sent.size(), 1u);
    EXPECT_EQ(gateway->sent[0].second.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "dev-otp"));

    // Production without a gateway refuses plainly instead of pretending to have sent a code.
    Start(/*devMode=*/false);
    out = SendRecord(phone, RPC::GET_OTP, OtpReqModel{"9876543210", "Asha", "123456", "WELCOME", std::nullopt});
    EXPECT_FALSE(out.reply.Status);
    EXPECT_EQ(Message(out), "Could not send the OTP! Please try again later.");
    // Even the refused request must not leave the code on disk as a fallback.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "dev-otp"));

    Start(/*devMode=*/true);
    out = SendRecord(phone, RPC::GET_OTP, OtpReqModel{"9876543210", "Asha", "123456", "WELCOME", std::nullopt});
    ASSERT_TRUE(out.reply.Status);
    // The entry is named after the phone number, so codes for different numbers don't overwrite
    // each other.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "dev-otp" / "9876543210"));
}

// After the first login the used OTP goes on working as that device's credential. Each attempt
// uses a fresh ConnectionContext, so a sign-in can't be explained by state left over from an
// earlier connection.
TEST_F(RpcSignIn, the_stored_otp_signs_in_again_on_the_same_device_and_nowhere_else) {
    Player asha = Register("9876543210");
    ConnectionContext first;
    std::string code;
    ASSERT_TRUE(LoginWithOtp(first, "9876543210", "dev-A", &code).reply.Status);

    ConnectionContext sameDevice;
    auto again = SendRecord(sameDevice, RPC::LOGIN_USER, LoginReqModel{"9876543210", "", code, "dev-A", ""});
    EXPECT_TRUE(again.reply.Status) << Message(again);
    EXPECT_EQ(sameDevice.userId, asha.userId());

    ConnectionContext otherDevice;
    // Number and code are both right; the device id alone differs, so the refusal must come from
    // the tie between credential and device.
    auto stolen = SendRecord(otherDevice, RPC::LOGIN_USER, LoginReqModel{"9876543210", "", code, "dev-B", ""});
    EXPECT_FALSE(stolen.reply.Status);
    EXPECT_FALSE(otherDevice.IsSignedIn());
}

TEST_F(RpcSignIn, a_strangers_wrong_automatic_sign_ins_stop_the_stranger_and_never_remove_the_credential) {
    Register("9876543210");
    ConnectionContext first;
    // Gives the owner a source address other than the stranger's. Failures are counted by source,
    // so a shared address would lock the owner out along with the stranger.
    first.remoteAddress = "198.51.100.7";
    std::string code;
    ASSERT_TRUE(LoginWithOtp(first, "9876543210", "dev-A", &code).reply.Status);
    std::string wrong = code == "0000" ? "1111" : "0000";
    // The number and device id are no secret: a stranger sends them with wrong codes, each try on
    // a fresh connection, far past the old count that removed the credential.
    const int budget = config_.Limits.CodeFailuresPerSource.Count;
    // Guards the meaning of the loop. If the budget were not above DeviceCredentialMaxFailures,
    // the stranger would be stopped before reaching the count at which a credential could be
    // removed, and the last login would prove nothing.
    ASSERT_GT(budget, config_.DeviceCredentialMaxFailures);
    for (int i = 0; i < budget; ++i) {
        ConnectionContext guesser;
        // The same address on each new connection: the count has to follow the source and not the
        // connection, or reconnecting would reset it.
        guesser.remoteAddress = "203.0.113.9";
        auto out = SendRecord(guesser, RPC::LOGIN_USER, LoginReqModel{"9876543210", "", wrong, "dev-A", ""});
        EXPECT_FALSE(out.reply.Status);
        // Every try within the budget gets the ordinary refusal. With a budget of 20, tries 0 to
        // 19 read like this and the 21st gets the message about too many attempts.
        EXPECT_EQ(out.reply.Message, "Session expired! Please login again.") << "try " << i;
    }
    // Past its budget the stranger's source is refused even with the right code ...
    ConnectionContext guesser;
    guesser.remoteAddress = "203.0.113.9";
    auto stopped = SendRecord(guesser, RPC::LOGIN_USER, LoginReqModel{"9876543210", "", code, "dev-A", ""});
    EXPECT_FALSE(stopped.reply.Status);
    EXPECT_EQ(stopped.reply.Message, "Too many attempts! Please try again later.");
    EXPECT_FALSE(guesser.IsSignedIn());
    // ... and the owner's device still signs in automatically.
    ConnectionContext owner;
    owner.remoteAddress = "198.51.100.7";
    auto out = SendRecord(owner, RPC::LOGIN_USER, LoginReqModel{"9876543210", "", code, "dev-A", ""});
    EXPECT_TRUE(out.reply.Status) << Message(out);
    EXPECT_TRUE(owner.IsSignedIn());
}

// Google sign-up sends no OTP, so the server has to issue its own secret. The profile's Pin is
// that secret, and the cases below show that it works together with the device id it was issued
// for.
TEST_F(RpcSignIn, google_sign_up_gives_a_credential_for_that_device_only_and_cannot_be_repeated) {
    RegisterReqModel google;
    google.LoginId = "g-1234567890";
    google.PIN = "g-1234567890";
    google.UName = "Asha Kumari Venkataraman Subramaniam";  // longer than a user name may be
    google.Email = "asha@example.com";
    google.DeviceId = "dev-G";
    ConnectionContext phone;
    auto out = SendRecord(phone, RPC::REGISTER_USER, google);
    ASSERT_TRUE(out.reply.Status) << Message(out);
    auto profile = json::FromJson<UserProfileModel>(out.reply.Data);
    ASSERT_TRUE(profile.ok());
    EXPECT_EQ(profile->LoginId, "g-1234567890");
    EXPECT_EQ(profile->MobNo, "");
    // The name sent has 36 characters and is cut to the first 30 instead of being refused, so a
    // long Google name doesn't block the sign-up.
    EXPECT_EQ(profile->UName, "Asha Kumari Venkataraman Subra");
    ASSERT_EQ(profile->Pin.size(), 32u);  // a device credential, not the PIN sent
    EXPECT_NE(profile->Pin, google.PIN);

    struct Case {
        std::string name;
        LoginReqModel request;
        bool accepted;
    };
    // The cases change one thing at a time against the first, accepted one: the device, then the
    // PIN. The last matters because the account id is an identifier that others may know, and it
    // was also sent as the PIN at sign-up.
    const Case cases[] = {
        {"the credential on its device", {"", "g-1234567890", profile->Pin, "dev-G", ""}, true},
        {"the credential on another device", {"", "g-1234567890", profile->Pin, "dev-X", ""}, false},
        {"the account id as PIN", {"", "g-1234567890", "g-1234567890", "dev-G", ""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionContext ctx;
        auto login = SendRecord(ctx, RPC::LOGIN_USER, c.request);
        EXPECT_EQ(login.reply.Status, c.accepted) << Message(login);
        EXPECT_EQ(ctx.IsSignedIn(), c.accepted);
    }
    ConnectionContext again;
    // Repeats the identical request from a new connection. If it succeeded, anyone knowing the
    // account id could obtain a fresh credential for an existing account.
    auto repeat = SendRecord(again, RPC::REGISTER_USER, google);
    EXPECT_FALSE(repeat.reply.Status);
    EXPECT_FALSE(again.IsSignedIn());
}

TEST_F(RpcSignIn, retrieve_pin_sends_a_new_pin_to_the_phone_and_returns_none) {
    Player asha = Register("9876543210");
    ConnectionContext forgot;
    // Sent from a connection that is not signed in, as someone who forgot the PIN would do.
    auto out = SendRecord(forgot, RPC::RETRIEVE_PIN, RetrievePinReqModel{"9876543210"});
    ASSERT_TRUE(out.reply.Status) << Message(out);
    EXPECT_EQ(out.reply.Data["Pin"], "");
    std::string pin = DevOtp("9876543210");
    // Six digits mark a PIN; a sign-in code has four. The same lookup serves both, so the length
    // shows which one was delivered last.
    ASSERT_EQ(pin.size(), 6u);

    // The PIN from registration must stop working once a new one has been sent. Only then does the
    // change with the delivered PIN show that it took its place.
    auto wrong = SendRecord(asha.ctx, RPC::PIN_CHANGE, ChangePinReqModel{asha.userId(), "123456", "222222"});
    EXPECT_FALSE(wrong.reply.Status);
    auto changed = SendRecord(asha.ctx, RPC::PIN_CHANGE, ChangePinReqModel{asha.userId(), pin, "222222"});
    ASSERT_TRUE(changed.reply.Status) << Message(changed);
    // The client stores {MobNo, Pin} of this reply as its credential: Pin signs in this device.
    auto reply = json::FromJson<ChangePinResModel>(changed.reply.Data);
    ASSERT_TRUE(reply.ok());
    EXPECT_NE(reply->Pin, "222222");
    ConnectionContext restart;
    // The returned Pin goes into the field that otherwise carries an OTP, together with a device
    // id, just as a client does at its next start.
    auto login = SendRecord(restart, RPC::LOGIN_USER, LoginReqModel{reply->MobNo, "", reply->Pin, "dev-A", ""});
    EXPECT_TRUE(login.reply.Status) << Message(login);
}

}  // namespace
}  // namespace ludo::server::test

namespace ludo::server::test {
namespace {

TEST_F(RpcSignIn, a_closed_account_is_signed_out_by_its_profile_reply_and_cannot_sign_in) {
    Player asha = Register("9876543210");
    // Closes the account directly in storage, while asha's connection is still signed in. The
    // connection learns of it with its next profile request, which answers and then ends the
    // session.
    ASSERT_TRUE(storage_->SetUserActive(asha.userId(), false).ok());
    auto profile = SendMap(asha.ctx, RPC::GET_PROFILE, {{"UserId", asha.userId()}});
    ASSERT_TRUE(profile.reply.Status);  // the client reads IsActive from a successful reply
    EXPECT_EQ(profile.reply.Data["IsActive"], false);
    EXPECT_FALSE(Message(profile).empty());
    EXPECT_FALSE(asha.ctx.IsSignedIn());

    ConnectionContext phone;
    // The refusal comes already at the request for a code, so a closed account gets nothing to
    // sign in with.
    auto otp = SendRecord(phone, RPC::GET_OTP, OtpReqModel{"9876543210", "", "", "", std::string("Login")});
    EXPECT_FALSE(otp.reply.Status);
    EXPECT_EQ(Message(otp), "Your account is inactive! Please contact support.");
}

}  // namespace
}  // namespace ludo::server::test
