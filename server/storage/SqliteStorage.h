#pragma once
// SqliteStorage: the embedded Storage, one SQLite file (DATA_DIR/ludo.db, WAL journal).
//
// Threading: one connection guarded by one mutex. Every public call takes the mutex for the
// length of one short transaction (or one read), so calls from many threads are safe and never
// see half of another call's change; they do queue behind each other, which is why they belong
// on worker threads and not on connection strands. WAL lets outside readers (backups, the
// sqlite3 shell) read while the server writes.
//
// Open() creates the schema on a fresh file (seeding it once from SeedData), applies newer
// migrations to an older file, and refuses a file written by a newer server.
#include <memory>
#include <mutex>
#include <string>

#include "server/storage/SqliteDb.h"
#include "server/storage/Storage.h"

namespace ludo::server {

class SqliteStorage final : public Storage {
public:
    static constexpr int kSchemaVersion = 2;

    // Opens DATA_DIR/ludo.db, creating the folder when needed. `seed` is applied only when the schema is
    // created, i.e. on a fresh data folder.
    static Result<std::unique_ptr<SqliteStorage>> Open(const std::string& dataDir, const SeedData& seed);
    static Result<std::unique_ptr<SqliteStorage>> OpenFile(const std::string& file, const SeedData& seed);

    Result<std::optional<UserRecord>> FindUserById(std::string_view userId) override;
    Result<std::optional<UserRecord>> FindUserByMobile(std::string_view mobNo) override;
    Result<std::optional<UserRecord>> FindUserByLoginId(std::string_view loginId) override;
    Result<Outcome<UserRecord>> CreateUser(const NewUser& user) override;
    Result<Outcome<UserRecord>> UpdateProfile(std::string_view userId, const ProfileChange& change) override;
    Result<void> SetPinHash(std::string_view userId, std::string_view pinHash) override;
    Result<void> SetUserActive(std::string_view userId, bool active) override;
    Result<GameStats> GetGameStats(std::string_view userId) override;

    Result<std::optional<ReferralCodeRecord>> FindReferralCode(std::string_view code) override;

    Result<void> PutOtp(const OtpRecord& otp) override;
    Result<std::optional<OtpRecord>> GetOtp(std::string_view mobNo, OtpPurpose purpose) override;
    Result<int> CountOtpFailure(std::string_view mobNo, OtpPurpose purpose) override;
    Result<bool> TakeOtp(std::string_view mobNo, OtpPurpose purpose, std::string_view codeHash) override;
    Result<void> VoidOtp(std::string_view mobNo, OtpPurpose purpose) override;

    Result<void> PutDeviceCredential(const DeviceCredential& credential) override;
    Result<std::optional<DeviceCredential>> FindDeviceCredential(std::string_view loginKey,
                                                                 std::string_view deviceId) override;
    Result<int> CountDeviceCredentialFailure(std::int64_t id) override;
    Result<void> DeleteDeviceCredential(std::int64_t id) override;
    Result<void> ResetDeviceCredentialFailures(std::int64_t id) override;

    Result<Outcome<UserRecord>> CreditCoins(std::string_view userId, CoinKind kind, Paise amount,
                                            std::string_view reason) override;
    Result<Outcome<UserRecord>> DebitStake(std::string_view userId, Paise amount, std::string_view reason) override;
    Result<Outcome<WalletChange>> RequestWithdrawal(const WithdrawalRequest& request) override;
    Result<Outcome<WalletChange>> ClaimGift(const GiftClaim& claim) override;
    Result<Outcome<WalletChange>> CancelWithdrawal(std::string_view userId, std::int64_t id, UnixSeconds now) override;
    Result<std::vector<WithdrawalRecord>> ListWithdrawals(std::string_view userId) override;
    Result<std::vector<WithdrawalRecord>> ListWithdrawalsForReview(bool pendingOnly) override;
    Result<Outcome<WalletChange>> DecideWithdrawal(std::int64_t id, ReviewDecision decision, std::string_view remark,
                                                   UnixSeconds now) override;
    Result<Outcome<UserRecord>> CreditPurchase(const PurchaseRecord& purchase) override;
    Result<AuditReport> AuditBalances() override;

    Result<std::optional<KycModel>> GetKyc(std::string_view userId) override;
    Result<void> PutKyc(const KycModel& kyc, UnixSeconds now) override;
    Result<std::vector<KycReviewRecord>> ListKycForReview(bool pendingOnly) override;
    Result<std::optional<KycReviewRecord>> GetKycForReview(std::string_view userId) override;
    Result<Outcome<KycReviewRecord>> ReviewKyc(std::string_view userId, ReviewDecision decision,
                                               std::string_view remark, UnixSeconds now) override;

    Result<std::optional<std::vector<StakeRecord>>> ListStakes(std::string_view lobby) override;
    Result<std::vector<std::string>> ListStakeLobbies() override;
    Result<std::vector<PlanModel>> ListShopPlans() override;
    Result<std::vector<GiftModel>> ListGifts() override;
    Result<std::vector<BannerDataModel>> ListBanners() override;
    Result<std::vector<GameRulesModel>> ListGameRules() override;
    Result<std::string> GetNotice() override;
    Result<std::string> GetContent(std::string_view key) override;
    Result<void> ApplyConfiguredContent(const ConfiguredContent& content) override;

    Result<PrivateTableRecord> CreatePrivateTable(const PrivateTableRecord& table) override;
    Result<std::optional<PrivateTableRecord>> FindPrivateTable(std::string_view tblId) override;
    Result<Outcome<PrivateTableRecord>> JoinPrivateTable(std::string_view tblId, std::string_view userId,
                                                         UnixSeconds now) override;
    Result<void> ClosePrivateTable(std::string_view tblId) override;

    Result<void> SetCurrentGame(std::string_view userId, const CurrentGameRecord& game) override;
    Result<void> ClearCurrentGame(std::string_view userId) override;
    Result<std::optional<CurrentGameRecord>> GetCurrentGame(std::string_view userId) override;
    Result<int> CountCurrentGames(std::string_view gameMode) override;
    Result<int> CountSearching(std::string_view lobbyName) override;
    Result<void> SetUserPeer(std::string_view userId, std::string_view connectionId, bool isLogout,
                             UnixSeconds now) override;
    Result<void> SetFcmToken(std::string_view userId, std::string_view deviceId, std::string_view token,
                             UnixSeconds now) override;

    Result<void> RecordGameResult(const GameResultRecord& result) override;
    Result<std::vector<GameDetailRecord>> ListGameDetails(std::string_view userId, GameWinType type) override;
    Result<std::vector<LeaderRow>> ReferralLeaderboard(UnixSeconds from, UnixSeconds to, int limit) override;
    Result<std::vector<LeaderRow>> WinLeaderboard(UnixSeconds from, UnixSeconds to, int limit) override;

    Result<MatchStartOutcome> StartMatch(const MatchStartRecord& match) override;
    Result<bool> FinishMatch(const MatchFinishRecord& match) override;
    Result<std::vector<VoidMatch>> VoidRunningMatches(UnixSeconds now) override;
    Result<std::optional<std::string>> GetFinishedHand(std::string_view handId) override;

private:
    explicit SqliteStorage(std::unique_ptr<sqlite::Database> db) : db_(std::move(db)) {}

    // Unlocked helpers, called with mutex_ held (defined in the Sqlite*.cpp files).
    Result<void> Migrate(const SeedData& seed);
    Result<void> Seed(const SeedData& seed);
    // Writes the configured content; inside a transaction of the caller.
    Result<void> WriteConfiguredContent(const ConfiguredContent& content);
    Result<std::optional<UserRecord>> LoadUser(std::string_view column, std::string_view value);
    Result<std::optional<UserRecord>> LoadUserById(std::int64_t userId);
    Result<void> Ledger(std::int64_t userId, CoinKind kind, Paise delta, std::string_view reason,
                        std::string_view ref, UnixSeconds now);
    Result<std::optional<WithdrawalRecord>> LoadWithdrawal(std::int64_t id);
    // Closes a pending row as `action` and gives back what it took; inside a transaction.
    Result<Outcome<WalletChange>> CloseAndRefund(std::int64_t id, std::optional<std::int64_t> ownerId,
                                                 std::string_view action, std::string_view remark, UnixSeconds now);
    Result<std::optional<PrivateTableRecord>> LoadPrivateTable(std::string_view tblId);
    Result<std::string> NewReferralCode();
    Result<std::vector<LeaderRow>> Leaderboard(std::string_view sql, UnixSeconds from, UnixSeconds to, int limit);
    // The history row of a result and its prize (with its ledger row).
    Result<void> AddGameResult(std::int64_t userId, const GameResultRecord& result);
    // A spend split over the balances as stakes are (ledger rows included); nullopt when the
    // user cannot pay (nothing changed).
    Result<std::optional<StakeSplit>> TakeStake(std::int64_t userId, Paise amount, std::string_view reason,
                                                std::string_view ref, UnixSeconds now);
    Result<void> EnsureMatchTables();

    std::mutex mutex_;
    std::unique_ptr<sqlite::Database> db_;
};

// Parses a user id text ("100001") into its number; nullopt for anything else.
std::optional<std::int64_t> ParseUserId(std::string_view userId);

}  // namespace ludo::server
