/*
 * Fills and shows a seat's statistics dialog, and fills a row with a remove button. InitDialog
 * stores the emoji callback and copies the player's figures into the texts; OnEnable connects the
 * buttons and OnDisable disconnects them, both through listeners_. An emoji click goes to the
 * stored callback and then closes the dialog. SetData can run again on the same row, and the
 * newest name and action then replace the earlier ones.
 */
#include "game/PlayerHudDialogController.h"

#include "core/text/Extensions.h"
#include "game/GameShell.h"
#include "game/LPlayerBaseController.h"

namespace ludo {

namespace {
void SetText(ui::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}
}  // namespace

void PlayerHudDialogController::InitDialog(LPlayerBaseController& player, EmojiAction onClickEmoji) {
    SetActive(true);
    OnClickEmoji = std::move(onClickEmoji);
    if (ImgProfilePic && player.ImgProfilePic) ImgProfilePic->SetSprite(player.ImgProfilePic->Sprite());
    SetText(txtName, player.Name + " (" + player.UserId + ")");
    SetText(txtCoin, ExtensionsLibrary::Extensions::ToNumberFormat(player.Coins, false, false));
    // Without stored stats the five value texts are blanked, so that figures of a player shown
    // before do not stay. A WinR of "40" shows as "40%".
    const bool hasStats = !player.hudData.empty();
    const HudDataModel hud = player.GetHudData();
    SetText(txtTotalEarningValue, hasStats ? hud.Earnings : "");
    SetText(txtWinRateValue, hasStats ? hud.WinR + "%" : "");
    SetText(txt2PlayerWinValue, hasStats ? hud.TwoPWin : "");
    SetText(txt4PlayerWinValue, hasStats ? hud.FourPWin : "");
    SetText(txtPrivateTableWin, hasStats ? hud.PvtTblWin : "");
}

void PlayerHudDialogController::SetActive(bool value) {
    GetNode()->SetActive(value);
    if (value) GetNode()->SetAsLastSibling();
}

void PlayerHudDialogController::OnEnable() {
    for (size_t i = 0; i < emojiItems.size(); ++i) {
        ui::Button* b = emojiItems[i];
        if (!b) continue;
        // The slot index is the Emoji value, so the button in slot 3 reports the kind with value
        // 3. An empty slot is skipped without shifting the others.
        const auto kind = static_cast<Emoji>(i);
        listeners_.emplace_back(b, b->onClick.AddListener([this, kind] {
            if (shell) shell->PlaySound(AUDIO::BUTTON_CLICK);
            // Calling a copy keeps the function alive if the callback itself replaces
            // OnClickEmoji, for instance through InitDialog.
            EmojiAction action = OnClickEmoji;
            if (action) action(kind, emojiCost);
            Close();
        }));
    }
    for (ui::Button* b : {BtnClose, BtnOff}) {
        if (!b) continue;
        listeners_.emplace_back(b, b->onClick.AddListener([this] {
            if (shell) shell->PlaySound(AUDIO::BUTTON_CLICK);
            Close();
        }));
    }
}

void PlayerHudDialogController::OnDisable() {
    for (auto& [button, id] : listeners_) button->onClick.RemoveListener(id);
    listeners_.clear();
}

void PlayerHudDialogController::Close() { GetNode()->SetActive(false); }

void ItemPlayer::SetData(const std::string& Name, bool IsEnable, std::function<void()> OnClickRemove) {
    GetNode()->SetActive(true);
    if (TxtName) TxtName->SetText(IsEnable ? Name : "");
    onClickRemove_ = std::move(OnClickRemove);
    if (!BtnRemove) return;
    BtnRemove->SetInteractable(IsEnable);
    // A reused row first drops its previous listener, or one click would run the action twice. A
    // listener_ of 0 means none was added yet.
    if (listener_) BtnRemove->onClick.RemoveListener(listener_);
    listener_ = BtnRemove->onClick.AddListener([this] {
        if (shell) shell->PlaySound(AUDIO::BUTTON_CLICK);
        if (onClickRemove_) {
            auto action = onClickRemove_;
            action();
        }
    });
}

}  // namespace ludo
