#pragma once
// The match-making panels of the game screen (built into "_Game" by the in-game panels):
//   SearchingPanelController          the full-screen search panel over the board while an
//                                     online room fills: the mode and stake, one slot per seat,
//                                     the server's room countdown, a sound switch, and at the
//                                     start the stakes flying into the coin box
//   SearchingPlayer                   one seat slot: random avatars scroll like a slot machine
//                                     until a player takes the seat
//   PrivateRoomInfoDialogController   the private table's waiting room: room code, mode, seats,
//                                     countdown, leave question and share
// The match controller drives them through its shell; they send nothing to the server.
// Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/GameRecords.h"
#include "core/wire/OnlineRecords.h"
#include "platform/time/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class SearchingPlayer final : public ui::Behaviour {
public:
    static constexpr double kStepSeconds = 0.3;
    static constexpr double kStopSeconds = 0.4;
    static constexpr int kNameLimit = 10;

    std::array<ui::Image*, 2> images{};
    std::array<ui::Vec2, 3> Positions{};  // above the window, in it, below it
    ui::Text* TxtName = nullptr;
    std::vector<ui::Node*> Coins;
    std::vector<std::string> AvtarImages;
    bool IsEnableSearching = false;
    bool IsActive = false;
    std::string PicUrl;
    double delay = 0;
    int index = 0;
    int i = 0;

    // The slot starts searching (also after a player left it).
    void SetActiveSlot();
    void Reset();
    void SetPlayerInfo(const std::string& picUrl, const std::string& name);
    void SetIsSearching(bool value);
    // The name as the slot shows it: trimmed, cut to 10 characters followed by "..." from 10 on.
    static std::string SlotName(const std::string& name);

protected:
    void OnApplicationPause(bool paused) override;

private:
    void StartSearching();
};

class SearchingPanelController final : public ui::Behaviour {
public:
    struct Layout {
        ui::Node* panel = nullptr;
        std::vector<SearchingPlayer*> slots;
        ui::Text* txtTimer = nullptr;
        ui::Node* coinBox = nullptr;
    };
    ui::Text* TxtGameConfig = nullptr;
    ui::Toggle* ToggleSound = nullptr;
    Layout two;
    Layout four;
    TableInfoModel data;
    bool IsActive = false;
    int MaxPlayer = 2;

    // Builds the panel's parts into `panel` (the game screen's SearchingPanel).
    static SearchingPanelController* Build(ui::Node* panel);

    void InitDialog(const TableInfoModel& table);
    void SetActive(bool value);
    void SetRoomTimer(int TotalSeconds);
    void OnJoinPlayer(int HomeIndex, const std::string& PicUrl, const std::string& Name);
    void OnLeftPlayer(int HomeIndex);
    void OnGameStart(std::function<void()> callback);
    // "mm:ss" of a second count.
    static std::string TimerText(int seconds);
    const Layout& Current() const { return MaxPlayer == 4 ? four : two; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Countdown(int total);
    Routine StartAnimation(std::function<void()> callback);
    SearchingPlayer* Slot(int HomeIndex) const;

    RoutineHandle timeCoroutine_;
    RoutineHandle startCoroutine_;
    ListenerId soundListener_ = 0;
};

class PrivateRoomInfoDialogController final : public DialogBase {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnBackToLobby;
        ui::Text* txtRoomCode;
        ui::Text* txtGameMode;
        ui::Text* txtMaxPlayer;
        ui::Text* txtTimer;
        ui::Button* btnShare;
    };
    explicit PrivateRoomInfoDialogController(const Parts& parts) : DialogBase(parts.mainPanel), parts_(parts) {}
    static PrivateRoomInfoDialogController* Build(ui::Node* parent);

    void InitDialog(const PrivateGameDataModel& data, std::function<void()> OnBackToLobby);
    // False also stops the countdown.
    void SetActive(bool value);
    void OnClickBackToLobby(bool IsTimeOut);
    PrivateGameDataModel privateGameData;

protected:
    void BindButtons() override;

private:
    Routine Countdown(int seconds);
    Routine Share();

    Parts parts_;
    std::function<void()> onBackToLobby_;
    RoutineHandle timerCoroutine_;
    RoutineHandle shareCoroutine_;
};

}  // namespace ludo
