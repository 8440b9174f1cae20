#pragma once
// ForgotPasswordDialogController: the forgotten-PIN panel ("ForgotPasswordDialog"). Shown and
// hidden, the mobile-number field is emptied. BtnSend needs a 10-character number ("Invalid
// Mobile No.!"), sends "retrievepin" with the trimmed number and hides the panel at once; the RPC
// layer shows the server's message (the PIN reaches the user through the back end). BtnBack
// hides the panel. Main thread only.
#include "app/DialogBase.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"

namespace ludo {

class ForgotPasswordDialogController final : public DialogBase {
public:
    static ForgotPasswordDialogController* Build(ui::Node* parent);

    void InitDialog();
    void HideDialog();

    static constexpr const char* kInvalidMobile = "Invalid Mobile No.!";

    struct Parts {
        ui::Node* mainPanel;
        ui::Text* txtAppVersion;
        ui::Button* btnBack;
        ui::Button* btnSend;
        ui::InputField* inputFieldMobileNo;
    };
    explicit ForgotPasswordDialogController(const Parts& parts);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void OnSend();
    Parts parts_;
};

}  // namespace ludo
