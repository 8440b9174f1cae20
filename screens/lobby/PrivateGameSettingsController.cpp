/*
 * Runs the two private-table dialogs: one creates a stake table, the other joins a table by a
 * typed code. The toggles edit the dialog's tableInfo, and a change of mode or player count asks
 * the server for the matching stake list, whose rows then set the stake. Creating sends the stake
 * and player count to the server and takes the room name from its reply; joining looks the code up
 * and asks for confirmation first. Both paths end in HandOverPrivateTable. Server replies arrive
 * in callbacks that check whether the dialog still exists before using it.
 */
#include "screens/lobby/PrivateGameSettingsController.h"

#include "app/ApplicationDialogManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "core/text/NumberFormat.h"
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

namespace {
void HideDataLoader() {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideDataLoader();
}

// Stores the table and loads the game screen, which joins or creates the room.
void HandOverPrivateTable(const TableInfoModel& table) {
    // The record has to be stored before the load, because the game screen takes its table from
    // the stored copy and not from an argument.
    PreferenceManager::SetTableInfo(table);
    screen_actions::LoadScreen(Constant::SCENE_GAME);
}
}  // namespace

// ---- the keypad --------------------------------------------------------------------------------

JoinPrivateTableDialogController* JoinPrivateTableDialogController::Build(Node* parent) {
    SetupFrame f = MakeSetupFrame(parent, "JoinPrivateTableDialog", "Join Table", {900, 1300});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = AddSetupBack(f.panel);
    // The field is only a picture with a text over it; the code is entered with the keys below, so
    // the picture takes no presses.
    dui::AddImage(f.panel, "ImgCodeField", sui::kInputField, {700, 130}, {0, 400})->SetRaycastTarget(false);
    p.inputFieldPrivateTableCode = dui::AddText(f.panel, "InputFieldPrivateTableCode", "", 60, {660, 110}, {0, 400}, sui::kInk);
    p.inputFieldPrivateTableCode->SetBold(true);
    const Vec2 key{200, 140};
    for (int d = 1; d <= 9; ++d) {
        // Digits fill a 3 by 3 grid from the top left. For d = 5 both row and col are 1, which
        // gives x = -230 + 230 = 0 and y = 200 - 165 = 35. The Clear, 0 and Del keys form the
        // fourth row at 200 - 3 * 165 = -295.
        const int row = (d - 1) / 3, col = (d - 1) % 3;
        p.digits[static_cast<size_t>(d)] = dui::AddButton(f.panel, "Btn_" + std::to_string(d), sui::kButtonSecondary,
                                                          std::to_string(d), key, {-230.0f + 230 * col, 200.0f - 165 * row});
    }
    p.btnClear = dui::AddButton(f.panel, "Btn_Clear", sui::kButtonWarning, "Clear", key, {-230, -295});
    p.digits[0] = dui::AddButton(f.panel, "Btn_0", sui::kButtonSecondary, "0", key, {0, -295});
    p.btnBck = dui::AddButton(f.panel, "Btn_Bck", sui::kButtonWarning, "Del", key, {230, -295});
    p.btnJoin = dui::AddButton(f.panel, "BtnJoin", dui::kButtonPrimary, "JOIN", {500, 140}, {0, -500});
    return f.root->AddBehaviour<JoinPrivateTableDialogController>(p);
}

void JoinPrivateTableDialogController::InitDialog() {
    HideDataLoader();
    Open(FreshPrivateTable());
}

// Applies one key to the code and redraws it. The code is kept as text, so leading zeros survive:
// 0, 4, 2 gives "042". A digit beyond kMaxDigits is dropped, deleting from an empty code does
// nothing, and any other number changes nothing.
void JoinPrivateTableDialogController::ManageKeypad(int num) {
    if (num >= 0 && num <= 9) {
        if (roomCode_.size() < kMaxDigits) roomCode_ += static_cast<char>('0' + num);
    } else if (num == -1) {
        roomCode_.clear();
    } else if (num == -2 && !roomCode_.empty()) {
        roomCode_.pop_back();
    }
    ShowCode();
}

void JoinPrivateTableDialogController::ShowCode() {
    if (parts_.inputFieldPrivateTableCode) parts_.inputFieldPrivateTableCode->SetText(roomCode_);
}

void JoinPrivateTableDialogController::BindButtons() {
    for (int d = 0; d <= 9; ++d) Bind(parts_.digits[static_cast<size_t>(d)], [this, d] { ManageKeypad(d); });
    Bind(parts_.btnClear, [this] { ManageKeypad(-1); });
    Bind(parts_.btnBck, [this] { ManageKeypad(-2); });
    // Bound without a sound because Join plays the click itself, and only once a code has been
    // entered; an empty code gets the toast alone.
    BindSilent(parts_.btnJoin, [this] { Join(); });
    Bind(parts_.btnBack, [this] { HideDialog(); });
}

// Hiding the dialog forgets the code, so the keypad opens empty next time. Whoever needs the code
// after that point must hold a copy, as OnTableInfo does.
void JoinPrivateTableDialogController::OnDisable() {
    roomCode_.clear();
    ShowCode();
    LocalSetupDialog::OnDisable();
}

// Takes the code from the display, which ShowCode keeps equal to roomCode_, and asks the server
// about that table. Nothing is joined yet; the reply goes to OnTableInfo for the user's decision.
void JoinPrivateTableDialogController::Join() {
    const std::string code(Trim(parts_.inputFieldPrivateTableCode ? parts_.inputFieldPrivateTableCode->Content() : ""));
    if (code.empty()) {
        screen_actions::Toast(kEnterCode);
        return;
    }
    AudioManager::PlayClickSound();
    RpcController* rpc = RpcController::Instance();
    if (!rpc) return;
    // The reply can arrive after the dialog has been destroyed, so the callback holds a Ref and
    // tests it instead of capturing a bare pointer.
    const ui::Ref<JoinPrivateTableDialogController> self(this);
    rpc->GetPrivateGameInfo(code, [self](const PvtTblInfoModel& info) {
        if (JoinPrivateTableDialogController* dialog = self.Get()) dialog->OnTableInfo(info);
    });
}

void JoinPrivateTableDialogController::OnTableInfo(const PvtTblInfoModel& info) {
    ApplicationDialogManager* dialogs = ApplicationDialogManager::Instance;
    if (!dialogs) return;
    // The code is copied into the Yes handler, which does not touch the dialog. It therefore still
    // works if the keypad has been hidden, and roomCode_ cleared, while the question was open.
    const std::string code = roomCode_;
    dialogs->ShowConfirmationDialog("Game Info", PrivateJoinQuestion(info), "Yes", "No", [code] {
        screen_actions::ShowLoader("Connecting");
        HandOverPrivateTable(PrivateJoinTable(code));
    }, {});
}

// ---- stake rows --------------------------------------------------------------------------------

void ItemPrivateGameBet::SetData(const OnlineGameBetResModel& bet) {
    data = bet;
    if (TxtBetAmount) TxtBetAmount->SetText("Entry: " + FormatNumber(bet.BetAmt));
    if (TxtWinAmount) TxtWinAmount->SetText(FormatNumber(bet.WinAmt));
    GetNode()->SetActive(bet.BetAmt != 0);  // a private table has no free stake
}

// ---- create or join ----------------------------------------------------------------------------

PrivateGameSettingsController* PrivateGameSettingsController::Build(Node* parent) {
    // The keypad dialog is built under the same parent and not inside this panel, so it can stay
    // open while the create panel is hidden. The player and mode toggles sit inside the create
    // panel and disappear with it.
    SetupFrame f = MakeSetupFrame(parent, "PrivateGameSettings", "Private Table", {960, 1560});
    Parts p{};
    p.mainPanel = f.panel;
    p.btnBack = AddSetupBack(f.panel);
    ui::ToggleGroup* kind = AddSetupGroup(f.panel, "CreateOrJoin", 570);
    p.toggleCreatePrivateGame = AddSetupOption(kind->GetNode(), "ToggleCreatePrivateGame", "Create", {330, 112}, {-190, 0}, kind);
    p.toggleJoinPrivateGame = AddSetupOption(kind->GetNode(), "ToggleJoinPrivateGame", "Join", {330, 112}, {190, 0}, kind);
    Node* create = dui::AddNode(f.panel, "CreatePanel", {960, 1200}, {0, -120});
    p.createPanel = create;
    ui::ToggleGroup* players = AddSetupGroup(create, "PlayersCount", 570);
    p.toggleTwoPlayers = AddSetupOption(players->GetNode(), "ToggleTwoPlayers", "2 Players", {270, 112}, {-290, 0}, players);
    p.toggleThreePlayers = AddSetupOption(players->GetNode(), "ToggleThreePlayers", "3 Players", {270, 112}, {0, 0}, players);
    p.toggleFourPlayers = AddSetupOption(players->GetNode(), "ToggleFourPlayers", "4 Players", {270, 112}, {290, 0}, players);
    ui::ToggleGroup* modes = AddSetupGroup(create, "GameModes", 440);
    p.toggleClassic = AddSetupOption(modes->GetNode(), "ToggleClassic", "Classic", {330, 112}, {-190, 0}, modes);
    p.toggleOneGoti = AddSetupOption(modes->GetNode(), "ToggleOneGoti", "1 Goti", {330, 112}, {190, 0}, modes);
    AddSetupLabel(create, "TxtChooseBet", "Choose Your Entry", 320);
    Node* content = dui::AddNode(create, "ContentPrivateGameBet", {900, 640}, {0, -20});
    // Allowing switch-off lets the list appear with no row chosen. The stake of a fresh table is
    // 0, which CreatePvtTable answers with a request to select one.
    content->AddBehaviour<ui::ToggleGroup>()->SetAllowSwitchOff(true);
    p.contentPrivateGameBet = content;
    p.btnCreate = dui::AddButton(create, "BtnCreate", dui::kButtonPrimary, "CREATE", {520, 140}, {0, -470});
    p.joinPrivateTableDialog = JoinPrivateTableDialogController::Build(parent);
    return f.root->AddBehaviour<PrivateGameSettingsController>(p);
}

void PrivateGameSettingsController::InitDialog() {
    Open(FreshPrivateTable());
    if (parts_.createPanel) parts_.createPanel->SetActive(true);
    if (auto* join = parts_.joinPrivateTableDialog) join->HideNow();
    // The toggles are brought in line with the fresh table: Create, Classic, two players. They are
    // set without notifying, so no handler plays a click or asks for stakes, and the single
    // RequestBets at the end fetches the list once.
    parts_.toggleCreatePrivateGame->SetIsOnWithoutNotify(true);
    parts_.toggleJoinPrivateGame->SetIsOnWithoutNotify(false);
    parts_.toggleClassic->SetIsOnWithoutNotify(true);
    parts_.toggleOneGoti->SetIsOnWithoutNotify(false);
    parts_.toggleTwoPlayers->SetIsOnWithoutNotify(true);
    parts_.toggleThreePlayers->SetIsOnWithoutNotify(false);
    parts_.toggleFourPlayers->SetIsOnWithoutNotify(false);
    RequestBets();
}

// The list name follows the current mode and player count, so tableInfo must be updated before
// this is called. A fresh table asks for PRIVATE_CLASSIC_2.
void PrivateGameSettingsController::RequestBets() {
    GetOnlineGameBetList(BetListName(GameType::PRIVATE, tableInfo.gameMode, tableInfo.MaxPlayer));
}

void PrivateGameSettingsController::GetOnlineGameBetList(const std::string& LobbyName) {
    RpcController* rpc = RpcController::Instance();
    // Without a controller no request is sent and the rows on screen stay as they are.
    if (!rpc) return;
    OnlineGameBetReqModel request{std::string(Trim(userProfile.UserId)), LobbyName, tableInfo.MaxPlayer};
    const ui::Ref<PrivateGameSettingsController> self(this);
    rpc->GetOnlineGameBetlist(request, [self](const std::vector<OnlineGameBetResModel>& bets) {
        if (PrivateGameSettingsController* dialog = self.Get()) dialog->OnBetList(bets);
    });
}

// Replaces the stake rows with those of a new reply. An empty reply simply leaves the list empty.
void PrivateGameSettingsController::OnBetList(const std::vector<OnlineGameBetResModel>& bets) {
    // The listeners capture this dialog, so they are detached before their rows are destroyed. The
    // bindings hold Refs because a toggle may already be gone along with its node.
    for (auto& [toggle, id] : rowBindings_)
        if (ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    rowBindings_.clear();
    for (ItemPrivateGameBet* row : itemList_) row->GetNode()->Destroy();
    itemList_.clear();
    Node* content = parts_.contentPrivateGameBet;
    // A reply that arrives while the create panel is hidden, for example after a switch to Join,
    // clears the old rows and builds no new ones.
    if (!content || !content->ActiveInHierarchy()) return;
    auto* group = content->GetBehaviour<ui::ToggleGroup>();
    // Counts visible rows, not stakes, so that a hidden free stake leaves no gap. For stakes 0, 10
    // and 50, the row for 10 sits at y = 250 and the row for 50 at y = 100.
    int shown = 0;
    for (const OnlineGameBetResModel& bet : bets) {  // in the server's order
        ui::Image* off = dui::AddImage(content, "ItemPrivateGameBet", sui::kButtonDisabled, {820, 120},
                                       {0, 250 - 150.0f * static_cast<float>(shown)});
        Node* n = off->GetNode();
        ui::Image* on = dui::AddImage(n, "ImgOn", sui::kButtonSecondary, {820, 120});
        on->SetRaycastTarget(false);
        auto* row = n->AddBehaviour<ItemPrivateGameBet>();
        row->TxtBetAmount = dui::AddText(n, "TxtBetAmount", "", 42, {380, 60}, {-180, 0}, sui::kGold);
        row->TxtBetAmount->SetBold(true);
        dui::AddImage(n, "ImgCoin", "UI/coin", {56, 56}, {110, 0})->SetRaycastTarget(false);
        row->TxtWinAmount = dui::AddText(n, "TxtWinAmount", "", 42, {200, 60}, {240, 0});
        for (ui::Text* t : {row->TxtBetAmount, row->TxtWinAmount}) t->SetRaycastTarget(false);
        auto* toggle = n->AddBehaviour<ui::Toggle>();
        // The brighter picture is the toggle's graphic, so it marks the chosen row; the shared
        // group keeps at most one row chosen.
        toggle->SetGraphic(on->GetNode());
        toggle->SetGroup(group);
        row->SetData(bet);
        if (bet.BetAmt != 0) ++shown;
        // Copied because the listener outlives both the loop variable and the reply's list.
        const double amount = bet.BetAmt;
        rowBindings_.emplace_back(toggle, toggle->onValueChanged.AddListener([this, amount](bool isOn) {
            if (!isOn) return;
            AudioManager::PlayClickSound();
            tableInfo.gameMode = parts_.toggleClassic->IsOn() ? GameMode::CLASSIC : GameMode::QUICK;
            tableInfo.BetAmount = amount;
        }));
        itemList_.push_back(row);
    }
}

// Checks the choice locally, then asks the server for a room. The checks run from the cheapest to
// fix: no stake chosen, then too few coins. A stake equal to the balance is accepted, so 50 coins
// pay for a stake of 50 but not for 100.
void PrivateGameSettingsController::CreatePvtTable() {
    if (tableInfo.BetAmount == 0) {
        screen_actions::Toast(kSelectBet);
        return;
    }
    // The stored profile is preferred for the balance, and the dialog's own copy serves only when
    // none is stored.
    const UserProfileModel stored = PreferenceManager::GetUserProfile().value_or(userProfile);
    if (tableInfo.BetAmount > stored.Coins) {
        screen_actions::Toast(kInsufficientCoins);
        return;
    }
    RpcController* rpc = RpcController::Instance();
    if (!rpc) return;
    screen_actions::ShowLoader("Connecting");
    // The request always names the classic game; the chosen mode travels in the table record.
    CreatePvtTblReqModel request{stored.UserId, tableInfo.BetAmount, tableInfo.MaxPlayer, "Ludo", "Classic"};
    const ui::Ref<PrivateGameSettingsController> self(this);
    rpc->CreatePvtTable(request, [self](const CreatePvtTblResModel& reply) {
        PrivateGameSettingsController* dialog = self.Get();
        if (!dialog) return;
        // The server's table id becomes the room name, the same field that PrivateJoinTable fills
        // with the typed code. The rest of the record, including the chosen mode, is handed over
        // as it stands when the reply arrives.
        dialog->tableInfo.LobbyName = "PRIVATE";
        dialog->tableInfo.RoomName = reply.TblId;
        HandOverPrivateTable(dialog->tableInfo);
    });
}

void PrivateGameSettingsController::BindButtons() {
    // Picking an option in a group switches another one off, and both toggles report a change.
    // Acting on the "on" report alone gives one click sound and one action for each choice.
    auto whenOn = [this](ui::Toggle* toggle, std::function<void()> action) {
        BindToggle(toggle, [action = std::move(action)](bool on) {
            if (!on) return;
            AudioManager::PlayClickSound();
            action();
        });
    };
    whenOn(parts_.toggleCreatePrivateGame, [this] {
        if (parts_.createPanel) parts_.createPanel->SetActive(true);
        if (auto* join = parts_.joinPrivateTableDialog) join->HideDialog();
    });
    whenOn(parts_.toggleJoinPrivateGame, [this] {
        // The create panel makes way for the keypad, whose InitDialog starts it on a fresh table
        // of its own.
        if (parts_.createPanel) parts_.createPanel->SetActive(false);
        parts_.toggleCreatePrivateGame->SetIsOnWithoutNotify(false);
        if (auto* join = parts_.joinPrivateTableDialog) join->InitDialog();
    });
    const std::array<std::pair<ui::Toggle*, int>, 3> counts{
        {{parts_.toggleTwoPlayers, 2}, {parts_.toggleThreePlayers, 3}, {parts_.toggleFourPlayers, 4}}};
    // The count is copied by name into each handler, since a structured binding cannot be captured
    // plainly in C++17 and the handler runs long after the loop has ended.
    for (auto [toggle, n] : counts)
        whenOn(toggle, [this, n = n] {
            tableInfo.MaxPlayer = n;
            RequestBets();
        });
    whenOn(parts_.toggleClassic, [this] {
        tableInfo.gameMode = GameMode::CLASSIC;
        RequestBets();
    });
    whenOn(parts_.toggleOneGoti, [this] {
        tableInfo.gameMode = GameMode::QUICK;
        RequestBets();
    });
    BindSilent(parts_.btnCreate, [this] {
        AudioManager::PlayClickSound();
        CreatePvtTable();
    });
    Bind(parts_.btnBack, [this] {
        HideDataLoader();
        HideDialog();
    });
}

}  // namespace ludo
