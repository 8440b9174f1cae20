#pragma once
// PreferenceManager: the only owner of the data that survives a restart (apart from the picture
// cache and a downloaded update). Shared operations over the key-value store: settings as 0/1
// integers, records as JSON texts (field names as declared, enumerations by name).
//
// The two records that hold the PIN, the credentials ("pk_user_cred") and the profile
// ("pk_user_profile"), are sealed with the secret store and never written in clear; a clear
// record left by an older build is still read and is sealed in place at once. If sealing fails,
// the record is not stored at all (the error says why) rather than stored in clear.
//
// Every write is saved to disk before the call returns: a phone may kill the app in the
// background without a shutdown. A stored record that does not parse reads as absent (with a log
// line) and stays as it is. Getters of records give nothing when the key is absent, except
// GetHudData and GetContactUsData (a fresh record) and GetBannerData (an empty list).
//
// Storage: Open(dataFolder) at start-up; until then (and after Close) the operations work on a
// store in memory, so code run without a data folder never fails. Main thread only.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "core/wire/AccountEnums.h"
#include "core/wire/AccountRecords.h"
#include "core/wire/GameRecords.h"
#include "core/wire/RpcLobbyRecords.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SecretStore.h"

namespace ludo {

// The profile fields UpdateUserProfile may replace. An empty text is "not supplied" and keeps the
// stored value; the two flags are written only when they hold a value. `Coins` is a decimal text.
struct UserProfileUpdate {
    std::string PPic{};
    std::string UName{};
    std::string UserId{};
    std::string CountryId{};
    std::string Earnings{};
    std::string Coins{};
    std::string GWon{};
    std::string WinR{};
    std::string TwoPWin{};
    std::string FourPWin{};
    std::string PvtTblWin{};
    std::optional<bool> IsKYC{};
    std::string Pin{};
    std::string MobNo{};
    std::string ReferredBy{};
    std::optional<bool> IsProfileLock{};
};

class PreferenceManager {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // --- storage ---
    // Uses "preferences.json" and the key file "secret.key" in `dataFolder` (saving the store in
    // use before). A damaged preferences file is reported by Store().LoadProblem().
    static void Open(const std::filesystem::path& dataFolder);
    // Saves and goes back to a store in memory.
    static void Close();
    static KeyValueStore& Store();
    static SecretStore& Secrets();
    // The clock of the notice date (local calendar day); empty = the system clock.
    static void SetClock(Clock clock);

    // --- scale ratio from the start-up reply; 0 when absent ---
    static void SetScaleRatio(float ratio);
    static float GetScaleRatio();

    // --- credentials (sealed); nothing = nobody is signed in ---
    static Result<void> SaveLoginCred(const LoginReqModel& credentials);
    static void ClearLoginCred();
    static std::optional<LoginReqModel> GetLoginCred();

    // --- profile (sealed) and the statistics copied from it ---
    // Stores the profile, then rewrites "HudData" from its six statistics.
    static Result<void> SetUserProfile(const UserProfileModel& profile);
    // The same from a reply's JSON text; an error (nothing stored) when it is not a profile.
    static Result<void> SetUserProfile(std::string_view json);
    static std::optional<UserProfileModel> GetUserProfile();
    // Reads the stored profile, replaces the supplied fields and stores it through SetUserProfile.
    // An error, changing nothing, when no profile is stored or `Coins` is not a number.
    static Result<void> UpdateUserProfile(const UserProfileUpdate& update);
    // Clears the credentials and the profile.
    static void ResetUserProfile();
    static HudDataModel GetHudData();

    // --- gift list ---
    static void SetGiftList(const std::vector<GiftModel>& gifts);
    static std::optional<std::vector<GiftModel>> GetGiftList();
    static void ClearGiftList();

    // --- the match to start ("pk_game_data") and a local match's seats ---
    static void SetTableInfo(const TableInfoModel& table);
    // A TABLE_INFO payload's JSON text; an error (the stored table kept) when it is not a table.
    static Result<void> SetTableInfo(std::string_view json);
    static std::optional<TableInfoModel> GetTableInfo();
    // The table of a running game named by a "currentgame" reply: stored, and true, only when the
    // reply has both a room id and a lobby id. A room name of fewer than 11 characters is a
    // private table's code.
    static bool SetTableInfoFromCurrentGame(const CurrentGameDataModel& game);
    static void SetPlayersGameData(const std::vector<LPlayerData>& players);
    static std::optional<std::vector<LPlayerData>> GetPlayersGameData();

    // --- switches: on only when the stored integer is 1 ---
    static void SetAudioStatus(EnableStatus status);
    static bool GetAudioStatus();
    static void SetBackgroundAudioStatus(EnableStatus status);
    static bool GetBackgroundAudioStatus();
    static void SetVibrationStatus(EnableStatus status);
    static bool GetVibrationStatus();
    static void SetChatStatus(EnableStatus status);
    static bool GetChatStatus();
    static void SetDefaultSetting(EnableStatus status);
    static bool GetDefaultSetting();
    // Once per installation: music on, sound on, vibration off, chat on, then the flag.
    static void InitDefaultSetting();

    // --- push token ---
    static void SetFcmToken(std::string_view token);
    static std::string GetFcmToken();

    // --- app configuration and banners ---
    static void SetContactUsData(const ContactModel& contact);
    static ContactModel GetContactUsData();
    static void SetBannerData(const std::vector<BannerDataModel>& banners);
    static std::vector<BannerDataModel> GetBannerData();
    static void ClearBannerData();

    // --- notice badge ---
    // Stores today's date (local, time 00:00) as "yyyy-MM-dd 00:00:00".
    static void SetNoticeCounter();
    // True when no date is stored (or it does not read as a date) or it is before today.
    static bool GetNoticeCounter();

    PreferenceManager() = delete;
};

}  // namespace ludo
