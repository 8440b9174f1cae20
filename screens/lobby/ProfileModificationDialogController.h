#pragma once
// ProfileModificationDialogController ("ProfileModificationDialog"): editing the profile — user
// name (the user-name filter runs on every change), mobile number, referrer, country (through
// the country dialog), a default picture from the grid, or an own photo uploaded at once.
//
// The lock rule: while the stored profile's IsProfileLock is false, mobile number and referrer
// may be changed and the dialog cannot be dismissed (BtnOff, BtnClose not clickable); once it is
// true those two fields are read-only and the dialog closes normally. A successful edit (the
// edit-profile event) refreshes the fields and closes it; a new profile picture closes it.
//
// BtnSave needs a trimmed mobile number of exactly 10 characters ("Please enter mobile no.")
// and then sends "editprofileguid" (EditProfile): empty name and referrer fields send the stored
// values, the country is the one whose Name equals the field exactly (nothing is sent when not
// exactly one does), and PPic is the chosen default picture's id or the stored PPic.
// A new mobile number is taken only with its code: the server sends one to the number and
// refuses the edit with kEditProfileOtpSent, upon which the code step (PanelMobileOtp, over the
// form) asks for the 4 digits with the resend countdown of the sign-in panels. BtnConfirmOtp
// sends the same edit again with the code; BtnResendOtp sends it without one (a new code);
// BtnOtpBack returns to the form. A wrong code leaves the step open behind the server's toast;
// the stored profile changes only with the server's success.
// BtnUploadPicture picks a photo, scales it to 480 pixels high, and posts it as Base64 JPEG.
// Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "core/wire/RpcAccountRecords.h"
#include "platform/media/Picture.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "screens/lobby/ProfileRecords.h"
#include "screens/signin/OtpResendCountdown.h"

namespace ludo {

class CountryDialogController;

class ProfileModificationDialogController final : public DialogBase {
public:
    static constexpr const char* kEnterMobile = "Please enter mobile no.";
    static constexpr const char* kSelectCountry = "Select Country";

    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::InputField* inputFieldUsername;
        ui::InputField* inputFieldReferredBy;
        ui::InputField* inputFieldMobile;
        ui::InputField* inputFieldCountry;
        ui::Button* btnEditCountry;
        ui::Node* contentDefaultPic;
        ui::Node* itemDefaultPic;  // the grid item template (hidden)
        ui::Button* btnSave;
        ui::Button* btnUploadPicture;
        CountryDialogController* countryDialog;
        // The code step.
        ui::Node* otpStep;
        ui::InputField* inputFieldOtp;
        ui::Text* txtOtpMessage;
        ui::Button* btnResendOtp;
        ui::Button* btnConfirmOtp;
        ui::Button* btnOtpBack;
    };

    static ProfileModificationDialogController* Build(ui::Node* parent);
    explicit ProfileModificationDialogController(const Parts& parts);

    void InitDialog();
    void SetUserData();
    // The request Save would send, or nothing when the country field names no single country.
    std::optional<EditProfileReqModel> MakeEditRequest() const;
    void EditProfile();
    void UploadImage();
    // Scales, encodes and posts the picture (nothing for an empty one).
    void LoadImage(const Picture& picture);
    // The chosen default picture's id ("" = none chosen).
    const std::string& ChosenPicture() const { return image_; }
    const std::vector<ui::Toggle*>& GridToggles() const { return gridToggles_; }
    // The country dialog reports the name of a confirmed country here.
    void ShowCountry(const std::string& countryId);
    // The edit waiting for the code of its new mobile number (shown while the code step is).
    const std::optional<EditProfileReqModel>& PendingEdit() const { return pending_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void ApplyLockState();
    void BuildGrid();
    void Save();
    void Send(const EditProfileReqModel& request);
    void OnEditRefused(const std::string& message);
    void ConfirmOtp();
    void CloseOtpStep();

    Parts parts_;
    std::vector<CountryModel> dataList_;
    std::vector<DefaultPicModel> pictures_;
    std::string image_;
    std::optional<EditProfileReqModel> pending_;  // the last edit sent, without a code
    OtpResendCountdown countdown_;
    std::vector<ui::NodeRef> itemList_;
    std::vector<ui::Toggle*> gridToggles_;
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace ludo
