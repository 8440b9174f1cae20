/*
 * Drives the widgets of one Ludo seat through a few looks (empty, take-seat, active) and through
 * setters that store a value and refresh the widget showing it. The empty and take-seat looks both
 * start from SetAsDefault, which hides the panels, resets the dice and wipes the player fields,
 * and then switch on just what they need. Widgets are tested for null, so a name or coin count is
 * still stored when its label is absent. Skip ticks live in ticked_, apart from the sprites, and
 * turnMarksShown_ tells the derived seat's HideTurn whether there is anything to take down.
 */
#include "game/LPlayerBaseController.h"

#include <algorithm>
#include <cmath>

#include "app/ApplicationManager.h"
#include "core/json/Json.h"
#include "core/text/Extensions.h"
#include "game/ActionTimeController.h"
#include "game/BoardColor.h"
#include "game/DiceController.h"
#include "game/GameShell.h"
#include "game/Motion.h"
#include "game/Pawn.h"
#include "game/SeatWidgets.h"

namespace ludo {

namespace {
using ExtensionsLibrary::Extensions;

void Show(ui::Node* node, bool value) {
    if (node) node->SetActive(value);
}
}  // namespace

// ResetData comes last and blanks the player fields, so fill a seat with SetData after this call;
// the other order loses the new player's name, coins and id.
void LPlayerBaseController::SetAsDefault() {
    Show(ProfilePanel, false);
    Show(TakeSeatPanel, false);
    Show(EmptyIcon, false);
    if (BtnTakeSeat) {
        BtnTakeSeat->GetNode()->SetActive(false);
        BtnTakeSeat->SetInteractable(false);
    }
    SetActiveDicePanel(false);
    SetActiveDiceNumberPanel(false);
    SetActiveSkipTurnOption(false);
    if (diceController) diceController->Reset(true);
    ResetData();
}

void LPlayerBaseController::SetAsEmptySeat() {
    SetAsDefault();
    Show(TakeSeatPanel, true);
    Show(EmptyIcon, true);
}

void LPlayerBaseController::SetAsTakeSeat(bool) {
    SetAsDefault();
    Show(TakeSeatPanel, true);
    Show(EmptyIcon, false);
    if (BtnTakeSeat) {
        BtnTakeSeat->GetNode()->SetActive(true);
        BtnTakeSeat->SetInteractable(true);
    }
}

void LPlayerBaseController::SetAsActive() {
    Show(ProfilePanel, true);
    Show(TakeSeatPanel, false);
    SetActiveDicePanel(true);
    SetActiveDiceNumberPanel(true);
    SetActiveSkipTurnOption(true);
}

void LPlayerBaseController::SetAsSittingOut(bool value) { Show(SittingOutTag, value); }

// Leaves Position, state, IsBot and hudData as they were; SetData overwrites all four when the
// next player is filled in.
void LPlayerBaseController::ResetData() {
    UserId.clear();
    SetName("");
    SetCoins(0);
    SetProfilePic(std::string(GamePictures::UserProfile));
    IsPlayer = false;
    SetIsReady(false);
    IsMine = false;
    IsPlaying = false;
    ResetSkipTurnOption();
    SetActionTimeLayerIsActive(false);
}

HudDataModel LPlayerBaseController::GetHudData() {
    // Empty text and text that fails to parse both end in a default HudDataModel, so the caller
    // gets a usable value either way.
    if (hudData.empty()) return {};
    auto parsed = json::FromJsonText<HudDataModel>(hudData);
    return parsed ? *parsed : HudDataModel{};
}

void LPlayerBaseController::SetData(const LPlayerData& data) {
    IsPlayer = true;
    IsBot = data.IsBot;
    IsCanBuyEvenOdd = data.IsCanBuyEO;
    SetPosition(data.Pos);
    UserId = data.UserId;
    SetName(data.Name);
    SetCoins(data.Coins);
    SetProfilePic(data.PicUrl);
    SetState(data.state);
    hudData = data.HudData;
}

// Entering ACTIVE also unticks every skip mark, because SetActiveSkipTurnOption resets them each
// time it runs. The other states leave the skip panel alone.
void LPlayerBaseController::SetState(PlayerState value) {
    state = value;
    if (value == PlayerState::ACTIVE) SetActiveSkipTurnOption(true);
}

void LPlayerBaseController::SetActive(bool value) { GetNode()->SetActive(value); }

void LPlayerBaseController::SetPosition(int value) {
    Position = value;
    if (TxtPosition) TxtPosition->SetText(std::to_string(value));
}

// Only the label is shortened; Name keeps the full text.
void LPlayerBaseController::SetName(std::string value) {
    Name = std::move(value);
    if (txtName) txtName->SetText(Extensions::ToShortner(Name, 6));
}

std::string LPlayerBaseController::ProfilePicturePath(const std::string& url) {
    return ApplicationManager::GetUserPicturePath(url);
}

void LPlayerBaseController::SetProfilePic(std::string url) {
    profilePicUrl = std::move(url);
    if (ImgProfilePic && shell) shell->LoadPicture(*ImgProfilePic, ProfilePicturePath(profilePicUrl));
}

std::string LPlayerBaseController::ProfilePic() const { return ImgProfilePic ? ImgProfilePic->Sprite() : std::string(); }

void LPlayerBaseController::SetProfileRotation(float angle) {
    if (ProfilePanel) Motion::RotateTo(ProfilePanel, angle, 0.2);
    if (handIcon) {
        // A turn about the horizontal axis mirrors the hand vertically in a flat picture.
        const float flip = std::cos(angle * 3.14159265f / 180.0f) < 0 ? -1.0f : 1.0f;
        Motion::ScaleTo(handIcon->GetNode(), ui::Vec2{1.0f, flip}, 0.2);
        // Doubling the angle works together with the flip: at 180 degrees the hand is mirrored
        // (flip -1) and its rotation is 360 mod 360 = 0, while at 45 degrees it is not mirrored
        // and turns by 90.
        Motion::RotateTo(handIcon->GetNode(), std::fmod(2 * angle, 360.0f), 0.2);
    }
}

void LPlayerBaseController::SetProfilePicAsBlock(bool value) { Show(ImgProfilePicBlocked, value); }

void LPlayerBaseController::SetCoins(double value) {
    Coins = value;
    if (txtChips) txtChips->SetText(Extensions::ToNumberFormat(value, false, false));
}

// Borrows the coin label without changing Coins, so the tip stays until the next SetCoins writes
// the number back.
void LPlayerBaseController::SetRebuyChipsTip(const std::string& text) {
    if (txtChips) txtChips->SetText(text);
}

void LPlayerBaseController::SetIsReady(bool value) {
    IsReady = value;
    Show(ReadyPanel, value);
}

// Empty text is ignored and keeps the earlier data. Otherwise the raw text is stored first, since
// GetHudData parses hudData rather than an argument.
void LPlayerBaseController::SetHudData(const std::string& json) {
    if (json.empty()) return;
    hudData = json;
    HudData = GetHudData();
}

void LPlayerBaseController::SetSittingOut(bool value) {
    IsSittinOut = value;
    Show(SittingOutTag, value);
}

void LPlayerBaseController::SetChatMessage(const std::string& text) {
    ui::Node* side = chatPanel == ChatPanel::LEFT ? chatPanelLeft : chatPanelRight;
    // Both sides are cleared because chatPanel may have changed since the last message, which
    // would leave an old bubble on the other side. Counting down keeps the remaining indices valid
    // while children are destroyed.
    for (ui::Node* parent : {chatPanelLeft, chatPanelRight})
        if (parent)
            for (int i = parent->ChildCount() - 1; i >= 0; --i) parent->Child(i)->Destroy();
    if (!side) return;
    ui::Node* bubble = side->CreateChild("ChatBubble");
    bubble->SetSize(360, 120);
    bubble->AddBehaviour<ui::Image>(
        std::string(chatPanel == ChatPanel::LEFT ? GamePictures::ChatLeft : GamePictures::ChatRight));
    ui::Node* label = bubble->CreateChild("TxtMessage");
    label->StretchToParent(16);
    label->AddBehaviour<ui::Text>(text)->SetFontSize(28);
    // A newer message can destroy this bubble before its four seconds are up, so the coroutine
    // looks it up through the reference and tests it instead of keeping the raw pointer.
    ui::NodeRef ref = bubble;
    GetEngine().StartCoroutine(this, [ref]() -> Routine {
        co_await WaitRealtime(4);
        if (ui::Node* n = ref.Get()) n->Destroy();
    });
}

void LPlayerBaseController::SetActionTimeLayerIsActive(bool value) {
    if (!ActionTimeLayer) return;
    // Raises the flag so that the next HideTurn does not return early and leave the ring running.
    // Hiding the ring does not lower the flag, as other marks may still be up.
    if (value) turnMarksShown_ = true;
    if (!value) ActionTimeLayer->StopTimer();
    ActionTimeLayer->GetNode()->SetActive(value);
}

void LPlayerBaseController::SetPlayerColor(int color) {
    playerColor = color;
    if (LocalTurnPanel) {
        // The tint must not light the highlight: it is shown by its opacity, on the seat's turn only.
        ui::Color tint = BoardColor::Of(color);
        tint.a = LocalTurnPanel->GetColor().a;
        LocalTurnPanel->SetColor(tint);
    }
    const std::string sprite(PawnSprites::Of(color));
    for (Pawn* pawn : Pawns)
        if (pawn && pawn->ImgPawnIcon) pawn->ImgPawnIcon->SetSprite(sprite);
}

// Showing and hiding both clear the ticks, so call SetSkipTurn after this, not before.
void LPlayerBaseController::SetActiveSkipTurnOption(bool value) {
    Show(SkipTurnPanel, value);
    ResetSkipTurnOption();
}

void LPlayerBaseController::SetActiveDicePanel(bool value) { Show(DicePanel, value); }
void LPlayerBaseController::SetActiveDiceNumberPanel(bool value) { Show(DiceNumberPanel, value); }

void LPlayerBaseController::ResetSkipTurnOption() {
    ticked_.fill(false);
    for (ui::Image* mark : SkipTurnToggles)
        if (mark) mark->SetSprite(std::string(GamePictures::SkipOff));
}

// Index counts from 0 and ticks that one mark only, not those before it. It must fit both ticked_
// and the widget list: with three toggles, index 3 is ignored.
void LPlayerBaseController::SetSkipTurn(int Index) {
    if (Index < 0 || Index >= kMaxSkipMarks || Index >= static_cast<int>(SkipTurnToggles.size())) return;
    ticked_[static_cast<size_t>(Index)] = true;
    if (ui::Image* mark = SkipTurnToggles[static_cast<size_t>(Index)]) mark->SetSprite(std::string(GamePictures::SkipOn));
}

// Shows the first Count marks and hides the rest: 3 leaves indices 0 to 2 visible, 8 is cut to 5,
// and 0 or less hides them all. Ticks are not changed.
void LPlayerBaseController::SetMaxSkipTurn(int Count) {
    const int shown = std::min(Count, kMaxSkipMarks);
    for (size_t i = 0; i < SkipTurnToggles.size(); ++i)
        if (SkipTurnToggles[i]) SkipTurnToggles[i]->GetNode()->SetActive(static_cast<int>(i) < shown);
}

int LPlayerBaseController::VisibleSkipMarks() const {
    int n = 0;
    for (ui::Image* mark : SkipTurnToggles)
        if (mark && mark->GetNode()->ActiveSelf()) ++n;
    return n;
}

bool LPlayerBaseController::IsSkipTicked(int Index) const {
    return Index >= 0 && Index < kMaxSkipMarks && ticked_[static_cast<size_t>(Index)];
}

void LPlayerBaseController::SetIsEnablePinIndex(bool IsEnable) {
    for (Pawn* pawn : Pawns)
        if (pawn) pawn->SetShowPositionNumber(IsEnable);
}

}  // namespace ludo
