#pragma once
// Account records that the client keeps in its stored preferences and the back end sends:
// the credentials, the signed-in profile, the app configuration, banners and gifts.
// Texts the app treats as "absent or empty" alike are plain strings with an empty default.
#include <string>

#include "core/json/Json.h"
#include "core/wire/AccountEnums.h"

namespace ludo {

// The stored credentials ("pk_user_cred") and the "loginuser" request. For an OTP sign-in
// `Pin` carries the one-time password. Holds a PIN: store it only in the secret store.
struct LoginReqModel {
    std::string MobNo;
    std::string LoginId;
    std::string Pin;
    std::string DeviceId;
    std::string DeviceToken;
};
LUDO_RECORD(LoginReqModel, MobNo, LoginId, Pin, DeviceId, DeviceToken)

// The signed-in user's profile ("pk_user_profile"), the reply of "loginuser", "registeruser"
// and "getprofile". A fresh record is the offline guest profile. Holds a PIN: store it only
// in the secret store.
struct UserProfileModel {
    std::string Guid;
    std::string LoginId;
    std::string Pin;
    std::string PPic;  // a built-in picture name (6 characters or fewer) or a picture address
    std::string UName = "Guest";
    std::string UserId = "1";
    std::string MobNo;
    std::string Email;
    std::string ReferredBy;
    bool IsProfileLock = false;
    std::string CountryId = "0";
    std::string Earnings = "0";
    double Coins = 0;  // the balance, in rupees
    std::string GWon = "0";
    std::string WinR = "0%";
    std::string TwoPWin = "0";
    std::string FourPWin = "0";
    std::string PvtTblWin = "0";
    bool IsKYC = false;
    UserType userType = UserType::Guest;
    std::string RefferCode;  // the user's own referral code
    bool IsActive = false;
};
LUDO_RECORD(UserProfileModel, Guid, LoginId, Pin, PPic, UName, UserId, MobNo, Email, ReferredBy, IsProfileLock,
            CountryId, Earnings, Coins, GWon, WinR, TwoPWin, FourPWin, PvtTblWin, IsKYC, userType, RefferCode,
            IsActive)

// App configuration sent by the back end ("getcontactusdata", stored as "contact_us_data").
// A fresh record (nothing received yet) has every link empty and the money features off.
struct ContactModel {
    std::string Email;
    std::string Facebook;
    std::string Twitter;
    std::string Instagram;
    std::string YouTube;
    std::string Messenger;
    std::string Telegram;
    std::string WhatsApp;
    std::string SupportContact;
    std::string TermsUrl;
    std::string PrivacyPolicyUrl;
    std::string BaseUrl;  // base of the KYC and picture posts and of uploaded pictures
    std::string GameRuleUrl;
    bool IsActive = false;  // shop, withdrawals and leaderboards are offered
    std::string Website;
    std::string ShareLink;
    std::string BrandName;
    std::string TeamInfo;
    double BonusAmt = 0;  // sign-up bonus, in rupees
};
LUDO_RECORD(ContactModel, Email, Facebook, Twitter, Instagram, YouTube, Messenger, Telegram, WhatsApp,
            SupportContact, TermsUrl, PrivacyPolicyUrl, BaseUrl, GameRuleUrl, IsActive, Website, ShareLink,
            BrandName, TeamInfo, BonusAmt)

// One lobby banner ("banner_list", stored as "Banner_Data").
struct BannerDataModel {
    std::string Id;
    std::string Url;
    std::string Img;
};
LUDO_RECORD(BannerDataModel, Id, Url, Img)

// One gift that can be claimed ("giftlist", stored as "pk_gift_list").
struct GiftModel {
    std::string Id;
    std::string Name;
    std::string Pic;   // picture address
    std::string Cost;  // a whole number of coins
};
LUDO_RECORD(GiftModel, Id, Name, Pic, Cost)

}  // namespace ludo
