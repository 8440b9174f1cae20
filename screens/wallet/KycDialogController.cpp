// The KYC dialog: the state of the user's KYC record, or the form (name, address and three
// document photos picked through the image picker) that sends it. An approved or pending record
// is shown read-only; a rejected one shows its state and may be sent again.
#include <filesystem>

#include "app/ApplicationManager.h"
#include "app/ImagePicker.h"
#include "app/PreferenceManager.h"
#include "core/crypto/Base64.h"
#include "core/text/Case.h"
#include "core/text/Extensions.h"
#include "net/RpcController.h"
#include "platform/device/Device.h"
#include "screens/ScreenActions.h"
#include "screens/wallet/WalletDialogs.h"

namespace ludo {

using ExtensionsLibrary::Extensions;
using screen_actions::HideLoader;
using screen_actions::ShowLoader;
using screen_actions::Toast;

namespace {

// What a preview shows until its document is picked or loaded.
constexpr const char* kPreviewPlaceholder = "UI/Dialog/panel_light";

// A control that does not take presses looks dimmed, so a read-only record reads as such.
void SetInteractable(ui::Selectable* control, bool on) {
    // Missing controls are allowed, so callers pass their parts unchecked. Switching a control on
    // sets its image to plain white, replacing any other tint it had.
    if (!control) return;
    control->SetInteractable(on);
    if (auto* image = control->GetNode()->GetBehaviour<ui::Image>())
        image->SetColor(on ? ui::Color::White() : ui::Color{0.62f, 0.6f, 0.68f, 1});
}

}  // namespace

// Each showing starts from a blank form and then asks for the stored record. Submit stays off
// until ApplyKycState has seen the reply and found no record or a rejected one. The reply comes
// later, so the handler checks that the dialog still exists.
void KycDialogController::OnEnable() {
    if (ui::Node* root = GetNode()) root->SetAsLastSibling();
    if (auto* status = parts_.imgKycStatus) status->GetNode()->SetActive(false);
    SetInteractable(parts_.btnSubmit, false);
    kycModel = KycModel{};
    // ApplyKycState takes a non-empty string here as a picture picked during this visit, so
    // leftovers from the last visit must go before the reply arrives.
    imageBase64PanCard.clear();
    imageBase64AdhaarCardFront.clear();
    imageBase64AdhaarCardBack.clear();
    if (auto* rpc = RpcController::Instance()) {
        const ui::Ref<KycDialogController> self(this);
        rpc->GetKycData([self](const KycModel& kyc) {
            if (self) self->ApplyKycState(kyc);
        });
    }
    WalletDialog::OnEnable();
}

// Previews are hidden as well as cleared from the model, because OnSubmit counts a visible preview
// as a document that is present.
void KycDialogController::OnDisable() {
    for (UploadType type : {UploadType::PAN_CARD, UploadType::ADHAAR_CARD_FRONT, UploadType::ADHAAR_CARD_BACK}) {
        if (ui::Image* preview = PreviewOf(type)) preview->GetNode()->SetActive(false);
        ShowReceived(type, false);
    }
    for (ui::InputField* field : {parts_.inputFieldFullName, parts_.inputFieldShippingAddress})
        if (field) field->SetTextWithoutNotify("");
    WalletDialog::OnDisable();
}

void KycDialogController::BindButtons() {
    Bind(parts_.btnClose, [this] { HideDialog(); });
    Bind(parts_.btnUploadPanCard, [this] { Pick(UploadType::PAN_CARD); });
    Bind(parts_.btnUploadAdhaarCardFront, [this] { Pick(UploadType::ADHAAR_CARD_FRONT); });
    Bind(parts_.btnUploadAdhaarCardBack, [this] { Pick(UploadType::ADHAAR_CARD_BACK); });
    Bind(parts_.btnSubmit, [this] { OnSubmit(); });
}

void KycDialogController::SetEditable(bool on) {
    SetInteractable(parts_.inputFieldFullName, on);
    SetInteractable(parts_.inputFieldShippingAddress, on);
    SetInteractable(parts_.btnSubmit, on);
    SetInteractable(parts_.btnUploadPanCard, on);
    SetInteractable(parts_.btnUploadAdhaarCardFront, on);
    SetInteractable(parts_.btnUploadAdhaarCardBack, on);
}

// The two status tests overlap on purpose. An empty status only unlocks the form, an approved or
// pending one fills and locks it, and a rejected one is filled and locked first, then unlocked by
// the last line.
void KycDialogController::ApplyKycState(const KycModel& kyc) {
    if (!kyc.KycStatus.empty()) {
        SetEditable(false);
        if (auto* f = parts_.inputFieldFullName) f->SetTextWithoutNotify(kyc.Name);
        if (auto* f = parts_.inputFieldShippingAddress) f->SetTextWithoutNotify(kyc.Address);
        // The pairs point into kyc instead of copying its strings, which can be long; they are
        // used only within this call.
        const std::pair<UploadType, const std::string*> documents[] = {{UploadType::PAN_CARD, &kyc.PanCard},
                                                                       {UploadType::ADHAAR_CARD_FRONT, &kyc.AdhaarCardFront},
                                                                       {UploadType::ADHAAR_CARD_BACK, &kyc.AdhaarCardBack}};
        for (const auto& [type, address] : documents) {
            ui::Image* preview = PreviewOf(type);
            if (!preview) continue;
            preview->GetNode()->SetActive(true);
            // Each slot has three cases: an address loads the server's picture, a picture picked
            // in this visit stays as it is, and otherwise the slot shows the received note. The
            // address wins when both exist.
            if (!address->empty()) {
                ShowReceived(type, false);
                preview->SetColor(ui::Color::White());
                preview->SetSprite(kPreviewPlaceholder);
                ApplicationManager::GetImageFromURL(*address, preview);
            } else if (!PickedBase64(type).empty()) {
                ShowReceived(type, false);  // just sent: the picked photo stays
            } else {
                // Our back end keeps the documents private and names none: the slot says so.
                preview->SetColor(ui::Color::Clear());
                ShowReceived(type, true);
            }
        }
        if (auto* status = parts_.imgKycStatus) {
            status->GetNode()->SetActive(true);
            // A status word without a picture leaves the image empty.
            status->SetSprite(ApplicationManager::GetDefaultImage("KycStatus/" + kyc.KycStatus));
        }
    }
    // The status is lowered before comparing, so "Rejected" and "REJECTED" unlock the form as
    // well.
    if (kyc.KycStatus.empty() || ToLower(kyc.KycStatus) == "rejected") SetEditable(true);
}

// The picker can deliver either a file path or a decoded picture, and both end in LoadImage. Every
// callback that touches the dialog goes through the weak self, since picking can outlast it.
void KycDialogController::Pick(UploadType type) {
    const ui::Ref<KycDialogController> self(this);
    ImagePicker::pickImage(
        type,
        [self](UploadType picked) {
            // LoadImage takes no type and files the picture under uploadType, so this has to be
            // set before a picture is delivered.
            if (self) self->uploadType = picked;
        },
        [self](const std::string& path) {
            if (!self) return;
            auto picture = ReadPictureFile(path);  // the picker's local file
            if (!picture) return LogLine("kyc: the picked file cannot be read: " + picture.error());
            self->LoadImage(*picture);
        },
        [](const std::string&) {},  // a failed pick only ends the attempt
        [self](const Picture& picture) {
            if (self) self->LoadImage(picture);
        },
        "Pick Image", "imagePiker", 1024);
}

const std::string& KycDialogController::PickedBase64(UploadType type) const {
    // The function returns a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    switch (type) {
        case UploadType::PAN_CARD: return imageBase64PanCard;
        case UploadType::ADHAAR_CARD_FRONT: return imageBase64AdhaarCardFront;
        case UploadType::ADHAAR_CARD_BACK: return imageBase64AdhaarCardBack;
        case UploadType::PROFILE: break;
    }
    return none;
}

// The note is looked up by name beside the preview, under the same parent. A layout without the
// preview, its parent or the note is left alone.
void KycDialogController::ShowReceived(UploadType type, bool on) {
    ui::Image* preview = PreviewOf(type);
    ui::Node* slot = preview ? preview->GetNode()->Parent() : nullptr;
    if (ui::Node* text = slot ? slot->Find("TxtReceived") : nullptr) text->SetActive(on);
}

// Gives null for PROFILE, which has no slot here, and for an image the layout lacks, so callers
// test the result.
ui::Image* KycDialogController::PreviewOf(UploadType type) const {
    switch (type) {
        case UploadType::PAN_CARD: return parts_.imgPanCard;
        case UploadType::ADHAAR_CARD_FRONT: return parts_.imgAdhaarCardFront;
        case UploadType::ADHAAR_CARD_BACK: return parts_.imgAdhaarCardBack;
        case UploadType::PROFILE: break;
    }
    return nullptr;
}

// Scales and encodes the picture, shows it in its slot and stores it for sending. An empty picture
// or a failed encoding returns before anything is changed, so a document picked earlier stays in
// place.
void KycDialogController::LoadImage(const std::optional<Picture>& picture) {
    if (!picture || picture->Empty()) return;
    const Picture scaled = ApplicationManager::ScaleTexture(*picture);
    auto jpeg = EncodeJpeg(scaled);
    if (!jpeg) return LogLine("kyc: the picture cannot be encoded: " + jpeg.error());
    // The preview file and the Base64 text are both made from these bytes, so the user sees
    // exactly what will be sent.
    ImageBytes = *jpeg;
    if (ui::Image* preview = PreviewOf(uploadType)) {
        preview->SetColor(ui::Color::White());
        ShowReceived(uploadType, false);
        // Shown from a file of its own: the renderer keeps pictures by path.
        const auto file = Device::TemporaryCachePath() / ("kyc_pick_" + std::to_string(++pickedFiles_) + ".jpg");
        // The error code overload keeps a failed directory creation from throwing. The fopen below
        // then fails, and the preview keeps its old sprite while the document is still stored.
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(ImageBytes.data(), 1, ImageBytes.size(), out);
            std::fclose(out);
            preview->SetSprite(file.string());
        }
        preview->GetNode()->SetActive(true);
    }
    const std::string base64 = Base64Encode(ImageBytes);
    // Each picture is stored twice: kycModel is what Submit sends, and the imageBase64 string
    // tells ApplyKycState that the picture was picked in this visit.
    switch (uploadType) {
        case UploadType::PAN_CARD: imageBase64PanCard = kycModel.PanCard = base64; break;
        case UploadType::ADHAAR_CARD_FRONT: imageBase64AdhaarCardFront = kycModel.AdhaarCardFront = base64; break;
        case UploadType::ADHAAR_CARD_BACK: imageBase64AdhaarCardBack = kycModel.AdhaarCardBack = base64; break;
        case UploadType::PROFILE: break;
    }
}

void KycDialogController::OnSubmit() {
    // A visible preview may come from the server instead of the picker, so this test only shows
    // that the slot is filled. Whether there is data to send is checked separately below.
    const auto shown = [this](UploadType type) {
        ui::Image* preview = PreviewOf(type);
        return preview && preview->GetNode()->ActiveSelf();
    };
    const std::string name = parts_.inputFieldFullName ? parts_.inputFieldFullName->GetText() : "";
    const std::string address = parts_.inputFieldShippingAddress ? parts_.inputFieldShippingAddress->GetText() : "";
    if (!shown(UploadType::PAN_CARD) || !shown(UploadType::ADHAAR_CARD_FRONT) || Extensions::IsNullOrEmpty(name) ||
        Extensions::IsNullOrEmpty(address))
        return Toast(kFillDetails);
    // All three documents must have been picked in this visit. A rejected record that is reopened
    // shows its previews while kycModel is still blank, so the first press hides all three and
    // asks for them again.
    if (!kycModel.PanCard.empty() && !kycModel.AdhaarCardFront.empty() && !kycModel.AdhaarCardBack.empty())
        return Submit();
    const std::pair<UploadType, const std::string*> documents[] = {{UploadType::PAN_CARD, &kycModel.PanCard},
                                                                   {UploadType::ADHAAR_CARD_FRONT, &kycModel.AdhaarCardFront},
                                                                   {UploadType::ADHAAR_CARD_BACK, &kycModel.AdhaarCardBack}};
    for (const auto& [type, base64] : documents) {
        // Documents already picked keep their preview. With only the card's back missing, just
        // that slot is hidden.
        if (!base64->empty()) continue;
        if (ui::Image* preview = PreviewOf(type)) preview->GetNode()->SetActive(false);
        ShowReceived(type, false);
    }
    Toast(kUploadAgain);
}

// Sends the form in two steps, first the token and then the post carrying it. The connection is
// checked before the loader appears, so an early return leaves no loader on screen.
void KycDialogController::Submit() {
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    ShowLoader(kUploading);
    kycModel.UserId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
    kycModel.Name = parts_.inputFieldFullName ? parts_.inputFieldFullName->GetText() : "";
    kycModel.Address = parts_.inputFieldShippingAddress ? parts_.inputFieldShippingAddress->GetText() : "";
    const ui::Ref<KycDialogController> self(this);
    // The form is copied now, so edits or a reopened dialog, which blanks kycModel, cannot change
    // what is sent once the token arrives.
    const KycModel form = kycModel;
    // The back end takes the form only with a fresh token of this signed-in connection.
    rpc->GetKycUploadToken([self, form](const KycUploadTokenModel& token) {
        // The connection is looked up again because it may have gone while the token was awaited.
        auto* rpc = RpcController::Instance();
        if (!rpc) return HideLoader();
        rpc->KycApi(
            [self](const KycModel& kyc) {
                // The loader is hidden before the dialog is checked, since it must go even if the
                // dialog no longer exists.
                HideLoader();
                if (self) self->ApplyKycState(kyc);
            },
            [](const std::string& message) {
                HideLoader();
                LogLine("kyc: the form was not taken: " + message);
                Toast(kSomethingWrong);
            },
            form, token.Token);
    });
}

}  // namespace ludo
