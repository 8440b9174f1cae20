#pragma once
// OnlineGameSettingsController: the online set-up dialog of the lobby. The user picks the
// player count (2 or 4), the mode (Classic or one-token), a pawn colour and a stake from the
// server's list for that combination ("getonlinegamebetlist"); the chosen stake becomes the
// table record under "pk_game_data" and "_Game" loads at once, where the match joins a random
// room of the stake's lobby and shows the search panel. The lobby opens it after its online
// gate. Handlers (each after the click sound) are attached when the dialog shows and removed
// when it hides; a toggle switched off runs nothing. ItemBet is one stake row.
// Main thread only.
#include <vector>

#include "core/wire/RpcLobbyRecords.h"
#include "screens/lobby/LocalSetupDialogs.h"

namespace ludo {

class ItemBet final : public ui::Behaviour {
public:
    ui::Text* TxtOnlinePlayers = nullptr;
    ui::Text* TxtWinAmount = nullptr;
    ui::Text* TxtBetAmount = nullptr;
    ui::Image* Background = nullptr;
    ui::Color ActiveColor{0.16f, 0.55f, 0.29f, 1};
    ui::Color NormalColor{0.20f, 0.16f, 0.42f, 1};
    OnlineGameBetResModel data;

    void SetData(const OnlineGameBetResModel& bet);
    // A row under `parent` (shown once SetData runs).
    static ItemBet* Build(ui::Node* parent, int index);
};

class OnlineGameSettingsController final : public LocalSetupDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Toggle* toggleTwoPlayers;
        ui::Toggle* toggleFourPlayers;
        ui::Toggle* toggleClassic;
        ui::Toggle* toggleOneGoti;
        ui::Toggle* toggleRed;
        ui::Toggle* toggleGreen;
        ui::Toggle* toggleBlue;
        ui::Toggle* toggleYellow;
        ui::Node* contentBet;
        ui::Button* btnBack;
    };
    static constexpr const char* kInsufficientCoins = "Insufficient coin to play game!";
    static constexpr const char* kConnecting = "Connecting";

    explicit OnlineGameSettingsController(const Parts& parts) : LocalSetupDialog(parts.mainPanel), parts_(parts) {}
    // Builds the dialog (hidden, named "OnlineGameSettings") under `parent`.
    static OnlineGameSettingsController* Build(ui::Node* parent);

    // Opens for 2 or 4 players and asks for that stake list.
    void InitDialog(int playersCount);
    void GetOnlineGameBetList(const std::string& LobbyName);
    void OnResponseGetOnlineGameBetlist(const std::vector<OnlineGameBetResModel>& bets);

    std::vector<OnlineGameBetResModel> LocalBetList;
    const std::vector<ItemBet*>& Rows() const { return itemList_; }

protected:
    void BindButtons() override;

private:
    void RequestBets();
    void OnChooseBet(const OnlineGameBetResModel& bet);

    Parts parts_;
    std::vector<ItemBet*> itemList_;
};

}  // namespace ludo
