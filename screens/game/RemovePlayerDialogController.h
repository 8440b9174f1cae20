#pragma once
// RemovePlayerDialogController: takes a player off the table. Init(lPlayers, OnPlayerRemove)
// fills the row at each seated player's seat position (0-3) with the player's name; a row is
// enabled while its player is playing, and its remove button calls OnPlayerRemove with that
// player's user id (the match then empties the seat) and the row turns disabled. Rows of
// seats without a player are hidden. A seat counts as playing while its IsPlaying flag is set
// or its state is ACTIVE (a finished player cannot be removed). The dialog pops open over the
// board; BtnClose and the shade BtnOff close it. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/DialogBase.h"

namespace ludo {

class GameShell;
class ItemPlayer;
class LPlayerBaseController;

class RemovePlayerDialogController final : public DialogBase {
public:
    std::array<ItemPlayer*, 4> itemPlayers{};
    ui::Button* BtnClose = nullptr;
    ui::Button* BtnOff = nullptr;

    // The dialog as a hidden child "RemovePlayerDialog" of `parent`; the rows play their click
    // through `shell`.
    static RemovePlayerDialogController* Build(ui::Node* parent, GameShell* shell);
    explicit RemovePlayerDialogController(ui::Node* mainPanel) : DialogBase(mainPanel) {}

    void Init(const std::vector<LPlayerBaseController*>& lPlayers, std::function<void(const std::string&)> OnPlayerRemove);
    // Whether a seat's row may remove its player.
    static bool IsPlaying(const LPlayerBaseController& player);

protected:
    void BindButtons() override;
};

}  // namespace ludo
