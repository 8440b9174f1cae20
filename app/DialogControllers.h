#pragma once
// The shell's modal dialogs, hosted by ApplicationDialogManager (one of each).
//   InfoDialogController: title, message, optional icon and one button. Opens with the Pop
//     animation; the button plays the click sound, closes it (Pop) and runs the stored action at
//     once, without waiting for the animation.
//   ConfirmationDialogController: title, centred message and two buttons, shown and hidden at
//     once. Confirm / Cancel hide it and run their action; the close button and the shade around
//     the panel (BtnOff) hide it and run neither.
//   ExitGameDialogController: opens with Pop on the back key; Confirm quits the app
//     (ApplicationManager::Quit), Cancel closes it (Pop).
// Every button plays the click sound first. Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "app/DialogBase.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class InfoDialogController final : public DialogBase {
public:
    static InfoDialogController* Build(ui::Node* parent);

    // `icon`: a picture's resource path; empty hides the icon.
    void ShowInfoDialog(std::string_view title, std::string_view message, std::string_view buttonText,
                        std::function<void()> action = {}, std::string_view icon = {});

    std::function<void()> OnClickActionButton;

    struct Parts {
        ui::Node* mainPanel;
        ui::Text* txtTitle;
        ui::Text* txtMessage;
        ui::Image* imgIcon;
        ui::Button* btnAction;
    };
    explicit InfoDialogController(const Parts& parts);

    ui::Text* TxtTitle() const { return txtTitle_.Get(); }
    ui::Text* TxtMessage() const { return txtMessage_.Get(); }
    ui::Image* ImgIcon() const { return imgIcon_.Get(); }
    ui::Button* BtnAction() const { return btnAction_.Get(); }

protected:
    void BindButtons() override;

private:
    ui::Ref<ui::Text> txtTitle_;
    ui::Ref<ui::Text> txtMessage_;
    ui::Ref<ui::Image> imgIcon_;
    ui::Ref<ui::Button> btnAction_;
};

class ConfirmationDialogController final : public DialogBase {
public:
    static ConfirmationDialogController* Build(ui::Node* parent);

    // The message is always centred, whatever `alignment` says.
    void ShowConfirmationDialog(std::string_view title, std::string_view message, std::string_view confirmText,
                                std::string_view cancelText, std::function<void()> confirmAction,
                                std::function<void()> cancelAction,
                                ui::TextAnchor alignment = ui::TextAnchor::MiddleCenter);
    void HideConfirmationDialog() { HideNow(); }

    std::function<void()> OnConfirmClick;
    std::function<void()> OnCancelClick;

    struct Parts {
        ui::Node* mainPanel;
        ui::Text* txtTitle;
        ui::Text* txtMessage;
        ui::Button* btnConfirm;
        ui::Button* btnCancel;
        ui::Button* btnClose;
        ui::Button* btnOff;
    };
    explicit ConfirmationDialogController(const Parts& parts);

    ui::Text* TxtTitle() const { return txtTitle_.Get(); }
    ui::Text* TxtMessage() const { return txtMessage_.Get(); }

protected:
    void BindButtons() override;

private:
    // Hides the dialog, then runs the action that was stored when it was shown.
    void Close(std::function<void()> action);

    ui::Ref<ui::Text> txtTitle_;
    ui::Ref<ui::Text> txtMessage_;
    ui::Ref<ui::Button> btnConfirm_;
    ui::Ref<ui::Button> btnCancel_;
    ui::Ref<ui::Button> btnClose_;
    ui::Ref<ui::Button> btnOff_;
};

class ExitGameDialogController final : public DialogBase {
public:
    static ExitGameDialogController* Build(ui::Node* parent);

    void HideExitGameDialog() { HideNow(); }

    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnConfirm;
        ui::Button* btnCancel;
    };
    explicit ExitGameDialogController(const Parts& parts);

protected:
    void BindButtons() override;

private:
    ui::Ref<ui::Button> btnConfirm_;
    ui::Ref<ui::Button> btnCancel_;
};

}  // namespace ludo
