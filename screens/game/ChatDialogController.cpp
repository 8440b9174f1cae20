/*
 * Builds the in-game chat window and the message bubbles. Build lays out a hidden dialog and
 * stores its widgets in the controller's public fields; InitDialog takes the send action and opens
 * it; BindButtons ties the buttons to Send and HideDialog. Quick phrases and typed text meet in
 * Send, which hides the window before handing the text over. Bubbles are separate from the dialog:
 * one is created, given a message, and destroys itself when its time is up.
 */
#include "screens/game/ChatDialogController.h"

#include "core/text/Extensions.h"
#include "screens/game/InGameWidgets.h"
#include "platform/tween/Tween.h"
#include "platform/ui/InputField.h"

namespace ludo {

using ingame::InGamePictures;

const std::vector<std::string>& ChatDialogController::QuickPhrases() {
    static const std::vector<std::string> phrases = {"Hello!",     "Good luck!", "Well played!", "Nice move!",
                                                     "Hurry up!",  "Oops!",      "Thank you!",   "Good game!"};
    return phrases;
}

ChatDialogController* ChatDialogController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dialog_ui::FullScreen("ChatDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Chat", {960, 960}, {0, -120});
    auto* dialog = root->AddBehaviour<ChatDialogController>(w.mainPanel);
    dialog->BtnOff = w.btnOff;
    dialog->BtnClose = ingame::AddCloseButton(w.mainPanel);

    const auto& phrases = QuickPhrases();
    for (size_t i = 0; i < phrases.size(); ++i) {
        // Two columns, with i / 2 in whole numbers as the row: phrase 5 lands at x 215 and y 290 -
        // 270 = 20.
        const float x = i % 2 == 0 ? -215.0f : 215.0f;
        const float y = 290 - 135.0f * static_cast<float>(i / 2);
        ui::Button* b = dialog_ui::AddButton(w.mainPanel, "ChatItem_" + std::to_string(i), InGamePictures::PillSecondary,
                                             phrases[i], {400, 116}, {x, y});
        dialog->chatItems.push_back(b);
    }

    ui::Image* field = dialog_ui::AddImage(w.mainPanel, "inputChat", InGamePictures::InputField, {700, 110}, {-80, -300});
    // The InputField sits on the image's node and works through two texts below it, one for the
    // typed content and one for the placeholder.
    auto* input = field->GetNode()->AddBehaviour<ui::InputField>();
    ui::Text* typed = dialog_ui::AddText(field->GetNode(), "TxtInput", "", 40, {640, 90}, {}, ingame::kInk);
    typed->SetAlignment(ui::TextAnchor::MiddleLeft);
    ui::Text* placeholder =
        dialog_ui::AddText(field->GetNode(), "Placeholder", "Type a message...", 40, {640, 90}, {}, ui::Color{0.4f, 0.38f, 0.5f, 1});
    placeholder->SetAlignment(ui::TextAnchor::MiddleLeft);
    input->SetTextComponent(typed);
    input->SetPlaceholder(placeholder->GetNode());
    dialog->inputChat = input;
    dialog->BtnSend = dialog_ui::AddButton(w.mainPanel, "BtnSend", InGamePictures::BtnSend, "", {120, 120}, {350, -300});
    return dialog;
}

void ChatDialogController::InitDialog(std::function<void(const std::string&)> onClickSend) {
    OnClickSend = std::move(onClickSend);
    if (inputChat) inputChat->SetTextWithoutNotify("");
    DialogBase::InitDialog();
}

void ChatDialogController::BindButtons() {
    for (ui::Button* item : chatItems) {
        const ui::Text* caption = dialog_ui::ButtonCaption(item);
        // Takes a copy of the caption at binding time, so a later change of the label does not
        // alter what is sent.
        const std::string phrase = caption ? caption->Content() : std::string();
        Bind(item, [this, phrase] { Send(phrase); });
    }
    Bind(BtnSend, [this] {
        const std::string text = inputChat ? inputChat->GetText() : std::string();
        if (ExtensionsLibrary::Extensions::IsNullOrEmpty(text)) return;
        Send(text);
    });
    Bind(BtnClose, [this] { HideDialog(); });
    Bind(BtnOff, [this] { HideDialog(); });
}

void ChatDialogController::Send(const std::string& text) {
    auto send = OnClickSend;  // the action may open the dialog again with another one
    if (inputChat) inputChat->SetTextWithoutNotify("");
    // Hidden before the action runs; the other way round, a dialog reopened by the action would be
    // closed at once.
    HideDialog();
    if (send) send(text);
}

// ---- ChatPanelItem ---------------------------------------------------------------------------

ChatPanelItem* ChatPanelItem::Create(ui::Node* parent, bool tailLeft) {
    ui::Image* bubble = dialog_ui::AddImage(parent, "ChatBubble", tailLeft ? InGamePictures::ChatLeft : InGamePictures::ChatRight,
                                            {360, 120});
    bubble->SetRaycastTarget(false);
    auto* item = bubble->GetNode()->AddBehaviour<ChatPanelItem>();
    ui::Text* text = dialog_ui::AddText(bubble->GetNode(), "TxtMessage", "", 30, {320, 70}, {0, 10}, ingame::kInk);
    text->SetBestFit(true, 18, 30);
    item->TxtMessage = text;
    return item;
}

void ChatPanelItem::ShowMessage(std::string_view Message) {
    if (ui::Text* t = TxtMessage.Get()) t->SetText(std::string(Message));
    GetNode()->SetActive(true);
    // The timer holds a reference rather than a plain pointer, since the bubble may be gone, say
    // with its screen, before the call comes.
    const ui::NodeRef self(GetNode());
    // Drops the timer of an earlier message, so a reused bubble gets the full 4 seconds again: a
    // second message at 3 s keeps it until 7 s.
    Tween::Kill(GetNode());
    Tween::DelayedCall(GetNode(), ShowSeconds, [self] {
        if (ui::Node* n = self.Get()) n->Destroy();
    }, /*ignoreTimeScale=*/true);
}

}  // namespace ludo
