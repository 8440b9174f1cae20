#pragma once
// ServerConfig: every setting of `ludo-server`, read once at start-up.
//
// Sources, later ones winning: the built-in defaults (DefaultServerConfig, enough to run with
// no file at all), a JSON config file (--config; keys are the field names below, unknown keys
// are refused so that a typo does not silently fall back to a default), the command line, and
// for the AES key the LUDO_AES_KEY environment variable (core/crypto ResolveAesKey).
//
// Texts may contain "{BaseUrl}", replaced by the server's own address (ContactModel::BaseUrl,
// which ends with "/"), so the default links point at this server wherever it runs.
//
// The content lists (stakes, plans, gifts, rules, referral codes) seed a fresh data folder only;
// afterwards the database is the truth and editing them in the file changes nothing. The
// operator's messages are different: Notices, Banners, LeaderboardRules, ReferLeaderboardImg and
// WinLeaderboardImg are applied at every start (MakeConfiguredContent), so an edit of the file
// shows after a restart. Banner pictures are served under {BaseUrl}uploads/banners/NAME from
// DATA_DIR/uploads/banners/, else from ContentDir/banners/ (the pictures shipped with the server).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "core/crypto/Keys.h"
#include "core/json/Json.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/RpcLobbyRecords.h"
#include "core/wire/RpcWalletRecords.h"
#include "core/wire/StartupRecords.h"
#include "server/rpc/AbuseLimits.h"
#include "server/storage/StorageTypes.h"

namespace ludo::server {

// One stake of a lobby list; BetAmt 0 is a free table.
struct StakeConfig {
    std::string BetId;
    double BetAmt = 0;
    double WinAmt = 0;
};
LUDO_RECORD(StakeConfig, BetId, BetAmt, WinAmt)

// The stakes of one lobby list, named "{GameType}_{GameMode}_{players}" (ONLINE_CLASSIC_2).
struct LobbyStakesConfig {
    std::string Lobby;
    std::vector<StakeConfig> Stakes;
};
LUDO_RECORD(LobbyStakesConfig, Lobby, Stakes)

// Limits and charges of withdrawals, as sent in the balance reply. A charge whose fixed flag is
// true is rupees, otherwise a percentage of the amount.
struct WithdrawalConfig {
    double MinWithdraw = 100;
    double MaxWithdraw = 10000;
    double WithdrawChargeBank = 10;
    bool IsBankFixed = true;
    double WithdrawChargeUpi = 2.5;
    bool IsUpiFixed = false;
    double WithdrawChargePaytm = 2;
    bool IsPaytmFixed = false;
    bool RequireOtp = false;  // the client sends withdrawals without an OTP step by default
};
LUDO_RECORD(WithdrawalConfig, MinWithdraw, MaxWithdraw, WithdrawChargeBank, IsBankFixed, WithdrawChargeUpi,
            IsUpiFixed, WithdrawChargePaytm, IsPaytmFixed, RequireOtp)

// How coin plans are paid. The simulated page stands in for a provider in development: it
// credits a plan for a button press, so it must never run where real money is at stake.
// A production provider calls POST /api/payment/callback with fields signed by CallbackSecret
// (see README: "Payments"); with an empty secret that route refuses everything.
struct PaymentConfig {
    bool SimulatedPage = false;  // also on with --dev
    std::string CallbackSecret;  // HMAC-SHA256 key shared with the provider; never logged
};
LUDO_RECORD(PaymentConfig, SimulatedPage, CallbackSecret)

struct OtpConfig {
    int TtlSeconds = 300;  // a code expires this long after it was sent
    int MaxAttempts = 5;   // wrong tries before the code is void
    int MaxPerHour = 10;   // codes per mobile number and purpose in any hour
};
LUDO_RECORD(OtpConfig, TtlSeconds, MaxAttempts, MaxPerHour)

// How the referee runs a match. Times in seconds. The pauses let the players' screens finish
// their animations before the next turn; PauseScale multiplies every one of them (0 for bots and
// load tests).
struct RefereeConfig {
    int ActionTime = 15;       // to roll
    int PawnSelectTime = 10;   // to choose a pawn
    int MaxTurnSkip = 3;       // missed rolls that put a player out
    int SearchSeconds = 60;    // a public table waits this long for its players
    int PrivateWaitSeconds = 300;  // a private table waits this long to fill
    bool IsEvenOddEnable = true;
    double EvenOddCost = 5;    // rupees per purchase
    int EvenOddCount = 3;      // parity choices per purchase
    int EvenOddPurchases = 1;  // purchases per player and match
    bool IsEnableAutoDiceRoll = true;
    double EmojiCost = 1;      // rupees per emoji
    double RollPause = 1.0;    // the dice animating
    double StepPause = 0.35;   // per square a pawn walks
    double CapturePause = 0.3; // per captured pawn walking home
    double TurnPause = 0.5;    // after a roll that moves nothing
    double PauseScale = 1;
};
LUDO_RECORD(RefereeConfig, ActionTime, PawnSelectTime, MaxTurnSkip, SearchSeconds, PrivateWaitSeconds, IsEvenOddEnable, EvenOddCost,
            EvenOddCount, EvenOddPurchases, IsEnableAutoDiceRoll, EmojiCost, RollPause, StepPause, CapturePause,
            TurnPause, PauseScale)
// Limits against abuse by one number, one connection or one source address (an IP address: the
// tests and a server behind one proxy see a single one, so these are settings, not constants).
struct LimitsConfig {
    // "retrievepin" makes and sends a new PIN: a key derivation and a message each.
    RateLimit PinResetPerNumber{3, 3600};
    RateLimit PinResetPerConnection{3, 3600};
    RateLimit PinResetPerSource{20, 3600};
    RateLimit PinResetOverall{10, 60};  // server-wide: each is a 100,000-round derivation on a worker
    // OTP messages sent.
    RateLimit OtpPerConnection{6, 3600};
    RateLimit OtpPerSource{60, 3600};
    RateLimit OtpOverall{300, 60};
    RateLimit OtpPerNumberDaily{20, 86400};  // besides Otp.MaxPerHour per number and purpose
    // Wrong codes (OTPs and device credentials) from one connection or source.
    RateLimit CodeFailuresPerConnection{10, 3600};
    RateLimit CodeFailuresPerSource{50, 3600};
    // Sign-ups with an outside account (Google).
    RateLimit SignUpsPerConnection{2, 3600};
    RateLimit SignUpsPerSource{20, 3600};
    // Rooms.
    int RoomsPerUser = 2;              // rooms a user has created that are still open
    int MaxEmptyRoomTtlSeconds = 360;  // a longer empty-room lifetime asked for is cut to this (the client asks 360)
    // Transport.
    int MaxPendingPerConnection = 32;       // hub calls queued and not yet run; more are refused
    int MaxFormFields = 64;                 // fields of a form body, parts of a multipart body
    double MaxBufferedMegabytes = 256;      // request bodies and replies held in memory, server-wide
};
LUDO_RECORD(LimitsConfig, PinResetPerNumber, PinResetPerConnection, PinResetPerSource, PinResetOverall,
            OtpPerConnection, OtpPerSource, OtpOverall, OtpPerNumberDaily, CodeFailuresPerConnection,
            CodeFailuresPerSource, SignUpsPerConnection, SignUpsPerSource, RoomsPerUser, MaxEmptyRoomTtlSeconds,
            MaxPendingPerConnection, MaxFormFields, MaxBufferedMegabytes)

struct ServerConfig {
    std::string ListenAddress = "127.0.0.1";
    int Port = 8080;
    std::string PublicUrl;  // how clients reach this server, when not the listen address
    std::string DataDir = "ludo-data";
    std::optional<std::string> AesKey;  // null: LUDO_AES_KEY or the development default
    bool DevMode = false;  // prints OTPs and writes DATA_DIR/dev-otp/MOBILE; never in production

    ContactModel Contact;
    std::vector<std::string> Notices;
    std::vector<BannerDataModel> Banners;
    std::vector<LobbyStakesConfig> Stakes;
    std::vector<PlanModel> ShopPlans;  // PaymentUrl is followed by the user id
    std::vector<GiftModel> Gifts;      // Cost in whole rupees
    std::vector<GameRulesModel> GameRules;
    std::string LeaderboardRules;
    std::string ReferLeaderboardImg;
    std::string WinLeaderboardImg;
    MaintenanceUpdateModel Startup;  // the start-up reply values (maintenance, versions, scale)
    std::vector<std::string> ReferralCodes;  // configured codes besides every user's own
    double WelcomeBonus = 10;    // bonus coins of a new account
    double ReferralPoints = 1;   // referral leaderboard points per new user referred
    WithdrawalConfig Withdrawal;
    PaymentConfig Payments;
    OtpConfig Otp;
    int PinHashIterations = 100000;        // PBKDF2 rounds of a stored PIN
    // Kept so that existing config files still load; wrong automatic sign-ins no longer remove a
    // device credential (anyone can send a number and device id), they count against the sender
    // (Limits.CodeFailuresPerConnection and PerSource).
    int DeviceCredentialMaxFailures = 5;
    int LeaderboardSize = 50;
    std::string ContentDir;  // the server's shipped pictures (banners/); default: the source tree's
    RefereeConfig Referee;
    LimitsConfig Limits;
    // TLS on the listening port: PEM files of the certificate chain and its private key (both or
    // neither). Without them the server speaks plain HTTP; put it behind a TLS proxy then.
    std::string TlsCertFile;
    std::string TlsKeyFile;

    // Resolved at load, not read from the file.
    ResolvedAesKey Aes;
};
LUDO_RECORD(ServerConfig, ListenAddress, Port, PublicUrl, DataDir, AesKey, DevMode, Contact, Notices, Banners, Stakes,
            ShopPlans, Gifts, GameRules, LeaderboardRules, ReferLeaderboardImg, WinLeaderboardImg, Startup,
            ReferralCodes, WelcomeBonus, ReferralPoints, Withdrawal, Payments, Otp, PinHashIterations,
            DeviceCredentialMaxFailures, LeaderboardSize, ContentDir, Referee, Limits, TlsCertFile, TlsKeyFile)

// Command-line settings; absent ones leave the file's or the default value.
struct ServerArguments {
    std::optional<std::string> ConfigPath;   // --config FILE
    std::optional<std::string> DataDir;      // --data-dir DIR
    std::optional<std::string> ListenAddress;  // --listen HOST or HOST:PORT
    std::optional<int> Port;                 // --port N
    std::optional<std::string> PublicUrl;    // --public-url URL
    std::optional<std::string> AesKey;       // --aes-key KEY (prefer LUDO_AES_KEY: flags show in ps)
    std::optional<std::string> TlsCertFile;  // --tls-cert FILE
    std::optional<std::string> TlsKeyFile;   // --tls-key FILE
    bool DevMode = false;                    // --dev
    std::optional<double> RefereePauseScale; // --referee-pause-scale X
    bool Help = false;                       // --help
};

// Parses argv[1..]; an error names the offending argument.
Result<ServerArguments> ParseServerArguments(int argc, const char* const* argv);
std::string ServerUsage();

// The built-in configuration, before "{BaseUrl}" is expanded.
ServerConfig DefaultServerConfig();

// Defaults, then the config file, then the arguments; validates, resolves the AES key and
// expands "{BaseUrl}".
Result<ServerConfig> LoadServerConfig(const ServerArguments& arguments);
// The same for a config given as JSON text (tests, embedding).
Result<ServerConfig> LoadServerConfigText(std::string_view jsonText, const ServerArguments& arguments = {});

// What a fresh data folder is seeded with.
SeedData MakeSeedData(const ServerConfig& config);
// The operator's content of the configuration, applied at every start.
ConfiguredContent MakeConfiguredContent(const ServerConfig& config);

// Content keys of the seeded texts.
inline constexpr std::string_view kContentLeaderboardRules = "leaderboard_rules";
inline constexpr std::string_view kContentReferLeaderboardImg = "refer_leaderboard_img";
inline constexpr std::string_view kContentWinLeaderboardImg = "win_leaderboard_img";

}  // namespace ludo::server
