#pragma once
// LPlayerBaseController: the panel of one seat. It shows the player's picture, name and coins,
// the dice, the pointing hand, the turn-timer ring, the skipped-turn marks, the ready mark and
// the local-turn highlight, and it owns the seat's four pawns. The match controller decides
// when these change; the seat only shows them and reports its dice. Write-only `Set...`
// operations store a value and update the widget that shows it. Main thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/rules/BoardTypes.h"
#include "core/wire/GameRecords.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class ActionTimeController;
class DiceController;
class GameShell;
class HandIcon;
class Pawn;

class LPlayerBaseController : public ui::Behaviour {
public:
    using RollAction = std::function<void(const DiceRollData&)>;

    // --- widgets (any may be missing) ---
    ui::Node* ProfilePanel = nullptr;
    ui::Node* TakeSeatPanel = nullptr;
    ui::Button* BtnTakeSeat = nullptr;
    ui::Node* EmptyIcon = nullptr;
    ui::Node* SittingOutTag = nullptr;
    ui::Text* TxtPosition = nullptr;
    ui::Image* ImgProfilePic = nullptr;
    ui::Node* ImgProfilePicBlocked = nullptr;
    ui::Image* ImgProfileFrame = nullptr;
    ui::Image* ImgProfileScoreFrame = nullptr;
    ui::Text* txtName = nullptr;
    ui::Text* txtChips = nullptr;
    ActionTimeController* ActionTimeLayer = nullptr;
    ui::Image* LocalTurnPanel = nullptr;
    ui::Node* SkipTurnPanel = nullptr;
    ui::Node* DicePanel = nullptr;
    ui::Node* DiceNumberPanel = nullptr;
    ui::Text* TxtDiceNumbers = nullptr;
    HandIcon* handIcon = nullptr;
    std::vector<ui::Image*> SkipTurnToggles;  // at most five are used
    DiceController* diceController = nullptr;
    std::array<Pawn*, 4> Pawns{};
    ChatPanel chatPanel = ChatPanel::RIGHT;
    ui::Node* chatPanelLeft = nullptr;
    ui::Node* chatPanelRight = nullptr;
    ui::Button* BtnProfile = nullptr;
    ui::Node* EmojiPanel = nullptr;
    ui::Node* ReadyPanel = nullptr;
    GameShell* shell = nullptr;  // non-owning; never null once the screen is built

    // --- state ---
    PlayerState state = PlayerState::INACTIVE;
    int rank = 0;
    int HomePosition = -1;
    int Position = -1;
    bool IsPlayer = false;
    bool IsMine = false;
    bool IsPlaying = false;
    std::string Name;
    std::string UserId;
    bool IsBot = false;
    std::string profilePicUrl;
    bool IsChatEnable = true;
    bool IsCanBuyEvenOdd = true;
    double Coins = 0;
    bool IsReady = false;
    HudDataModel HudData;
    bool IsSittinOut = false;
    int chatAlignment = 0;
    int playerColor = 0;  // PinColor value
    std::string hudData;

    static constexpr int kMaxSkipMarks = 5;

    // --- looks (virtual, in slot order) ---
    virtual void SetAsEmptySeat();
    virtual void SetAsTakeSeat(bool IsDefault);
    virtual void SetAsDefault();
    virtual void SetAsActive();
    virtual void SetAsSittingOut(bool value);
    virtual void ResetData();
    virtual void ResetComponent() = 0;
    virtual HudDataModel GetHudData();
    virtual void SetData(const LPlayerData& data);
    // Online turn: a timed ring, the dice armed only on the user's own seat.
    virtual void SetTurn(int DiceNumber, int ActionTime, int RemainingTime, std::function<void()> OnTimeOut,
                         RollAction OnRollDice, bool IsAllowToRoll) = 0;
    // Local turn: the highlight, the hand for a person, the dice armed with the value.
    virtual void SetTurn(int DiceNumber, RollAction OnRollDice) = 0;
    virtual void HideTurn() = 0;

    // --- properties ---
    void SetState(PlayerState value);
    PlayerState State() const { return state; }
    void SetRank(int value) { rank = value; }
    int Rank() const { return rank; }
    void SetHomePosition(int value) { HomePosition = value; }
    void SetActive(bool value);
    void SetPosition(int value);
    void SetIsPlayer(bool value) { IsPlayer = value; }
    void SetIsMine(bool value) { IsMine = value; }
    void SetIsPlaying(bool value) { IsPlaying = value; }
    void SetUserId(std::string value) { UserId = std::move(value); }
    void SetIsBot(bool value) { IsBot = value; }
    // Shows the name shortened to 6 characters ("..." after the sixth).
    void SetName(std::string value);
    void SetProfilePic(std::string url);
    const std::string& ProfilePicUrl() const { return profilePicUrl; }
    std::string ProfilePic() const;
    void SetProfileRotation(float angle);
    void SetProfilePicAsBlock(bool value);
    void SetIsChatBlocked(bool value) { IsChatEnable = value; }
    bool IsChatBlocked() const { return IsChatEnable; }
    void SetIsCanBuyEvenOdd(bool value) { IsCanBuyEvenOdd = value; }
    void SetCoins(double value);
    void SetRebuyChipsTip(const std::string& text);
    void SetIsReady(bool value);
    void SetHudData(const std::string& json);
    void SetSittingOut(bool value);
    bool IsSittingOut() const { return IsSittinOut; }
    void SetChatAlign(int value) { chatAlignment = value; }
    void SetChatMessage(const std::string& text);
    void SetActionTimeLayerIsActive(bool value);
    void SetPlayerColor(int color);
    int PlayerColor() const { return playerColor; }
    void SetActiveSkipTurnOption(bool value);
    void SetActiveDicePanel(bool value);
    void SetActiveDiceNumberPanel(bool value);

    // --- other operations ---
    void ResetSkipTurnOption();
    void SetSkipTurn(int Index);
    void SetMaxSkipTurn(int Count);
    int VisibleSkipMarks() const;
    bool IsSkipTicked(int Index) const;
    void SetIsEnablePinIndex(bool IsEnable);

    // The built-in picture a short picture name stands for ("3" -> "default/User/3").
    static std::string ProfilePicturePath(const std::string& url);

protected:
    // The hand, the local-turn highlight or the timer ring may be showing (HideTurn has work).
    bool turnMarksShown_ = true;

private:
    std::array<bool, kMaxSkipMarks> ticked_{};
};

}  // namespace ludo
