#pragma once
// Motion: how the game's pictures move between two states. The match never waits on a picture:
// every timed step (a square of a walk, a dice roll, a pause before the next turn) is a
// scheduled call on the engine's clock, and these helpers only change what is drawn. That keeps
// the match exact in virtual time and lets a headless match jump from one due step to the next.
//
// When a renderer draws and the tween system runs, the helpers animate through it; otherwise
// (headless: tests, ludo-sim) each applies its end state at once (repeating loops rest).
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"

namespace ludo {

struct Motion {
    // True when in-between pictures are drawn; false while every helper applies its end state
    // at once (then frame-by-frame picture changes such as the dice's rolling faces are skipped,
    // their timing kept).
    static bool Animated() { return animated_; }
    // Decides it once for the screen being shown: animate when the engine draws (a renderer has
    // set its draw hook) and the tween system runs. The game screen calls it when shown.
    static void Refresh();
    static void SetAnimated(bool animated) { animated_ = animated; }
    // Straight move of the node's anchored position to `target` over `seconds`.
    static void MoveTo(ui::Node* node, ui::Vec2 target, double seconds);
    static void ScaleTo(ui::Node* node, float scale, double seconds);
    static void ScaleTo(ui::Node* node, ui::Vec2 scale, double seconds);
    static void RotateTo(ui::Node* node, float degrees, double seconds);
    // Grows to `peak` in the first half of `seconds` and back to 1 in the second (a pawn's hop).
    static void Hop(ui::Node* node, float peak, double seconds);
    static void FadeTo(ui::Graphic* graphic, float alpha, double seconds);
    static void FadeTo(ui::CanvasGroup* group, float alpha, double seconds);
    // A repeating scale pulse from `from` to `to` and back (each way `halfSeconds`), or a
    // restart from `from` when `restart` (the local-turn highlight); rests at `from`.
    static void PulseScale(ui::Node* node, float from, float to, double halfSeconds, bool restart = false);
    // A repeating fade from `from` to `to` over `seconds`, starting again at `from`.
    static void RepeatFade(ui::Graphic* graphic, float from, float to, double seconds);
    // A splash: the graphic shows at its colour's opacity and fades out over `seconds`, then its
    // node hides (headless: it hides at once). A new splash on the same graphic starts over.
    static void Splash(ui::Graphic* graphic, double seconds);
    // A burst: the graphic shows at full opacity and scale `from`, grows to `to` while fading
    // out over `seconds`, then its node hides (headless: it hides at once).
    static void Burst(ui::Graphic* graphic, float from, float to, double seconds);
    // A repeating horizontal swing of the anchored position to `x` and back.
    static void SwingX(ui::Node* node, float x, double halfSeconds);
    // Ends every motion of the node (its state stays as it is).
    static void Stop(ui::Node* node);

private:
    static inline bool animated_ = false;
};

}  // namespace ludo
