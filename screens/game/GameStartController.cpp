/*
 * Plays the count and the two words of a match start as one coroutine on a panel. Build lays out
 * the pictures and the marks the words travel between, then puts the behaviour on the panel.
 * Enabling the panel starts the coroutine, which launches tweens and waits out fixed times instead
 * of listening for their ends, so the waits and the tween durations have to agree. Its last step
 * hides the panel; disabling kills the tweens and resets the count.
 */
#include "screens/game/GameStartController.h"

#include "screens/game/InGameWidgets.h"
#include "platform/tween/Tween.h"

namespace ludo {

GameStartController* GameStartController::Build(ui::Node* panel) {
    using ingame::InGamePictures;
    ui::Node* shade = dialog_ui::AddShade(panel, "ImgShade", ui::Color{0, 0, 0, 0.35f})->GetNode();
    shade->GetBehaviour<ui::Image>()->SetRaycastTarget(false);  // the board stays visible, not blocked
    ui::Node* marks = dialog_ui::AddNode(panel, "Marks", {1080, 1920});
    ui::Node* gameStart = dialog_ui::AddNode(marks, "GamePositionStart", {10, 10}, {-760, 130});
    ui::Node* gameEnd = dialog_ui::AddNode(marks, "GamePositionEnd", {10, 10}, {0, 130});
    ui::Node* startStart = dialog_ui::AddNode(marks, "StartPositionStart", {10, 10}, {760, -40});
    ui::Node* startEnd = dialog_ui::AddNode(marks, "StartPositionEnd", {10, 10}, {0, -40});

    ui::Image* count = dialog_ui::AddImage(panel, "TimerCount", std::string(InGamePictures::CountPrefix) + "3", {360, 360});
    count->SetRaycastTarget(false);
    ui::Image* game = dialog_ui::AddImage(panel, "Game", InGamePictures::WordGame, {540, 195}, gameStart->AnchoredPosition());
    ui::Image* start =
        dialog_ui::AddImage(panel, "Start", InGamePictures::WordStart, {630, 195}, startStart->AnchoredPosition());
    // Both words begin transparent, so that only the count shows until it has run out.
    for (ui::Image* word : {game, start}) {
        word->SetRaycastTarget(false);
        word->SetAlpha(0);
    }

    auto* c = panel->AddBehaviour<GameStartController>();
    c->TimerCount = count;
    // The picture for n sits in slot 3 - n: 3 goes to slot 0, 1 to slot 2. Countdown reads the
    // array with the same formula.
    for (int n = 3; n >= 1; --n) c->sprites[static_cast<size_t>(3 - n)] = std::string(InGamePictures::CountPrefix) + std::to_string(n);
    c->Game = game;
    c->StartWord = start;
    c->GamePositionStart = gameStart;
    c->GamePositionEnd = gameEnd;
    c->StartPositionStart = startStart;
    c->StartPositionEnd = startEnd;
    return c;
}

void GameStartController::SetActive(bool value) { GetNode()->SetActive(value); }

void GameStartController::OnEnable() {
    GetNode()->SetAsLastSibling();
    StartCoroutine(Countdown());
}

void GameStartController::OnDisable() {
    StopAnimations();
    count_ = 0;
}

// Fades are started on the graphic but killed through its node, so one call per node covers fades,
// scales and moves alike.
void GameStartController::StopAnimations() {
    for (ui::Graphic* g : {static_cast<ui::Graphic*>(TimerCount), static_cast<ui::Graphic*>(Game),
                           static_cast<ui::Graphic*>(StartWord)})
        if (g) Tween::Kill(g->GetNode());
}

Routine GameStartController::Countdown() {
    // An earlier run may have been cut short at any point, so leftover tweens and half-faded words
    // are cleared before counting.
    StopAnimations();
    for (ui::Image* word : {Game, StartWord})
        if (word) word->SetAlpha(0);
    ui::Node* countNode = TimerCount ? TimerCount->GetNode() : nullptr;
    for (int n = 3; n >= 1; --n) {
        count_ = n;
        if (countNode) {
            // The previous count's tweens end here, or they would finish over the new picture.
            Tween::Kill(countNode);
            TimerCount->SetSprite(sprites[static_cast<size_t>(3 - n)]);
            TimerCount->SetAlpha(1);
            countNode->SetLocalScale(1);
            Tween::Scale(countNode, CountEndScale, CountSeconds).SetEase(Ease::Linear);
            // Pause and fade add up to 0.4 + 0.5 = 0.9 s, exactly one count.
            Tween::Fade(static_cast<ui::Graphic*>(TimerCount), CountFadedAlpha, CountFadeSeconds)
                .SetDelay(CountPause)
                .SetEase(Ease::Linear);
        }
        co_await Wait(CountSeconds);
    }
    count_ = 0;
    if (countNode) {
        Tween::Kill(countNode);
        Tween::Fade(static_cast<ui::Graphic*>(TimerCount), 0, CountOutSeconds).SetEase(Ease::Linear);
    }
    const std::pair<ui::Image*, std::pair<ui::Node*, ui::Node*>> words[] = {
        {Game, {GamePositionStart, GamePositionEnd}}, {StartWord, {StartPositionStart, StartPositionEnd}}};
    for (const auto& [word, marks] : words) {
        if (!word) continue;
        ui::Node* n = word->GetNode();
        if (marks.first) n->SetAnchoredPosition(marks.first->AnchoredPosition());
        word->SetAlpha(1);
        if (marks.second) Tween::Move(n, marks.second->AnchoredPosition(), WordsMoveSeconds).SetEase(Ease::OutBack);
    }
    // The 0.5 s move runs inside this 1.3 s hold, which leaves the words at rest for about 0.8 s.
    co_await Wait(WordsHoldSeconds);
    for (ui::Image* word : {Game, StartWord})
        if (word) Tween::Fade(static_cast<ui::Graphic*>(word), 0, WordsFadeSeconds).SetEase(Ease::Linear);
    co_await Wait(WordsFadeSeconds);
    // Reached about 4.7 s after the start: 3 x 0.9 + 1.3 + 0.7.
    GetNode()->SetActive(false);
}

}  // namespace ludo
