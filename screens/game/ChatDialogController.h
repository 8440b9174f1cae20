#pragma once
// In-game chat.
//   ChatDialogController  InitDialog(OnClickSend) stores the send action, pops the dialog open
//       and empties the text field. A quick-phrase button sends its caption; BtnSend sends the
//       typed text unless it is empty or only blanks (then nothing happens and the dialog stays
//       open). Sending calls OnClickSend with the text, empties the field and hides the dialog.
//       BtnClose and the shade BtnOff hide it. Every button plays the click sound first.
//   ChatPanelItem  one chat bubble: ShowMessage sets its text, and the bubble destroys itself
//       after 4 s of real time (a paused or slowed game clock does not hold it).
// Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DialogBase.h"
#include "platform/ui/Graphic.h"

namespace ludo::ui {
class InputField;
}

namespace ludo {

class ChatDialogController final : public DialogBase {
public:
    // Captions of the quick-phrase buttons, in order.
    static const std::vector<std::string>& QuickPhrases();

    std::vector<ui::Button*> chatItems;
    ui::InputField* inputChat = nullptr;
    ui::Button* BtnSend = nullptr;
    ui::Button* BtnClose = nullptr;
    ui::Button* BtnOff = nullptr;
    std::function<void(const std::string&)> OnClickSend;

    // The dialog as a hidden child "ChatDialog" of `parent`.
    static ChatDialogController* Build(ui::Node* parent);
    explicit ChatDialogController(ui::Node* mainPanel) : DialogBase(mainPanel) {}

    void InitDialog(std::function<void(const std::string&)> onClickSend);

protected:
    void BindButtons() override;

private:
    void Send(const std::string& text);
};

class ChatPanelItem final : public ui::Behaviour {
public:
    static constexpr double ShowSeconds = 4;

    ui::Ref<ui::Text> TxtMessage;

    // A bubble under `parent` with its tail on the left or the right, not yet showing a message.
    static ChatPanelItem* Create(ui::Node* parent, bool tailLeft);

    void ShowMessage(std::string_view Message);

    std::unique_ptr<ui::Behaviour> Clone() const override { return std::make_unique<ChatPanelItem>(*this); }
    void Remap(const ui::CloneContext& context) override { TxtMessage = context.Map(TxtMessage); }
};

}  // namespace ludo
