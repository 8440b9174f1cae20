#pragma once
// Plain rows that travel through the Storage interface. Coins are whole paise (hundredths of a
// rupee) so that sums never drift; the RPC layer turns them into the wire's double rupees.
// Times are Unix seconds (UTC).
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/wire/AccountEnums.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/RpcLobbyRecords.h"
#include "core/wire/RpcWalletRecords.h"

namespace ludo::server {

using Paise = std::int64_t;
using UnixSeconds = std::int64_t;

enum class CoinKind { Deposit, Win, Bonus };

// Exact paise of a rupee amount given as a double: refuses negative, non-finite, huge values
// and fractions finer than a paisa (12.345).
inline std::optional<Paise> PaiseFromRupees(double rupees) {
    if (!std::isfinite(rupees) || rupees < 0 || rupees > 1e10) return std::nullopt;
    double scaled = rupees * 100.0;
    double whole = std::round(scaled);
    if (std::fabs(scaled - whole) > 1e-6) return std::nullopt;
    return static_cast<Paise>(whole);
}

inline double RupeesFromPaise(Paise paise) { return static_cast<double>(paise) / 100.0; }

// Rupees in their shortest decimal form: 20000 -> "200", 20050 -> "200.5", 5 -> "0.05".
inline std::string PaiseText(Paise paise) {
    std::string sign = paise < 0 ? "-" : "";
    Paise a = paise < 0 ? -paise : paise;
    std::string text = sign + std::to_string(a / 100);
    Paise cents = a % 100;
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

// Why a storage operation that checks a business rule inside its transaction did nothing.
// Internal failures (a broken database) are Result errors instead.
enum class StorageRefusal {
    None,
    NotFound,             // no such user, table, gift or history row
    Conflict,             // a unique value (mobile number, login id) is already taken
    InsufficientBalance,  // the coins to take are not there
    NotPending,           // the history row is no longer pending (cancelled or decided)
    NotKyc,               // the user's KYC is not approved
    TableFull,            // the private table has all its players
    TableClosed,          // the private table no longer takes players
    AlreadyClaimed,       // a claim of this gift is pending or approved already
    AlreadyDone,          // this payment id was credited before
};

// A value, or the rule that refused the operation (and then changed nothing).
template <class T>
struct Outcome {
    StorageRefusal refusal = StorageRefusal::None;
    T value{};
    bool accepted() const { return refusal == StorageRefusal::None; }
    static Outcome Refused(StorageRefusal why) { return Outcome{why, T{}}; }
    static Outcome Accepted(T v) { return Outcome{StorageRefusal::None, std::move(v)}; }
};

struct UserRecord {
    std::string UserId;  // decimal text of a number above 100000
    std::string Guid;
    std::string LoginId;  // Google account id; empty for mobile accounts
    std::string MobNo;    // empty until known
    std::string Email;
    std::string UName;
    std::string PPic;
    std::string CountryId = "0";
    std::string ReferredBy;    // the referral code the user came with
    std::string ReferralCode;  // the user's own code
    std::string PinHash;       // salted hash (Secrets.h); empty = no PIN set
    bool IsProfileLock = false;
    bool IsKYC = false;
    bool IsActive = true;
    Paise DepositCoins = 0;
    Paise WinCoins = 0;
    Paise BonusCoins = 0;
    UserAccountDetail AccountDetail;  // payout details last used
    UnixSeconds CreatedAt = 0;

    Paise TotalCoins() const { return DepositCoins + WinCoins + BonusCoins; }
};

struct NewUser {
    std::string LoginId;
    std::string MobNo;
    std::string Email;
    std::string UName;
    std::string PPic;
    std::string PinHash;
    std::string ReferredBy;      // the code used, stored as given (normalised)
    std::string ReferrerUserId;  // owner of that code, empty for configured codes
    double ReferralPoints = 1;   // leaderboard points for the referrer
    Paise WelcomeBonus = 0;
    UnixSeconds Now = 0;
};

// Fields a profile edit changes; an absent field keeps its value.
struct ProfileChange {
    std::optional<std::string> UName;
    std::optional<std::string> CountryId;
    std::optional<std::string> PPic;
    std::optional<std::string> MobNo;
    std::optional<std::string> ReferredBy;
    std::string ReferrerUserId;  // owner of the code (ReferredBy, or the stored one), who earns the points
    double ReferralPoints = 1;
    Paise WelcomeBonus = 0;      // a bonus held back until now (a sign-up whose number is now verified)
    std::optional<bool> IsProfileLock;
    UnixSeconds Now = 0;
};

enum class OtpPurpose { Reg, Login, Withdraw, PinReset };
const char* OtpPurposeName(OtpPurpose purpose);

struct OtpRecord {
    std::string MobNo;
    OtpPurpose Purpose = OtpPurpose::Login;
    std::string CodeHash;
    UnixSeconds ExpiresAt = 0;
    int Attempts = 0;  // wrong codes tried so far
    UnixSeconds CreatedAt = 0;
    // Codes sent to this number for this purpose since WindowStart, so that asking again and
    // again cannot buy unlimited guesses.
    UnixSeconds WindowStart = 0;
    int IssuedInWindow = 0;
};

// A sign-in that may be repeated from one device: the hash binds the login key (mobile number
// or Google id), the device id and the secret.
struct DeviceCredential {
    std::int64_t Id = 0;
    std::string UserId;
    std::string LoginKey;
    std::string DeviceId;
    std::string CredentialHash;
    int Failures = 0;
    UnixSeconds CreatedAt = 0;
};

struct ReferralCodeRecord {
    std::string Code;
    std::string UserId;  // owner; empty for a configured code
};

struct StakeRecord {
    std::string BetId;
    Paise Bet = 0;
    Paise Win = 0;
};

struct PrivateTableRecord {
    std::string TblId;  // the room code, decimal digits
    std::string CreatorUserId;
    Paise Bet = 0;
    Paise Win = 0;
    int Players = 0;
    std::string Game;
    std::string GameMode;
    std::string Status = "Open";
    int Members = 0;  // players joined so far, the creator included
    UnixSeconds CreatedAt = 0;
};

// The user's unfinished match, written by the room service.
struct CurrentGameRecord {
    std::string RoomName;
    std::string LobbyId;
    std::string RoomId;
    std::string LobbyName;  // e.g. ONLINE_CLASSIC_2_10, for the waiting counts
    std::string GameMode;   // GameMode member name
    bool IsSearchingEnable = false;
    int MaxPlayer = 0;
    Paise Bet = 0;
    UnixSeconds UpdatedAt = 0;
};

// One withdrawal or gift claim and its state.
struct WithdrawalRecord {
    std::int64_t Id = 0;
    std::string UserId;
    std::string Kind;  // "Withdrawal" or "Gift"
    std::string Name;
    std::string Cost;
    std::string Pic;
    std::string ShippingDetail;
    std::string Action;  // "Pending", "Approved", "Rejected", "Cancelled"
    std::string Remark;
    std::string TxnType;
    Paise Amount = 0;
    Paise Fee = 0;
    UnixSeconds ActionOn = 0;
    UnixSeconds RequestedOn = 0;
    UnixSeconds ApprovedOn = 0;
};

struct WithdrawalRequest {
    std::string UserId;
    WD_TYPE Type = WD_TYPE::UPI;
    UserAccountDetail Details;  // only the fields of `Type` are filled
    Paise Amount = 0;           // taken from the winnings
    Paise Fee = 0;              // part of Amount kept as the charge
    UnixSeconds Now = 0;
};

struct GiftClaim {
    std::string UserId;
    std::string GiftId;
    std::string ShippingDetail;
    UnixSeconds Now = 0;
};

struct WalletChange {
    UserRecord User;               // after the change
    WithdrawalRecord Withdrawal;   // the history row written, when there is one
};

// An operator's decision on a pending KYC record or withdrawal.
enum class ReviewDecision { Approve, Reject };

// A KYC record as the operator reviews it: the document fields hold the stored file names.
struct KycReviewRecord {
    KycModel Kyc;
    std::string Remark;  // the reason of a rejection
    UnixSeconds UpdatedAt = 0;
    UnixSeconds ReviewedAt = 0;
};

// A completed payment of a coin plan; credited once per PaymentId.
struct PurchaseRecord {
    std::string PaymentId;
    std::string UserId;
    std::string PlanId;
    Paise Price = 0;  // what was paid: credited to the deposit coins
    Paise Extra = 0;  // coins of the plan beyond the price: credited to the bonus coins
    std::string Source;  // "simulated" or the provider's name
    UnixSeconds Now = 0;
};

// One balance that its ledger rows do not add up to.
struct BalanceDifference {
    std::string UserId;
    CoinKind Kind = CoinKind::Deposit;
    Paise Balance = 0;  // as stored on the user
    Paise Ledger = 0;   // the sum of the user's ledger rows of that kind
};

struct AuditReport {
    int Users = 0;
    int LedgerRows = 0;
    std::vector<BalanceDifference> Differences;
};

const char* CoinKindName(CoinKind kind);  // "deposit", "win", "bonus": as the ledger names them

struct GameResultRecord {
    std::string UserId;
    GameWinType WinType = GameWinType::TWO_PLAYER;
    std::string Game;  // shown as the row's title
    Paise Bet = 0;
    int WinRank = 0;  // 1 = winner
    Paise Win = 0;    // credited to the winnings
    UnixSeconds PlayedAt = 0;
    UnixSeconds WonAt = 0;
};

struct GameDetailRecord {
    std::string Game;
    std::string UserId;
    Paise Bet = 0;
    int WinRank = 0;
    Paise Win = 0;
    UnixSeconds PlayedAt = 0;
    UnixSeconds WonAt = 0;
};

struct GameStats {
    int Played = 0;
    int Won = 0;
    int TwoPWin = 0;
    int FourPWin = 0;
    int PvtTblWin = 0;
    Paise Earnings = 0;
};

struct LeaderRow {
    std::string UserId;
    std::string Name;
    std::string PPic;
    std::string MobNo;
    double Points = 0;
};

struct LobbyStakes {
    std::string Lobby;
    std::vector<StakeRecord> Stakes;
};

// How a stake was taken from the three balances, so that a void match gives back each part.
struct StakeSplit {
    Paise Deposit = 0;
    Paise Bonus = 0;
    Paise Win = 0;
    Paise Total() const { return Deposit + Bonus + Win; }
};

// A refereed match about to start.
struct MatchStartRecord {
    std::string HandId;
    std::string RoomId;
    std::string Lobby;
    Paise Bet = 0;  // taken from every player
    Paise Win = 0;  // the winner's prize
    std::vector<std::string> UserIds;
    UnixSeconds Now = 0;
};

struct MatchStartOutcome {
    std::vector<std::string> Unpaid;  // players who could not pay; when not empty nothing changed
    std::vector<UserRecord> Users;    // after the stakes, in the order asked
    bool accepted() const { return Unpaid.empty(); }
};

struct MatchFinishRecord {
    std::string HandId;
    std::vector<GameResultRecord> Results;  // one per player, prize in Win
    std::string HandJson;                   // what GET /api/hand/<HandId> answers
    UnixSeconds Now = 0;
};

struct VoidMatch {
    std::string HandId;
    std::vector<std::pair<std::string, Paise>> Refunds;  // user id, paise given back
};

// What a fresh data folder starts with (from the server configuration).
// What the operator edits in the configuration file and sees applied at the next start.
struct ConfiguredContent {
    std::vector<BannerDataModel> Banners;
    std::vector<std::string> Notices;
    std::vector<std::pair<std::string, std::string>> Content;  // key, value
};

struct SeedData {
    std::vector<LobbyStakes> Stakes;
    std::vector<PlanModel> ShopPlans;
    std::vector<GiftModel> Gifts;  // Cost as whole rupees text
    std::vector<BannerDataModel> Banners;
    std::vector<std::string> Notices;
    std::vector<GameRulesModel> GameRules;
    std::vector<std::pair<std::string, std::string>> Content;  // key, text
    std::vector<std::string> ReferralCodes;
};

}  // namespace ludo::server
