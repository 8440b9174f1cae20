#pragma once
// The profile dialogs of the lobby.
//
// ProfileDialogController ("ProfileDialog"): the stored profile (name, picture, flag, player id,
// referral code, earnings, balance, win statistics), refreshed when shown and on every
// edit-profile event. BtnCurrentCoinBalance opens the ledger page and BtnTeamInfo the team page
// in the in-app browser; the three win buttons open the win history of their kind;
// BtnEditProfile the editing dialog. A new profile picture shows at once and closes the dialog.
// BtnTotalEarning, BtnPlayerId, BtnGamesWon and BtnWinRate have no action.
//
// GameDetailsDialogController ("GameDetailsDialog"): the user's wins of one kind
// ("getgamewindetails"), one row ItemGameDetail per record in the server's order.
//
// Both slide in and out from the left and attach their handlers while shown. Main thread only.
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/AccountEnums.h"
#include "core/wire/RpcAccountRecords.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class GameDetailsDialogController;
class ProfileModificationDialogController;
class BrowserController;

class GameDetailsDialogController final : public DialogBase {
public:
    static GameDetailsDialogController* Build(ui::Node* parent);
    GameDetailsDialogController(ui::Node* mainPanel, ui::Text* title, ui::Node* itemGameDetail, ui::Button* btnClose,
                                ui::Button* btnOff);

    void InitDialog(GameWinType gameWinType);
    static std::string TitleOf(GameWinType type);
    // The rows shown now.
    const std::vector<ui::NodeRef>& Rows() const { return rows_; }

protected:
    void BindButtons() override;

private:
    void Populate(const std::vector<GameDetails>& list);
    void Close();

    ui::Text* txtTitle_;
    ui::Node* itemGameDetail_;
    ui::Button* btnClose_;
    ui::Button* btnOff_;
    std::vector<ui::NodeRef> rows_;
};

class ProfileDialogController final : public DialogBase {
public:
    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::Image* imgProfilePic;
        ui::Button* btnEditProfile;
        ui::Text* txtUsername;
        ui::Text* txtReferCode;
        ui::Image* imgFlag;
        ui::Text* txtTotalEarnings;
        ui::Text* txtCurrentCoinBalance;
        ui::Text* txtPlayerId;
        ui::Text* txtGamesWon;
        ui::Text* txtWinRate;
        ui::Text* txtTwoPlayersWin;
        ui::Text* txtFourPlayersWin;
        ui::Text* txtPrivateTableWins;
        ui::Button* btnCurrentCoinBalance;
        ui::Button* btnTwoPlayersWin;
        ui::Button* btnFourPlayersWin;
        ui::Button* btnPrivateTableWins;
        ui::Button* btnTeamInfo;
        GameDetailsDialogController* gameDetails;
        ProfileModificationDialogController* profileModification;
        BrowserController* browser;
    };

    static ProfileDialogController* Build(ui::Node* parent, ProfileModificationDialogController* editor,
                                          BrowserController* browser);
    explicit ProfileDialogController(const Parts& parts);

    void SetUserData();
    // The pages of the profile's two browser buttons.
    static std::string LedgerUrl(const std::string& baseUrl, const std::string& userId);
    static std::string TeamInfoUrl(const std::string& teamInfo, const std::string& userId);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    Parts parts_;
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace ludo
