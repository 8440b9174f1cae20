// Stored preferences on real files: defaults, notice date, profile updates, sealed PIN records,
// the match hand-over records.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "tests/fixtures/TempFolder.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"

namespace ludo {
namespace {

using testing::TempFolder;
using PM = PreferenceManager;

// The preference manager is used through static calls, so its store and clock are shared by the
// whole process. Each test opens it on its own temporary folder and closes it afterwards; without
// that, values would pass from one test to the next.
struct PreferencesFixture : ::testing::Test {
    TempFolder folder;
    void SetUp() override { PM::Open(folder.Path()); }
    void TearDown() override {
        // Some tests install a clock that refers to their local variables, so it must not outlive
        // the test.
        PM::SetClock({});
        PM::Close();
    }
    // A later run of the app on the same data folder.
    void Restart() { PM::Open(folder.Path()); }
    // Reads the raw file, not the open store, so tests can see what is really on disk.
    std::string FileText() { return TempFolder::Read(folder / "preferences.json"); }

    // The PIN and mobile number are distinctive digit strings, so a search of the file text can
    // tell whether they were written in clear. Fields not set here keep the model's defaults, and
    // some tests check those.
    static UserProfileModel Profile() {
        UserProfileModel p;
        p.UserId = "42";
        p.UName = "Asha";
        p.Pin = "482915";
        p.MobNo = "9876543210";
        p.Coins = 10;
        p.IsKYC = true;
        p.IsProfileLock = true;
        p.Earnings = "250";
        p.WinR = "40%";
        p.userType = UserType::Registered;
        return p;
    }
};

TEST_F(PreferencesFixture, TheFirstStartStoresTheDefaultsOnceAndALaterStartKeepsTheUsersChoice) {
    // Reading with a fallback of -1 below tells a stored 0, as for vibration, from a key that was
    // never written.
    PM::InitDefaultSetting();
    auto& store = PM::Store();
    EXPECT_EQ(store.GetInt(Constant::pk_enable_bg_audio, -1), 1);
    EXPECT_EQ(store.GetInt(Constant::pk_enable_audio, -1), 1);
    EXPECT_EQ(store.GetInt(Constant::pk_enable_vibration, -1), 0);
    EXPECT_EQ(store.GetInt(Constant::pk_enable_chat, -1), 1);
    EXPECT_EQ(store.GetInt(Constant::pk_init_default_setting, -1), 1);

    // Both switches are moved away from their defaults, audio from 1 to 0 and vibration from 0 to
    // 1. If the second InitDefaultSetting wrote the defaults again, both checks after the restart
    // would fail.
    PM::SetAudioStatus(EnableStatus::DISABLE);
    PM::SetVibrationStatus(EnableStatus::ENABLE);
    Restart();
    PM::InitDefaultSetting();
    EXPECT_FALSE(PM::GetAudioStatus());
    EXPECT_TRUE(PM::GetVibrationStatus());
    EXPECT_TRUE(PM::GetBackgroundAudioStatus());
}

TEST_F(PreferencesFixture, ASwitchIsOnOnlyWhenItsStoredIntegerIsOne) {
    EXPECT_FALSE(PM::GetChatStatus());  // absent
    // A test for "not zero" would take 2 as on; the rule is equality with 1.
    PM::Store().SetInt(Constant::pk_enable_chat, 2);
    EXPECT_FALSE(PM::GetChatStatus());
    PM::SetChatStatus(EnableStatus::ENABLE);
    EXPECT_TRUE(PM::GetChatStatus());
}

// Noon of a local calendar day, `offset` days from 2024-03-10 (a day-light saving change nearby).
std::chrono::system_clock::time_point LocalDay(int offset, int hour = 12, int minute = 0) {
    // Starts with all fields zero, so the seconds are 0. tm_year counts from 1900 and tm_mon from
    // 0, so 2 is March. The day may leave the month's range because mktime normalises it: offset
    // -400 gives day -390, which becomes 2023-02-04. With tm_isdst at -1, mktime works out itself
    // whether daylight saving applies, so the hour stays the local one.
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 10 + offset;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

TEST_F(PreferencesFixture, TheNoticeBadgeShowsForADateBeforeTodayOnly) {
    struct Case {
        const char* name;
        int storedDay;
        bool badge;
    } cases[] = {{"yesterday", -1, true}, {"today", 0, false}, {"in the future", 3, false}, {"last year", -400, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetNoticeCounter stores the date the clock shows, so the clock is first set to the
        // stored day and then moved to today before the badge is read. This clock refers to the
        // loop variable and is replaced within the same pass.
        PM::SetClock([&] { return LocalDay(c.storedDay); });
        PM::SetNoticeCounter();
        PM::SetClock([] { return LocalDay(0); });
        EXPECT_EQ(PM::GetNoticeCounter(), c.badge);
    }
}

TEST_F(PreferencesFixture, TheNoticeBadgeComesBackJustAfterMidnight) {
    // The two moments are two minutes apart, 23:59 and 00:01, but on different calendar days. The
    // badge follows the date, not the hours that have passed.
    PM::SetClock([] { return LocalDay(0, 23, 59); });
    PM::SetNoticeCounter();
    EXPECT_FALSE(PM::GetNoticeCounter());
    PM::SetClock([] { return LocalDay(1, 0, 1); });
    EXPECT_TRUE(PM::GetNoticeCounter());
}

TEST_F(PreferencesFixture, AMissingOrUnreadableNoticeDateShowsTheBadge) {
    EXPECT_TRUE(PM::GetNoticeCounter());
    // Covers empty and blank text, a day-first date, a month 13 and a plain word. A date that
    // can't be read counts as not seen today, so the badge shows.
    for (const char* text : {"", "   ", "10/03/2024 00:00:00", "2024-13-01 00:00:00", "soon"}) {
        PM::Store().SetString("C_NOTICE_DATE", text);
        EXPECT_TRUE(PM::GetNoticeCounter()) << text;
    }
}

TEST_F(PreferencesFixture, StoringAProfileRefreshesTheStatisticsRecord) {
    // With no profile stored, the statistics record still reads, with empty fields.
    EXPECT_EQ(PM::GetHudData().Earnings, "");
    ASSERT_TRUE(PM::SetUserProfile(Profile()).ok());
    auto hud = PM::GetHudData();
    EXPECT_EQ(hud.Earnings, "250");
    EXPECT_EQ(hud.WinR, "40%");
    // Profile() does not set GWon, so this shows what a profile without that figure stores.
    EXPECT_EQ(hud.GWon, "0");
}

TEST_F(PreferencesFixture, UpdatingTheProfileKeepsEveryFieldTheCallerDidNotSupply) {
    ASSERT_TRUE(PM::SetUserProfile(Profile()).ok());

    // Fields left out of the braces count as not supplied. Coins comes in as text and is stored as
    // the number 125.5.
    ASSERT_TRUE(PM::UpdateUserProfile({.Coins = "125.5"}).ok());
    auto p = *PM::GetUserProfile();
    EXPECT_EQ(p.Coins, 125.5);
    EXPECT_TRUE(p.IsKYC);
    EXPECT_TRUE(p.IsProfileLock);
    EXPECT_EQ(p.UName, "Asha");
    EXPECT_EQ(p.Pin, "482915");

    // An empty name counts as not supplied, so "Asha" stays. An explicit false does count, so the
    // profile lock goes off while IsKYC, left out here, stays true.
    ASSERT_TRUE(PM::UpdateUserProfile({.PPic = "https://pics.example/p.png", .UName = "", .IsProfileLock = false}).ok());
    p = *PM::GetUserProfile();
    EXPECT_EQ(p.PPic, "https://pics.example/p.png");
    EXPECT_EQ(p.UName, "Asha");
    EXPECT_FALSE(p.IsProfileLock);
    EXPECT_TRUE(p.IsKYC);
    EXPECT_EQ(p.Coins, 125.5);
    EXPECT_EQ(PM::GetHudData().Earnings, "250");
}

TEST_F(PreferencesFixture, AnUpdateWithBadCoinsOrWithoutAStoredProfileChangesNothing) {
    // Without a stored profile there is nothing to merge into, and the failed update must not
    // create one.
    EXPECT_FALSE(PM::UpdateUserProfile({.UName = "Ravi"}).ok());
    EXPECT_FALSE(PM::GetUserProfile().has_value());

    ASSERT_TRUE(PM::SetUserProfile(Profile()).ok());
    // Coins must be a finite number with nothing after it: these are trailing letters, an
    // overflow, not-a-number and a blank. The name in the same update is valid, yet it must not be
    // stored either, so an update applies as a whole or not at all.
    for (const char* coins : {"12abc", "1e999", "nan", " "}) {
        EXPECT_FALSE(PM::UpdateUserProfile({.UName = "Ravi", .Coins = coins}).ok()) << coins;
    }
    auto p = *PM::GetUserProfile();
    EXPECT_EQ(p.UName, "Asha");
    EXPECT_EQ(p.Coins, 10);
}

TEST_F(PreferencesFixture, ThePinRecordsAreNeverOnDiskInClearAndComeBackAfterARestart) {
    // The values go in by position, and the third one is the PIN.
    LoginReqModel cred{"9876543210", "", "482915", "device-1", "token"};
    ASSERT_TRUE(PM::SaveLoginCred(cred).ok());
    ASSERT_TRUE(PM::SetUserProfile(Profile()).ok());

    // The login record and the profile both hold the PIN and the mobile number, so one search of
    // the file covers both records.
    std::string disk = FileText();
    EXPECT_EQ(disk.find("482915"), std::string::npos);
    EXPECT_EQ(disk.find("9876543210"), std::string::npos);
    EXPECT_NE(disk.find("sealed1:"), std::string::npos);
    // Only the owner may read or write the key file, since whoever has the key can open the sealed
    // records.
    EXPECT_EQ(TempFolder::Mode(folder / "secret.key"), 0600u);

    // Reopening makes the reads below depend on the stored records and the key file instead of on
    // values left in memory.
    Restart();
    ASSERT_TRUE(PM::GetLoginCred().has_value());
    EXPECT_EQ(PM::GetLoginCred()->Pin, "482915");
    EXPECT_EQ(PM::GetUserProfile()->Pin, "482915");
}

TEST_F(PreferencesFixture, AClearRecordFromAnOlderBuildIsReadAndSealedInPlace) {
    const std::string credText = R"({"MobNo":"9876543210","LoginId":"","Pin":"111222","DeviceId":"d","DeviceToken":""})";
    const std::string profileText = R"({"UserId":"7","UName":"Old","Pin":"111222","userType":"Registered"})";
    // Written straight into the store, past the calls that seal, to get the records in clear.
    PM::Store().SetString(Constant::pk_user_cred, credText);
    PM::Store().SetString(Constant::pk_user_profile, profileText);
    ASSERT_TRUE(PM::Store().Save().ok());
    // Makes sure the clear PIN really is on disk first; otherwise its absence later would prove
    // nothing.
    ASSERT_NE(FileText().find("111222"), std::string::npos);

    // Reading is what triggers the sealing. The test does not call Save after this point, so the
    // reads themselves must have rewritten the file by the time it is searched.
    EXPECT_EQ(PM::GetLoginCred()->Pin, "111222");
    auto profile = PM::GetUserProfile();
    ASSERT_TRUE(profile.has_value());
    EXPECT_EQ(profile->UName, "Old");
    EXPECT_EQ(profile->userType, UserType::Registered);

    EXPECT_EQ(FileText().find("111222"), std::string::npos);
    // The sealed forms must open again after a restart, so the conversion did not lose the data.
    Restart();
    EXPECT_EQ(PM::GetLoginCred()->MobNo, "9876543210");
    EXPECT_EQ(PM::GetUserProfile()->UserId, "7");
}

TEST_F(PreferencesFixture, NoCredentialsReadAsNothingAndResetClearsBothPinRecords) {
    EXPECT_FALSE(PM::GetLoginCred().has_value());
    // A stored JSON null is a record that exists but holds no credentials, and it reads the same
    // as an absent one.
    PM::Store().SetString(Constant::pk_user_cred, "null");
    EXPECT_FALSE(PM::GetLoginCred().has_value());

    ASSERT_TRUE(PM::SaveLoginCred({"1", "", "2", "3", ""}).ok());
    ASSERT_TRUE(PM::SetUserProfile(Profile()).ok());
    // One call must clear the login record as well as the profile, because both hold the PIN. The
    // restart shows that the old records do not come back from disk.
    PM::ResetUserProfile();
    Restart();
    EXPECT_FALSE(PM::GetLoginCred().has_value());
    EXPECT_FALSE(PM::GetUserProfile().has_value());
}

TEST_F(PreferencesFixture, ASealedRecordThatDoesNotOpenReadsAsAbsentAndIsKept) {
    ASSERT_TRUE(PM::SaveLoginCred({"1", "", "2", "3", ""}).ok());
    // Keeps the sealed text so the end of the test can compare it byte for byte.
    std::string sealed = PM::Store().GetString(Constant::pk_user_cred);
    // The replacement also has 32 bytes, so the record fails because the key is different, not
    // because its length is wrong.
    TempFolder::Write(folder / "secret.key", std::string(32, 'k'));  // another key
    Restart();
    EXPECT_FALSE(PM::GetLoginCred().has_value());
    // Failing to open a record must not delete or overwrite it; with the right key back in place
    // it could still be read.
    EXPECT_EQ(PM::Store().GetString(Constant::pk_user_cred), sealed);
}

TEST_F(PreferencesFixture, BeforeAnyReplyTheContactDataHasTheMoneyFeaturesOffAndNoBanners) {
    // Contact data and banners read as default objects when nothing is stored, while the gift list
    // reads as no value, so callers have to test that one first.
    EXPECT_FALSE(PM::GetContactUsData().IsActive);
    EXPECT_TRUE(PM::GetBannerData().empty());
    EXPECT_FALSE(PM::GetGiftList().has_value());

    ContactModel contact;
    contact.IsActive = true;
    contact.Facebook = "https://facebook.example/ludo";
    PM::SetContactUsData(contact);
    PM::SetBannerData({{"1", "https://x.example", "https://x.example/b.png"}});
    Restart();
    EXPECT_TRUE(PM::GetContactUsData().IsActive);
    ASSERT_EQ(PM::GetBannerData().size(), 1u);
    PM::ClearBannerData();
    EXPECT_TRUE(PM::GetBannerData().empty());
}

TEST_F(PreferencesFixture, TheMatchHandOverRecordsSurviveARestart) {
    TableInfoModel table;
    table.LobbyName = "OFFLINE";
    table.gameType = GameType::COMPUTER;
    table.MaxPlayer = 2;
    PM::SetTableInfo(table);
    LPlayerData seat;
    seat.UserId = "1";
    seat.Name = "Asha";
    seat.IsBot = false;
    // The bot starts as a copy of the first seat, so the two differ in Pos and IsBot alone.
    LPlayerData bot = seat;
    bot.Pos = 2;
    bot.IsBot = true;
    PM::SetPlayersGameData({seat, bot});

    Restart();
    auto t = PM::GetTableInfo();
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->gameType, GameType::COMPUTER);
    // PlayerTTL is not set above, so this is the model's default carried through storing and
    // loading. The four pawns per seat below are defaults too.
    EXPECT_EQ(t->PlayerTTL, 120);
    auto seats = *PM::GetPlayersGameData();
    ASSERT_EQ(seats.size(), 2u);
    EXPECT_TRUE(seats[1].IsBot);
    EXPECT_EQ(seats[1].PawnData.size(), 4u);
    // The game type is stored by name, not by number, so changing the order of the enum members
    // would not alter the meaning of stored records.
    EXPECT_NE(PM::Store().GetString(Constant::pk_game_data).find(R"("gameType":"COMPUTER")"), std::string::npos);
}

TEST_F(PreferencesFixture, ATableInfoPayloadIsStoredOnlyWhenItIsATable) {
    // This overload takes JSON text. The unknown Extra field does not make it fail, but a number
    // field holding a word, or text that is not JSON, is refused. The refused calls come after the
    // good one, so the checks below also show that they left the stored table alone.
    ASSERT_TRUE(PM::SetTableInfo(R"({"LobbyName":"ONLINE_CLASSIC_2_10","MaxPlayer":2,"BetAmount":10,"Extra":1})").ok());
    EXPECT_FALSE(PM::SetTableInfo(R"({"MaxPlayer":"two"})").ok());
    EXPECT_FALSE(PM::SetTableInfo("not json").ok());
    auto t = *PM::GetTableInfo();
    EXPECT_EQ(t.LobbyName, "ONLINE_CLASSIC_2_10");
    EXPECT_EQ(t.BetAmount, 10);
}

TEST_F(PreferencesFixture, ARunningGameIsStoredAsAPrivateOrOnlineTableByItsRoomName) {
    struct Case {
        // The length of the name decides: 10 characters still give a private table, 11 give an
        // online one. The rows sit on both sides of that limit, and the last one is a 36-character
        // identifier.
        const char* roomName;
        GameType expected;
    } cases[] = {{"A1B2C3", GameType::PRIVATE}, {"ABCDEFGHIJ", GameType::PRIVATE}, {"ABCDEFGHIJK", GameType::ONLINE},
                 {"0f8fad5b-d9cb-469f-a165-70867728950e", GameType::ONLINE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roomName);
        // By position: room name, lobby ID, room ID, a flag, the number of players and the bet.
        ASSERT_TRUE(PM::SetTableInfoFromCurrentGame({c.roomName, "L1", "R9", true, 4, 50}));
        auto t = *PM::GetTableInfo();
        EXPECT_EQ(t.gameType, c.expected);
        EXPECT_TRUE(t.IsJoinRoom);
        EXPECT_EQ(t.MaxPlayer, 4);
        EXPECT_EQ(t.BetAmount, 50);
        EXPECT_EQ(t.RoomId, "R9");
        EXPECT_EQ(t.LobbyId, "L1");
        EXPECT_TRUE(t.IsSearchingEnable);
        // The room name serves to choose the game type and is not copied into the record.
        EXPECT_EQ(t.RoomName, "");
    }
    // Stores a blank table first, so a refused call that wrote anything would show. The first call
    // below has no room ID and the second no lobby ID; both are required.
    PM::SetTableInfo(TableInfoModel{});
    EXPECT_FALSE(PM::SetTableInfoFromCurrentGame({"ROOM", "L1", "", false, 2, 10}));
    EXPECT_FALSE(PM::SetTableInfoFromCurrentGame({"ROOM", "", "R1", false, 2, 10}));
    EXPECT_EQ(PM::GetTableInfo()->RoomId, "");
}

}  // namespace
}  // namespace ludo
