#pragma once
// The even-odd power-up panel and the auto-roll switch of an online match, built into the game
// screen's EvenOddPanel and ToggleAutoDiceRoll nodes and joined to the match controller's parts
// (BtnEvenOdd, toggleEven, toggleOdd, txtEvenOddStatus, toggleAutoDiceRoll). The controller
// shows, enables and reads them. Main thread only.
namespace ludo {

class LGameController;

void BuildEvenOddPanel(LGameController& controller);

}  // namespace ludo
