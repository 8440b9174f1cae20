// The lobby's account dialogs against the whole back end: settings kept and logout, the notice
// once per start, profile editing with its checks and the lock rule, the country search, an own
// picture uploaded and shown, the win history and the leaderboard rows from recorded matches and
// referrals (seeded through the server's storage, as the referee records them).
#include <gtest/gtest.h>

#include <filesystem>

#include "AccountFixture.h"
#include "app/ApplicationManager.h"
#include "app/PreferenceManager.h"
#include "platform/device/NativeStandIns.h"
#include "platform/media/Picture.h"
#include "platform/ui/Graphic.h"
#include "screens/lobby/CountryDialogController.h"
#include "screens/lobby/LeaderboardDialogController.h"
#include "screens/lobby/ProfileModificationDialogController.h"
#include "server/storage/Storage.h"

namespace ludo::testing {
namespace {

// Drives the lobby's dialogs by tapping and typing on shown widgets, then checks what came of it
// in the stored preferences, the widget tree or the controllers' own data. SetUp brings each case
// to the same point: a registered user signed in by OTP, in the lobby, with the notice already
// closed. The small readers return a neutral value when a widget is missing, so they can be polled
// inside RunUntil while a reply is on its way. Within a case the steps build on each other, since
// one dialog session carries over to the next check. The row decoration test at the end needs
// neither server nor app.
class LobbyDialogs : public AccountFixture {
protected:
    // Registration alone does not sign the next start in: after the first StartApp the sign-in
    // screen appears again, and the OTP sign-in there stores the credential that later restarts
    // use. A fatal failure here makes the test framework skip the case's body.
    void SetUp() override {
        AccountFixture::SetUp();
        ImagePickerStandIn::Reset();
        StartServer();
        StartApp();
        RegisterThroughScreens(kMobile, "Asha Rao");
        StartApp();
        SignInThroughScreens(kMobile);
        ASSERT_TRUE(WaitShown("NoticeDialog"));
        ASSERT_TRUE(Tap("NoticeDialog/MainPanel/BtnClose"));
        RunFor(0.6);
    }
    // Reads the store afresh on each call, so a RunUntil condition sees the profile change when a
    // reply is stored. With no stored profile it gives an empty one, whose fields can still be
    // compared.
    UserProfileModel Profile() const { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}); }
    // Looks for a Selectable where IsClickable wants a Button, so it also covers input fields. A
    // widget that is not shown counts as not clickable.
    bool Clickable(std::string_view path) const {
        ui::Node* n = rt_->tree.FindShown(path);
        auto* b = n ? n->GetBehaviour<ui::Selectable>() : nullptr;
        return b && b->IsInteractable();
    }
    std::string SpriteOf(std::string_view path) const {
        ui::Node* n = rt_->tree.FindShown(path);
        auto* i = n ? n->GetBehaviour<ui::Image>() : nullptr;
        return i ? i->Sprite() : "<none>";
    }
    // The rows a dialog list shows now, by name under `parent`.
    std::vector<ui::Node*> Shown(ui::Node* parent, std::string_view name) const {
        std::vector<ui::Node*> out;
        // A std::function, because the lambda has to call itself by name to go down the tree.
        std::function<void(ui::Node*)> walk = [&](ui::Node* n) {
            for (int i = 0; i < n->ChildCount(); ++i) {
                ui::Node* c = n->Child(i);
                // A row marked for destruction may still hang in the tree, so it is left out along
                // with inactive ones; otherwise a refilled list could count old and new rows
                // together.
                if (c->Name() == name && c->ActiveInHierarchy() && !c->IsDestroying()) out.push_back(c);
                walk(c);
            }
        };
        // FindShown gives null while the dialog is hidden; that yields an empty list, and a
        // waiting loop simply goes on.
        if (parent) walk(parent);
        return out;
    }
    // Searches below the given row only, because the rows of a list share their child names. A
    // child that is found must carry a Text.
    std::string TextUnder(ui::Node* row, std::string_view name) const {
        ui::Node* n = row->Find(name);
        return n ? n->GetBehaviour<ui::Text>()->Content() : "<none>";
    }
    void ClearField(std::string_view name) {
        ui::Node* n = rt_->tree.FindShown(name);
        ASSERT_NE(n, nullptr) << name;
        n->GetBehaviour<ui::InputField>()->SetText("");
    }
    // Reaches the editor through the profile dialog, which is still shown after the editor closes;
    // the flag check after a save reads it there.
    void OpenEditor() {
        ASSERT_TRUE(Tap("BtnProfile"));
        ASSERT_TRUE(WaitShown("ProfileDialog"));
        ASSERT_TRUE(Tap("BtnEditProfile"));
        ASSERT_TRUE(WaitShown("ProfileModificationDialog"));
        RunFor(0.4);
    }
    static constexpr const char* kMobile = "9876512340";
};

TEST_F(LobbyDialogs, theSwitchesAreKeptAfterARestartAndLogoutAsksForALoginOnTheNextStart) {
    ASSERT_TRUE(Tap("BtnSettings"));
    ASSERT_TRUE(WaitShown("SettingsDialog"));
    RunFor(0.4);
    for (const char* name : {"ToggleSound", "ToggleBackgroundSound", "ToggleVibration", "ToggleGameChat"}) {
        auto* toggle = rt_->tree.FindShown(name)->GetBehaviour<ui::Toggle>();
        // A tap flips the switch, so only one that is on gets tapped; all four end up off whatever
        // their starting state.
        if (toggle->IsOn()) ASSERT_TRUE(Tap(name)) << name;
        EXPECT_FALSE(toggle->IsOn()) << name;
    }
    // This static flag outlives StartApp, which rebuilds only the engine and the screens, so it
    // has to be raised by hand for the notice expected below.
    Constant::IsShowNotice = true;  // a new process
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOBBY)) << "signed in automatically";
    EXPECT_FALSE(PreferenceManager::GetAudioStatus());
    EXPECT_FALSE(PreferenceManager::GetBackgroundAudioStatus());
    EXPECT_FALSE(PreferenceManager::GetVibrationStatus());
    EXPECT_FALSE(PreferenceManager::GetChatStatus());
    ASSERT_TRUE(WaitShown("NoticeDialog")) << "a new start shows the notice again";
    ASSERT_TRUE(Tap("NoticeDialog/MainPanel/BtnClose"));
    RunFor(0.6);
    ASSERT_TRUE(Tap("BtnSettings"));
    ASSERT_TRUE(WaitShown("SettingsDialog"));
    RunFor(0.4);
    // Looked up again because the restart replaced the whole tree; the toggle pointers from the
    // loop above belong to the old one.
    auto* sound = rt_->tree.FindShown("ToggleSound")->GetBehaviour<ui::Toggle>();
    EXPECT_FALSE(sound->IsOn()) << "the switch shows the stored status";
    ASSERT_TRUE(Tap("BtnLogout"));
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    EXPECT_FALSE(PreferenceManager::GetLoginCred());
    StartApp();
    ASSERT_TRUE(WaitScreen(Constant::SCENE_LOGIN));
    // Reaching the sign-in screen once does not rule out a late automatic sign-in, so the app runs
    // on for a second before the screen is checked again.
    RunFor(1);
    EXPECT_EQ(Screen(), Constant::SCENE_LOGIN) << "no automatic sign-in after a logout";
}

TEST_F(LobbyDialogs, theNoticeOpensOncePerStartAndAgainFromItsButton) {
    // Loads the lobby again within the same start, without raising Constant::IsShowNotice as a new
    // process would.
    ASSERT_TRUE(rt_->screens.LoadScreen(Constant::SCENE_LOBBY).ok());
    RunFor(1.5);
    EXPECT_FALSE(IsShown("NoticeDialog")) << "re-entering the lobby does not reopen the notice";
    ASSERT_TRUE(Tap("BtnNotice"));
    ASSERT_TRUE(WaitShown("NoticeDialog"));
    EXPECT_EQ(TextOf("TxtTitle"), "Notice");
    EXPECT_FALSE(PreferenceManager::GetNoticeCounter()) << "the badge stays off for the rest of the day";
}

TEST_F(LobbyDialogs, profileEditingChecksItsFieldsAndLocksTheProfileOnASave) {
    OpenEditor();
    ASSERT_FALSE(Profile().IsProfileLock);
    EXPECT_FALSE(Clickable("ProfileModificationDialog/MainPanel/BtnClose")) << "not dismissable until saved";
    EXPECT_FALSE(Clickable("ProfileModificationDialog/BtnOff"));
    EXPECT_TRUE(Clickable("ProfileModificationDialog/MainPanel/InputFieldMobile"));

    // A mobile number that is not 10 characters: the toast, nothing sent.
    ClearField("InputFieldMobile");
    ASSERT_TRUE(Type("ProfileModificationDialog/MainPanel/InputFieldMobile", "98765"));
    ASSERT_TRUE(Tap("BtnSave"));
    EXPECT_EQ(CountToasts(ProfileModificationDialogController::kEnterMobile), 1);
    // A country field naming no country: Save sends nothing.
    ClearField("InputFieldMobile");
    ASSERT_TRUE(Type("ProfileModificationDialog/MainPanel/InputFieldMobile", kMobile));
    ASSERT_TRUE(Tap("BtnSave"));
    // Gives a request sent by mistake time to be answered; a stored reply would have locked the
    // profile.
    RunFor(1);
    EXPECT_FALSE(Profile().IsProfileLock);

    // An empty name sends the stored one; the chosen picture's bare id goes as PPic.
    ClearField("InputFieldCountry");
    ASSERT_TRUE(Type("ProfileModificationDialog/MainPanel/InputFieldCountry", "India"));
    ClearField("InputFieldUsername");
    auto* editor = Find<ProfileModificationDialogController>();
    ASSERT_EQ(editor->GridToggles().size(), 8u);
    // The grid counts from 0 and the picture ids from 1, so item 2 stands for picture "3".
    ASSERT_TRUE(editor->GridToggles()[2]->Tap());
    // Builds the request without sending it, so the fallback name and the ids can be checked
    // before Save sends the edit.
    auto request = editor->MakeEditRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->UName, "Asha Rao");
    EXPECT_EQ(request->PPic, "3");
    EXPECT_EQ(request->CountryId, "1");
    ASSERT_TRUE(Tap("BtnSave"));
    // The lock was off until now and is set by a successful save, which makes it a reliable sign
    // that the reply has been stored.
    ASSERT_TRUE(RunUntil([&] { return Profile().IsProfileLock; })) << LastToast();
    EXPECT_EQ(Profile().PPic, "3");
    EXPECT_EQ(Profile().CountryId, "1");
    RunFor(0.6);
    EXPECT_FALSE(IsShown("ProfileModificationDialog")) << "a successful save closes the editor";
    EXPECT_EQ(SpriteOf("ProfileDialog/MainPanel/ImgCard/ImgFlag"), "Flags/in");

    // Locked: the two fields are read-only, the dialog closes normally, the grid marks "3.png"
    // only (the server keeps the id as sent, so no item is marked).
    OpenEditor();
    EXPECT_TRUE(Clickable("ProfileModificationDialog/MainPanel/BtnClose"));
    EXPECT_FALSE(Clickable("ProfileModificationDialog/MainPanel/InputFieldMobile"));
    EXPECT_FALSE(Clickable("ProfileModificationDialog/MainPanel/InputFieldReferredBy"));
    for (ui::Toggle* t : Find<ProfileModificationDialogController>()->GridToggles()) EXPECT_FALSE(t->IsOn());
}

TEST_F(LobbyDialogs, theCountrySearchFiltersByPrefixAndConfirmSendsTheTappedCountry) {
    OpenEditor();
    ASSERT_TRUE(Tap("BtnEditCountry"));
    auto* countries = Find<CountryDialogController>();
    ASSERT_TRUE(RunUntil([&] { return !countries->CountryItemList().empty(); }));
    const size_t all = countries->CountryItemList().size();
    EXPECT_EQ(all, countries->LocalCountryList().size());
    // The mixed case shows that the search ignores case; the three names expected below all begin
    // with "United".
    ASSERT_TRUE(Type("InputFieldSearch", "uNiTeD"));
    std::vector<std::string> names;
    for (const auto& c : countries->CountryItemList()) names.push_back(c.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"United Arab Emirates", "United Kingdom", "United States"}));
    EXPECT_TRUE(IsShown("BtnCancelSearch"));
    // The index counts in the filtered list, not the full one: 0 is United Arab Emirates, 1 is
    // United Kingdom, whose id is "46".
    countries->CountrySelected(1);  // United Kingdom
    EXPECT_EQ(countries->UpdatedCountry(), "46");
    ASSERT_TRUE(Type("InputFieldSearch", "zz"));
    EXPECT_TRUE(countries->CountryItemList().empty());
    // After another search the list marks the stored country again; the tapped one stays chosen.
    ASSERT_TRUE(Type("InputFieldSearch", "u"));
    for (const auto& c : countries->CountryItemList()) EXPECT_EQ(c._selected, c.Id == Profile().CountryId) << c.Name;
    ASSERT_TRUE(Tap("BtnCancelSearch"));
    EXPECT_EQ(countries->CountryItemList().size(), all);
    ASSERT_TRUE(Tap("BtnConfirm"));
    // The choice made by index has survived two more searches and a cancel, and is what Confirm
    // sends.
    ASSERT_TRUE(RunUntil([&] { return Profile().CountryId == "46"; })) << LastToast();
    EXPECT_FALSE(IsShown("CountryDialog"));
}

TEST_F(LobbyDialogs, anOwnPictureIsUploadedServedAndShownFromThePictureCache) {
    const auto photo = temp_ / "me.png";
    TempFolder::Write(photo, EncodePng([] {
                                 Picture p;
                                 p.width = 600;
                                 p.height = 1200;
                                 // Four bytes per pixel, each set to 200, for a plain picture of
                                 // 600 by 1200.
                                 p.rgba.assign(600u * 1200u * 4u, 200);
                                 return p;
                             }())
                                 .value());
    ImagePickerStandIn::SetPickFile(photo);
    OpenEditor();
    ASSERT_TRUE(Tap("BtnUploadPicture"));
    ASSERT_TRUE(WaitToast("Profile picture updated successfully!"));
    const std::string url = Profile().PPic;
    // rfind with start position 0 matches only at the beginning, so this tests that the address
    // starts with the server's upload folder.
    EXPECT_EQ(url.rfind(PreferenceManager::GetContactUsData().BaseUrl + "uploads/profile/", 0), 0u) << url;
    const std::string cached = ApplicationManager::CacheFileOf(url);
    // The sprite naming the cache file shows that the download is done, so the file can be read
    // next.
    ASSERT_TRUE(RunUntil([&] { return SpriteOf("ImgProfilePic") == cached; }));
    auto stored = ReadPictureFile(cached);
    ASSERT_TRUE(stored.ok());
    // The height shrinks from 1200 to 480, a factor of 0.4, and the width follows from 600 to 240,
    // keeping the proportions.
    EXPECT_EQ(stored->height, 480) << "uploaded 480 pixels high";
    EXPECT_EQ(stored->width, 240);
}

TEST_F(LobbyDialogs, winHistoriesAndLeaderboardRowsComeFromRecordedMatchesAndReferrals) {
    const std::string me = Profile().UserId;
    const auto now = static_cast<server::UnixSeconds>(std::time(nullptr));
    // Amounts are held in hundredths: the bet of 1000 is shown as "10" and the win of 1250 as
    // "12.5". The 1 between them is the rank, and the match ended ten seconds ago.
    server::GameResultRecord win{me, GameWinType::TWO_PLAYER, "Classic 2 Players", 1000, 1, 1250, now - 60, now - 10};
    ASSERT_TRUE(server_->GetStorage().RecordGameResult(win).ok());

    ASSERT_TRUE(Tap("BtnProfile"));
    ASSERT_TRUE(WaitShown("ProfileDialog"));
    ASSERT_TRUE(Tap("BtnTwoPlayersWin"));
    ASSERT_TRUE(WaitShown("GameDetailsDialog"));
    // The dialog opens before its rows arrive, so the wait is for the first row, not just for the
    // dialog.
    ASSERT_TRUE(RunUntil([&] { return !Shown(rt_->tree.FindShown("GameDetailsDialog"), "ItemGameDetail").empty(); }));
    auto rows = Shown(rt_->tree.FindShown("GameDetailsDialog"), "ItemGameDetail");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(TextUnder(rows[0], "TxtGameBet"), "10");
    EXPECT_EQ(TextUnder(rows[0], "TxtWinAmount"), "12.5");
    EXPECT_EQ(TextUnder(rows[0], "TxtWinRank"), "1");
    EXPECT_EQ(TextOf("TxtTitle"), "2 Player Win");
    ASSERT_TRUE(Tap("GameDetailsDialog/MainPanel/BtnClose"));
    ASSERT_TRUE(Tap("ProfileDialog/MainPanel/BtnClose"));
    RunFor(0.6);

    ContactModel contact = PreferenceManager::GetContactUsData();
    contact.IsActive = true;  // the leaderboard is a money feature
    PreferenceManager::SetContactUsData(contact);
    // The lobby is loaded again so that it is built with the changed contact data.
    ASSERT_TRUE(rt_->screens.LoadScreen(Constant::SCENE_LOBBY).ok());
    RunFor(0.5);
    ASSERT_TRUE(Tap("BtnLeaderboard"));
    auto* board = Find<LeaderboardDialogController>();
    ASSERT_TRUE(RunUntil([&] { return IsShown("ToggleWin"); }));
    ASSERT_TRUE(Tap("ToggleWin"));
    ASSERT_TRUE(RunUntil([&] { return !board->GoList().empty(); })) << LastToast();
    RunFor(0.5);  // the daily reply and then the chosen period's
    ASSERT_EQ(board->GoList().size(), 1u);
    // Taken only after the wait above, since a second reply may replace the rows.
    ui::Node* row = board->GoList()[0].Get();
    EXPECT_EQ(row->GetBehaviour<ui::Image>()->Sprite(), "Leaderboard/green") << "the user's own row, even at rank 1";
    EXPECT_TRUE(row->Find("ImgRankLabel")->ActiveSelf());
    EXPECT_EQ(TextUnder(row, "TxtName"), "Asha Rao");
    EXPECT_EQ(TextUnder(row, "TxtPoints"), "12.5");
    EXPECT_EQ(TextUnder(row, "TxtRank"), "1");
    // The number is 9876512340: its first two digits stay and the other eight become asterisks.
    EXPECT_EQ(TextUnder(row, "TxtMobileNo"), "98********") << "no other digits leave the server";
}

// Row decoration on its own: backgrounds by rank and user, pictures, points and numbers.
TEST(ItemLeaderboardRows, decorateByRankUserPictureAndNumber) {
    // The row starts with user id, name and rank. Ranks 1 and 3 get their own golden background
    // and rank 4 the plain one, while a row whose id equals `own` is green at rank 2 as well as at
    // rank 40.
    struct Case {
        LeaderboardModel row;
        std::string own, background;
    } cases[] = {
        {{"7", "A", 1, 5, "", ""}, "9", "Leaderboard/golden1"},
        {{"7", "A", 3, 5, "", ""}, "9", "Leaderboard/golden3"},
        {{"7", "A", 4, 5, "", ""}, "9", "Leaderboard/row"},
        {{"9", "A", 2, 5, "", ""}, "9", "Leaderboard/green"},
        {{"9", "A", 40, 5, "", ""}, "9", "Leaderboard/green"},
    };
    for (const auto& c : cases) EXPECT_EQ(ItemLeaderboard::Background(c.row, c.own), c.background) << c.row.Rank;
    // A bare id names a built-in sprite, a file name is appended to the upload folder under the
    // base address, which brings its own trailing slash, and an empty picture stays empty.
    EXPECT_EQ(ItemLeaderboard::PicturePath("3", "http://h/"), "Default/User/3");
    EXPECT_EQ(ItemLeaderboard::PicturePath("ab12.jpg", "http://h/"), "http://h/uploads/profile/ab12.jpg");
    EXPECT_EQ(ItemLeaderboard::PicturePath("", "http://h/"), "");
}

}  // namespace
}  // namespace ludo::testing
