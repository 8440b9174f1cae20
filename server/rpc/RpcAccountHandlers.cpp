// Account RPCs: OTP, referral, registration, sign-in, PIN, profile, push token, peer state.
#include "server/rpc/RpcHandlers.h"
#include "server/rpc/Secrets.h"
#include "server/rpc/Validation.h"

namespace ludo::server::rpc {

namespace {

constexpr size_t kMaxNameChars = 30;
constexpr size_t kMaxDeviceId = 128;
constexpr size_t kMaxLoginId = 128;
constexpr size_t kMaxEmailChars = 100;
constexpr size_t kMaxPushToken = 4096;

bool IsPin(std::string_view pin) { return IsDigits(pin, 6, 6); }

// A device id is optional, but when present it must be a plain token.
std::optional<std::string> ReadDeviceId(std::string_view text) {
    std::string id = Trimmed(text);
    if (id.empty() || IsToken(id, kMaxDeviceId)) return id;
    return std::nullopt;
}

bool IsEmail(std::string_view email) {
    return email.empty() || (CleanName(email, kMaxEmailChars) && email.find(' ') == std::string_view::npos);
}

// Issues a fresh device credential for (loginKey, deviceId) and answers the token to hand out.
Result<std::string> IssueDeviceToken(Env& env, const UserRecord& user, const std::string& loginKey,
                                     const std::string& deviceId) {
    auto token = NewCredentialToken();
    if (!token) return Error{token.error()};
    auto hash = HashBound({loginKey, deviceId, *token});
    if (!hash) return Error{hash.error()};
    LUDO_TRY(env.storage.PutDeviceCredential({0, user.UserId, loginKey, deviceId, *hash, 0, env.Now()}));
    return *token;
}

// Binds the connection to the user and answers the profile, with `clientPin` as its Pin (a
// device credential the client stores, or nothing), then the banner list as a push.
Answer SignIn(Env& env, Call& call, const UserRecord& user, const std::string& deviceId, const std::string& loginKey,
              const std::string& clientPin, std::string_view message) {
    auto profile = LoadProfile(env, user);
    if (!profile) return Failed(env, "sign-in profile", profile.error());
    profile->Pin = clientPin;
    call.ctx.userId = user.UserId;
    call.ctx.deviceId = deviceId;
    call.ctx.loginKey = loginKey;
    Answer answer = Answer::Ok(json::ToJson(*profile), message);
    if (auto banners = BannerPush(env)) answer.Pushes.push_back(std::move(*banners));
    return answer;
}

// The referral code and its owner, or a refusal text.
struct Referral {
    std::string code;
    std::string ownerUserId;
};
std::optional<Referral> FindReferral(Env& env, std::string_view text, Answer& refusal) {
    auto code = NormaliseReferralCode(text);
    if (!code) {
        refusal = Answer::Refuse(msg::kInvalidReferral);
        return std::nullopt;
    }
    auto found = env.storage.FindReferralCode(*code);
    if (!found) {
        refusal = Failed(env, "referral", found.error());
        return std::nullopt;
    }
    if (!*found) {
        refusal = Answer::Refuse(msg::kInvalidReferral);
        return std::nullopt;
    }
    return Referral{*code, (*found)->UserId};
}

Answer RegisterWithMobile(Env& env, Call& call, const RegisterReqModel& req, const std::string& deviceId) {
    auto mob = NormaliseMobile(req.MobNo);
    if (!mob) return Answer::Refuse(msg::kInvalidMobile);
    auto name = CleanName(req.UName, kMaxNameChars);
    if (!name) return Answer::Refuse(msg::kInvalidName);
    std::string pin = Trimmed(req.PIN);
    if (!IsPin(pin)) return Answer::Refuse(msg::kInvalidPin);
    std::string email = Trimmed(req.Email);
    if (!IsEmail(email)) return Answer::Refuse("Invalid email address!");
    if (Trimmed(req.ReferralCode).empty()) return Answer::Refuse("Please enter a referral code!");
    Answer refusal;
    auto referral = FindReferral(env, req.ReferralCode, refusal);
    if (!referral) return refusal;
    auto existing = env.storage.FindUserByMobile(*mob);
    if (!existing) return Failed(env, "register", existing.error());
    if (*existing) return Answer::Refuse(msg::kAlreadyRegistered);

    auto check = CheckOtp(env, *mob, OtpPurpose::Reg, Trimmed(req.Otp));
    if (check != OtpCheck::Accepted) return RefuseOtp(env, check);

    auto pinHash = HashPin(pin, env.config.PinHashIterations);
    if (!pinHash) return Failed(env, "register", pinHash.error());
    NewUser user;
    user.MobNo = *mob;
    user.Email = email;
    user.UName = *name;
    user.PinHash = *pinHash;
    user.ReferredBy = referral->code;
    user.ReferrerUserId = referral->ownerUserId;
    user.ReferralPoints = env.config.ReferralPoints;
    user.WelcomeBonus = PaiseFromRupees(env.config.WelcomeBonus).value_or(0);
    user.Now = env.Now();
    auto created = env.storage.CreateUser(user);
    if (!created) return Failed(env, "register", created.error());
    if (!created->accepted()) return Answer::Refuse(msg::kAlreadyRegistered);
    // The device gets its bound credential (the reply's Pin), as a sign-in with an OTP gives
    // one: a new connection of this device signs in again with it, without a new OTP.
    std::string token;
    if (!deviceId.empty()) {
        auto issued = IssueDeviceToken(env, created->value, *mob, deviceId);
        if (!issued) return Failed(env, "register", issued.error());
        token = *issued;
    }
    return SignIn(env, call, created->value, deviceId, *mob, token, "Registered successfully!");
}

// Google sign-up: the client sends the account id as LoginId (and as PIN, which is therefore no
// secret and is not stored). The reply's Pin is a device credential for automatic sign-in.
Answer RegisterWithAccount(Env& env, Call& call, const RegisterReqModel& req, const std::string& deviceId) {
    std::string loginId = Trimmed(req.LoginId);
    if (!IsToken(loginId, kMaxLoginId)) return Answer::Refuse("All fields are mandatory!");
    std::string email = Trimmed(req.Email);
    if (!IsEmail(email)) return Answer::Refuse("Invalid email address!");
    const auto& l = env.config.Limits;
    const AbuseLimits::Ask perConnection = env.PerConnection("sign-up", l.SignUpsPerConnection);
    const AbuseLimits::Ask perSource = env.PerSource("sign-up", l.SignUpsPerSource);
    if (env.limits.IsSpent(perConnection, env.Now()) || env.limits.IsSpent(perSource, env.Now()))
        return Answer::Refuse(msg::kTooManyTries);
    Referral referral;
    if (!Trimmed(req.ReferralCode).empty()) {
        Answer refusal;
        auto found = FindReferral(env, req.ReferralCode, refusal);
        if (!found) return refusal;
        referral = *found;
    }
    if (!env.Take({perConnection, perSource})) return Answer::Refuse(msg::kTooManyTries);
    // An outside account costs nothing to make, so the welcome bonus and the referrer's point
    // wait until the account proves a mobile number by OTP (EditProfile); the code is kept.
    NewUser user;
    user.LoginId = loginId;
    user.Email = email;
    user.UName = SanitiseName(req.UName, kMaxNameChars, "Player");
    user.ReferredBy = referral.code;
    user.ReferralPoints = env.config.ReferralPoints;
    user.Now = env.Now();
    auto created = env.storage.CreateUser(user);
    if (!created) return Failed(env, "register", created.error());
    // Knowing an account id proves nothing, so an existing account is never signed in here.
    if (!created->accepted())
        return Answer::Refuse("This account is already registered! Please login with your mobile number and OTP.");
    std::string token;
    if (!deviceId.empty()) {
        auto issued = IssueDeviceToken(env, created->value, loginId, deviceId);
        if (!issued) return Failed(env, "register", issued.error());
        token = *issued;
    }
    return SignIn(env, call, created->value, deviceId, loginId, token, "Registered successfully!");
}

}  // namespace

Answer GetOtp(Env& env, Call& call) {
    auto req = ReadRecord<OtpReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    // A sender past its message budget is refused before any storage work (IssueOtp counts).
    if (env.OtpSendSpent()) return RefuseIssue(OtpIssue::TooMany);
    auto mob = NormaliseMobile(req->MobNo);
    if (!mob) return Answer::Refuse(msg::kInvalidMobile);
    std::string name = Trimmed(req->UName);
    std::string pin = Trimmed(req->PIN);
    std::string referralText = Trimmed(req->ReferralCode);
    OtpPurpose purpose;
    if (req->OTPType) {
        auto type = json::EnumFromName<OtpType>(Trimmed(*req->OTPType));
        if (!type) return Answer::Refuse("Invalid OTP type!");
        purpose = *type == OtpType::Reg ? OtpPurpose::Reg : OtpPurpose::Login;
    } else {
        // The first registration request and the sign-in resend name no purpose: a request
        // carrying registration fields is a registration.
        purpose = !name.empty() || !referralText.empty() ? OtpPurpose::Reg : OtpPurpose::Login;
    }
    auto existing = env.storage.FindUserByMobile(*mob);
    if (!existing) return Failed(env, "getotp", existing.error());
    if (purpose == OtpPurpose::Reg) {
        if (*existing) return Answer::Refuse(msg::kAlreadyRegistered);
        // Fields present now are checked now, so a mistake shows before an SMS is spent.
        if (!name.empty() && !CleanName(name, kMaxNameChars)) return Answer::Refuse(msg::kInvalidName);
        if (!pin.empty() && !IsPin(pin)) return Answer::Refuse(msg::kInvalidPin);
        if (!referralText.empty()) {
            Answer refusal;
            if (!FindReferral(env, referralText, refusal)) return refusal;
        }
    } else {
        if (!*existing) return Answer::Refuse(msg::kNotRegistered);
        if (!(*existing)->IsActive) return Answer::Refuse(msg::kInactive);
    }
    if (auto issued = IssueOtp(env, *mob, purpose); issued != OtpIssue::Sent) return RefuseIssue(issued);
    return Answer::Ok(json::ToJson(OtpResModel{"", *mob}), "OTP sent successfully!");
}

Answer ValidateReferral(Env& env, Call& call) {
    auto map = ReadMap(call.data);
    if (!map) return Answer::Refuse(msg::kBadData);
    Answer refusal;
    if (!FindReferral(env, MapText(*map, "ReferralCode"), refusal)) return refusal;
    return Answer::Ok(nullptr, "Referral code applied successfully!");
}

Answer RegisterUser(Env& env, Call& call) {
    auto req = ReadRecord<RegisterReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    // A guessing sender is refused before any storage work.
    if (!Trimmed(req->MobNo).empty() && env.CodeFailuresSpent()) return Answer::Refuse(msg::kTooManyTries);
    auto deviceId = ReadDeviceId(req->DeviceId);
    if (!deviceId) return Answer::Refuse("Invalid device!");
    // The client sends RegisterType GOOGLE for both paths; the mobile number tells them apart.
    if (!Trimmed(req->MobNo).empty()) return RegisterWithMobile(env, call, *req, *deviceId);
    return RegisterWithAccount(env, call, *req, *deviceId);
}

Answer LoginUser(Env& env, Call& call) {
    auto req = ReadRecord<LoginReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto deviceId = ReadDeviceId(req->DeviceId);
    if (!deviceId) return Answer::Refuse("Invalid device!");
    std::string pin = Trimmed(req->Pin);
    std::string loginId = Trimmed(req->LoginId);
    if (env.CodeFailuresSpent()) return Answer::Refuse(msg::kTooManyTries);  // before any storage work

    if (Trimmed(req->MobNo).empty()) {
        // Automatic sign-in of a Google account: only its device credential signs it in.
        if (!IsToken(loginId, kMaxLoginId) || pin.empty() || deviceId->empty())
            return Answer::Refuse("Invalid Mobile No. or PIN!");
        auto user = env.storage.FindUserByLoginId(loginId);
        if (!user) return Failed(env, "login", user.error());
        if (!*user) return Answer::Refuse("Account not found! Please sign up.");
        if (!(*user)->IsActive) return Answer::Refuse(msg::kInactive);
        if (env.CodeFailuresSpent()) return Answer::Refuse(msg::kTooManyTries);
        auto credential = env.storage.FindDeviceCredential(loginId, *deviceId);
        if (!credential) return Failed(env, "login", credential.error());
        if (*credential && VerifyBound({loginId, *deviceId, pin}, (*credential)->CredentialHash)) {
            (void)env.storage.ResetDeviceCredentialFailures((*credential)->Id);
            return SignIn(env, call, **user, *deviceId, loginId, "", "Login successfully!");
        }
        // The login id and device id are no secret: wrong tries count against whoever sends
        // them (this connection and source), never against the owner's stored credential.
        env.CountCodeFailure();
        return Answer::Refuse("Session expired! Please login again.");
    }

    auto mob = NormaliseMobile(req->MobNo);
    if (!mob) return Answer::Refuse(msg::kInvalidMobile);
    auto user = env.storage.FindUserByMobile(*mob);
    if (!user) return Failed(env, "login", user.error());
    if (!*user) return Answer::Refuse(msg::kNotRegistered);
    if (!(*user)->IsActive) return Answer::Refuse(msg::kInactive);
    if (pin.empty()) return Answer::Refuse(msg::kInvalidOtp);

    if (env.CodeFailuresSpent()) return Answer::Refuse(msg::kTooManyTries);
    // 1. The device credential of an earlier sign-in on this device (automatic sign-in).
    std::optional<DeviceCredential> credential;
    if (!deviceId->empty()) {
        auto found = env.storage.FindDeviceCredential(*mob, *deviceId);
        if (!found) return Failed(env, "login", found.error());
        credential = std::move(*found);
        if (credential && VerifyBound({*mob, *deviceId, pin}, credential->CredentialHash)) {
            (void)env.storage.ResetDeviceCredentialFailures(credential->Id);
            return SignIn(env, call, **user, *deviceId, *mob, "", "Login successfully!");
        }
    }
    // 2. A fresh sign-in OTP; it becomes this device's credential (the client stores it as Pin).
    // A wrong code counts against the sender's connection and source (CheckOtp), so guessing
    // the credential through this path is limited the same way; the mobile number and device id
    // are known to strangers, so their failures never remove the owner's credential.
    auto check = CheckOtp(env, *mob, OtpPurpose::Login, pin);
    if (check != OtpCheck::Accepted) {
        if (check == OtpCheck::Missing && credential) {
            env.CountCodeFailure();
            return Answer::Refuse("Session expired! Please login again.");
        }
        return RefuseOtp(env, check);
    }
    if (!deviceId->empty()) {
        auto hash = HashBound({*mob, *deviceId, pin});
        if (!hash) return Failed(env, "login", hash.error());
        auto stored = env.storage.PutDeviceCredential({0, (*user)->UserId, *mob, *deviceId, *hash, 0, env.Now()});
        if (!stored) return Failed(env, "login", stored.error());
    }
    return SignIn(env, call, **user, *deviceId, *mob, "", "Login successfully!");
}

// The PIN is stored hashed, so it cannot be read back: a new PIN is made and sent to the
// registered number through the OTP channel, and the reply's Pin stays empty.
Answer RetrievePin(Env& env, Call& call) {
    auto req = ReadRecord<RetrievePinReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto mob = NormaliseMobile(req->MobNo);
    if (!mob) return Answer::Refuse(msg::kInvalidMobile);
    // Anyone may ask for anyone's number, and each reset costs a key derivation and a message:
    // the limits come before any of that work.
    const auto& l = env.config.Limits;
    const AbuseLimits::Ask overall{"pin-reset/all", l.PinResetOverall};
    if (env.limits.IsSpent(overall, env.Now())) return Answer::Refuse(msg::kBusy);
    // The sender's own limits first, so a spent sender adds no counter for yet another number.
    if (!env.Take({env.PerConnection("pin-reset", l.PinResetPerConnection), env.PerSource("pin-reset", l.PinResetPerSource),
                   {LimitKey("pin-reset/number", *mob), l.PinResetPerNumber}, overall}))
        return Answer::Refuse(msg::kTooManyTries);
    auto user = env.storage.FindUserByMobile(*mob);
    if (!user) return Failed(env, "retrievepin", user.error());
    if (!*user) return Answer::Refuse(msg::kNotRegistered);
    if (!(*user)->IsActive) return Answer::Refuse(msg::kInactive);
    auto pin = NewNumericCode(6);
    if (!pin) return Failed(env, "retrievepin", pin.error());
    std::unique_lock slot(env.limits.DerivationSlot(), std::try_to_lock);
    if (!slot.owns_lock()) return Answer::Refuse(msg::kBusy);
    auto hash = HashPin(*pin, env.config.PinHashIterations);
    slot.unlock();
    if (!hash) return Failed(env, "retrievepin", hash.error());
    auto stored = env.storage.SetPinHash((*user)->UserId, *hash);
    if (!stored) return Failed(env, "retrievepin", stored.error());
    auto sent = env.otp.Send(*mob, *pin, OtpPurpose::PinReset);
    if (!sent) {
        (void)env.storage.SetPinHash((*user)->UserId, (*user)->PinHash);  // the old PIN stays valid
        env.Log("retrievepin: delivery: " + sent.error());
        return Answer::Refuse("Could not send the PIN! Please try again later.");
    }
    return Answer::Ok(json::ToJson(RetrievePinResModel{""}), "A new PIN has been sent to your registered mobile number.");
}

Answer PinChange(Env& env, Call& call) {
    auto req = ReadRecord<ChangePinReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, req->UserId);
    if (!caller) return caller.refusal;
    const UserRecord& user = *caller.user;
    std::string current = Trimmed(req->CurrentPin);
    std::string next = Trimmed(req->NewPin);
    if (!IsPin(next)) return Answer::Refuse(msg::kInvalidPin);
    // An account made by Google sign-up has no PIN yet; its signed-in owner may set one.
    if (!user.PinHash.empty() && !VerifyPin(current, user.PinHash)) return Answer::Refuse("Current PIN is incorrect!");
    auto hash = HashPin(next, env.config.PinHashIterations);
    if (!hash) return Failed(env, "pinchange", hash.error());
    auto stored = env.storage.SetPinHash(user.UserId, *hash);
    if (!stored) return Failed(env, "pinchange", stored.error());
    // The client replaces its stored credential with {MobNo, Pin} from this reply, so Pin is a
    // new device credential for this number and device rather than the PIN itself.
    std::string token;
    if (!user.MobNo.empty() && !call.ctx.deviceId.empty()) {
        auto issued = IssueDeviceToken(env, user, user.MobNo, call.ctx.deviceId);
        if (!issued) return Failed(env, "pinchange", issued.error());
        token = *issued;
    }
    return Answer::Ok(json::ToJson(ChangePinResModel{token, user.MobNo, user.UserId}), "PIN changed successfully!");
}

Answer EditProfile(Env& env, Call& call) {
    auto req = ReadRecord<EditProfileReqModel>(call.data);
    if (!req) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, req->UserId, &req->Guid);
    if (!caller) return caller.refusal;
    const UserRecord& user = *caller.user;
    ProfileChange change;
    change.Now = env.Now();
    change.ReferralPoints = env.config.ReferralPoints;
    if (std::string name = Trimmed(req->UName); !name.empty()) {
        auto clean = CleanName(name, kMaxNameChars);
        if (!clean) return Answer::Refuse(msg::kInvalidName);
        change.UName = *clean;
    }
    if (std::string country = Trimmed(req->CountryId); !country.empty()) {
        if (!IsDigits(country, 1, 4)) return Answer::Refuse("Invalid country!");
        change.CountryId = country;
    }
    if (std::string pic = Trimmed(req->PPic); !pic.empty()) {
        if (!IsValidPicture(pic)) return Answer::Refuse("Invalid picture!");
        change.PPic = pic;
    }
    std::string mobile = user.MobNo;
    if (std::string text = Trimmed(req->MobNo); !text.empty()) {
        auto mob = NormaliseMobile(text);
        if (!mob) return Answer::Refuse("Please enter mobile no.");
        if (*mob != user.MobNo) {
            if (user.IsProfileLock) return Answer::Refuse("Mobile No. can't be changed!");
            // A number is taken only by whoever receives its OTP: without one, a code is sent to
            // the new number and the edit waits for it (sent again with "Otp").
            auto other = env.storage.FindUserByMobile(*mob);
            if (!other) return Failed(env, "editprofile", other.error());
            if (*other) return Answer::Refuse("Mobile No. is already registered with another account!");
            const std::string otp = Trimmed(req->Otp);
            if (otp.empty()) {
                if (auto issued = IssueOtp(env, *mob, OtpPurpose::Reg); issued != OtpIssue::Sent)
                    return RefuseIssue(issued);
                return Answer::Refuse(msg::kMobileOtpSent);
            }
            auto check = CheckOtp(env, *mob, OtpPurpose::Reg, otp);
            if (check != OtpCheck::Accepted) return RefuseOtp(env, check);
            change.MobNo = *mob;
            mobile = *mob;
        }
    }
    if (std::string text = Trimmed(req->ReferredBy); !text.empty()) {
        auto code = NormaliseReferralCode(text);
        if (!code) return Answer::Refuse(msg::kInvalidReferral);
        if (*code != user.ReferredBy) {
            // Set once: its points went to the referrer when it was given.
            if (user.IsProfileLock || !user.ReferredBy.empty()) return Answer::Refuse("Referral code can't be changed!");
            if (*code == user.ReferralCode) return Answer::Refuse("You can't use your own referral code!");
            Answer refusal;
            auto referral = FindReferral(env, *code, refusal);
            if (!referral) return refusal;
            change.ReferredBy = referral->code;
            change.ReferrerUserId = referral->ownerUserId;
        }
    }
    // Referral points of an account without a verified number wait for it (see the sign-up).
    if (mobile.empty()) change.ReferrerUserId.clear();
    // An outside-account sign-up gets its held-back welcome bonus and gives its referrer the
    // point when it proves its first mobile number.
    if (change.MobNo && user.MobNo.empty() && !user.LoginId.empty()) {
        change.WelcomeBonus = PaiseFromRupees(env.config.WelcomeBonus).value_or(0);
        if (change.ReferrerUserId.empty() && !user.ReferredBy.empty()) {
            Answer refusal;
            if (auto referral = FindReferral(env, user.ReferredBy, refusal)) change.ReferrerUserId = referral->ownerUserId;
        }
    }
    // A profile is complete, and locked, once it has a mobile number.
    if (!user.IsProfileLock && !mobile.empty()) change.IsProfileLock = true;
    auto updated = env.storage.UpdateProfile(user.UserId, change);
    if (!updated) return Failed(env, "editprofile", updated.error());
    if (updated->refusal == StorageRefusal::Conflict)
        return Answer::Refuse("Mobile No. is already registered with another account!");
    if (!updated->accepted()) return Answer::Refuse(msg::kUnauthorized);
    const UserRecord& u = updated->value;
    return Answer::Ok(json::ToJson(EditProfileResModel{u.UserId, u.UName, u.CountryId, u.PPic, u.ReferredBy, u.MobNo,
                                                       u.IsProfileLock}),
                      "Profile updated successfully!");
}

Answer GetProfile(Env& env, Call& call) {
    auto map = ReadMap(call.data);
    if (!map) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, MapText(*map, "UserId"), nullptr, AllowInactive::Yes);
    if (!caller) return caller.refusal;
    auto profile = LoadProfile(env, *caller.user);
    if (!profile) return Failed(env, "getprofile", profile.error());
    if (!caller.user->IsActive) {
        // The client signs a closed account out on this reply; the connection follows.
        call.ctx.SignOut();
        return Answer::Ok(json::ToJson(*profile), "Your account has been deactivated! Please contact support.");
    }
    return Answer::Ok(json::ToJson(*profile));
}

Answer UpdateFcmToken(Env& env, Call& call) {
    auto map = ReadMap(call.data);
    if (!map) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, MapText(*map, "UserId"));
    if (!caller) return caller.refusal;
    std::string token = MapText(*map, "DeviceToken");
    if (!IsToken(token, kMaxPushToken)) return Answer::Refuse("Invalid push token!");
    auto deviceId = ReadDeviceId(MapText(*map, "DeviceId"));
    if (!deviceId) return Answer::Refuse("Invalid device!");
    std::string device = deviceId->empty() ? call.ctx.deviceId : *deviceId;
    auto stored = env.storage.SetFcmToken(caller.user->UserId, device, token, env.Now());
    if (!stored) return Failed(env, "updatefcmtoken", stored.error());
    return Answer::Ok();
}

Answer UpdateUserPeer(Env& env, Call& call) {
    auto map = ReadMap(call.data);
    if (!map) return Answer::Refuse(msg::kBadData);
    auto caller = Authorize(env, call.ctx, MapText(*map, "UserId"));
    if (!caller) return caller.refusal;
    std::string flag = MapText(*map, "IsLogout");
    bool isLogout = false;
    if (json::EqualsIgnoreCase(flag, "true")) isLogout = true;
    else if (!json::EqualsIgnoreCase(flag, "false")) return Answer::Refuse(msg::kBadData);
    auto stored = env.storage.SetUserPeer(caller.user->UserId, call.ctx.connectionId, isLogout, env.Now());
    if (!stored) return Failed(env, "updateuserpeer", stored.error());
    if (isLogout) call.ctx.SignOut();
    return Answer::Ok();
}

}  // namespace ludo::server::rpc
