/*
 * Lets the user set up an online match and enter it by choosing a stake. Player count and game
 * mode decide which list of stakes is requested from the server; the answer replaces the rows, and
 * a press on a row starts the match if the coins suffice. The choices collect in tableInfo, which
 * is completed and stored only when a stake is chosen. Answers and row presses reach the dialog
 * through checked references, since it may be gone by then.
 */
#include "screens/lobby/OnlineGameSettingsController.h"

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "core/text/Utf8.h"
#include "net/RpcController.h"
#include "screens/ScreenActions.h"
#include "screens/lobby/OnlineTables.h"
#include "screens/lobby/SetupWidgets.h"
#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

// ---- ItemBet -----------------------------------------------------------------------------------

void ItemBet::SetData(const OnlineGameBetResModel& bet) {
    data = bet;
    GetNode()->SetActive(true);
    const BetRowTexts texts = ItemBetTexts(bet);
    if (TxtOnlinePlayers) TxtOnlinePlayers->SetText(texts.players);
    if (TxtBetAmount) TxtBetAmount->SetText(texts.bet);
    if (TxtWinAmount) TxtWinAmount->SetText(texts.win);
    if (Background) Background->SetColor(texts.active ? ActiveColor : NormalColor);
}

// Places the row by its index: 0 stands at y 330, 1 at 180 and 2 at 30. The button gets no handler
// here; the dialog adds one once the row has its bet.
ItemBet* ItemBet::Build(Node* parent, int index) {
    constexpr float kStep = 150;
    ui::Image* background =
        dui::AddImage(parent, "ItemBet", "", {860, 130}, {0, 330 - kStep * static_cast<float>(index)});
    Node* n = background->GetNode();
    n->AddBehaviour<ui::Button>();
    auto* row = n->AddBehaviour<ItemBet>();
    row->Background = background;
    row->TxtBetAmount = dui::AddText(n, "TxtBetAmount", "", 42, {300, 60}, {-250, 0}, sui::kGold);
    row->TxtBetAmount->SetBold(true);
    dui::AddImage(n, "ImgTrophy", "UI/coin", {56, 56}, {40, 0})->SetRaycastTarget(false);
    row->TxtWinAmount = dui::AddText(n, "TxtWinAmount", "", 42, {200, 60}, {150, 0});
    row->TxtWinAmount->SetBold(true);
    row->TxtOnlinePlayers = dui::AddText(n, "TxtOnlinePlayers", "", 28, {220, 40}, {330, 0}, sui::kSoftWhite);
    // The texts lie over the row's button and must let presses through to it.
    for (ui::Text* t : {row->TxtBetAmount, row->TxtWinAmount, row->TxtOnlinePlayers}) t->SetRaycastTarget(false);
    n->SetActive(false);
    return row;
}

// ---- the dialog --------------------------------------------------------------------------------

OnlineGameSettingsController* OnlineGameSettingsController::Build(Node* parent) {
    // Only the tree is made here. No toggle is switched on, since InitDialog sets them all, and
    // the stake area stays empty until the server has answered.
    SetupFrame f = MakeSetupFrame(parent, "OnlineGameSettings", "Play Online", {960, 1560});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = AddSetupBack(f.panel);
    ui::ToggleGroup* players = AddSetupGroup(f.panel, "PlayersCount", 570);
    p.toggleTwoPlayers = AddSetupOption(players->GetNode(), "ToggleTwoPlayers", "2 Players", {330, 112}, {-190, 0}, players);
    p.toggleFourPlayers = AddSetupOption(players->GetNode(), "ToggleFourPlayers", "4 Players", {330, 112}, {190, 0}, players);
    ui::ToggleGroup* modes = AddSetupGroup(f.panel, "GameModes", 440);
    p.toggleClassic = AddSetupOption(modes->GetNode(), "ToggleClassic", "Classic", {330, 112}, {-190, 0}, modes);
    p.toggleOneGoti = AddSetupOption(modes->GetNode(), "ToggleOneGoti", "1 Goti", {330, 112}, {190, 0}, modes);
    ui::ToggleGroup* colours = AddSetupGroup(f.panel, "Colours", 300);
    // Each toggle name stands beside its colour, and the order decides which entry of made becomes
    // which part below: made[2] is yellow.
    const std::array<std::pair<const char*, PinColor>, 4> colourList{
        {{"ToggleRed", PinColor::red}, {"ToggleGreen", PinColor::green}, {"ToggleYellow", PinColor::yellow},
         {"ToggleBlue", PinColor::blue}}};
    std::array<ui::Toggle*, 4> made{};
    for (size_t i = 0; i < colourList.size(); ++i) {
        // The spots are centred at -270, -90, 90 and 270.
        ui::Image* spot = dui::AddImage(colours->GetNode(), colourList[i].first, "GamePlay/yard_spot", {120, 120},
                                        {-270 + 180.0f * static_cast<float>(i), 0});
        spot->SetColor(ApplicationManager::GetColor(colourList[i].second));
        dui::AddImage(spot->GetNode(), "ImgPawn", ApplicationManager::GetPawnSprite(colourList[i].second), {60, 80},
                      {0, 6})
            ->SetRaycastTarget(false);
        ui::Image* ring = dui::AddImage(spot->GetNode(), "ImgSelected", "GamePlay/armed_ring", {150, 150});
        ring->SetRaycastTarget(false);
        // The toggle sits on the spot itself, with the ring as its graphic and the group making
        // the four colours one choice.
        auto* toggle = spot->GetNode()->AddBehaviour<ui::Toggle>();
        toggle->SetGraphic(ring->GetNode());
        toggle->SetGroup(colours);
        made[i] = toggle;
    }
    p.toggleRed = made[0];
    p.toggleGreen = made[1];
    p.toggleYellow = made[2];
    p.toggleBlue = made[3];
    AddSetupLabel(f.panel, "TxtChooseBet", "Choose Your Entry", 170);
    // Parent of the stake rows; the answer handler also checks it to see whether the dialog is
    // still showing.
    p.contentBet = dui::AddNode(f.panel, "ContentBet", {900, 900}, {0, -320});
    return f.root->AddBehaviour<OnlineGameSettingsController>(p);
}

// A count other than 4 is taken as 2, so 3 opens a two-player table. The player toggles are set
// from the fresh record, so the two cannot disagree.
void OnlineGameSettingsController::InitDialog(int playersCount) {
    Open(FreshOnlineTable(playersCount == 4 ? 4 : 2));
    // Set without notification, so the reset does not send requests of its own; the single request
    // follows at the end.
    parts_.toggleTwoPlayers->SetIsOnWithoutNotify(tableInfo.MaxPlayer == 2);
    parts_.toggleFourPlayers->SetIsOnWithoutNotify(tableInfo.MaxPlayer == 4);
    parts_.toggleClassic->SetIsOnWithoutNotify(true);
    parts_.toggleOneGoti->SetIsOnWithoutNotify(false);
    parts_.toggleRed->SetIsOnWithoutNotify(true);
    for (ui::Toggle* t : {parts_.toggleGreen, parts_.toggleBlue, parts_.toggleYellow}) t->SetIsOnWithoutNotify(false);
    // Comes last because the request uses the profile and the table that Open has put in place.
    RequestBets();
}

// The list name is derived from game type, mode and player count, so a change of mode or count
// must be followed by a new request. Colour has no part in it.
void OnlineGameSettingsController::RequestBets() {
    GetOnlineGameBetList(BetListName(tableInfo.gameType, tableInfo.gameMode, tableInfo.MaxPlayer));
}

// Without an RpcController nothing is sent and the rows shown stay as they are. The user id is
// trimmed before it goes into the request.
void OnlineGameSettingsController::GetOnlineGameBetList(const std::string& LobbyName) {
    RpcController* rpc = RpcController::Instance();
    if (!rpc) return;
    OnlineGameBetReqModel request{std::string(Trim(userProfile.UserId)), LobbyName, tableInfo.MaxPlayer};
    // The answer may arrive after the dialog has been destroyed; Get then gives null and the
    // answer is dropped.
    const ui::Ref<OnlineGameSettingsController> self(this);
    rpc->GetOnlineGameBetlist(request, [self](const std::vector<OnlineGameBetResModel>& bets) {
        if (OnlineGameSettingsController* dialog = self.Get()) dialog->OnResponseGetOnlineGameBetlist(bets);
    });
}

// Stores the sorted list and removes the old rows before checking visibility. An answer that
// reaches a hidden dialog therefore leaves no rows behind but still updates LocalBetList.
void OnlineGameSettingsController::OnResponseGetOnlineGameBetlist(const std::vector<OnlineGameBetResModel>& bets) {
    LocalBetList = SortedBets(bets);
    for (ItemBet* row : itemList_) row->GetNode()->Destroy();
    itemList_.clear();
    if (!parts_.contentBet || !parts_.contentBet->ActiveInHierarchy()) return;
    for (const OnlineGameBetResModel& bet : LocalBetList) {
        // The number of rows made so far is the index of the next one, so itemList_ must be empty
        // when the loop starts.
        ItemBet* row = ItemBet::Build(parts_.contentBet, static_cast<int>(itemList_.size()));
        row->SetData(bet);
        auto* button = row->GetNode()->GetBehaviour<ui::Button>();
        const ui::Ref<OnlineGameSettingsController> self(this);
        // The bet is captured by value, so the press does not depend on the list, which a later
        // answer replaces.
        button->onClick.AddListener([self, bet] {
            if (OnlineGameSettingsController* dialog = self.Get()) dialog->OnChooseBet(bet);
        });
        itemList_.push_back(row);
    }
}

// Checks the stake against the profile as stored now, falling back to the copy taken at opening. A
// stake equal to the balance is allowed: with 500 coins a bet of 500 goes on and 501 ends with the
// toast, before the table is touched.
void OnlineGameSettingsController::OnChooseBet(const OnlineGameBetResModel& bet) {
    AudioManager::PlayClickSound();
    const UserProfileModel stored = PreferenceManager::GetUserProfile().value_or(userProfile);
    if (bet.BetAmt > stored.Coins) {
        screen_actions::Toast(kInsufficientCoins);
        return;
    }
    screen_actions::ShowLoader(kConnecting);
    // The mode is read from the toggle at this moment: anything but Classic gives QUICK. The
    // finished record is stored before the game screen is asked for, so it is in place when that
    // screen loads.
    tableInfo = OnlineStakeTable(tableInfo, bet.BetAmt, parts_.toggleClassic->IsOn() ? GameMode::CLASSIC : GameMode::QUICK);
    PreferenceManager::SetTableInfo(tableInfo);
    screen_actions::LoadScreen(Constant::SCENE_GAME);
}

// Binds all controls through whenOn, which ignores the report of the option being switched off, so
// one change gives one click sound and one action. The toggles are bound through BindToggle.
void OnlineGameSettingsController::BindButtons() {
    auto whenOn = [this](ui::Toggle* toggle, std::function<void()> action) {
        BindToggle(toggle, [action = std::move(action)](bool on) {
            if (!on) return;
            AudioManager::PlayClickSound();
            action();
        });
    };
    whenOn(parts_.toggleTwoPlayers, [this] {
        tableInfo.MaxPlayer = 2;
        RequestBets();
    });
    whenOn(parts_.toggleFourPlayers, [this] {
        tableInfo.MaxPlayer = 4;
        RequestBets();
    });
    // Takes the player count again from the toggles before asking for the new mode's stakes. If
    // neither count is selected, the mode is kept but no request goes out.
    auto mode = [this](GameMode m) {
        tableInfo.gameMode = m;
        if (parts_.toggleTwoPlayers->IsOn()) tableInfo.MaxPlayer = 2;
        else if (parts_.toggleFourPlayers->IsOn()) tableInfo.MaxPlayer = 4;
        else return;
        RequestBets();
    };
    // The handlers outlive this method, so each takes a copy of mode, which holds nothing but the
    // dialog pointer.
    whenOn(parts_.toggleClassic, [mode] { mode(GameMode::CLASSIC); });
    whenOn(parts_.toggleOneGoti, [mode] { mode(GameMode::QUICK); });
    // Colours only change the record; the stakes do not depend on them, so no request follows.
    whenOn(parts_.toggleRed, [this] { tableInfo.pinColor = PinColor::red; });
    whenOn(parts_.toggleGreen, [this] { tableInfo.pinColor = PinColor::green; });
    whenOn(parts_.toggleBlue, [this] { tableInfo.pinColor = PinColor::blue; });
    whenOn(parts_.toggleYellow, [this] { tableInfo.pinColor = PinColor::yellow; });
    // Hides the loader in case a request left it up. The count of online players is asked for
    // again only when offline mode is off and an RpcController exists.
    Bind(parts_.btnBack, [this] {
        if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideDataLoader();
        if (auto* rpc = RpcController::Instance(); rpc && !ApplicationManager::IsOfflineMode()) rpc->GetOnlinePlayers();
        HideDialog();
    });
}

}  // namespace ludo
