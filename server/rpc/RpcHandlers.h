#pragma once
// Internal to the RPC service: what every handler gets, what it answers, the shared checks, and
// the handler of each catalogue name (one .cpp per group: account, wallet, lobby, boards).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/Json.h"
#include "core/wire/RpcRecords.h"
#include "server/ServerConfig.h"
#include "server/rpc/AbuseLimits.h"
#include "server/rpc/ConnectionContext.h"
#include "server/rpc/OtpSender.h"
#include "server/rpc/RpcService.h"
#include "server/storage/Storage.h"

namespace ludo::server::rpc {

// The texts users see in a refusal toast.
namespace msg {
inline constexpr std::string_view kUnauthorized = "Unauthorized request!";
inline constexpr std::string_view kSignInFirst = "Please login first!";
inline constexpr std::string_view kInactive = "Your account is inactive! Please contact support.";
inline constexpr std::string_view kFailed = "Something went wrong! Please try again.";
inline constexpr std::string_view kBadData = "Invalid request data!";
inline constexpr std::string_view kInvalidMobile = "Invalid Mobile No.!";
inline constexpr std::string_view kInvalidOtp = "Invalid OTP!";
inline constexpr std::string_view kOtpExpired = "OTP has expired! Please request a new one.";
inline constexpr std::string_view kOtpUsed = "OTP not found or already used! Please request a new one.";
inline constexpr std::string_view kOtpLocked = "Too many wrong attempts! Please request a new OTP.";
inline constexpr std::string_view kOtpNotSent = "Could not send the OTP! Please try again later.";
inline constexpr std::string_view kOtpTooMany = "Too many OTP requests! Please try again in an hour.";
inline constexpr std::string_view kNotRegistered = "Mobile No. is not registered! Please register first.";
inline constexpr std::string_view kAlreadyRegistered = "Mobile No. is already registered! Please login.";
inline constexpr std::string_view kInvalidReferral = "Invalid referral code!";
inline constexpr std::string_view kInvalidName = "Invalid user name! Use 1 to 30 characters.";
inline constexpr std::string_view kInvalidPin = "Pin must be of 6 digits!";
inline constexpr std::string_view kInsufficientCoins = "Insufficient coin to play game!";
inline constexpr std::string_view kInvalidRoomCode = "Invalid room code!";
inline constexpr std::string_view kTooManyTries = "Too many attempts! Please try again later.";
inline constexpr std::string_view kMobileOtpSent = kEditProfileOtpSent;  // the client waits for it
inline constexpr std::string_view kBusy = "Server is busy! Please try again later.";
}  // namespace msg

struct Env {
    Storage& storage;
    const ServerConfig& config;
    OtpSender& otp;
    const RpcServiceOptions& options;
    AbuseLimits& limits;
    const ConnectionContext& ctx;  // the connection the request came on

    UnixSeconds Now() const;
    void Log(std::string_view text) const;

    // Limit keys of this request's connection and source address (empty when unknown).
    AbuseLimits::Ask PerConnection(std::string_view kind, RateLimit limit) const;
    AbuseLimits::Ask PerSource(std::string_view kind, RateLimit limit) const;
    // True, and counted in all, when every limit has room.
    bool Take(const std::vector<AbuseLimits::Ask>& asks) const;
    // Wrong codes: spent for this connection or source, and counting one more.
    bool CodeFailuresSpent() const;
    void CountCodeFailure() const;
    // OTP messages: spent for this connection or source.
    bool OtpSendSpent() const;
};

struct Call {
    ConnectionContext& ctx;
    const std::string& method;  // as the client wrote it
    const json::Json& data;
};

struct Answer {
    bool Status = false;
    std::string Message;
    json::Json Data;     // null when the reply carries none
    std::string Method;  // reply name when it differs from the request's
    std::vector<BaseDataModel> Pushes;

    static Answer Ok(json::Json data = nullptr, std::string_view message = {});
    static Answer Refuse(std::string_view message);
};

using Handler = Answer (*)(Env&, Call&);

// A store failure: logged with its cause, answered with the generic text.
Answer Failed(Env& env, std::string_view where, const std::string& error);

// ---- reading requests ----
// A text map (null reads as the empty map); values must be texts (numbers read as their text).
Result<RpcMap> ReadMap(const json::Json& data);
// The trimmed value of a key, empty when missing.
std::string MapText(const RpcMap& map, std::string_view key);
template <class T>
Result<T> ReadRecord(const json::Json& data) {
    if (!data.is_object()) return MakeError("expected an object");
    return json::FromJson<T>(data);
}

// ---- who is asking ----
struct Caller {
    std::optional<UserRecord> user;
    Answer refusal;
    explicit operator bool() const { return user.has_value(); }
};
enum class AllowInactive { No, Yes };
// The signed-in user, provided `namedUserId` (and `namedGuid`, when given) name exactly that user.
Caller Authorize(Env& env, const ConnectionContext& ctx, std::string_view namedUserId,
                 const std::string* namedGuid = nullptr, AllowInactive allowInactive = AllowInactive::No);
// A map request naming its user under "UserId": reads the map into `map`, then Authorize.
Caller AuthorizeMap(Env& env, Call& call, RpcMap& map);
// The same for requests that name no user: only a sign-in is needed.
Caller AuthorizeSelf(Env& env, const ConnectionContext& ctx);

// ---- one-time passwords ----
enum class OtpCheck { Accepted, Missing, Expired, Wrong, Locked, Throttled, StoreFailed };
enum class OtpIssue { Sent, TooMany, Busy, Failed };
// Makes, stores (hashed) and sends a new code; refuses past Otp.MaxPerHour codes in an hour and
// past the message limits per connection, source, number and day, and overall.
OtpIssue IssueOtp(Env& env, const std::string& mobNo, OtpPurpose purpose);
Answer RefuseIssue(OtpIssue issue);
OtpCheck CheckOtp(Env& env, const std::string& mobNo, OtpPurpose purpose, std::string_view code);
Answer RefuseOtp(Env& env, OtpCheck check);

// ---- reply records ----
UserProfileModel ProfileOf(const UserRecord& user, const GameStats& stats);
Result<UserProfileModel> LoadProfile(Env& env, const UserRecord& user);
UserCoinBalanceResModel BalanceOf(const UserRecord& user, const ServerConfig& config);
WithdrawHistoryModel HistoryOf(const WithdrawalRecord& row);
BaseDataModel MakeReplyEnvelope(std::string method, bool status, std::string message, json::Json data);
// The banner list as a push, or nothing when there are none (or they could not be read).
std::optional<BaseDataModel> BannerPush(Env& env);

// "yyyy-MM-dd HH:mm:ss" in UTC; empty for 0.
std::string FormatTime(UnixSeconds time);

// ---- handlers by catalogue name ----
Answer GetOtp(Env&, Call&);
Answer ValidateReferral(Env&, Call&);
Answer RegisterUser(Env&, Call&);
Answer LoginUser(Env&, Call&);
Answer RetrievePin(Env&, Call&);
Answer PinChange(Env&, Call&);
Answer EditProfile(Env&, Call&);
Answer GetProfile(Env&, Call&);
Answer UpdateFcmToken(Env&, Call&);
Answer UpdateUserPeer(Env&, Call&);

Answer GetUserCoinBalance(Env&, Call&);
Answer GetWithdrawOtp(Env&, Call&);
Answer WithdrawAmount(Env&, Call&);
Answer WithdrawCancel(Env&, Call&);
Answer WithdrawalList(Env&, Call&);
Answer GetKycData(Env&, Call&);
Answer GetKycUploadToken(Env&, Call&);
Answer ShopPlanList(Env&, Call&);
Answer GiftList(Env&, Call&);
Answer ClaimGift(Env&, Call&);

Answer GetOnlineGameBetList(Env&, Call&);
Answer CreatePvtTable(Env&, Call&);
Answer JoinPvtTable(Env&, Call&);
Answer GetPvtTable(Env&, Call&);
Answer CurrentGame(Env&, Call&);
Answer GetGameInfo(Env&, Call&);
Answer GetOnlinePlayers(Env&, Call&);
Answer Notice(Env&, Call&);
Answer LeaderboardRules(Env&, Call&);
Answer GameRules(Env&, Call&);
Answer GetContactUsData(Env&, Call&);
Answer CheckForUpdate(Env&, Call&);
Answer BannerList(Env&, Call&);

Answer GetLeaderboardList(Env&, Call&);
Answer GetLeaderboardPrevious(Env&, Call&);
Answer GetWinLeaderboardList(Env&, Call&);
Answer GetGameWinDetails(Env&, Call&);

}  // namespace ludo::server::rpc
