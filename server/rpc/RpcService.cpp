/*
 * Turns an RPC request into a reply envelope and holds the checks that handlers share.
 * RpcService::Handle builds an Env, looks the method up in kRoutes, runs the handler and wraps its
 * Answer with the ids of the request. Authorize and its wrappers tie a request to the user signed
 * in on its connection. IssueOtp has to store a code before CheckOtp can accept it. Both use rate
 * counters held in the service's limits_, which carry over from one request to the next.
 */
#include "server/rpc/RpcService.h"

#include <chrono>
#include <ctime>
#include <exception>

#include "server/rpc/RpcHandlers.h"
#include "server/rpc/Secrets.h"
#include "server/rpc/Validation.h"

namespace ludo::server {

namespace rpc {

// A supplied clock replaces the system one for whatever calls Now, including OTP expiry and the
// rate limits.
UnixSeconds Env::Now() const {
    if (options.now) return options.now();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Without a log callback the text is dropped, so callers need no test of their own.
void Env::Log(std::string_view text) const {
    if (options.log) options.log(text);
}

// The kind is part of the key, so "otp-sent" and "code-failures" are counted apart. It must be
// spelled alike where a counter is checked and where it is charged.
AbuseLimits::Ask Env::PerConnection(std::string_view kind, RateLimit limit) const {
    return {LimitKey(std::string(kind) + "/connection", ctx.connectionId), limit};
}

// Keyed by remote address, so the count goes on when a client reconnects under a new connectionId.
AbuseLimits::Ask Env::PerSource(std::string_view kind, RateLimit limit) const {
    return {LimitKey(std::string(kind) + "/source", ctx.remoteAddress), limit};
}

bool Env::Take(const std::vector<AbuseLimits::Ask>& asks) const { return limits.TakeAll(asks, Now()); }

// One spent counter is enough to stop the caller. The keys and limits must match those in
// CountCodeFailure.
bool Env::CodeFailuresSpent() const {
    const auto& l = config.Limits;
    return limits.IsSpent(PerConnection("code-failures", l.CodeFailuresPerConnection), Now()) ||
           limits.IsSpent(PerSource("code-failures", l.CodeFailuresPerSource), Now());
}

// Looks at two of the counters IssueOtp charges. The daily limit per number and the overall limit
// are not covered here.
bool Env::OtpSendSpent() const {
    const auto& l = config.Limits;
    return limits.IsSpent(PerConnection("otp-sent", l.OtpPerConnection), Now()) ||
           limits.IsSpent(PerSource("otp-sent", l.OtpPerSource), Now());
}

// CheckOtp calls this for a wrong or malformed code, but not for a missing or expired one.
void Env::CountCodeFailure() const {
    const auto& l = config.Limits;
    limits.Add(PerConnection("code-failures", l.CodeFailuresPerConnection), Now());
    limits.Add(PerSource("code-failures", l.CodeFailuresPerSource), Now());
}

Answer Answer::Ok(json::Json data, std::string_view message) {
    Answer a;
    a.Status = true;
    a.Data = std::move(data);
    a.Message = message;
    return a;
}

Answer Answer::Refuse(std::string_view message) {
    Answer a;
    a.Message = message;
    return a;
}

// The detail goes to the log under the given tag, while the client gets one general text that
// reveals nothing of the storage error.
Answer Failed(Env& env, std::string_view where, const std::string& error) {
    env.Log(std::string(where) + ": " + error);
    return Answer::Refuse(msg::kFailed);
}

// Null becomes an empty map, so a request without a body goes on to the user check; an array or a
// bare text is an error.
Result<RpcMap> ReadMap(const json::Json& data) {
    if (data.is_null()) return RpcMap{};
    if (!data.is_object()) return MakeError("expected an object of texts");
    return json::FromJson<RpcMap>(data);
}

// A missing key and a blank value both give empty text, so callers cannot tell them apart.
std::string MapText(const RpcMap& map, std::string_view key) {
    const std::string* value = FindRpcMapValue(map, key);
    return value ? Trimmed(*value) : std::string();
}

// Decides whether a request may act as the user it names. Sign-in and id are checked before the
// storage read, the guid and the active flag after it. A failing path sets refusal and leaves user
// unset.
Caller Authorize(Env& env, const ConnectionContext& ctx, std::string_view namedUserId, const std::string* namedGuid,
                 AllowInactive allowInactive) {
    Caller caller;
    if (!ctx.IsSignedIn()) {
        caller.refusal = Answer::Refuse(msg::kSignInFirst);
        return caller;
    }
    // The named id is only compared. The lookup below uses ctx.userId, so text from the request
    // does not choose the record.
    if (Trimmed(namedUserId) != ctx.userId) {
        env.Log("refused: a request on connection " + ctx.connectionId + " names another user");
        caller.refusal = Answer::Refuse(msg::kUnauthorized);
        return caller;
    }
    // The record is loaded for each request, so an account deactivated after sign-in is refused
    // without waiting for the connection to end.
    auto user = env.storage.FindUserById(ctx.userId);
    if (!user) {
        caller.refusal = Failed(env, "load user", user.error());
        return caller;
    }
    if (!*user) {
        caller.refusal = Answer::Refuse(msg::kUnauthorized);
        return caller;
    }
    // A null namedGuid skips this check; otherwise case and outer spaces are ignored.
    if (namedGuid && !json::EqualsIgnoreCase(Trimmed(*namedGuid), (*user)->Guid)) {
        env.Log("refused: a request on connection " + ctx.connectionId + " names another account guid");
        caller.refusal = Answer::Refuse(msg::kUnauthorized);
        return caller;
    }
    if (!(*user)->IsActive && allowInactive == AllowInactive::No) {
        caller.refusal = Answer::Refuse(msg::kInactive);
        return caller;
    }
    caller.user = std::move(**user);
    return caller;
}

// The map is filled before the user check, so it can hold data even when the caller is refused.
Caller AuthorizeMap(Env& env, Call& call, RpcMap& map) {
    auto read = ReadMap(call.data);
    if (!read) {
        Caller none;
        none.refusal = Answer::Refuse(msg::kBadData);
        return none;
    }
    map = std::move(*read);
    return Authorize(env, call.ctx, MapText(map, "UserId"));
}

// The id is compared with itself here, but the sign-in, existence and active checks still apply.
Caller AuthorizeSelf(Env& env, const ConnectionContext& ctx) { return Authorize(env, ctx, ctx.userId); }

OtpIssue IssueOtp(Env& env, const std::string& mobNo, OtpPurpose purpose) {
    constexpr UnixSeconds kWindow = 3600;
    UnixSeconds now = env.Now();
    auto previous = env.storage.GetOtp(mobNo, purpose);
    if (!previous) {
        env.Log("otp: " + previous.error());
        return OtpIssue::Failed;
    }
    UnixSeconds windowStart = now;
    int issued = 0;
    // The hourly count restarts once 3600 seconds have passed since WindowStart. With a start of
    // 1000, a request at 4599 still adds to the old count, and one at 4600 opens a new window with
    // none issued.
    if (*previous && now - (*previous)->WindowStart < kWindow) {
        windowStart = (*previous)->WindowStart;
        issued = (*previous)->IssuedInWindow;
    }
    // This comes before Take, so a number over its hourly count does not use up the shared
    // allowances.
    if (issued >= env.config.Otp.MaxPerHour) return OtpIssue::TooMany;
    const auto& l = env.config.Limits;
    const AbuseLimits::Ask overall{"otp-sent/all", l.OtpOverall};
    // The overall limit is tested by itself first so that it can be reported as Busy; inside Take
    // it could not be told apart from the caller's own limits.
    if (env.limits.IsSpent(overall, now)) return OtpIssue::Busy;
    if (!env.Take({env.PerConnection("otp-sent", l.OtpPerConnection), env.PerSource("otp-sent", l.OtpPerSource),
                   {LimitKey("otp-sent/number-day", mobNo), l.OtpPerNumberDaily}, overall}))
        return OtpIssue::TooMany;
    auto code = NewNumericCode(4);
    // The hash covers number, purpose and code, so a code does not fit another number or purpose.
    // CheckOtp must pass the same parts in the same order. A failed code carries its error on, so
    // one test covers both steps.
    auto hash = code ? HashBound({mobNo, OtpPurposeName(purpose), *code}) : Result<std::string>(Error{code.error()});
    if (!hash) {
        env.Log("otp: " + hash.error());
        return OtpIssue::Failed;
    }
    // Stored before sending, so the code can be checked as soon as it arrives. Attempts start at
    // 0. With now 1000 and a TtlSeconds of 300 it expires at 1300, and CheckOtp already refuses it
    // at that second.
    auto stored = env.storage.PutOtp({mobNo, purpose, *hash, now + env.config.Otp.TtlSeconds, 0, now, windowStart, issued + 1});
    if (!stored) {
        env.Log("otp: " + stored.error());
        return OtpIssue::Failed;
    }
    auto sent = env.otp.Send(mobNo, *code, purpose);
    // An undelivered code is voided. What Take charged is not given back here, so failed sends
    // still count.
    if (!sent) {
        (void)env.storage.VoidOtp(mobNo, purpose);
        env.Log("otp delivery: " + sent.error());
        return OtpIssue::Failed;
    }
    return OtpIssue::Sent;
}

Answer RefuseIssue(OtpIssue issue) {
    switch (issue) {
        case OtpIssue::TooMany: return Answer::Refuse(msg::kOtpTooMany);
        case OtpIssue::Busy: return Answer::Refuse(msg::kBusy);
        case OtpIssue::Sent:
        case OtpIssue::Failed: break;
    }
    return Answer::Refuse(msg::kOtpNotSent);
}

OtpCheck CheckOtp(Env& env, const std::string& mobNo, OtpPurpose purpose, std::string_view code) {
    // A connection or source that keeps guessing is stopped before it reaches anyone's code.
    if (env.CodeFailuresSpent()) return OtpCheck::Throttled;
    auto record = env.storage.GetOtp(mobNo, purpose);
    if (!record) {
        env.Log("otp: " + record.error());
        return OtpCheck::StoreFailed;
    }
    // A record with an empty hash is treated like no record at all.
    if (!*record || (*record)->CodeHash.empty()) return OtpCheck::Missing;
    const OtpRecord& otp = **record;
    if (otp.ExpiresAt <= env.Now()) {
        (void)env.storage.VoidOtp(mobNo, purpose);
        return OtpCheck::Expired;
    }
    const int maxAttempts = env.config.Otp.MaxAttempts;
    if (otp.Attempts >= maxAttempts) {
        (void)env.storage.VoidOtp(mobNo, purpose);
        return OtpCheck::Locked;
    }
    // A code that is not exactly four digits fails without hashing, yet counts as a wrong guess
    // like any other.
    if (!IsDigits(code, 4, 4) || !VerifyBound({mobNo, OtpPurposeName(purpose), code}, otp.CodeHash)) {
        env.CountCodeFailure();
        auto tries = env.storage.CountOtpFailure(mobNo, purpose);
        if (!tries) {
            env.Log("otp: " + tries.error());
            return OtpCheck::StoreFailed;
        }
        // The updated count is tested at once. With MaxAttempts 3, the third wrong code gives 3 >=
        // 3, so the code is voided and the answer is Locked rather than Wrong.
        if (*tries >= maxAttempts) {
            (void)env.storage.VoidOtp(mobNo, purpose);
            return OtpCheck::Locked;
        }
        return OtpCheck::Wrong;
    }
    // Only the one caller whose delete removed the row may use the code.
    auto taken = env.storage.TakeOtp(mobNo, purpose, otp.CodeHash);
    if (!taken) {
        env.Log("otp: " + taken.error());
        return OtpCheck::StoreFailed;
    }
    // False means that the row was already gone, for instance because a parallel request used the
    // same code first.
    return *taken ? OtpCheck::Accepted : OtpCheck::Missing;
}

Answer RefuseOtp(Env& env, OtpCheck check) {
    switch (check) {
        case OtpCheck::Accepted: break;
        case OtpCheck::Missing: return Answer::Refuse(msg::kOtpUsed);
        case OtpCheck::Expired: return Answer::Refuse(msg::kOtpExpired);
        case OtpCheck::Wrong: return Answer::Refuse(msg::kInvalidOtp);
        case OtpCheck::Locked: return Answer::Refuse(msg::kOtpLocked);
        case OtpCheck::Throttled: return Answer::Refuse(msg::kTooManyTries);
        case OtpCheck::StoreFailed: return Answer::Refuse(msg::kFailed);
    }
    // Reached when a caller asks for the refusal of an accepted code; it still refuses, so the
    // mistake does not read as success.
    env.Log("otp: refusal asked for an accepted code");
    return Answer::Refuse(msg::kFailed);
}

UserProfileModel ProfileOf(const UserRecord& user, const GameStats& stats) {
    UserProfileModel p;
    p.Guid = user.Guid;
    p.LoginId = user.LoginId;
    p.Pin = "";  // never sent back: the server keeps only its hash
    p.PPic = user.PPic;
    p.UName = user.UName;
    p.UserId = user.UserId;
    p.MobNo = user.MobNo;
    p.Email = user.Email;
    p.ReferredBy = user.ReferredBy;
    p.IsProfileLock = user.IsProfileLock;
    p.CountryId = user.CountryId;
    p.Earnings = PaiseText(stats.Earnings);
    p.Coins = RupeesFromPaise(user.TotalCoins());
    p.GWon = std::to_string(stats.Won);
    // Adding half of Played rounds to the nearest percent: 2 won of 3 gives (200 + 1) / 3 = 67.
    // With no games played the rate is 0, which also avoids dividing by zero.
    p.WinR = std::to_string(stats.Played > 0 ? (stats.Won * 100 + stats.Played / 2) / stats.Played : 0);
    p.TwoPWin = std::to_string(stats.TwoPWin);
    p.FourPWin = std::to_string(stats.FourPWin);
    p.PvtTblWin = std::to_string(stats.PvtTblWin);
    p.IsKYC = user.IsKYC;
    p.userType = UserType::Registered;
    p.RefferCode = user.ReferralCode;
    p.IsActive = user.IsActive;
    return p;
}

Result<UserProfileModel> LoadProfile(Env& env, const UserRecord& user) {
    auto stats = env.storage.GetGameStats(user.UserId);
    if (!stats) return Error{stats.error()};
    return ProfileOf(user, *stats);
}

// Coin amounts are converted from paise to rupees, while the withdrawal settings are copied as
// configured.
UserCoinBalanceResModel BalanceOf(const UserRecord& user, const ServerConfig& config) {
    const auto& w = config.Withdrawal;
    UserCoinBalanceResModel b;
    b.UserId = user.UserId;
    b.Coins = RupeesFromPaise(user.TotalCoins());
    b.DepositeCoin = RupeesFromPaise(user.DepositCoins);
    b.WinCoin = RupeesFromPaise(user.WinCoins);
    b.BonusCoin = RupeesFromPaise(user.BonusCoins);
    b.MaxWithdraw = w.MaxWithdraw;
    b.MinWithdraw = w.MinWithdraw;
    b.WithdrawChargeBank = w.WithdrawChargeBank;
    b.IsBankFixed = w.IsBankFixed;
    b.WithdrawChargeUpi = w.WithdrawChargeUpi;
    b.IsUpiFixed = w.IsUpiFixed;
    b.WithdrawChargePaytm = w.WithdrawChargePaytm;
    b.IsPaytmFixed = w.IsPaytmFixed;
    b.AccountDetail = user.AccountDetail;
    return b;
}

WithdrawHistoryModel HistoryOf(const WithdrawalRecord& row) {
    WithdrawHistoryModel h;
    h.Id = static_cast<std::int32_t>(row.Id);
    h.Name = row.Name;
    h.Cost = row.Cost;
    h.Pic = row.Pic;
    h.ShippingDetail = row.ShippingDetail;
    h.Action = row.Action;
    h.ActionOn = FormatTime(row.ActionOn);
    h.Remark = row.Remark;
    h.TxnType = row.TxnType;
    h.ReqstdOn = FormatTime(row.RequestedOn);
    h.ApprvdOn = FormatTime(row.ApprovedOn);
    return h;
}

BaseDataModel MakeReplyEnvelope(std::string method, bool status, std::string message, json::Json data) {
    BaseDataModel e;
    e.Type = RequestType::RPC;
    e.Method = std::move(method);
    e.Status = status;
    e.Message = std::move(message);
    e.Data = std::move(data);
    return e;
}

// A storage error and an empty list both give no push, so the caller has nothing to send.
std::optional<BaseDataModel> BannerPush(Env& env) {
    auto banners = env.storage.ListBanners();
    if (!banners) {
        env.Log("banners: " + banners.error());
        return std::nullopt;
    }
    if (banners->empty()) return std::nullopt;
    return MakeReplyEnvelope(std::string(RPC::BANNER_LIST), true, "", json::ToJson(*banners));
}

// Zero means "not set" and gives empty text. Other times are written in UTC, so 86400 becomes
// "1970-01-02 00:00:00".
std::string FormatTime(UnixSeconds time) {
    if (time == 0) return {};
    std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

namespace {

// Fills the N_LOGOUT route, so a client sending that name gets a clear refusal instead of "Unknown
// request".
Answer ServerOnly(Env&, Call&) { return Answer::Refuse("This message is sent by the server only!"); }

struct Route {
    std::string_view name;
    Handler handler;
};

// A handler can be reached from Handle only through a row here. Names are compared without regard
// to case and the first match wins, so two rows must not differ in case alone.
constexpr Route kRoutes[] = {
    {RPC::GAME_RULES, GameRules},
    {RPC::LEADER_BOARD_RULES, LeaderboardRules},
    {RPC::CHECK_FOR_UPDATE, CheckForUpdate},
    {RPC::PIN_CHANGE, PinChange},
    {RPC::GET_SHOP_PLAN, ShopPlanList},
    {RPC::GET_CONTACT_US_DATA, GetContactUsData},
    {RPC::GET_ONLINE_PLAYERS, GetOnlinePlayers},
    {RPC::GET_OTP, GetOtp},
    {RPC::VALIDATE_REFERRAL, ValidateReferral},
    {RPC::REGISTER_USER, RegisterUser},
    {RPC::LOGIN_USER, LoginUser},
    {RPC::RETRIEVE_PIN, RetrievePin},
    {RPC::EDIT_PROFILE, EditProfile},
    {RPC::GET_USER_COIN_BALANCE, GetUserCoinBalance},
    {RPC::GET_ONLINE_GAME_BETLIST, GetOnlineGameBetList},
    {RPC::CREATE_PVT_TABLE, CreatePvtTable},
    {RPC::JOIN_PVT_TABLE, JoinPvtTable},
    {RPC::GET_GAME_INFO, GetGameInfo},
    {RPC::UPDATE_USER_PEER, UpdateUserPeer},
    {RPC::GET_PROFILE, GetProfile},
    {RPC::GIFT_LIST, GiftList},
    {RPC::WITHDRAWAL_REQUEST, ClaimGift},
    {RPC::WITHDRAWAL_LIST, WithdrawalList},
    {RPC::GET_KYC_DATA, GetKycData},
    {RPC::CURRENT_GAME, CurrentGame},
    {RPC::GET_GAME_WIN_DETAILS, GetGameWinDetails},
    {RPC::GET_NOTICE, Notice},
    {RPC::UPDATE_FCM_TOKEN, UpdateFcmToken},
    {RPC::GET_WITHDRAW_OTP, GetWithdrawOtp},
    {RPC::WITHDRAW_AMOUNT, WithdrawAmount},
    {RPC::WITHDRAW_CANCEL, WithdrawCancel},
    {RPC::GET_LEADERBOARD_LIST, GetLeaderboardList},
    {RPC::LEADER_BOARD_PREVIOUS, GetLeaderboardPrevious},
    {RPC::LEADER_BOARD_WIN, GetWinLeaderboardList},
    {RPC::N_LOGOUT, ServerOnly},
    {RPC::BANNER_LIST, BannerList},
    {RPC::PRIVATE_TABLE_GET, GetPvtTable},
    {RPC::GET_KYC_UPLOAD_TOKEN, GetKycUploadToken},
};

Handler FindHandler(std::string_view method) {
    for (const auto& route : kRoutes)
        if (json::EqualsIgnoreCase(route.name, method)) return route.handler;
    return nullptr;
}

// The name as it may appear in a refusal: letters, digits and _ only, kept short.
std::string Printable(std::string_view name) {
    std::string out;
    for (char c : name) {
        // The cap counts kept characters, not those read: "a b!" gives "ab".
        if (out.size() >= 40) break;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') out += c;
    }
    return out;
}

}  // namespace

}  // namespace rpc

RpcService::RpcService(Storage& storage, const ServerConfig& config, OtpSender& otpSender, RpcServiceOptions options)
    : storage_(storage), config_(config), otpSender_(otpSender), options_(std::move(options)) {}

// Whatever happens to the request, a refusal or a std::exception included, the caller gets a reply
// envelope.
RpcOutcome RpcService::Handle(ConnectionContext& ctx, const BaseDataModel& request) {
    rpc::Env env{storage_, config_, otpSender_, options_, limits_, ctx};
    rpc::Answer answer;
    if (request.Type != RequestType::RPC) {
        answer = rpc::Answer::Refuse("Not an RPC request!");
    } else if (rpc::Handler handler = rpc::FindHandler(request.Method)) {
        rpc::Call call{ctx, request.Method, request.Data};
        try {
            answer = handler(env, call);
        } catch (const std::exception& e) {
            // A handler bug must cost one reply, not the connection or the process.
            answer = rpc::Failed(env, rpc::Printable(request.Method), std::string("exception: ") + e.what());
        }
    } else {
        std::string name = rpc::Printable(request.Method);
        answer = rpc::Answer::Refuse(name.empty() ? "Unknown request!" : "Unknown request \"" + name + "\"!");
    }
    RpcOutcome out;
    // A handler may set its own reply method; otherwise the request's name is echoed as sent. The
    // ids copied below let the client match the reply to its request.
    out.reply = rpc::MakeReplyEnvelope(answer.Method.empty() ? request.Method : answer.Method, answer.Status,
                                       std::move(answer.Message), std::move(answer.Data));
    out.reply.RoomId = request.RoomId;
    out.reply.LobbyId = request.LobbyId;
    out.reply.ActionCode = request.ActionCode;
    out.pushes = std::move(answer.Pushes);
    return out;
}

BaseDataModel RpcService::MakeLogout(std::string message) const {
    return rpc::MakeReplyEnvelope(std::string(RPC::N_LOGOUT), true, std::move(message), json::Json::object());
}

BaseDataModel RpcService::MakeBannerList() {
    // Env needs a connection, but no client is involved here. This empty one serves just for
    // logging and must outlive env.
    const ConnectionContext nobody;
    rpc::Env env{storage_, config_, otpSender_, options_, limits_, nobody};
    auto banners = storage_.ListBanners();
    // Unlike BannerPush, this returns an envelope in both cases: a storage error gives a false
    // status with null data, and an empty list is sent as a success.
    if (!banners) {
        env.Log("banners: " + banners.error());
        return rpc::MakeReplyEnvelope(std::string(RPC::BANNER_LIST), false, "", nullptr);
    }
    return rpc::MakeReplyEnvelope(std::string(RPC::BANNER_LIST), true, "", json::ToJson(*banners));
}

}  // namespace ludo::server
