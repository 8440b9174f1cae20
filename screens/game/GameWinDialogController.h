#pragma once
// The result of a match.
//   GameWinDialogController  InitDialog(dataList, OnBackToLobby, IsLocalGame): one row per
//       player in the list's order (rank, name, prize, picture), the banner for the user's
//       result, and the automatic return: OnBackToLobby after 30 s when the first entry's
//       prize is not 0, after 40 s when it is 0. BtnBackToLobby and BtnClose play the click
//       sound, stop the celebration and call OnBackToLobby at once. OnBackToLobby runs at most
//       once per result. TxtAutoReturn counts the automatic return down, second by second.
//       The banner: the victory banner for pass-and-play (everyone at the device has played);
//       a match against the computer shows the win or lose banner by the user's rank, as online.
//   WinnerItem          one row: txtRank, txtName, txtWinAmount ("+10", "0" in red; empty in a
//       local game) and ImgProfilePic.
//   CongratulationAnim  the banners (YouWinPanel, YouLosePanel, VictoryPanel): the chosen one
//       moves to the destination mark in 0.3 s while it grows to 1.3 (bounce-out), then
//       settles to scale 1 in 0.2 s (bounce-in).
//   ConfettiEffect      a celebration: confetti pieces falling over its area while playing.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/GameRecords.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class GameShell;

class WinnerItem final : public ui::Behaviour {
public:
    ui::Ref<ui::Text> txtRank;
    ui::Ref<ui::Text> txtName;
    ui::Ref<ui::Text> txtWinAmount;
    ui::Ref<ui::Image> ImgProfilePic;
    ui::Ref<ui::Image> ImgBackground;

    // Fills the row; `isMine` marks the signed-in user's row. Pictures load through `shell`.
    void SetData(const LWinningDataModel& data, bool isLocalGame, bool isMine, GameShell* shell);
    // The prize text of a non-local game: "+{0}" above 0, else "{0}".
    static std::string WinAmountText(double winAmt);

    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<WinnerItem>(*this); }
    void Remap(const ui::CloneContext& context) override;
};

class CongratulationAnim final : public ui::Behaviour {
public:
    static constexpr double MoveSeconds = 0.3;
    static constexpr float GrowScale = 1.3f;
    static constexpr double SettleSeconds = 0.2;
    static constexpr double RaysTurnSeconds = 12;  // one turn of the light rays behind the banner

    enum class Banner { Win, Lose, Victory };

    ui::Node* YouWinPanel = nullptr;
    ui::Node* YouLosePanel = nullptr;
    ui::Node* VictoryPanel = nullptr;
    ui::Node* destination = nullptr;
    ui::Node* Rays = nullptr;
    ui::Vec2 startPosition{0, 420};  // relative to the destination: where a banner comes from

    void Show(Banner banner);
    // The banner on screen, or null.
    ui::Node* Shown() const;

protected:
    void OnDisable() override;
};

class ConfettiEffect final : public ui::Behaviour {
public:
    static constexpr double SpawnSeconds = 0.09;
    static constexpr double FallSeconds = 2.4;

    void Play();
    // Stops and takes every piece away.
    void Stop();
    bool IsPlaying() const { return playing_; }

protected:
    void OnDisable() override { Stop(); }

private:
    void Spawn();
    float Next();  // 0..1, a small fixed-seed generator: the same confetti every time

    bool playing_ = false;
    unsigned state_ = 12345;
};

class GameWinDialogController final : public DialogBase {
public:
    static constexpr int ReturnWithPrizeSeconds = 30;
    static constexpr int ReturnWithoutPrizeSeconds = 40;

    ui::Node* winnerItem = nullptr;  // the row template (hidden)
    ui::Node* RowsParent = nullptr;
    ConfettiEffect* LeftEffect = nullptr;
    ConfettiEffect* RightEffect = nullptr;
    CongratulationAnim* WinLosePanel = nullptr;
    ui::Button* BtnBackToLobby = nullptr;
    ui::Button* BtnClose = nullptr;
    ui::Text* TxtAutoReturn = nullptr;
    // The signed-in user's id (whose rank picks the banner) and the picture loader.
    std::string UserId;
    GameShell* shell = nullptr;

    std::vector<LWinningDataModel> dataList;
    std::vector<ui::NodeRef> items;
    std::function<void()> OnBackToLobby;

    // The dialog as a hidden child "GameWinDialog" of `parent`.
    static GameWinDialogController* Build(ui::Node* parent);
    explicit GameWinDialogController(ui::Node* mainPanel) : DialogBase(mainPanel) {}

    void InitDialog(std::vector<LWinningDataModel> list, std::function<void()> onBackToLobby, bool IsLocalGame,
                    bool againstComputer = false);
    // "Back to lobby in {0}s".
    static std::string AutoReturnText(int seconds);
    // The user's rank in the shown result (0 when the user is not in it).
    int UserRank() const { return userRank_; }
    // Seconds after which the shown result returns to the lobby by itself.
    int AutoReturnSeconds() const { return autoReturnSeconds_; }

protected:
    void BindButtons() override;

private:
    Routine AutoClose(int seconds);
    void StopEffects();
    void BackToLobby();

    RoutineHandle autoClose_;
    int userRank_ = 0;
    int autoReturnSeconds_ = 0;
    bool returned_ = false;
};

}  // namespace ludo
