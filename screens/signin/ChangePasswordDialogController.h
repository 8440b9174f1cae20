#pragma once
// ChangePasswordDialogController: the change-PIN dialog of the "_Lobby" screen
// ("ChangePasswordDialog", installed on every lobby by InstallAccountDialogs; the settings dialog
// opens it with Open(false)).
//
// InitDialog(IsMandatory) brings it to the front and slides MainPanel in from the left; a
// mandatory change makes BtnOff not clickable and hides BtnClose. BtnClose and BtnOff slide it
// out. The fields keep their text between openings. BtnOk, in this order: "All fields are
// mandatory!" when a field is empty; "Pin must be of 6 characters.!" unless the new PIN has 6;
// "Password didn't match!" when the trimmed new and re-entered PINs differ; else "pinchange" with
// the stored profile's UserId and the trimmed PINs. On success (the RPC layer has stored the new
// PIN and, for a mobile account, the new credential record) the toast "Password changes
// successfully!" and the dialog closes; a refusal is the RPC layer's toast and the dialog stays.
// Main thread only.
#include "app/DialogBase.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace ludo {

class ChangePasswordDialogController final : public DialogBase {
public:
    static ChangePasswordDialogController* Build(ui::Node* parent);
    // The dialog of the loaded screen, or null.
    static ChangePasswordDialogController* Find();
    // Opens the loaded screen's dialog; false when the screen has none.
    static bool Open(bool isMandatory);

    void InitDialog(bool IsMandatory);

    static constexpr const char* kAllFieldsMandatory = "All fields are mandatory!";
    static constexpr const char* kPinLength = "Pin must be of 6 characters.!";
    static constexpr const char* kMismatch = "Password didn't match!";
    static constexpr const char* kChanged = "Password changes successfully!";

    struct Parts {
        ui::Node* mainPanel;
        ui::InputField* inputFieldCurrentPin;
        ui::InputField* inputFieldNewPin;
        ui::InputField* inputFieldReenterNewPin;
        ui::Button* btnOk;
        ui::Button* btnClose;
        ui::Button* btnOff;
    };
    explicit ChangePasswordDialogController(const Parts& parts);

protected:
    void BindButtons() override;

private:
    void OnOk();
    Parts parts_;
};

class ScreenManager;
// Builds the change-PIN dialog into every "_Lobby" that loads.
void InstallAccountDialogs(ScreenManager& screens);

}  // namespace ludo
