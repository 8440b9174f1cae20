/*
 * Builds the leaderboard window in code and fills its three scrolling lists from server replies.
 * Build makes the node tree with its hidden row templates and hands the parts to the controller.
 * From then on a tab that turns on reaches OnToggle, which shows the matching panel and sends a
 * request. The reply ends in one of the populate methods, which stack clones of a template from
 * the top down and then size the scroll content. Tab listeners live only while the dialog is
 * enabled, and each reply checks that the dialog still exists before touching it.
 */
#include "screens/lobby/LeaderboardDialogController.h"

#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/ImageDownloader.h"
#include "app/PreferenceManager.h"
#include "core/text/MobileMask.h"
#include "core/text/NumberFormat.h"
#include "net/RpcController.h"
#include "screens/game/InGameWidgets.h"
#include "screens/lobby/LobbyController.h"
#include "screens/lobby/NoticeDialogs.h"
#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Node;
using ui::Vec2;

namespace {

// A row takes 140 + 12 = 152 units, so rows start at 12, 164, 316 and so on. The templates and the
// populate loops share these values and have to change together.
constexpr float kBoardRowHeight = 140;
constexpr float kRowGap = 12;
constexpr float kListWidth = 900;
constexpr float kNoteHeight = 80;

// Without a stored profile this gives the UserId of a default record; Background copes with an
// empty one.
std::string OwnUserId() { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId; }

// A tab: the pill, the highlighted pill shown while on, and the caption above both.
ui::Toggle* AddTab(Node* parent, std::string name, std::string caption, Vec2 size, Vec2 position, ui::ToggleGroup* group) {
    // This pill node carries the Toggle and is the only part of the tab that takes taps. The
    // highlight and the caption are its children with raycasts off, so they cannot catch a tap
    // meant for it.
    ui::Image* off = dui::AddImage(parent, std::move(name), ingame::InGamePictures::PillSecondary, size, position);
    ui::Image* on = dui::AddImage(off->GetNode(), "ImgOn", ingame::InGamePictures::PillPrimary, size);
    on->SetRaycastTarget(false);
    ui::Text* t = dui::AddText(off->GetNode(), "TxtCaption", std::move(caption), 38, {size.x - 30, size.y - 20});
    t->SetBold(true);
    t->SetRaycastTarget(false);
    auto* toggle = off->GetNode()->AddBehaviour<ui::Toggle>();
    // The toggle shows and hides this node with its state, which is what makes the tab look
    // chosen.
    toggle->SetGraphic(on->GetNode());
    toggle->SetGroup(group);
    return toggle;
}

ui::ScrollRect* AddList(Node* parent, std::string name, Vec2 size, Vec2 position) {
    ui::Image* view = dui::AddImage(parent, std::move(name), "", size, position);
    view->SetColor(ui::Color{0, 0, 0, 0.18f});
    // The mask clips rows that scroll past the edge of the view.
    view->GetNode()->AddBehaviour<ui::Mask>();
    auto* scroll = view->GetNode()->AddBehaviour<ui::ScrollRect>();
    // Rows are added under this child, not under the view. Its height is set later by FitContent,
    // once the number of rows is known.
    scroll->SetContent(view->GetNode()->CreateChild("Content"));
    return scroll;
}

// The row template: background, rank label, picture, name, mobile number, points and rank.
Node* AddRowTemplate(Node* parent, std::string name) {
    // SetData finds the children by these names, so a renamed child has to be renamed there too.
    // The background image sits on the row node itself because SetData swaps its sprite there.
    ui::Image* bg = dui::AddImage(parent, std::move(name), "Leaderboard/row", {kListWidth - 20, kBoardRowHeight});
    bg->SetRaycastTarget(false);
    Node* row = bg->GetNode();
    dui::AddImage(row, "ImgRankLabel", "Leaderboard/rank_label", {92, 100}, {-385, 4})->SetRaycastTarget(false);
    dui::AddText(row, "TxtRank", "", 40, {100, 70}, {-385, 0}, sui::kInk)->SetBold(true);
    dui::AddImage(row, "ImgPic", kUserPicturePlaceholder, {104, 104}, {-265, 0})->SetRaycastTarget(false);
    ui::Text* n = dui::AddText(row, "TxtName", "", 40, {380, 60}, {-10, 22}, sui::kInk);
    n->SetAlignment(ui::TextAnchor::MiddleLeft);
    n->SetBold(true);
    // A long name shrinks from size 40 down to 26 at the least to fit its box.
    n->SetBestFit(true, 26, 40);
    ui::Text* m = dui::AddText(row, "TxtMobileNo", "", 32, {380, 50}, {-10, -30}, sui::kInk);
    m->SetAlignment(ui::TextAnchor::MiddleLeft);
    ui::Text* p = dui::AddText(row, "TxtPoints", "", 42, {200, 70}, {330, 0}, sui::kInk);
    p->SetBold(true);
    // The template itself stays hidden; SetData switches on each clone.
    row->SetActive(false);
    return row;
}

// With anchors and pivot at the parent's top centre, y is the distance down from the top edge: y =
// 164 gives an anchored position of -164. Rows therefore keep their place when the parent's height
// changes afterwards.
void PlaceAtTop(Node* node, float y) {
    node->SetAnchors({0.5f, 1}, {0.5f, 1});
    node->SetPivot({0.5f, 1});
    node->SetAnchoredPosition({0, -y});
}

}  // namespace

// ---- rows -------------------------------------------------------------------------------------

std::string ItemLeaderboard::Background(const LeaderboardModel& data, const std::string& ownUserId) {
    // The own-row test comes first, so a user ranked 2 gets green and not "Leaderboard/golden2".
    // The empty check keeps a record without a UserId from counting as the user's own when nobody
    // is stored.
    if (!ownUserId.empty() && data.UserId == ownUserId) return "Leaderboard/green";
    if (data.Rank >= 1 && data.Rank <= 3) return "Leaderboard/golden" + std::to_string(data.Rank);
    return "Leaderboard/row";
}

// A name of one or two characters is a numbered default picture, so "7" gives "Default/User/7"
// without the base address. Anything longer is an upload: "abc.png" gives baseUrl +
// "uploads/profile/abc.png". No separator is added, so baseUrl has to end with its own slash.
std::string ItemLeaderboard::PicturePath(const std::string& pic, const std::string& baseUrl) {
    if (pic.empty()) return {};
    if (pic.size() < 3) return "Default/User/" + pic;
    return baseUrl + "uploads/profile/" + pic;
}

// Fills a clone of either row template, since both come from AddRowTemplate. Apart from the rank
// label, the named children are used unchecked and must exist.
void ItemLeaderboard::SetData(Node* row, const LeaderboardModel& data) {
    row->SetActive(true);
    row->GetBehaviour<ui::Image>()->SetSprite(Background(data, OwnUserId()));
    // Same range as the golden backgrounds, but tested apart from them: a user's own green row at
    // rank 2 still shows the label.
    if (Node* label = row->Find("ImgRankLabel")) label->SetActive(data.Rank >= 1 && data.Rank <= 3);
    // With no picture name nothing is fetched and the clone keeps the template's placeholder.
    if (const std::string path = PicturePath(data.Pic, PreferenceManager::GetContactUsData().BaseUrl); !path.empty())
        ApplicationManager::GetImageFromURL(path, row->Find("ImgPic")->GetBehaviour<ui::Image>());
    row->Find("TxtName")->GetBehaviour<ui::Text>()->SetText(data.Name);
    row->Find("TxtPoints")->GetBehaviour<ui::Text>()->SetText(FormatNumber(data.Points));
    row->Find("TxtRank")->GetBehaviour<ui::Text>()->SetText(std::to_string(data.Rank));
    row->Find("TxtMobileNo")->GetBehaviour<ui::Text>()->SetText(MaskMobileNumber(data.MobNo));
}

// ---- dialog -------------------------------------------------------------------------------------

LeaderboardDialogController* LeaderboardDialogController::Build(Node* parent, NoticeDialogController* notice) {
    Node* root = parent->AddChild(dui::FullScreen("Leaderboard"));
    // Switched off before anything is added, so the half-built window is never shown and the
    // controller joins an inactive node at the end.
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Leaderboard", {1000, 1800});
    Parts p{};
    p.mainPanel = w.mainPanel;
    p.btnOff = w.btnOff;
    p.btnClose = ingame::AddCloseButton(w.mainPanel);
    p.btnLeaderboardRules.push_back(
        dui::AddButton(w.mainPanel, "BtnLeaderboardRules", ingame::InGamePictures::BtnRules, "", {100, 100}, {-440, 870}));

    // Kinds, months and periods each get a group of their own. Turning on one tab turns off only
    // its neighbours in the group, so going from Refer to Win and back keeps the chosen month.
    auto* kinds = w.mainPanel->AddBehaviour<ui::ToggleGroup>();
    p.toggleRefer = AddTab(w.mainPanel, "ToggleRefer", "Refer", {440, 110}, {-225, 740}, kinds);
    p.toggleWin = AddTab(w.mainPanel, "ToggleWin", "Win", {440, 110}, {225, 740}, kinds);

    const Vec2 listSize{kListWidth, 1040};
    // Refer: banner, the two period tabs, the lists of this month and the past months.
    p.refer = dui::AddNode(w.mainPanel, "Refer", {kListWidth, 1500}, {0, -70});
    p.imgReferBanner = dui::AddImage(p.refer, "ImgReferBanner", "banner_notfound", {kListWidth, 260}, {0, 600});
    p.imgReferBanner->SetPreserveAspect(true);
    Node* referTabs = dui::AddNode(p.refer, "ReferTabs", {kListWidth, 100}, {0, 410});
    auto* months = referTabs->AddBehaviour<ui::ToggleGroup>();
    p.toggleCurrentMonth = AddTab(referTabs, "ToggleCurrentMonth", "This Month", {430, 96}, {-225, 0}, months);
    p.toggleLastMonth = AddTab(referTabs, "ToggleLastMonth", "Previous Months", {430, 96}, {225, 0}, months);
    // The two month panels share one spot; the code that switches tabs shows one and hides the
    // other.
    p.current = dui::AddNode(p.refer, "Current", listSize, {0, -170});
    p.contentLeaderboardCurrent = AddList(p.current, "ContentLeaderboardCurrent", listSize, {});
    p.previous = dui::AddNode(p.refer, "Previous", listSize, {0, -170});
    p.contentLeaderboardPrevious = AddList(p.previous, "ContentLeaderboardPrevious", listSize, {});

    // Win: banner, the three period tabs and one list.
    p.win = dui::AddNode(w.mainPanel, "Win", {kListWidth, 1500}, {0, -70});
    p.imgWinBanner = dui::AddImage(p.win, "ImgWinBanner", "banner_notfound", {kListWidth, 260}, {0, 600});
    p.imgWinBanner->SetPreserveAspect(true);
    Node* winTabs = dui::AddNode(p.win, "WinTabs", {kListWidth, 100}, {0, 410});
    auto* periods = winTabs->AddBehaviour<ui::ToggleGroup>();
    p.toggleDaily = AddTab(winTabs, "ToggleDaily", "Today", {285, 96}, {-300, 0}, periods);
    p.toggleMonthly = AddTab(winTabs, "ToggleMonthly", "Monthly", {285, 96}, {0, 0}, periods);
    p.toggleAllTime = AddTab(winTabs, "ToggleAllTime", "All Time", {285, 96}, {300, 0}, periods);
    p.toggleDaily->SetIsOnWithoutNotify(true);  // a period is always chosen
    p.contentLeaderboardWin = AddList(p.win, "ContentLeaderboardWin", listSize, {0, -170});

    // Templates: a player row, and a month block (its note, then its rows from playerItem).
    p.itemLeaderboardCurrent = AddRowTemplate(w.mainPanel, "ItemLeaderboardCurrent");
    Node* block = dui::AddNode(w.mainPanel, "ItemLeaderboardPrevious", {kListWidth - 20, kNoteHeight});
    ui::Text* note = dui::AddText(block, "TxtNote", "", 40, {kListWidth - 40, kNoteHeight}, {}, sui::kGold);
    note->SetBold(true);
    // The note fills the top 80 units of the block, which is why PopulateListPrev starts its rows
    // at kNoteHeight.
    PlaceAtTop(note->GetNode(), 0);
    AddRowTemplate(block, "playerItem");
    block->SetActive(false);
    p.itemLeaderboardPrevious = block;
    p.noticeDialog = notice;
    p.win->SetActive(false);
    p.previous->SetActive(false);
    return root->AddBehaviour<LeaderboardDialogController>(p);
}

LeaderboardDialogController::LeaderboardDialogController(const Parts& parts) : DialogBase(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

// Puts the panels back to this month's referral board, whichever were showing when the dialog
// closed, and sends both requests before the base class opens the window. Without an RpcController
// the window still opens, with the rows it already had.
void LeaderboardDialogController::InitDialog() {
    parts_.refer->SetActive(true);
    parts_.current->SetActive(true);
    parts_.win->SetActive(false);
    parts_.previous->SetActive(false);
    if (auto* rpc = RpcController::Instance()) {
        // The reply may come after the dialog is destroyed. The Ref then tests false, where a
        // captured raw pointer would dangle.
        const ui::Ref<LeaderboardDialogController> self(this);
        rpc->GetLeaderboardRules([self](const NoticeModel& rules) {
            // Only stored here; the text is read when the rules button is tapped.
            if (self) self->leaderboardRules_ = rules.Msg;
        });
    }
    GetLeaderboardData(LEADERBOARD_PERIOD::CurrentMonth);
    DialogBase::InitDialog();
}

// Sends the period as the name of its enum value and passes one handler for each shape of reply: a
// flat board with a banner, or a list of month blocks. The month reply carries no banner, so the
// one already on screen stays.
void LeaderboardDialogController::GetLeaderboardData(LEADERBOARD_PERIOD period) {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    const ui::Ref<LeaderboardDialogController> self(this);
    rpc->GetLeaderboardList(
        {{"UserId", OwnUserId()}, {"Time", std::string(json::EnumName(period))}},
        [self](const LeaderboardDataModel& board) {
            if (!self) return;
            self->rules_ = board.Rules;
            ImageDownloader::get().load(board.Img).into(self->parts_.imgReferBanner).setFadeTime(0).setCached(true).start();
            self->PopulateList(board.LeaderBoardData);
        },
        [self](const std::vector<LeaderBoardPrevious>& months) {
            if (self) self->PopulateListPrev(months);
        });
}

// All three periods fill the same list and banner, so unlike GetLeaderboardData this needs one
// handler only.
void LeaderboardDialogController::GetLeaderboardWinData(LEADERBOARD_PERIOD period) {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    const ui::Ref<LeaderboardDialogController> self(this);
    rpc->GetLeaderboardWinList({{"UserId", OwnUserId()}, {"Time", std::string(json::EnumName(period))}},
                               [self](const LeaderBoardWin& board) {
                                   if (!self) return;
                                   ImageDownloader::get().load(board.Img).into(self->parts_.imgWinBanner)
                                       .setFadeTime(0).setCached(true).start();
                                   self->PopulateWinList(board.LeaderBoardData);
                               });
}

void LeaderboardDialogController::ClearList() {
    // A row may already have gone with its parent; its reference then gives null and is skipped.
    for (auto& row : goList_)
        if (Node* n = row.Get()) n->Destroy();
    goList_.clear();
}

// The caller has to put the returned row in goList_, or ClearList will not find it and it stays
// under the next list.
Node* LeaderboardDialogController::AddRow(Node* content, const LeaderboardModel& data, float y) {
    Node* row = content->AddChild(parts_.itemLeaderboardCurrent->Clone());
    row->SetName("ItemLeaderboard");
    PlaceAtTop(row, y);
    ItemLeaderboard::SetData(row, data);
    return row;
}

// Keeps the width and changes only the height. The scroll goes to the top after the resize, so a
// new list starts at its first row however far the old one was scrolled.
void LeaderboardDialogController::FitContent(ui::ScrollRect* scroll, float height) {
    Node* content = scroll->Content();
    content->SetSizeDelta({content->SizeDelta().x, height});
    scroll->ScrollToTop();
}

// Three players land at 12, 164 and 316 and leave y at 468, which becomes the content height with
// a gap below the last row. An empty list still removes the old rows and leaves a height of 12.
void LeaderboardDialogController::PopulateList(const std::vector<LeaderboardModel>& list) {
    ClearList();
    Node* content = parts_.contentLeaderboardCurrent->Content();
    float y = kRowGap;
    for (const auto& data : list) {
        goList_.emplace_back(AddRow(content, data, y));
        y += kBoardRowHeight + kRowGap;
    }
    FitContent(parts_.contentLeaderboardCurrent, y);
}

void LeaderboardDialogController::PopulateWinList(const std::vector<LeaderboardModel>& list) {
    // This removes the referral rows too, so going back to Refer has to request its board again,
    // as OnToggle does.
    ClearList();
    Node* content = parts_.contentLeaderboardWin->Content();
    float y = kRowGap;
    for (const auto& data : list) {
        goList_.emplace_back(AddRow(content, data, y));
        y += kBoardRowHeight + kRowGap;
    }
    FitContent(parts_.contentLeaderboardWin, y);
}

// Stacks blocks of differing height. A month with two players puts its rows at 80 and 232 and ends
// at inner = 384, so the next block starts at 12 + 384 + 12 = 408. A month without players keeps
// its note and a height of 80.
void LeaderboardDialogController::PopulateListPrev(const std::vector<LeaderBoardPrevious>& list) {
    ClearList();
    Node* content = parts_.contentLeaderboardPrevious->Content();
    float y = kRowGap;
    for (const LeaderBoardPrevious& month : list) {
        Node* block = content->AddChild(parts_.itemLeaderboardPrevious->Clone());
        PlaceAtTop(block, y);
        block->SetActive(true);
        block->Find("TxtNote")->GetBehaviour<ui::Text>()->SetText(month.MonthYear);
        // Taken from this block's own clone; it stays hidden while its copies are filled and
        // shown.
        Node* playerItem = block->Find("playerItem");
        float inner = kNoteHeight;
        for (const LeaderboardModelPrevious& p : month.Players) {
            Node* row = block->AddChild(playerItem->Clone());
            row->SetName("ItemLeaderboard");
            PlaceAtTop(row, inner);
            // The values are matched by position, so their order here must follow the fields of
            // LeaderboardModel.
            ItemLeaderboard::SetData(row, {p.UserId, p.Name, p.Rank, p.Points, p.Pic, p.MobNo});
            inner += kBoardRowHeight + kRowGap;
        }
        // The block's height fits its rows.
        block->SetSizeDelta({block->SizeDelta().x, inner});
        // Only the block is recorded. Its rows are its children and are destroyed with it.
        goList_.emplace_back(block);
        y += inner + kRowGap;
    }
    FitContent(parts_.contentLeaderboardPrevious, y);
}

void LeaderboardDialogController::OnEnable() {
    DialogBase::OnEnable();
    ui::Toggle* toggles[] = {parts_.toggleRefer,  parts_.toggleWin,     parts_.toggleCurrentMonth, parts_.toggleLastMonth,
                             parts_.toggleDaily, parts_.toggleMonthly, parts_.toggleAllTime};
    for (ui::Toggle* t : toggles) {
        // One handler serves every tab; the captured pointer tells OnToggle which one changed. The
        // id is kept because removal needs it.
        const ListenerId id = t->onValueChanged.AddListener([this, t](bool on) { OnToggle(t, on); });
        toggleListeners_.emplace_back(ui::Ref<ui::Toggle>(t), id);
    }
    // Set after the listeners are in place, so a tab that turns on here runs through OnToggle and
    // loads its board.
    parts_.toggleRefer->SetIsOn(true);
    parts_.toggleCurrentMonth->SetIsOn(true);
}

// Without the removal, each reopening would add another set of listeners and one tap would sound
// and request several times. The references cover toggles destroyed before the dialog.
void LeaderboardDialogController::OnDisable() {
    for (auto& [toggle, id] : toggleListeners_)
        if (ui::Toggle* t = toggle.Get()) t->onValueChanged.RemoveListener(id);
    toggleListeners_.clear();
    DialogBase::OnDisable();
}

void LeaderboardDialogController::OnToggle(ui::Toggle* toggle, bool on) {
    AudioManager::PlayClickSound();
    // Changing tabs reports twice, once for the tab going off and once for the one coming on; only
    // the second may load data.
    if (!on) return;
    using P = LEADERBOARD_PERIOD;
    if (toggle == parts_.toggleRefer) {
        parts_.refer->SetActive(true);
        parts_.win->SetActive(false);
        // The month tab that was left on decides which list returns. If neither is on yet, nothing
        // is requested here and the month tab's own change does it.
        if (parts_.toggleCurrentMonth->IsOn()) {
            parts_.current->SetActive(true);
            parts_.previous->SetActive(false);
            GetLeaderboardData(P::CurrentMonth);
        }
        if (parts_.toggleLastMonth->IsOn()) {
            parts_.previous->SetActive(true);
            parts_.current->SetActive(false);
            GetLeaderboardData(P::LastMonth);
        }
    } else if (toggle == parts_.toggleCurrentMonth) {
        parts_.current->SetActive(true);
        parts_.previous->SetActive(false);
        GetLeaderboardData(P::CurrentMonth);
    } else if (toggle == parts_.toggleLastMonth) {
        parts_.previous->SetActive(true);
        parts_.current->SetActive(false);
        GetLeaderboardData(P::LastMonth);
    } else if (toggle == parts_.toggleWin) {
        GetLeaderboardWinData(P::Daily);
        parts_.refer->SetActive(false);
        parts_.win->SetActive(true);
        if (parts_.toggleDaily->IsOn()) GetLeaderboardWinData(P::Daily);
        else if (parts_.toggleMonthly->IsOn()) GetLeaderboardWinData(P::Month);
        else if (parts_.toggleAllTime->IsOn()) GetLeaderboardWinData(P::All);
    } else if (toggle == parts_.toggleDaily) {
        // The period tabs sit inside the Win panel, so no panel changes and only the list is
        // refilled.
        GetLeaderboardWinData(P::Daily);
    } else if (toggle == parts_.toggleMonthly) {
        GetLeaderboardWinData(P::Month);
    } else if (toggle == parts_.toggleAllTime) {
        GetLeaderboardWinData(P::All);
    }
}

void LeaderboardDialogController::BindButtons() {
    Bind(parts_.btnOff, [this] { HideDialog(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
    for (ui::Button* b : parts_.btnLeaderboardRules)
        Bind(b, [this] {
            // Read at the tap, so it shows the latest rules received, or an empty text before the
            // first reply.
            if (parts_.noticeDialog) parts_.noticeDialog->InitDialog("Rules", leaderboardRules_);
        });
}

}  // namespace ludo
