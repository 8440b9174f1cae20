#include "screens/game/RemovePlayerDialogController.h"

#include <memory>

#include "game/LPlayerBaseController.h"
#include "game/PlayerHudDialogController.h"
#include "screens/game/InGameWidgets.h"

namespace ludo {

RemovePlayerDialogController* RemovePlayerDialogController::Build(ui::Node* parent, GameShell* shell) {
    using ingame::InGamePictures;
    ui::Node* root = parent->AddChild(dialog_ui::FullScreen("RemovePlayerDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Remove Player", {920, 1000}, {0, 0});
    auto* dialog = root->AddBehaviour<RemovePlayerDialogController>(w.mainPanel);
    dialog->BtnOff = w.btnOff;
    dialog->BtnClose = ingame::AddCloseButton(w.mainPanel);
    for (int i = 0; i < 4; ++i) {
        const float y = 250 - 170.0f * static_cast<float>(i);
        ui::Image* bg = dialog_ui::AddImage(w.mainPanel, "ItemPlayer_" + std::to_string(i), InGamePictures::PanelDark,
                                            {800, 140}, {0, y});
        bg->SetRaycastTarget(false);
        ui::Node* row = bg->GetNode();
        auto* item = row->AddBehaviour<ItemPlayer>();
        item->shell = shell;
        ui::Text* seat = dialog_ui::AddText(row, "TxtSeat", "P" + std::to_string(i + 1), 40, {90, 80}, {-330, 0},
                                            ingame::kGold);
        seat->SetBold(true);
        item->TxtName = dialog_ui::AddText(row, "TxtName", "", 44, {430, 90}, {-40, 0});
        item->TxtName->SetAlignment(ui::TextAnchor::MiddleLeft);
        item->TxtName->SetBestFit(true, 26, 44);
        item->BtnRemove =
            dialog_ui::AddButton(row, "BtnRemove", InGamePictures::PillDanger, "Remove", {240, 100}, {260, 0});
        row->SetActive(false);
        dialog->itemPlayers[static_cast<size_t>(i)] = item;
    }
    return dialog;
}

bool RemovePlayerDialogController::IsPlaying(const LPlayerBaseController& player) {
    return player.IsPlayer && (player.IsPlaying || player.state == PlayerState::ACTIVE);
}

void RemovePlayerDialogController::Init(const std::vector<LPlayerBaseController*>& lPlayers,
                                        std::function<void(const std::string&)> OnPlayerRemove) {
    // Rows left from an earlier opening would remove players who are no longer there.
    for (ItemPlayer* row : itemPlayers)
        if (row) row->GetNode()->SetActive(false);
    auto remove = std::make_shared<std::function<void(const std::string&)>>(std::move(OnPlayerRemove));
    for (LPlayerBaseController* player : lPlayers) {
        if (!player || player->Position < 0 || player->Position >= static_cast<int>(itemPlayers.size())) continue;
        ItemPlayer* row = itemPlayers[static_cast<size_t>(player->Position)];
        if (!row) continue;
        const std::string userId = player->UserId;
        const ui::Ref<ItemPlayer> rowRef(row);
        const ui::Ref<RemovePlayerDialogController> dialogRef(this);
        // The user's own seat is left through the menu's leave, not removed from under them.
        row->SetData(player->Name, IsPlaying(*player) && !player->IsMine, [remove, userId, rowRef, dialogRef] {
            // The removal may end the match (one player left): the dialog is gone from view first.
            if (RemovePlayerDialogController* d = dialogRef.Get()) d->HideDialog();
            if (*remove) (*remove)(userId);
            // The player is gone: the row no longer names or removes anyone.
            if (ItemPlayer* r = rowRef.Get()) r->SetData("", false, {});
        });
        // Still named, so the list reads as the table; only its button is off.
        if (player->IsMine && row->TxtName) row->TxtName->SetText(player->Name);
    }
    InitDialog();
}

void RemovePlayerDialogController::BindButtons() {
    Bind(BtnClose, [this] { HideDialog(); });
    Bind(BtnOff, [this] { HideDialog(); });
}

}  // namespace ludo
