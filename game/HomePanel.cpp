/*
 * Keeps the look of one board quadrant in step with what happens to its seat. The presentation
 * setters work directly on the nodes and graphics they were given and pass over null ones, so a
 * partly built panel still works. The name and the blink flag are stored even when there is
 * nothing to draw them on. Fades, turns and the chat bubble's timeout run on after the call that
 * starts them.
 */
#include "game/HomePanel.h"

#include "game/BoardColor.h"
#include "game/Cell.h"
#include "game/Motion.h"

namespace ludo {

void HomePanel::SetColor(int color) {
    homeColor = color;
    const ui::Color paint = BoardColor::Of(color);
    for (ui::Node* spot : pawnPositions) {
        if (!spot || spot->ChildCount() == 0) continue;
        if (auto* img = spot->Child(0)->GetBehaviour<ui::Image>()) img->SetColor(paint);
    }
    // Only the hue changes: the current alpha is kept, so recolouring does not make a clear
    // background visible.
    if (ImgBlink) ImgBlink->SetColor(paint.WithAlpha(ImgBlink->Alpha()));
}

ui::Node* HomePanel::GetPawnPosition(int PawnIndex) const {
    if (PawnIndex < 0 || PawnIndex >= static_cast<int>(pawnPositions.size())) return nullptr;
    return pawnPositions[PawnIndex];
}

ui::Vec2 HomePanel::YardSpotPosition(int PawnIndex) const {
    // An index out of range gives the zero vector, which a caller cannot tell from a real spot at
    // the origin.
    if (PawnIndex < 0 || PawnIndex >= static_cast<int>(spots_.size())) return {};
    return spots_[PawnIndex];
}

void HomePanel::SetYardSpotPositions(const std::array<rules::BoardPoint, 4>& spots) {
    for (size_t i = 0; i < spots.size(); ++i) spots_[i] = BoardUnits::ToDesign(spots[i].x, spots[i].y);
}

void HomePanel::ResetPath() {
    for (Cell* cell : Path)
        if (cell) cell->Reset();
}

void HomePanel::SetName(const std::string& text) {
    name_ = text;
    if (TxtName) TxtName->SetText(text);
    // An empty name hides its frame too, which is how SetAsExitPlayer clears the label.
    if (NameFrame) NameFrame->GetNode()->SetActive(!text.empty());
}

void HomePanel::SetNameRotation(float angle) {
    if (NameLabel) Motion::RotateTo(NameLabel, angle + counterRotation, 0.2);
    // The alignment depends on the angle passed in, not on the sum: 180 with a counterRotation of
    // 90 turns the label to 270 and still selects UpperCenter.
    if (TxtName) TxtName->SetAlignment(angle == 180 ? ui::TextAnchor::UpperCenter : ui::TextAnchor::MiddleCenter);
}

void HomePanel::SetBlink(bool IsEnable) {
    if (!IsEnable && !blinking_) return;  // not blinking: the background is already clear
    blinking_ = IsEnable;
    if (!ImgBlink) return;
    // The running fade must stop first, or it would go on changing the alpha that is set to 0
    // below; switching on again restarts the fade.
    Motion::Stop(ImgBlink->GetNode());
    if (IsEnable)
        Motion::RepeatFade(ImgBlink, 0.5f, 0.0f, 0.7);
    else
        ImgBlink->SetAlpha(0);
}

void HomePanel::SetAsExitPlayer() {
    if (ExitMark) ExitMark->SetActive(true);
    SetName("");
    SetBlink(false);
}

void HomePanel::Reset() {
    ResetWinPanel();
    if (ExitMark) ExitMark->SetActive(false);
    if (WinEffect) WinEffect->SetActive(false);
}

void HomePanel::ResetWinPanel() {
    if (WinnerPanel) WinnerPanel->SetActive(false);
    if (ImgRank) ImgRank->GetNode()->SetActive(false);
    if (Crown) Crown->SetActive(false);
}

void HomePanel::SetRank(int rank) {
    if (rank != 0 && WinnerPanel) WinnerPanel->SetActive(true);
    if (ImgRank) {
        ImgRank->SetSprite(GamePictures::Rank(rank));
        ImgRank->GetNode()->SetActive(true);
    }
    // A rank outside 1 to 3 leaves the crown as it was; ResetWinPanel hides it whatever the rank.
    if (Crown) {
        if (rank == 1) Crown->SetActive(true);
        if (rank == 2 || rank == 3) Crown->SetActive(false);
    }
}

void HomePanel::SetChatMessage(const std::string& text) {
    if (!ChatParent) return;
    // Counting down keeps the remaining indexes valid even if a destroyed child leaves the list at
    // once.
    for (int i = ChatParent->ChildCount() - 1; i >= 0; --i) ChatParent->Child(i)->Destroy();
    ui::Node* bubble = ChatParent->CreateChild("ChatBubble");
    bubble->SetSize(360, 120);
    bubble->AddBehaviour<ui::Image>(std::string(GamePictures::ChatLeft));
    ui::Node* label = bubble->CreateChild("TxtMessage");
    label->StretchToParent(16);
    auto* t = label->AddBehaviour<ui::Text>(text);
    t->SetFontSize(28);
    // The bubble goes after 4 s of real time, whatever the game clock does.
    ui::NodeRef ref = bubble;
    // A newer message may destroy this bubble during the wait, so the routine holds a reference to
    // its own bubble and tests it; an old timer cannot remove a later bubble.
    GetEngine().StartCoroutine(this, [ref]() -> Routine {
        co_await WaitRealtime(4);
        if (ui::Node* n = ref.Get()) n->Destroy();
    });
}

}  // namespace ludo
