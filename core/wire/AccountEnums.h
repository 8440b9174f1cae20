#pragma once
// Enumerations of the account, wallet and settings records. Each is an integer enum whose
// members keep the names the back end uses; records write them by name unless a field says
// it carries the number (preferences store EnableStatus as 0/1).
#include "core/json/Json.h"

namespace ludo {

// Kind of the signed-in profile; a guest plays offline only.
enum class UserType : int { Guest = 0, Registered = 1 };
LUDO_ENUM(UserType, Guest, Registered)

// A stored on/off preference: only ENABLE (1) reads as on.
enum class EnableStatus : int { DISABLE = 0, ENABLE = 1 };
LUDO_ENUM(EnableStatus, DISABLE, ENABLE)

// Purpose of a "getotp" request, sent as the member's name in OtpReqModel::OTPType.
enum class OtpType : int { Reg = 0, Login = 1 };
LUDO_ENUM(OtpType, Reg, Login)

// How a "registeruser" account was made (RegisterReqModel::RegisterType, by name).
enum class REGISTER_TYPE : int { GOOGLE = 0, FACEBOOK = 1 };
LUDO_ENUM(REGISTER_TYPE, GOOGLE, FACEBOOK)

// Which wins "getgamewindetails" lists, sent as the member's name under "WinType".
enum class GameWinType : int { TWO_PLAYER = 0, FOUR_PLAYER = 1, PRIVATE = 2 };
LUDO_ENUM(GameWinType, TWO_PLAYER, FOUR_PLAYER, PRIVATE)

// Withdrawal method, sent as the member's name in WithdrawAmountReqModel::Type.
enum class WD_TYPE : int { PAYTM = 0, UPI = 1, BANK = 2 };
LUDO_ENUM(WD_TYPE, PAYTM, UPI, BANK)

// Leaderboard period, sent as the member's name under "Time".
enum class LEADERBOARD_PERIOD : int { CurrentMonth = 0, LastMonth = 1, All = 2, Month = 3, Daily = 4 };
LUDO_ENUM(LEADERBOARD_PERIOD, CurrentMonth, LastMonth, All, Month, Daily)

// The picture being picked for the KYC documents or the profile.
enum class UploadType : int { PAN_CARD = 0, ADHAAR_CARD_FRONT = 1, ADHAAR_CARD_BACK = 2, PROFILE = 3 };
LUDO_ENUM(UploadType, PAN_CARD, ADHAAR_CARD_FRONT, ADHAAR_CARD_BACK, PROFILE)

}  // namespace ludo
