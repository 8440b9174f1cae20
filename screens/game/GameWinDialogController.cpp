/*
 * Shows the outcome of a match and leads back to the lobby. InitDialog clones one row per entry
 * from a hidden template, picks the banner from the user's rank, starts or stops the confetti and
 * begins a countdown coroutine. The countdown and the two buttons all end in BackToLobby, where a
 * flag lets the callback through once per result. The dialog can be filled again for a new result,
 * so InitDialog first clears the rows, confetti and countdown of the previous one. UserId and
 * shell are read while the rows are filled and must be set before that call.
 */
#include "screens/game/GameWinDialogController.h"

#include "app/AnimationController.h"
#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "core/text/NumberFormat.h"
#include "game/GameShell.h"
#include "screens/game/InGameWidgets.h"
#include "platform/tween/Tween.h"

namespace ludo {

using ingame::InGamePictures;
using ui::Node;
using ui::Vec2;

// ---- WinnerItem ------------------------------------------------------------------------------

std::string WinnerItem::WinAmountText(double winAmt) {
    // Only the plus sign is added here: 10 gives "+10", while 0 and negative amounts are formatted
    // as they are.
    return winAmt > 0 ? "+" + FormatNumber(winAmt) : FormatNumber(winAmt);
}

// Each reference is tested before use, so a row that lacks one of its parts still fills the
// others.
void WinnerItem::SetData(const LWinningDataModel& data, bool isLocalGame, bool isMine, GameShell* shell) {
    if (ui::Text* t = txtRank.Get()) t->SetText(std::to_string(data.Rank));
    if (ui::Text* t = txtName.Get()) t->SetText(data.Name);
    if (ui::Text* t = txtWinAmount.Get()) {
        if (isLocalGame) {
            t->SetText("");
        } else {
            t->SetText(WinAmountText(data.WinAmt));
            // The loss colour wins over the user's own colour: an amount of 0 or less is red even
            // in the user's row.
            t->SetColor(data.WinAmt <= 0 ? ingame::kLossRed : isMine ? ingame::kDeepGreen : ingame::kWinGreen);
        }
    }
    if (ui::Image* bg = ImgBackground.Get())
        bg->SetSprite(std::string(isMine ? InGamePictures::WinnerRowMe : InGamePictures::WinnerRow));
    if (Node* badge = GetNode()->Find("ImgRank")) {
        // Badge pictures are requested for ranks 1 to 4 only; with another rank, such as 0, the
        // badge is hidden and keeps its old picture.
        const bool hasBadge = data.Rank >= 1 && data.Rank <= 4;
        badge->SetActive(hasBadge);
        if (auto* img = badge->GetBehaviour<ui::Image>(); img && hasBadge)
            img->SetSprite(ApplicationManager::GetWinnerRank(data.Rank));
    }
    if (ui::Image* pic = ImgProfilePic.Get()) {
        const std::string path = ingame::UserPicturePath(data.PicUrl);
        if (shell)
            shell->LoadPicture(*pic, path);
        else
            pic->SetSprite(path);
    }
}

// The copy made by Clone still holds the template's references. Mapping them to the cloned nodes
// is what makes SetData write into the new row instead of the template, so a new reference field
// needs a line here too.
void WinnerItem::Remap(const ui::CloneContext& context) {
    txtRank = context.Map(txtRank);
    txtName = context.Map(txtName);
    txtWinAmount = context.Map(txtWinAmount);
    ImgProfilePic = context.Map(ImgProfilePic);
    ImgBackground = context.Map(ImgBackground);
}

// ---- CongratulationAnim ----------------------------------------------------------------------

void CongratulationAnim::Show(Banner banner) {
    Node* chosen = banner == Banner::Win ? YouWinPanel : banner == Banner::Lose ? YouLosePanel : VictoryPanel;
    for (Node* panel : {YouWinPanel, YouLosePanel, VictoryPanel}) {
        if (!panel) continue;
        // A banner still moving from an earlier call would otherwise go on changing position and
        // scale under the new animation.
        Tween::Kill(panel);
        panel->SetActive(panel == chosen);
    }
    if (Node* trophy = GetNode()->Find("Trophy")) trophy->SetActive(banner != Banner::Lose);
    // The turn is endless, so it is started only when none is running; a second Show leaves the
    // rays turning smoothly. One turn of 360 degrees in 12 s is 30 degrees per second.
    if (Rays && !Tween::IsTweening(Rays))
        Tween::Rotate(Rays, Rays->Rotation() - 360, RaysTurnSeconds).SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    if (!chosen) return;
    const Vec2 target = destination ? destination->AnchoredPosition() : Vec2{};
    // startPosition is an offset from the target: with the destination at (0, -40) and the offset
    // (0, 420) the banner starts at (0, 380) and drops into place.
    chosen->SetAnchoredPosition(target + startPosition);
    chosen->SetLocalScale(0.4f);
    // Join runs the growth alongside the move, and the second Append waits for both, so the whole
    // entrance takes 0.3 + 0.2 = 0.5 s.
    Sequence s = Tween::NewSequence(chosen);
    s.Append(Tween::Move(chosen, target, MoveSeconds).SetEase(Ease::OutCubic));
    s.Join(Tween::Scale(chosen, GrowScale, MoveSeconds).SetEase(Ease::OutBounce));
    s.Append(Tween::Scale(chosen, 1.0f, SettleSeconds).SetEase(Ease::InBounce));
}

void CongratulationAnim::OnDisable() {
    // The rays turn only while a result is shown: an endless tween keeps every frame busy.
    if (Rays) Tween::Kill(Rays);
}

// Looks at each banner's own active flag, so a banner counts as shown even while a parent node is
// hidden.
Node* CongratulationAnim::Shown() const {
    for (Node* panel : {YouWinPanel, YouLosePanel, VictoryPanel})
        if (panel && panel->ActiveSelf()) return panel;
    return nullptr;
}

// ---- ConfettiEffect --------------------------------------------------------------------------

float ConfettiEffect::Next() {
    // A linear congruential step that relies on unsigned wrap-around. The top 24 bits are used
    // because the low bits of such a generator repeat quickly and a float holds 24 bits exactly;
    // the result can be 0 but stays below 1.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void ConfettiEffect::Play() {
    // Playing twice must not schedule a second spawner, which would double the amount of confetti.
    if (playing_) return;
    playing_ = true;
    // One piece every 0.09 s with an average fall of 2.4 s keeps roughly 27 pieces alive in each
    // area.
    InvokeRepeating("Spawn", 0, SpawnSeconds, [this] { Spawn(); });
}

void ConfettiEffect::Stop() {
    playing_ = false;
    CancelInvoke("Spawn");
    Node* n = GetNode();
    // Removes every child of the node, so the area must hold nothing but confetti. Going from last
    // to first keeps the remaining indices valid while children disappear.
    for (int i = n->ChildCount() - 1; i >= 0; --i) n->Child(i)->Destroy();
}

void ConfettiEffect::Spawn() {
    static constexpr const char* kColours[] = {"red", "gold", "green", "blue", "pink", "yellow"};
    Node* area = GetNode();
    // No pieces are made while the area or one of its parents is hidden; the schedule itself goes
    // on.
    if (!area->ActiveInHierarchy()) return;
    const Vec2 size = area->Size();
    // Next stays below 1, so the index runs from 0 to 5; the modulo guards the upper end against
    // rounding.
    const auto colour = kColours[static_cast<int>(Next() * 6) % 6];
    ui::Image* piece = dialog_ui::AddImage(area, "Confetti", std::string(InGamePictures::ConfettiPrefix) + colour,
                                           {30, 40}, {(Next() - 0.5f) * size.x, size.y / 2 + 40});
    piece->SetRaycastTarget(false);
    Node* p = piece->GetNode();
    p->SetRotation(Next() * 360);
    // The factor lies between 0.8 and 1.2, so a fall takes 1.92 to 2.88 s.
    const double fall = FallSeconds * (0.8 + 0.4 * Next());
    // Stop can destroy the piece before its fade ends, so the completion handler holds a checked
    // reference and not the raw pointer.
    const ui::NodeRef ref(p);
    // Start and end lie 40 units outside the area: in one 1920 high, the piece goes from 1000 to
    // -1000.
    Tween::MoveY(p, -size.y / 2 - 40, fall).SetEase(Ease::InSine);
    Tween::MoveX(p, p->AnchoredPosition().x + (Next() - 0.5f) * 240, fall).SetEase(Ease::InOutSine);
    Tween::Rotate(p, p->Rotation() + 540 * (Next() < 0.5f ? -1.0f : 1.0f), fall).SetEase(Ease::Linear);
    // The fade fills the last half second of the fall, and its end removes the piece. The shortest
    // fall of 1.92 s still leaves a delay of 1.42 s, so a shorter FallSeconds has to keep the
    // delay above 0.
    Tween::Fade(static_cast<ui::Graphic*>(piece), 0, 0.5)
        .SetDelay(fall - 0.5)
        .OnComplete([ref] {
            if (Node* n = ref.Get()) n->Destroy();
        });
}

// ---- GameWinDialogController -----------------------------------------------------------------

namespace {

Node* BuildWinnerRow(Node* parent) {
    ui::Image* bg = dialog_ui::AddImage(parent, "WinnerItem", InGamePictures::WinnerRow, {900, 140});
    Node* row = bg->GetNode();
    auto* item = row->AddBehaviour<WinnerItem>();
    item->ImgBackground = bg;
    // This node is not kept in a field: SetData finds it by the name "ImgRank", so the two strings
    // must match.
    dialog_ui::AddImage(row, "ImgRank", ApplicationManager::GetWinnerRank(1), {84, 98}, {-380, 0});
    item->txtRank = dialog_ui::AddText(row, "txtRank", "1", 44, {84, 70}, {-380, 6});
    item->txtRank.Get()->SetBold(true);
    item->ImgProfilePic = dialog_ui::AddImage(row, "ImgProfilePic", InGamePictures::UserProfile, {100, 100}, {-250, 0});
    dialog_ui::AddImage(row, "ImgProfileFrame", InGamePictures::ProfileFrame, {124, 124}, {-250, 0});
    item->txtName = dialog_ui::AddText(row, "txtName", "", 44, {390, 80}, {-0, 0});
    item->txtName.Get()->SetAlignment(ui::TextAnchor::MiddleLeft);
    item->txtName.Get()->SetBestFit(true, 26, 44);
    item->txtName.Get()->SetBold(true);
    item->txtWinAmount = dialog_ui::AddText(row, "txtWinAmount", "", 48, {220, 80}, {320, 0}, ingame::kWinGreen);
    item->txtWinAmount.Get()->SetBold(true);
    for (int i = 0; i < row->ChildCount(); ++i)
        if (auto* g = row->Child(i)->GetBehaviour<ui::Image>()) g->SetRaycastTarget(false);
    bg->SetRaycastTarget(false);
    // The template stays hidden; InitDialog activates each clone after placing it.
    row->SetActive(false);
    return row;
}

CongratulationAnim* BuildBanners(Node* parent) {
    Node* n = dialog_ui::AddNode(parent, "WinLosePanel", {1080, 560}, {0, 700});
    auto* anim = n->AddBehaviour<CongratulationAnim>();
    ui::Image* rays = dialog_ui::AddImage(n, "ImgRays", InGamePictures::Rays, {620, 620}, {0, 40});
    rays->SetRaycastTarget(false);
    rays->SetAlpha(0.7f);
    anim->Rays = rays->GetNode();
    // CongratulationAnim::Show looks this node up by the name "Trophy" to hide it on a loss.
    dialog_ui::AddImage(n, "Trophy", InGamePictures::Trophy, {200, 220}, {0, 170})->SetRaycastTarget(false);
    anim->destination = dialog_ui::AddNode(n, "destination", {10, 10}, {0, -40});
    anim->YouWinPanel = dialog_ui::AddImage(n, "YouWinPanel", InGamePictures::BannerWin, {640, 220})->GetNode();
    anim->YouLosePanel = dialog_ui::AddImage(n, "YouLosePanel", InGamePictures::BannerLose, {640, 220})->GetNode();
    anim->VictoryPanel = dialog_ui::AddImage(n, "VictoryPanel", InGamePictures::BannerVictory, {640, 220})->GetNode();
    for (Node* banner : {anim->YouWinPanel, anim->YouLosePanel, anim->VictoryPanel}) {
        banner->GetBehaviour<ui::Image>()->SetRaycastTarget(false);
        banner->SetActive(false);
    }
    return anim;
}

}  // namespace

GameWinDialogController* GameWinDialogController::Build(Node* parent) {
    Node* root = parent->AddChild(dialog_ui::FullScreen("GameWinDialog"));
    // Hidden before its parts and behaviours are added, so the dialog is not seen half built.
    root->SetActive(false);
    dialog_ui::AddShade(root, "ImgShade", ui::Color{0.05f, 0.02f, 0.12f, 0.82f});
    ui::Image* frame = dialog_ui::AddImage(root, "MainPanel", dialog_ui::kDialogFrame, {980, 1380}, {0, -170});
    Node* panel = frame->GetNode();
    auto* dialog = root->AddBehaviour<GameWinDialogController>(panel);
    dialog->WinLosePanel = BuildBanners(panel);
    ui::Text* heading = dialog_ui::AddText(panel, "TxtResult", "RESULT", 48, {600, 70}, {0, 410}, ingame::kGold);
    heading->SetBold(true);
    dialog->RowsParent = dialog_ui::AddNode(panel, "WinnerList", {900, 700}, {0, 20});
    dialog->winnerItem = BuildWinnerRow(dialog->RowsParent);
    dialog->BtnBackToLobby = dialog_ui::AddButton(panel, "BtnBackToLobby", InGamePictures::PillPrimary,
                                                  "Back To Lobby", {560, 150}, {0, -520});
    dialog->BtnClose = ingame::AddCloseButton(panel);
    dialog->TxtAutoReturn = dialog_ui::AddText(panel, "TxtAutoReturn", "", 32, {700, 46}, {0, -618}, ingame::kSoftWhite);
    // Two areas, each 540 wide and centred at -270 and 270, together cover the 1080 wide layout.
    // They are added after the panel, so the confetti falls in front of it.
    Node* left = dialog_ui::AddNode(root, "ParticleLeft", {540, 1920}, {-270, 0});
    Node* right = dialog_ui::AddNode(root, "ParticleRight", {540, 1920}, {270, 0});
    dialog->LeftEffect = left->AddBehaviour<ConfettiEffect>();
    dialog->RightEffect = right->AddBehaviour<ConfettiEffect>();
    return dialog;
}

std::string GameWinDialogController::AutoReturnText(int seconds) {
    return "Back to lobby in " + std::to_string(seconds) + "s";
}

void GameWinDialogController::InitDialog(std::vector<LWinningDataModel> list, std::function<void()> onBackToLobby,
                                         bool IsLocalGame, bool againstComputer) {
    // Visible at once (popping open), so the return is counted from this call.
    ShowNow();
    AnimationController::OpenAnimate(MainPanel(), AnimationStyle::Pop, {});
    dataList = std::move(list);
    OnBackToLobby = std::move(onBackToLobby);
    // Re-arms BackToLobby for the new result; without this a reused dialog would never return to
    // the lobby again.
    returned_ = false;
    for (const ui::NodeRef& ref : items)
        if (Node* row = ref.Get()) row->Destroy();
    items.clear();

    userRank_ = 0;
    Node* rowsParent = RowsParent ? RowsParent : (winnerItem ? winnerItem->Parent() : nullptr);
    // Rows are centred on y. In the 700 high list the first is at 350 - 80 = 270, and with steps
    // of 160 the next follow at 110, -50 and -210, with gaps of 20 between rows 140 high.
    float y = rowsParent ? rowsParent->SizeDelta().y / 2 - 80 : 0;
    for (const LWinningDataModel& entry : dataList) {
        // An unset UserId must match nobody, or entries with an empty id would count as the
        // user's.
        const bool mine = !UserId.empty() && entry.UserId == UserId;
        // Recorded before the template check, so the banner is right even when no rows can be
        // built.
        if (mine) userRank_ = entry.Rank;
        if (!winnerItem || !rowsParent) continue;
        Node* row = rowsParent->AddChild(winnerItem->Clone());
        row->SetAnchoredPosition(0, y);
        y -= 160;
        row->SetActive(true);
        if (auto* item = row->GetBehaviour<WinnerItem>()) item->SetData(entry, IsLocalGame, mine, shell);
        items.emplace_back(row);
    }

    StopEffects();
    if (WinLosePanel) {
        // Against the computer a local game falls through to the rank test. A user missing from
        // the list has rank 0 and gets the losing banner.
        if (IsLocalGame && !againstComputer) {
            WinLosePanel->Show(CongratulationAnim::Banner::Victory);
        } else if (userRank_ == 1) {
            if (LeftEffect) LeftEffect->Play();
            if (RightEffect) RightEffect->Play();
            WinLosePanel->Show(CongratulationAnim::Banner::Win);
        } else {
            WinLosePanel->Show(CongratulationAnim::Banner::Lose);
        }
    }

    // A countdown left from an earlier result would otherwise run beside the new one and return
    // too early.
    if (autoClose_) StopCoroutine(autoClose_);
    // The emptiness test has to come first, since front() on an empty list is undefined. An empty
    // list gets the longer wait of 40 s.
    const bool noPrize = dataList.empty() || dataList.front().WinAmt == 0;
    autoReturnSeconds_ = noPrize ? ReturnWithoutPrizeSeconds : ReturnWithPrizeSeconds;
    autoClose_ = StartCoroutine(AutoClose(autoReturnSeconds_));
}

Routine GameWinDialogController::AutoClose(int seconds) {
    // With 30 seconds the text goes from 30 down to 1, one step per wait, then shows 0 just before
    // the return.
    for (int elapsed = 0; elapsed < seconds; ++elapsed) {
        if (TxtAutoReturn) TxtAutoReturn->SetText(AutoReturnText(seconds - elapsed));
        co_await Wait(1);
    }
    if (TxtAutoReturn) TxtAutoReturn->SetText(AutoReturnText(0));
    BackToLobby();
}

void GameWinDialogController::BindButtons() {
    // The countdown is stopped first, so it neither changes the text nor tries to return after the
    // press.
    auto pressed = [this] {
        if (autoClose_) StopCoroutine(autoClose_);
        StopEffects();
        BackToLobby();
    };
    Bind(BtnBackToLobby, pressed);
    Bind(BtnClose, pressed);
}

void GameWinDialogController::StopEffects() {
    if (LeftEffect) LeftEffect->Stop();
    if (RightEffect) RightEffect->Stop();
}

void GameWinDialogController::BackToLobby() {
    if (returned_) return;
    // Set before the callback runs, so that a call made from inside it ends at the check above.
    returned_ = true;
    // Runs a local copy, which stays valid even if the callback replaces OnBackToLobby while it is
    // executing.
    if (auto run = OnBackToLobby) run();  // may load another screen, destroying this dialog later
}

}  // namespace ludo
