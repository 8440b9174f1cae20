/*
 * Stores settings and records under string keys in one process-wide Storage, which works in memory
 * until Open points it at a folder. Records travel as JSON through PutRecord and GetRecord; the
 * login and the profile take the sealed route through PutSealed and GetSealed. Setters save
 * through Commit at once, and getters turn an absent or unreadable record into nothing or a
 * default. Open comes before the first use that should last, because it replaces the store and
 * carries no earlier values over.
 */
#include "app/PreferenceManager.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <tuple>

#include "app/Constant.h"
#include "core/json/Json.h"
#include "core/text/Utf8.h"
#include "platform/time/Log.h"

namespace ludo {
namespace {

// These names are the stored keys themselves, so changing one leaves existing data unread under
// the old name.
constexpr std::string_view kHudData = "HudData";
constexpr std::string_view kContactUsData = "contact_us_data";
constexpr std::string_view kBannerData = "Banner_Data";
constexpr std::string_view kNoticeDate = "C_NOTICE_DATE";

// Starts with in-memory parts so that calls made before Open have something to work on. An empty
// clock means the system clock.
struct Storage {
    std::unique_ptr<KeyValueStore> store = KeyValueStore::InMemory();
    std::unique_ptr<SecretStore> secrets = std::make_unique<SecretStore>(SecretStore::InMemory());
    PreferenceManager::Clock clock;
};

// A function-local static is built on first use, so the storage is ready even when another static
// initializer calls in.
Storage& S() {
    static Storage storage;
    return storage;
}

// Writes are saved at once; a failed save is logged and the value stays in memory.
void Commit() {
    if (auto saved = S().store->Save(); !saved) LogLine("preferences: " + saved.error());
}

void PutText(std::string_view key, std::string_view value) {
    S().store->SetString(key, value);
    Commit();
}

void Delete(std::string_view key) {
    S().store->DeleteKey(key);
    Commit();
}

template <class T>
void PutRecord(std::string_view key, const T& value) {
    PutText(key, json::ToJsonText(value));
}

// The record under `key` from its JSON text; nothing when absent, "null" or not that record.
template <class T>
std::optional<T> ParseRecord(std::string_view key, std::string_view text) {
    // A stored JSON null counts as absent and is not logged as an error.
    if (text.empty() || text == "null") return std::nullopt;
    auto parsed = json::FromJsonText<T>(text);
    // Unreadable text stays in the store; the caller sees the same result as for an absent key.
    if (!parsed) {
        LogLine("preferences: \"" + std::string(key) + "\" does not read: " + parsed.error());
        return std::nullopt;
    }
    return std::move(*parsed);
}

template <class T>
std::optional<T> GetRecord(std::string_view key) {
    if (!S().store->HasKey(key)) return std::nullopt;
    return ParseRecord<T>(key, S().store->GetString(key));
}

template <class T>
Result<void> PutSealed(std::string_view key, const T& value) {
    // Sealing comes before the write, so a failure leaves the former value in place. Success means
    // the value is in the store; a failed save is only logged by Commit.
    auto sealed = PreferenceManager::Secrets().Seal(json::ToJsonText(value), key);
    if (!sealed) return MakeError("\"" + std::string(key) + "\" not stored: " + sealed.error());
    PutText(key, *sealed);
    return {};
}

// A sealed record, or a clear one from an older build, which is sealed in its place at once.
template <class T>
std::optional<T> GetSealed(std::string_view key) {
    if (!S().store->HasKey(key)) return std::nullopt;
    std::string stored = S().store->GetString(key);
    if (SecretStore::IsSealed(stored)) {
        // The key name is passed to Unseal just as PutSealed passed it to Seal.
        auto opened = PreferenceManager::Secrets().Unseal(stored, key);
        if (!opened) {
            LogLine("preferences: \"" + std::string(key) + "\" does not open: " + opened.error());
            return std::nullopt;
        }
        return ParseRecord<T>(key, *opened);
    }
    auto record = ParseRecord<T>(key, stored);
    // Only text that parses is replaced by its sealed form. If sealing fails, the record is still
    // returned and the next read tries again.
    if (record) {
        if (auto sealed = PutSealed(key, *record); !sealed) LogLine("preferences: " + sealed.error());
    }
    return record;
}

bool GetSwitch(std::string_view key) { return S().store->GetInt(key, 0) == static_cast<int>(EnableStatus::ENABLE); }

void SetSwitch(std::string_view key, EnableStatus status) {
    S().store->SetInt(key, static_cast<int>(status));
    Commit();
}

// The values are matched to the fields by position, so this order must follow the declaration of
// HudDataModel.
HudDataModel HudOf(const UserProfileModel& p) {
    return HudDataModel{p.Earnings, p.GWon, p.WinR, p.TwoPWin, p.FourPWin, p.PvtTblWin};
}

std::tm LocalToday() {
    auto now = S().clock ? S().clock() : std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

// Accepts a number only if it fills the whole text, whatever the locale: " +12.5 " gives 12.5,
// while "12,5" stops at the comma and gives nothing. from_chars takes no leading '+', hence its
// removal, and it does read "inf" and "nan", which isfinite turns away.
std::optional<double> ParseDecimal(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

// ---- storage --------------------------------------------------------------------------------

void PreferenceManager::Open(const std::filesystem::path& dataFolder) {
    // Saves the previous store before it is replaced.
    Close();
    S().store = KeyValueStore::Open(dataFolder / "preferences.json");
    // Store and secrets are changed as a pair, since sealed records can be opened only with the
    // secrets that sealed them.
    S().secrets = std::make_unique<SecretStore>(dataFolder / "secret.key");
}

// Getters keep working afterwards, on an empty store in memory. The clock is left as it was set.
void PreferenceManager::Close() {
    Commit();
    S().store = KeyValueStore::InMemory();
    S().secrets = std::make_unique<SecretStore>(SecretStore::InMemory());
}

// The reference holds only until the next Open or Close, which destroys the object behind it; the
// same goes for Secrets.
KeyValueStore& PreferenceManager::Store() { return *S().store; }

SecretStore& PreferenceManager::Secrets() { return *S().secrets; }

void PreferenceManager::SetClock(Clock clock) { S().clock = std::move(clock); }

// ---- scale ratio ----------------------------------------------------------------------------

void PreferenceManager::SetScaleRatio(float ratio) {
    S().store->SetFloat(Constant::pk_scale_ratio, ratio);
    Commit();
}
float PreferenceManager::GetScaleRatio() { return S().store->GetFloat(Constant::pk_scale_ratio, 0); }

// ---- credentials and profile ----------------------------------------------------------------

Result<void> PreferenceManager::SaveLoginCred(const LoginReqModel& credentials) {
    return PutSealed(Constant::pk_user_cred, credentials);
}
void PreferenceManager::ClearLoginCred() { Delete(Constant::pk_user_cred); }
std::optional<LoginReqModel> PreferenceManager::GetLoginCred() { return GetSealed<LoginReqModel>(Constant::pk_user_cred); }

Result<void> PreferenceManager::SetUserProfile(const UserProfileModel& profile) {
    // The sealed profile goes first: if it fails, the HUD record is not touched and still matches
    // the profile that stayed stored.
    LUDO_TRY(PutSealed(Constant::pk_user_profile, profile));
    PutRecord(kHudData, HudOf(profile));
    return {};
}

Result<void> PreferenceManager::SetUserProfile(std::string_view json) {
    // Parsed in full before anything is written, so bad JSON leaves the stored profile unchanged.
    auto profile = json::FromJsonText<UserProfileModel>(json);
    if (!profile) return MakeError("not a profile: " + profile.error());
    return SetUserProfile(*profile);
}

std::optional<UserProfileModel> PreferenceManager::GetUserProfile() {
    return GetSealed<UserProfileModel>(Constant::pk_user_profile);
}

// Reads the stored profile, overlays the given fields and writes it back whole. Empty text means
// "leave as is", so this call cannot clear a text field.
Result<void> PreferenceManager::UpdateUserProfile(const UserProfileUpdate& u) {
    auto stored = GetUserProfile();
    // Also reached when a profile is stored but does not open or parse.
    if (!stored) return MakeError("no stored profile to update");
    UserProfileModel p = std::move(*stored);
    if (!u.Coins.empty()) {
        auto coins = ParseDecimal(u.Coins);
        // Returns before anything is stored, so a bad amount discards the other changes of the
        // same update too.
        if (!coins) return MakeError("coins \"" + u.Coins + "\" is not a number");
        p.Coins = *coins;
    }
    auto take = [](std::string& field, const std::string& value) {
        if (!value.empty()) field = value;
    };
    take(p.PPic, u.PPic);
    take(p.UName, u.UName);
    take(p.UserId, u.UserId);
    take(p.CountryId, u.CountryId);
    take(p.Earnings, u.Earnings);
    take(p.GWon, u.GWon);
    take(p.WinR, u.WinR);
    take(p.TwoPWin, u.TwoPWin);
    take(p.FourPWin, u.FourPWin);
    take(p.PvtTblWin, u.PvtTblWin);
    take(p.Pin, u.Pin);
    take(p.MobNo, u.MobNo);
    take(p.ReferredBy, u.ReferredBy);
    // Tested for presence, not for value, so a given false is stored as well.
    if (u.IsKYC) p.IsKYC = *u.IsKYC;
    if (u.IsProfileLock) p.IsProfileLock = *u.IsProfileLock;
    return SetUserProfile(p);
}

void PreferenceManager::ResetUserProfile() {
    // Deletes on the store directly, so that both removals share one save.
    S().store->DeleteKey(Constant::pk_user_cred);
    S().store->DeleteKey(Constant::pk_user_profile);
    Commit();
}

HudDataModel PreferenceManager::GetHudData() { return GetRecord<HudDataModel>(kHudData).value_or(HudDataModel{}); }

// ---- gifts ----------------------------------------------------------------------------------

void PreferenceManager::SetGiftList(const std::vector<GiftModel>& gifts) { PutRecord(Constant::pk_gift_list, gifts); }
std::optional<std::vector<GiftModel>> PreferenceManager::GetGiftList() {
    return GetRecord<std::vector<GiftModel>>(Constant::pk_gift_list);
}
void PreferenceManager::ClearGiftList() { Delete(Constant::pk_gift_list); }

// ---- match hand-over ------------------------------------------------------------------------

void PreferenceManager::SetTableInfo(const TableInfoModel& table) { PutRecord(Constant::pk_game_data, table); }

Result<void> PreferenceManager::SetTableInfo(std::string_view json) {
    auto table = json::FromJsonText<TableInfoModel>(json);
    if (!table) return MakeError("not a table record: " + table.error());
    SetTableInfo(*table);
    return {};
}

std::optional<TableInfoModel> PreferenceManager::GetTableInfo() {
    return GetRecord<TableInfoModel>(Constant::pk_game_data);
}

bool PreferenceManager::SetTableInfoFromCurrentGame(const CurrentGameDataModel& game) {
    // Without both IDs nothing is written, and table info stored earlier stays.
    if (game.RoomId.empty() || game.LobbyId.empty()) return false;
    TableInfoModel table;
    // The length of the room name decides the type: 10 gives PRIVATE, 11 gives ONLINE, and an
    // empty name gives PRIVATE.
    table.gameType = Utf8Length(game.RoomName) < 11 ? GameType::PRIVATE : GameType::ONLINE;
    table.gameMode = GameMode::CLASSIC;
    table.pinColor = PinColor::red;
    table.IsJoinRoom = true;
    table.MaxPlayer = game.MaxPlayer;
    table.BetAmount = game.Bet;
    table.RoomId = game.RoomId;
    table.LobbyId = game.LobbyId;
    table.IsSearchingEnable = game.IsSearchingEnable;
    SetTableInfo(table);
    return true;
}

void PreferenceManager::SetPlayersGameData(const std::vector<LPlayerData>& players) {
    PutRecord(Constant::pk_players_game_data, players);
}
std::optional<std::vector<LPlayerData>> PreferenceManager::GetPlayersGameData() {
    return GetRecord<std::vector<LPlayerData>>(Constant::pk_players_game_data);
}

// ---- switches -------------------------------------------------------------------------------

void PreferenceManager::SetAudioStatus(EnableStatus s) { SetSwitch(Constant::pk_enable_audio, s); }
bool PreferenceManager::GetAudioStatus() { return GetSwitch(Constant::pk_enable_audio); }
void PreferenceManager::SetBackgroundAudioStatus(EnableStatus s) { SetSwitch(Constant::pk_enable_bg_audio, s); }
bool PreferenceManager::GetBackgroundAudioStatus() { return GetSwitch(Constant::pk_enable_bg_audio); }
void PreferenceManager::SetVibrationStatus(EnableStatus s) { SetSwitch(Constant::pk_enable_vibration, s); }
bool PreferenceManager::GetVibrationStatus() { return GetSwitch(Constant::pk_enable_vibration); }
void PreferenceManager::SetChatStatus(EnableStatus s) { SetSwitch(Constant::pk_enable_chat, s); }
bool PreferenceManager::GetChatStatus() { return GetSwitch(Constant::pk_enable_chat); }
void PreferenceManager::SetDefaultSetting(EnableStatus s) { SetSwitch(Constant::pk_init_default_setting, s); }
bool PreferenceManager::GetDefaultSetting() { return GetSwitch(Constant::pk_init_default_setting); }

void PreferenceManager::InitDefaultSetting() {
    // The flag is written along with the defaults, so later calls return here and do not overwrite
    // what the user has chosen since.
    if (GetDefaultSetting()) return;
    auto& store = *S().store;
    // Uses SetInt rather than SetSwitch, which would save after each value.
    store.SetInt(Constant::pk_enable_bg_audio, 1);
    store.SetInt(Constant::pk_enable_audio, 1);
    store.SetInt(Constant::pk_enable_vibration, 0);
    store.SetInt(Constant::pk_enable_chat, 1);
    store.SetInt(Constant::pk_init_default_setting, 1);
    Commit();  // one save: the defaults land together or not at all
}

// ---- push token, configuration, banners -----------------------------------------------------

void PreferenceManager::SetFcmToken(std::string_view token) { PutText(Constant::pk_fcm_token, token); }
std::string PreferenceManager::GetFcmToken() { return S().store->GetString(Constant::pk_fcm_token); }

void PreferenceManager::SetContactUsData(const ContactModel& contact) { PutRecord(kContactUsData, contact); }
ContactModel PreferenceManager::GetContactUsData() {
    return GetRecord<ContactModel>(kContactUsData).value_or(ContactModel{});
}

void PreferenceManager::SetBannerData(const std::vector<BannerDataModel>& banners) { PutRecord(kBannerData, banners); }
std::vector<BannerDataModel> PreferenceManager::GetBannerData() {
    return GetRecord<std::vector<BannerDataModel>>(kBannerData).value_or(std::vector<BannerDataModel>{});
}
void PreferenceManager::ClearBannerData() { Delete(kBannerData); }

// ---- notice date ----------------------------------------------------------------------------

// An unambiguous date form rather than a culture's: the text must read back the same whatever
// the device's language is.
void PreferenceManager::SetNoticeCounter() {
    std::tm today = LocalToday();
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 become "2024-03-05 00:00:00".
    // GetNoticeCounter parses this exact layout, so the two must change together.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d 00:00:00", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    PutText(kNoticeDate, text);
}

// True means the badge shows: no date is stored, the date does not read, or it lies before today.
// The same day or a later one gives false.
bool PreferenceManager::GetNoticeCounter() {
    std::string text = S().store->GetString(kNoticeDate);
    if (Trim(text).empty()) return true;
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    char tail = 0;
    // The final %c catches trailing characters: a clean text fills 6 fields, while one with
    // anything after the seconds fills 7 and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &m, &d, &hh, &mm, &ss, &tail) != 6 || m < 1 ||
        m > 12 || d < 1 || d > 31) {
        LogLine("preferences: notice date \"" + text + "\" does not read; the badge shows");
        return true;
    }
    std::tm today = LocalToday();
    // Tuples compare year first, then month, then day, so (2024, 12, 31) comes before (2025, 1, 1)
    // although its month and day are larger.
    return std::tuple(y, m, d) < std::tuple(today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
}

}  // namespace ludo
