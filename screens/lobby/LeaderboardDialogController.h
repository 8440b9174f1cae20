#pragma once
// LeaderboardDialogController ("Leaderboard"): the referral board ("Refer": this month, or the
// previous months in blocks) and the winnings board ("Win": today, this month, all time), each
// with its banner from the server, and the rules in the notice dialog. The lists are the server's
// rows in its order; the dialog only decorates them (ItemLeaderboard). Every populate step first
// clears every row of all three lists (they share one list of rows, GoList). Toggles play the
// click sound on every change and act only when they turn on. Slides in and out from the left.
// Main thread only.
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountEnums.h"
#include "core/wire/RpcLeaderboardRecords.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class NoticeDialogController;

// One ranked player's row: background by rank (the user's own row green), rank label for the
// first three, picture, name, points, rank and the masked mobile number.
struct ItemLeaderboard {
    static void SetData(ui::Node* row, const LeaderboardModel& data);
    // The row's background picture.
    static std::string Background(const LeaderboardModel& data, const std::string& ownUserId);
    // The picture address of a row's Pic ("" when it has none).
    static std::string PicturePath(const std::string& pic, const std::string& baseUrl);
};

class LeaderboardDialogController final : public DialogBase {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        std::vector<ui::Button*> btnLeaderboardRules;
        ui::Toggle* toggleRefer;
        ui::Toggle* toggleWin;
        ui::Node* refer;
        ui::Node* win;
        ui::Toggle* toggleCurrentMonth;
        ui::Toggle* toggleLastMonth;
        ui::Node* current;
        ui::Node* previous;
        ui::Toggle* toggleDaily;
        ui::Toggle* toggleMonthly;
        ui::Toggle* toggleAllTime;
        ui::ScrollRect* contentLeaderboardCurrent;
        ui::ScrollRect* contentLeaderboardPrevious;
        ui::ScrollRect* contentLeaderboardWin;
        ui::Node* itemLeaderboardCurrent;   // row template (hidden)
        ui::Node* itemLeaderboardPrevious;  // month block template with its playerItem (hidden)
        ui::Image* imgReferBanner;
        ui::Image* imgWinBanner;
        NoticeDialogController* noticeDialog;
    };

    static LeaderboardDialogController* Build(ui::Node* parent, NoticeDialogController* notice);
    explicit LeaderboardDialogController(const Parts& parts);

    void InitDialog();
    void GetLeaderboardData(LEADERBOARD_PERIOD period);
    void GetLeaderboardWinData(LEADERBOARD_PERIOD period);
    void PopulateList(const std::vector<LeaderboardModel>& list);
    void PopulateListPrev(const std::vector<LeaderBoardPrevious>& list);
    void PopulateWinList(const std::vector<LeaderboardModel>& list);
    void ClearList();

    // Every row made, in all three lists.
    const std::vector<ui::NodeRef>& GoList() const { return goList_; }
    const std::string& LeaderboardRules() const { return leaderboardRules_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void OnToggle(ui::Toggle* toggle, bool on);
    ui::Node* AddRow(ui::Node* content, const LeaderboardModel& data, float y);
    void FitContent(ui::ScrollRect* scroll, float height);

    Parts parts_;
    std::string leaderboardRules_;
    std::string rules_;
    std::vector<ui::NodeRef> goList_;
    std::vector<std::pair<ui::Ref<ui::Toggle>, ListenerId>> toggleListeners_;
};

}  // namespace ludo
