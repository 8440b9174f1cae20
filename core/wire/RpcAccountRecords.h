#pragma once
// Request and reply records of the account RPCs: OTP, registration, PIN retrieval and change,
// profile editing and the win history of the profile.
#include <optional>
#include <string>
#include <string_view>

#include "core/json/Json.h"
#include "core/wire/AccountEnums.h"

namespace ludo {

// "getotp" request. Only the fields a flow fills are meaningful: a sign-in sends `MobNo` and
// `OTPType` "Login", a registration `MobNo`, `UName`, `PIN`, `ReferralCode`, a resend less.
struct OtpReqModel {
    std::string MobNo;
    std::string UName;
    std::string PIN;
    std::string ReferralCode;
    // The OtpType member name ("Reg" or "Login"); null when the flow sends none, which a
    // server must tell apart from a named purpose.
    std::optional<std::string> OTPType;
};
LUDO_RECORD(OtpReqModel, MobNo, UName, PIN, ReferralCode, OTPType)

// "getotp" and "getwithdrawotp" reply.
struct OtpResModel {
    std::string Otp;
    std::string MobileNo;
};
LUDO_RECORD(OtpResModel, Otp, MobileNo)

// "registeruser" request. A Google sign-up sends the account id as `LoginId` and `PIN`.
struct RegisterReqModel {
    std::string MobNo;
    std::string Email;
    std::string LoginId;
    std::string UName;
    std::string PIN;
    std::string Otp;
    std::string DeviceId;
    std::string DeviceToken;
    std::string ReferralCode;
    REGISTER_TYPE RegisterType = REGISTER_TYPE::GOOGLE;
};
LUDO_RECORD(RegisterReqModel, MobNo, Email, LoginId, UName, PIN, Otp, DeviceId, DeviceToken, ReferralCode,
            RegisterType)

// "retrievepin" request and reply.
struct RetrievePinReqModel {
    std::string MobNo;
};
LUDO_RECORD(RetrievePinReqModel, MobNo)

struct RetrievePinResModel {
    std::string Pin;
};
LUDO_RECORD(RetrievePinResModel, Pin)

// "editprofileguid" request; `Guid` is the stored profile's. `Otp` is the code sent to a new
// `MobNo` (empty: none yet; the server then sends one and refuses with kEditProfileOtpSent).
struct EditProfileReqModel {
    std::string Guid;
    std::string UserId;
    std::string UName;
    std::string CountryId;
    std::string PPic;
    std::string ReferredBy;
    std::string MobNo;
    std::string Otp;
};
LUDO_RECORD(EditProfileReqModel, Guid, UserId, UName, CountryId, PPic, ReferredBy, MobNo, Otp)

// The refusal of an edit that sets a new mobile number without its code: a code went to that
// number, and the same edit sent again with it in `Otp` takes the number.
inline constexpr std::string_view kEditProfileOtpSent =
    "OTP sent to the new mobile number! Enter it to confirm the change.";

// "editprofileguid" reply. An empty text means "not changed": the stored profile keeps its
// value for it.
struct EditProfileResModel {
    std::string UserId;
    std::string UName;
    std::string CountryId;
    std::string PPic;
    std::string ReferredBy;
    std::string MobNo;
    bool IsProfileLock = false;
};
LUDO_RECORD(EditProfileResModel, UserId, UName, CountryId, PPic, ReferredBy, MobNo, IsProfileLock)

// "pinchange" request and reply.
struct ChangePinReqModel {
    std::string UserId;
    std::string CurrentPin;
    std::string NewPin;
};
LUDO_RECORD(ChangePinReqModel, UserId, CurrentPin, NewPin)

struct ChangePinResModel {
    std::string Pin;
    std::string MobNo;
    std::string UserId;
};
LUDO_RECORD(ChangePinResModel, Pin, MobNo, UserId)

// One row of "getgamewindetails" (a finished match of the user); texts as the server formats them.
struct GameDetails {
    std::string Game;
    std::string UserId;
    std::string Bet;
    std::string WinRank;
    std::string WinAmt;
    std::string Date;
    std::string WinDate;
};
LUDO_RECORD(GameDetails, Game, UserId, Bet, WinRank, WinAmt, Date, WinDate)

}  // namespace ludo
