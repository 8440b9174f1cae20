#pragma once
// PlayerHudDialogController: the statistics dialog of a seat (online matches open it from a
// seat's profile): picture, name with user id, coins, earnings and win figures, and one button
// per emoji. Choosing an emoji reports (kind, emojiCost) and closes the dialog. ItemPlayer is one
// row of the remove-player dialog. Main thread only.
#include <array>
#include <functional>
#include <string>

#include "core/wire/Enums.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class GameShell;
class LPlayerBaseController;

class PlayerHudDialogController : public ui::Behaviour {
public:
    using EmojiAction = std::function<void(Emoji, int)>;

    ui::Text* txtName = nullptr;
    ui::Image* ImgProfilePic = nullptr;
    ui::Text* txtCoin = nullptr;
    ui::Text* txtEmojiCost = nullptr;
    ui::Text* txtTotalEarningValue = nullptr;
    ui::Text* txtWinRateValue = nullptr;
    ui::Text* txt2PlayerWinValue = nullptr;
    ui::Text* txt4PlayerWinValue = nullptr;
    ui::Text* txtPrivateTableWin = nullptr;
    std::array<ui::Button*, 10> emojiItems{};
    ui::Button* BtnClose = nullptr;
    ui::Button* BtnOff = nullptr;
    int emojiCost = 0;
    EmojiAction OnClickEmoji;
    GameShell* shell = nullptr;

    void InitDialog(LPlayerBaseController& player, EmojiAction onClickEmoji);
    void SetActive(bool value);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Close();
    std::vector<std::pair<ui::Button*, ListenerId>> listeners_;
};

class ItemPlayer : public ui::Behaviour {
public:
    ui::Text* TxtName = nullptr;
    ui::Button* BtnRemove = nullptr;
    GameShell* shell = nullptr;

    void SetData(const std::string& Name, bool IsEnable, std::function<void()> OnClickRemove);

private:
    std::function<void()> onClickRemove_;
    ListenerId listener_ = 0;
};

}  // namespace ludo
