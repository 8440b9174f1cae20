#pragma once
// Storage: everything the back end keeps between runs, behind one interface so that a networked
// database can replace the embedded SQLite file (SqliteStorage) when one machine is outgrown.
//
// Contract for every implementation:
//   - Thread-safe: any method may be called from any thread at any time.
//   - Blocking: calls wait for the disk (or the network). Never call them on a connection or room
//     strand; post the work to a worker and answer from there.
//   - Coins move only inside one transaction together with their ledger and history rows; a
//     method that checks a rule (balance, pending state, KYC, free seat) checks it inside that
//     transaction and answers a StorageRefusal instead of changing anything.
//   - Values are stored verbatim (bound, never spliced into a statement).
//   - Result errors mean the store itself failed; their text is for the log, not for users.
// Not for: input validation (the RPC layer validates before calling) or secrets in clear: PINs,
// OTPs and device credentials arrive here already hashed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "server/storage/StorageTypes.h"

namespace ludo::server {

class Storage {
public:
    virtual ~Storage() = default;

    // ---- users ----
    virtual Result<std::optional<UserRecord>> FindUserById(std::string_view userId) = 0;
    virtual Result<std::optional<UserRecord>> FindUserByMobile(std::string_view mobNo) = 0;
    virtual Result<std::optional<UserRecord>> FindUserByLoginId(std::string_view loginId) = 0;
    // Inserts the user with a fresh id, Guid and referral code, books the welcome bonus and the
    // referrer's point. Conflict when the mobile number or login id is taken.
    virtual Result<Outcome<UserRecord>> CreateUser(const NewUser& user) = 0;
    // Conflict when a new mobile number belongs to someone else; NotFound for an unknown user.
    virtual Result<Outcome<UserRecord>> UpdateProfile(std::string_view userId, const ProfileChange& change) = 0;
    virtual Result<void> SetPinHash(std::string_view userId, std::string_view pinHash) = 0;
    virtual Result<void> SetUserActive(std::string_view userId, bool active) = 0;
    virtual Result<GameStats> GetGameStats(std::string_view userId) = 0;

    // ---- referral codes (configured ones and every user's own), matched exactly ----
    virtual Result<std::optional<ReferralCodeRecord>> FindReferralCode(std::string_view code) = 0;

    // ---- one-time passwords: one row per mobile number and purpose ----
    // The row outlives its code (a used or void code leaves an empty CodeHash) so that the
    // issue counters survive.
    virtual Result<void> PutOtp(const OtpRecord& otp) = 0;  // replaces the previous code
    virtual Result<std::optional<OtpRecord>> GetOtp(std::string_view mobNo, OtpPurpose purpose) = 0;
    // Counts a wrong try; answers the tries so far (0 when there is no code).
    virtual Result<int> CountOtpFailure(std::string_view mobNo, OtpPurpose purpose) = 0;
    // Uses up the code when it is still the one with this hash; true for the one caller that did.
    virtual Result<bool> TakeOtp(std::string_view mobNo, OtpPurpose purpose, std::string_view codeHash) = 0;
    // Makes the current code unusable (expired, too many tries, not delivered).
    virtual Result<void> VoidOtp(std::string_view mobNo, OtpPurpose purpose) = 0;

    // ---- device-bound sign-in credentials: one per login key and device ----
    virtual Result<void> PutDeviceCredential(const DeviceCredential& credential) = 0;
    virtual Result<std::optional<DeviceCredential>> FindDeviceCredential(std::string_view loginKey,
                                                                         std::string_view deviceId) = 0;
    virtual Result<int> CountDeviceCredentialFailure(std::int64_t id) = 0;
    virtual Result<void> DeleteDeviceCredential(std::int64_t id) = 0;
    virtual Result<void> ResetDeviceCredentialFailures(std::int64_t id) = 0;

    // ---- wallet ----
    virtual Result<Outcome<UserRecord>> CreditCoins(std::string_view userId, CoinKind kind, Paise amount,
                                                    std::string_view reason) = 0;
    // Takes a stake from deposit, then bonus, then winnings.
    virtual Result<Outcome<UserRecord>> DebitStake(std::string_view userId, Paise amount, std::string_view reason) = 0;
    // Takes the amount from the winnings, saves the payout details and writes a pending row.
    virtual Result<Outcome<WalletChange>> RequestWithdrawal(const WithdrawalRequest& request) = 0;
    // Checks KYC and balance, takes the gift's cost and writes a pending row.
    virtual Result<Outcome<WalletChange>> ClaimGift(const GiftClaim& claim) = 0;
    // Marks a pending row of the user cancelled and gives back exactly what it took, once.
    virtual Result<Outcome<WalletChange>> CancelWithdrawal(std::string_view userId, std::int64_t id,
                                                           UnixSeconds now) = 0;
    virtual Result<std::vector<WithdrawalRecord>> ListWithdrawals(std::string_view userId) = 0;
    // Every user's rows (withdrawals and gift claims) for the operator, newest first; only the
    // pending ones when `pendingOnly`.
    virtual Result<std::vector<WithdrawalRecord>> ListWithdrawalsForReview(bool pendingOnly) = 0;
    // Approves a pending row (the coins left at the request), or rejects it and gives back
    // exactly what it took, in one transaction; NotFound or NotPending otherwise.
    virtual Result<Outcome<WalletChange>> DecideWithdrawal(std::int64_t id, ReviewDecision decision,
                                                           std::string_view remark, UnixSeconds now) = 0;
    // Credits a paid plan once per PaymentId (AlreadyDone for a repeat, NotFound for no user).
    virtual Result<Outcome<UserRecord>> CreditPurchase(const PurchaseRecord& purchase) = 0;
    // Recomputes every balance from the ledger.
    virtual Result<AuditReport> AuditBalances() = 0;

    // ---- KYC ----
    virtual Result<std::optional<KycModel>> GetKyc(std::string_view userId) = 0;
    // Saves the record; the user's IsKYC follows whether KycStatus reads "approved".
    virtual Result<void> PutKyc(const KycModel& kyc, UnixSeconds now) = 0;
    // Records for the operator, oldest first; only the pending ones when `pendingOnly`.
    virtual Result<std::vector<KycReviewRecord>> ListKycForReview(bool pendingOnly) = 0;
    virtual Result<std::optional<KycReviewRecord>> GetKycForReview(std::string_view userId) = 0;
    // Approves or rejects a pending record (NotFound, NotPending otherwise); IsKYC follows.
    virtual Result<Outcome<KycReviewRecord>> ReviewKyc(std::string_view userId, ReviewDecision decision,
                                                       std::string_view remark, UnixSeconds now) = 0;

    // ---- content seeded from the configuration ----
    virtual Result<std::optional<std::vector<StakeRecord>>> ListStakes(std::string_view lobby) = 0;  // nullopt: no such lobby
    virtual Result<std::vector<std::string>> ListStakeLobbies() = 0;
    virtual Result<std::vector<PlanModel>> ListShopPlans() = 0;
    virtual Result<std::vector<GiftModel>> ListGifts() = 0;
    virtual Result<std::vector<BannerDataModel>> ListBanners() = 0;
    virtual Result<std::vector<GameRulesModel>> ListGameRules() = 0;
    virtual Result<std::string> GetNotice() = 0;  // the newest active notice, or empty
    virtual Result<std::string> GetContent(std::string_view key) = 0;  // empty when absent
    // The operator's content of the configuration file, applied at every start (in one
    // transaction): the banners and notices replace the stored ones, the texts are stored by key.
    virtual Result<void> ApplyConfiguredContent(const ConfiguredContent& content) = 0;

    // ---- private tables ----
    // Assigns a fresh numeric room code and adds the creator as the first member.
    virtual Result<PrivateTableRecord> CreatePrivateTable(const PrivateTableRecord& table) = 0;
    virtual Result<std::optional<PrivateTableRecord>> FindPrivateTable(std::string_view tblId) = 0;
    // Adds the user (again is fine); checks open state, free seat and balance for the stake.
    virtual Result<Outcome<PrivateTableRecord>> JoinPrivateTable(std::string_view tblId, std::string_view userId,
                                                                 UnixSeconds now) = 0;
    virtual Result<void> ClosePrivateTable(std::string_view tblId) = 0;

    // ---- live state kept for reconnects and counts ----
    virtual Result<void> SetCurrentGame(std::string_view userId, const CurrentGameRecord& game) = 0;
    virtual Result<void> ClearCurrentGame(std::string_view userId) = 0;
    virtual Result<std::optional<CurrentGameRecord>> GetCurrentGame(std::string_view userId) = 0;
    virtual Result<int> CountCurrentGames(std::string_view gameMode) = 0;
    virtual Result<int> CountSearching(std::string_view lobbyName) = 0;
    virtual Result<void> SetUserPeer(std::string_view userId, std::string_view connectionId, bool isLogout,
                                     UnixSeconds now) = 0;
    virtual Result<void> SetFcmToken(std::string_view userId, std::string_view deviceId, std::string_view token,
                                     UnixSeconds now) = 0;

    // ---- results and leaderboards ----
    // Writes the history row and credits the prize to the winnings in one transaction.
    virtual Result<void> RecordGameResult(const GameResultRecord& result) = 0;
    virtual Result<std::vector<GameDetailRecord>> ListGameDetails(std::string_view userId, GameWinType type) = 0;
    // Referral points and winnings of [from, to), best first, at most `limit` rows.
    virtual Result<std::vector<LeaderRow>> ReferralLeaderboard(UnixSeconds from, UnixSeconds to, int limit) = 0;
    virtual Result<std::vector<LeaderRow>> WinLeaderboard(UnixSeconds from, UnixSeconds to, int limit) = 0;

    // ---- refereed matches ----
    // Takes every stake in one transaction and records the match as running; when anyone
    // cannot pay, nobody is charged and the outcome names who could not.
    virtual Result<MatchStartOutcome> StartMatch(const MatchStartRecord& match) = 0;
    // Books every result and prize, clears the players' current game and keeps the revealed
    // hand, in one transaction; false (nothing changed) when the match is not running.
    virtual Result<bool> FinishMatch(const MatchFinishRecord& match) = 0;
    // Every match still running (the server stopped in its middle) becomes void: its stakes are
    // given back exactly as they were taken and its players' current game is cleared, in one
    // transaction. The matches voided.
    virtual Result<std::vector<VoidMatch>> VoidRunningMatches(UnixSeconds now) = 0;
    // The revealed hand (JSON) of a finished match; nullopt for an unknown or unfinished one.
    virtual Result<std::optional<std::string>> GetFinishedHand(std::string_view handId) = 0;
};

}  // namespace ludo::server
