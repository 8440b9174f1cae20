/*
 * Shows the player's profile with its statistics, and a win history for one kind of game. The
 * profile dialog fills its fields from the stored profile when it is enabled and again when an
 * edit is reported, while its buttons open the history, the editor or a web page. The history
 * dialog opens at once with an empty list and fills it when the server answers. Event listeners
 * live only while the profile dialog is enabled, and server callbacks check that their dialog
 * still exists.
 */
#include "screens/lobby/ProfileDialogController.h"

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/BrowserController.h"
#include "app/PreferenceManager.h"
#include "core/text/NumberFormat.h"
#include "net/RpcController.h"
#include "screens/game/InGameWidgets.h"
#include "screens/lobby/LobbyController.h"
#include "screens/lobby/ProfileModificationDialogController.h"
#include "screens/lobby/ProfileRecords.h"
#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
using ui::Vec2;

namespace {

// A statistic: a press area on the dark panel with its label above its value.
ui::Button* AddStat(ui::Node* panel, std::string name, std::string label, ui::Text** value, Vec2 position) {
    // The value text is handed back through `value`, which must not be null, so that SetUserData
    // can fill it later. It shows "0" until then.
    ui::Button* b = dui::AddButton(panel, std::move(name), ingame::InGamePictures::PanelDark, "", {430, 150}, position);
    dui::AddText(b->GetNode(), "TxtLabel", std::move(label), 32, {400, 50}, {0, 36}, screen_ui::kSoftWhite);
    // Swaps the "Btn" prefix for "Txt", so "BtnGamesWon" holds "TxtGamesWon". The name is read
    // back from the node because the parameter has been moved from. It needs at least three
    // characters, as substr throws when the start lies past the end.
    const std::string valueName = "Txt" + b->GetNode()->Name().substr(3);
    *value = dui::AddText(b->GetNode(), valueName, "0", 46, {400, 64}, {0, -26}, screen_ui::kGold);
    (*value)->SetBold(true);
    return b;
}

}  // namespace

// ---- win history --------------------------------------------------------------------------------

GameDetailsDialogController* GameDetailsDialogController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dui::FullScreen("GameDetailsDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "2 Player Win", {960, 1400});
    ui::Button* close = ingame::AddCloseButton(w.mainPanel);
    // The heading of the columns, then the rows under it from the template.
    ui::Node* head = dui::AddNode(w.mainPanel, "Head", {880, 70}, {0, 530});
    // These x positions are repeated in the template row below; change both together or the values
    // drift away from their headings.
    const std::pair<const char*, float> columns[] = {{"Date", -300}, {"Bet", -60}, {"Rank", 120}, {"Won", 300}};
    for (auto [label, x] : columns) dui::AddText(head, std::string("Txt") + label, label, 34, {240, 60}, {x, 0}, screen_ui::kGold);
    ui::Node* list = dui::AddNode(w.mainPanel, "ContentGameDetail", {880, 1020}, {0, -60});
    // This row is a template: it stays hidden and Populate clones it for each game. The names of
    // its texts are the keys Populate looks up, so a rename here has to be made there too.
    ui::Image* row = dui::AddImage(list, "itemGameDetail", ingame::InGamePictures::PanelDark, {880, 96}, {0, 462});
    row->SetRaycastTarget(false);
    for (auto [name, x] : {std::pair{"TxtDate", -300.0f}, {"TxtGameBet", -60.0f}, {"TxtWinRank", 120.0f}, {"TxtWinAmount", 300.0f}})
        dui::AddText(row->GetNode(), name, "", 30, {240, 80}, {x, 0});
    row->GetNode()->SetActive(false);
    return root->AddBehaviour<GameDetailsDialogController>(w.mainPanel, w.title, row->GetNode(), close, w.btnOff);
}

GameDetailsDialogController::GameDetailsDialogController(ui::Node* mainPanel, ui::Text* title, ui::Node* itemGameDetail,
                                                         ui::Button* btnClose, ui::Button* btnOff)
    : DialogBase(mainPanel), txtTitle_(title), itemGameDetail_(itemGameDetail), btnClose_(btnClose), btnOff_(btnOff) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

std::string GameDetailsDialogController::TitleOf(GameWinType type) {
    switch (type) {
        case GameWinType::TWO_PLAYER: return "2 Player Win";
        case GameWinType::FOUR_PLAYER: return "4 Player Win";
        case GameWinType::PRIVATE: return "Private Game Win";
    }
    // Reached only when the value is none of the listed kinds; the title is then empty.
    return {};
}

void GameDetailsDialogController::InitDialog(GameWinType gameWinType) {
    // The rows of the previous kind are removed before the request, so they do not stand under the
    // new title while the reply is on its way. Without a controller the dialog still opens, with
    // an empty list.
    Populate({});
    if (auto* rpc = RpcController::Instance()) {
        const ui::Ref<GameDetailsDialogController> self(this);
        rpc->GetGameWinDetails(gameWinType, [self](const std::vector<GameDetails>& list) {
            if (self) self->Populate(list);
        });
    }
    DialogBase::InitDialog();
    if (txtTitle_) txtTitle_->SetText(TitleOf(gameWinType));
}

// Rebuilds the rows from `list`. Only the clones recorded in rows_ are destroyed; the template
// stays, as the next call copies it again. An empty list just clears the dialog.
void GameDetailsDialogController::Populate(const std::vector<GameDetails>& list) {
    for (auto& row : rows_)
        if (ui::Node* n = row.Get()) n->Destroy();
    rows_.clear();
    ui::Node* parent = itemGameDetail_->Parent();
    // The step is the template's height plus a gap of 8. With a height of 96 it is 104, so the
    // rows lie at y = 462, 358, 254 and so on downwards.
    const float height = itemGameDetail_->SizeDelta().y + 8;
    for (size_t i = 0; i < list.size(); ++i) {
        ui::Node* row = parent->AddChild(itemGameDetail_->Clone());
        row->SetName("ItemGameDetail");
        row->SetAnchoredPosition({0, itemGameDetail_->AnchoredPosition().y - height * static_cast<float>(i)});
        // The template is hidden, so its copy is switched on explicitly.
        row->SetActive(true);
        const GameDetails& d = list[i];
        // Pairs each text node with the field it shows. The pointers refer to strings inside
        // `list`, which outlives this loop.
        const std::pair<const char*, const std::string*> texts[] = {
            {"TxtDate", &d.Date}, {"TxtGameBet", &d.Bet}, {"TxtWinRank", &d.WinRank}, {"TxtWinAmount", &d.WinAmt}};
        for (auto [name, text] : texts)
            if (ui::Node* t = row->Find(name)) t->GetBehaviour<ui::Text>()->SetText(*text);
        rows_.emplace_back(row);
    }
}

void GameDetailsDialogController::BindButtons() {
    Bind(btnClose_, [this] { Close(); });
    Bind(btnOff_, [this] { Close(); });
}

// Used by both the close button and the area around the window. It also takes down the data loader
// when a dialog manager exists.
void GameDetailsDialogController::Close() {
    HideDialog();
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideDataLoader();
}

// ---- profile ------------------------------------------------------------------------------------

ProfileDialogController* ProfileDialogController::Build(ui::Node* parent, ProfileModificationDialogController* editor,
                                                        BrowserController* browser) {
    ui::Node* root = parent->AddChild(dui::FullScreen("ProfileDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Profile", {980, 1560});
    Parts p{};
    p.mainPanel = w.mainPanel;
    p.btnOff = w.btnOff;
    p.btnClose = ingame::AddCloseButton(w.mainPanel);
    // The card's background takes no presses; its picture, name and codes are placed relative to
    // it and move with it.
    ui::Node* card = dui::AddImage(w.mainPanel, "ImgCard", ingame::InGamePictures::PanelDark, {880, 360}, {0, 470})->GetNode();
    card->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
    p.imgProfilePic = dui::AddImage(card, "ImgProfilePic", kUserPicturePlaceholder, {230, 230}, {-290, 20});
    dui::AddImage(card, "ImgProfileFrame", ingame::InGamePictures::ProfileFrame, {270, 270}, {-290, 20})->SetRaycastTarget(false);
    p.txtUsername = dui::AddText(card, "TxtUsername", "", 50, {520, 70}, {150, 110});
    p.txtUsername->SetAlignment(ui::TextAnchor::MiddleLeft);
    p.txtUsername->SetBold(true);
    p.txtUsername->SetBestFit(true, 30, 50);
    p.imgFlag = dui::AddImage(card, "ImgFlag", "Flags/default_country", {96, 64}, {-60, 30});
    p.imgFlag->SetRaycastTarget(false);
    ui::Button* playerId = dui::AddButton(card, "BtnPlayerId", "", "", {420, 60}, {230, 30});
    // The button's own picture is made transparent, so only the player id text is seen.
    playerId->GetNode()->GetBehaviour<ui::Image>()->SetColor(ui::Color::Clear());
    p.txtPlayerId = dui::AddText(playerId->GetNode(), "TxtPlayerId", "", 36, {420, 60});
    p.txtPlayerId->SetAlignment(ui::TextAnchor::MiddleLeft);
    p.txtReferCode = dui::AddText(card, "TxtReferCode", "", 36, {520, 60}, {150, -50}, screen_ui::kGold);
    p.txtReferCode->SetAlignment(ui::TextAnchor::MiddleLeft);
    p.btnEditProfile = dui::AddButton(card, "BtnEditProfile", ingame::InGamePictures::PillPurple, "Edit Profile",
                                      {300, 100}, {150, -130});

    ui::Text* none = nullptr;
    // The returned button is kept only for statistics that open something when pressed. Total
    // Earnings, Games Won and Win Rate drop it and merely show a value.
    AddStat(w.mainPanel, "BtnTotalEarning", "Total Earnings", &p.txtTotalEarnings, {-225, 160});
    p.btnCurrentCoinBalance = AddStat(w.mainPanel, "BtnCurrentCoinBalance", "Coin Balance", &p.txtCurrentCoinBalance, {225, 160});
    AddStat(w.mainPanel, "BtnGamesWon", "Games Won", &p.txtGamesWon, {-225, -10});
    AddStat(w.mainPanel, "BtnWinRate", "Win Rate", &p.txtWinRate, {225, -10});
    p.btnTwoPlayersWin = AddStat(w.mainPanel, "BtnTwoPlayersWin", "2 Player Wins", &p.txtTwoPlayersWin, {-225, -180});
    p.btnFourPlayersWin = AddStat(w.mainPanel, "BtnFourPlayersWin", "4 Player Wins", &p.txtFourPlayersWin, {225, -180});
    p.btnPrivateTableWins = AddStat(w.mainPanel, "BtnPrivateTableWins", "Private Table Wins", &p.txtPrivateTableWins, {-225, -350});
    (void)none;
    p.btnTeamInfo = dui::AddButton(w.mainPanel, "BtnTeamInfo", ingame::InGamePictures::PillPrimary, "Team Info",
                                   {430, 150}, {225, -350});
    dui::AddText(w.mainPanel, "TxtHint", "Tap a statistic for its details", 32, {880, 50}, {0, -500}, screen_ui::kSoftWhite);
    // The history dialog is created here, under the same parent as the profile. The editor and the
    // browser are passed in by the caller and may be null, so the handlers test them before use.
    p.gameDetails = GameDetailsDialogController::Build(parent);
    p.profileModification = editor;
    p.browser = browser;
    return root->AddBehaviour<ProfileDialogController>(p);
}

ProfileDialogController::ProfileDialogController(const Parts& parts) : DialogBase(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

std::string ProfileDialogController::LedgerUrl(const std::string& baseUrl, const std::string& userId) {
    return ApplicationManager::JoinUrl(baseUrl, "/user/ledger/?userid=" + userId);
}

// Adds only "=" and the id, so `teamInfo` must already end with the parameter's name: "page?id"
// and "42" give "page?id=42".
std::string ProfileDialogController::TeamInfoUrl(const std::string& teamInfo, const std::string& userId) {
    return teamInfo + "=" + userId;
}

// Refreshes the fields each time the dialog is enabled, then listens for profile changes. Each
// subscription made here is undone in OnDisable, so repeated opening does not pile up listeners.
void ProfileDialogController::OnEnable() {
    SetUserData();
    unsubscribe_.clear();
    if (auto* rpc = RpcController::Instance()) {
        const ui::Ref<ProfileDialogController> self(this);
        const ListenerId edited = rpc->EventDelegateEditProfile.AddListener([self](const EditProfileResModel&) {
            if (self) self->SetUserData();
        });
        // A new picture is loaded straight from the reported address into the profile image, and
        // the dialog then hides; the other fields are not read again.
        const ListenerId picture = rpc->EventDelegateProfilePicUpdated.AddListener([self](const std::string& url) {
            if (!self) return;
            ApplicationManager::GetImageFromURL(url, self->parts_.imgProfilePic);
            self->HideDialog();
        });
        // Keeps both listener ids together with the controller they belong to, so OnDisable can
        // undo them without knowing the events.
        unsubscribe_.push_back([rpc, edited, picture] {
            // `rpc` is a plain pointer. If the controller has since been replaced or removed, the
            // pointer must not be used, and the listeners are left alone.
            if (RpcController::Instance() != rpc) return;
            rpc->EventDelegateEditProfile.RemoveListener(edited);
            rpc->EventDelegateProfilePicUpdated.RemoveListener(picture);
        });
    }
    DialogBase::OnEnable();
}

void ProfileDialogController::OnDisable() {
    // The member is emptied before the removals run, so each one runs once and the loop walks a
    // list that nothing else can change.
    for (auto& remove : std::exchange(unsubscribe_, {})) remove();
    DialogBase::OnDisable();
}

void ProfileDialogController::SetUserData() {
    // With no stored profile an empty record is shown instead, so the fields are reset rather than
    // left with older values; the refer code below is the exception.
    const UserProfileModel u = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    parts_.txtUsername->SetText(u.UName);
    parts_.txtTotalEarnings->SetText(u.Earnings);
    parts_.txtCurrentCoinBalance->SetText(FormatNumber(u.Coins));
    parts_.txtPlayerId->SetText("Player ID: " + u.UserId);
    parts_.txtGamesWon->SetText(u.GWon);
    parts_.txtWinRate->SetText(u.WinR + "%");
    parts_.txtTwoPlayersWin->SetText(u.TwoPWin);
    parts_.txtFourPlayersWin->SetText(u.FourPWin);
    parts_.txtPrivateTableWins->SetText(u.PvtTblWin);
    // The label is written only when there is a code, so no bare "Refer Code: " appears.
    if (!u.RefferCode.empty()) parts_.txtReferCode->SetText("Refer Code: " + u.RefferCode);
    ShowUserPicture(parts_.imgProfilePic, u.PPic);
    // The flag's file name is copied out because the country list ends with the if statement. With
    // no list, or no country matching the id, the name passed to GetCountryFlag stays empty.
    std::string flag;
    if (auto countries = ReadCountries())
        if (const CountryModel* c = FindCountry(*countries, u.CountryId)) flag = c->FlagName;
    parts_.imgFlag->SetSprite(ApplicationManager::GetCountryFlag(flag));
}

void ProfileDialogController::BindButtons() {
    Bind(parts_.btnOff, [this] { HideDialog(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
    Bind(parts_.btnCurrentCoinBalance, [this] {
        // The profile is read at the moment of the press and not when binding, so the page opens
        // for the user stored at that time. The team page below does the same.
        const auto u = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
        if (parts_.browser) parts_.browser->LoadPage(LedgerUrl(PreferenceManager::GetContactUsData().BaseUrl, u.UserId), "Ledger");
    });
    Bind(parts_.btnTeamInfo, [this] {
        const auto u = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
        if (parts_.browser)
            parts_.browser->LoadPage(TeamInfoUrl(PreferenceManager::GetContactUsData().TeamInfo, u.UserId), "Team Info");
    });
    Bind(parts_.btnEditProfile, [this] {
        if (parts_.profileModification) parts_.profileModification->InitDialog();
    });
    // Ties each win statistic to the kind of game its history shows. The kind is copied into the
    // handler, because the loop variable is gone by the time the button is pressed.
    const std::pair<ui::Button*, GameWinType> wins[] = {{parts_.btnTwoPlayersWin, GameWinType::TWO_PLAYER},
                                                        {parts_.btnFourPlayersWin, GameWinType::FOUR_PLAYER},
                                                        {parts_.btnPrivateTableWins, GameWinType::PRIVATE}};
    for (auto [button, type] : wins)
        Bind(button, [this, type = type] {
            if (parts_.gameDetails) parts_.gameDetails->InitDialog(type);
        });
}

}  // namespace ludo
