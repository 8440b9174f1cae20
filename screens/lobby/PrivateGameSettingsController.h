#pragma once
// The private-table dialogs of the lobby:
//   PrivateGameSettingsController     create a stake table for friends ("createpvttable"), or
//                                     open the join keypad; its stake rows are ItemPrivateGameBet
//   JoinPrivateTableDialogController  the keypad: up to ten digits of a room code, then
//                                     "getpvttable" and the "Game Info" question before joining
// Both hand the table to the game screen through "pk_game_data". Handlers play the click sound
// first, are attached when shown and removed when hidden. Main thread only.
#include <string>
#include <vector>

#include "core/wire/RpcLobbyRecords.h"
#include "screens/lobby/LocalSetupDialogs.h"

namespace ludo {

class JoinPrivateTableDialogController final : public LocalSetupDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Text* inputFieldPrivateTableCode;  // the code display
        std::array<ui::Button*, 10> digits;    // Btn_0 .. Btn_9
        ui::Button* btnClear;
        ui::Button* btnBck;
        ui::Button* btnJoin;
        ui::Button* btnBack;
    };
    static constexpr size_t kMaxDigits = 10;
    static constexpr const char* kEnterCode = "Please enter room code!";

    explicit JoinPrivateTableDialogController(const Parts& parts) : LocalSetupDialog(parts.mainPanel), parts_(parts) {}
    static JoinPrivateTableDialogController* Build(ui::Node* parent);

    void InitDialog();
    // A digit (0-9), or -1 to clear, -2 to delete the last digit.
    void ManageKeypad(int num);
    const std::string& RoomCode() const { return roomCode_; }

protected:
    void BindButtons() override;
    void OnDisable() override;

private:
    void ShowCode();
    void Join();
    void OnTableInfo(const PvtTblInfoModel& info);

    Parts parts_;
    std::string roomCode_;
};

class ItemPrivateGameBet final : public ui::Behaviour {
public:
    ui::Text* TxtBetAmount = nullptr;
    ui::Text* TxtWinAmount = nullptr;
    OnlineGameBetResModel data;

    void SetData(const OnlineGameBetResModel& bet);
};

class PrivateGameSettingsController final : public LocalSetupDialog {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnBack;
        ui::Toggle* toggleCreatePrivateGame;
        ui::Toggle* toggleJoinPrivateGame;
        ui::Toggle* toggleTwoPlayers;
        ui::Toggle* toggleThreePlayers;
        ui::Toggle* toggleFourPlayers;
        ui::Toggle* toggleClassic;
        ui::Toggle* toggleOneGoti;
        ui::Node* contentPrivateGameBet;  // the rows' container and toggle group
        ui::Button* btnCreate;
        ui::Node* createPanel;
        JoinPrivateTableDialogController* joinPrivateTableDialog;
    };
    static constexpr const char* kSelectBet = "Please select your bet amount!";
    static constexpr const char* kInsufficientCoins = "Insufficient coin to play game!";

    explicit PrivateGameSettingsController(const Parts& parts) : LocalSetupDialog(parts.mainPanel), parts_(parts) {}
    static PrivateGameSettingsController* Build(ui::Node* parent);

    void InitDialog();
    void GetOnlineGameBetList(const std::string& LobbyName);
    void OnBetList(const std::vector<OnlineGameBetResModel>& bets);
    void CreatePvtTable();
    const std::vector<ItemPrivateGameBet*>& Rows() const { return itemList_; }

protected:
    void BindButtons() override;

private:
    void RequestBets();
    Parts parts_;
    std::vector<ItemPrivateGameBet*> itemList_;
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> rowBindings_;
};

}  // namespace ludo
