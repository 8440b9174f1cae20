/*
 * Builds the profile editing form, fills it from the stored profile and turns its fields into an
 * edit request for the server. Showing the dialog subscribes it to the RPC events and loads the
 * countries before the fields are filled; hiding it undoes the subscriptions and drops the waiting
 * edit. Saving stores the request in pending_ and sends it. If the server answers by asking for a
 * code, the code step opens and later sends a copy of that same request with the code added. A
 * success event refreshes the fields from the stored profile and hides the dialog. An own photo
 * takes a separate path: it is posted at once and touches neither pending_ nor the chosen default
 * picture.
 */
#include "screens/lobby/ProfileModificationDialogController.h"

#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/ImagePicker.h"
#include "app/PreferenceManager.h"
#include "core/crypto/Base64.h"
#include "core/text/UserNameFilter.h"
#include "net/RpcController.h"
#include "platform/time/Log.h"
#include "screens/game/InGameWidgets.h"
#include "screens/lobby/CountryDialogController.h"
#include "screens/lobby/LobbyController.h"
#include "screens/signin/AccountPanels.h"
#include "screens/signin/OtpVerificationDialogController.h"
#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using account_ui::SetClickable;
using account_ui::Trimmed;
using account_ui::TrimmedText;
using ui::Vec2;

namespace {

// Both the size of a cell and the step between cells. Four columns make the grid 760 wide, and its
// content node is two rows, 380, high.
constexpr float kPictureCell = 190;
constexpr int kPictureColumns = 4;

ui::InputField* AddLabelledField(ui::Node* panel, std::string name, std::string label, std::string placeholder,
                                 ui::ContentType type, int limit, float y, float width = 820) {
    // The label is made first because it needs a copy of name, which the next statement moves
    // away. It is centred 78 above the field's centre.
    ui::Text* t = dui::AddText(panel, name + "Label", std::move(label), 34, {820, 48}, {0, y + 78}, sui::kSoftWhite);
    t->SetAlignment(ui::TextAnchor::MiddleLeft);
    // The shift keeps the left edges of fields of different widths in one line. A width of 600
    // gives x = (600 - 820) / 2 = -110, so the left edge is at -110 - 300 = -410, the same as for
    // a full field of 820.
    return sui::AddInputField(panel, std::move(name), std::move(placeholder), type, limit, {width, 110},
                              {(width - 820) / 2, y});
}

// The code step over the form: a shade that takes the form's taps and a panel with the OTP body
// of the sign-in panels.
void AddOtpStep(ui::Node* root, ProfileModificationDialogController::Parts& p) {
    // One node holds both shade and panel, so switching it on or off shows or hides the whole
    // step. It starts hidden and OnEditRefused opens it.
    p.otpStep = root->AddChild(dui::FullScreen("PanelMobileOtp"));
    p.otpStep->SetActive(false);
    dui::AddShade(p.otpStep, "ImgOtpShade");
    constexpr Vec2 kSize{960, 860};
    ui::Node* panel = dui::AddImage(p.otpStep, "OtpPanel", dui::kDialogFrame, kSize, {0, -80})->GetNode();
    dui::AddTitle(panel, "Verify Mobile No.");
    // Placed from the panel's centre: x = -480 + 70 = -410 and y = 430 - 90 = 340, the upper left
    // corner. A change of kSize moves the button along with the corner.
    p.btnOtpBack = sui::AddIconButton(panel, "BtnOtpBack", sui::kButtonBack, {-kSize.x / 2 + 70, kSize.y / 2 - 90}, 112);
    account_ui::OtpPanelBody body = account_ui::AddOtpPanelBody(panel);
    p.inputFieldOtp = body.inputFieldOtp;
    p.txtOtpMessage = body.txtErrorMsg;
    p.btnResendOtp = body.btnResendOtp;
    p.btnConfirmOtp = dui::AddButton(panel, "BtnConfirmOtp", dui::kButtonPrimary, "CONFIRM", {640, 136}, {0, -270});
}

}  // namespace

// The root is switched off before anything is added, so the dialog starts hidden and the work of
// OnEnable waits until it is shown.
ProfileModificationDialogController* ProfileModificationDialogController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dui::FullScreen("ProfileModificationDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Edit Profile", {960, 1720});
    Parts p{};
    p.mainPanel = w.mainPanel;
    p.btnOff = w.btnOff;
    p.btnClose = ingame::AddCloseButton(w.mainPanel);
    p.inputFieldUsername =
        AddLabelledField(w.mainPanel, "InputFieldUsername", "User Name", "Enter user name", ui::ContentType::Standard, 20, 610);
    p.inputFieldMobile = AddLabelledField(w.mainPanel, "InputFieldMobile", "Mobile No.", "10-digit mobile number",
                                          ui::ContentType::PhoneDigits, 10, 420);
    p.inputFieldReferredBy = AddLabelledField(w.mainPanel, "InputFieldReferredBy", "Referred By", "Referral code",
                                              ui::ContentType::Alphanumeric, 20, 230);
    p.inputFieldCountry = AddLabelledField(w.mainPanel, "InputFieldCountry", "Country", kSelectCountry,
                                           ui::ContentType::Standard, 40, 40, 600);
    // Fills the space left by the narrower country field: that field ends at x = 190 and this
    // button spans 210 to 410, the right edge of the full-width fields.
    p.btnEditCountry = dui::AddButton(w.mainPanel, "BtnEditCountry", ingame::InGamePictures::PillPurple, "Select",
                                      {200, 110}, {310, 40});
    dui::AddText(w.mainPanel, "TxtPictures", "Choose a picture", 34, {820, 48}, {0, -70}, sui::kSoftWhite)
        ->SetAlignment(ui::TextAnchor::MiddleLeft);
    p.contentDefaultPic = dui::AddNode(w.mainPanel, "ContentDefaultPic", {kPictureCell * kPictureColumns, kPictureCell * 2}, {0, -280});
    // The grid item: its first child is the toggle (the whole cell, a gold ring while on), then
    // the picture.
    ui::Node* item = dui::AddNode(p.contentDefaultPic, "ItemDefaultPic", {kPictureCell, kPictureCell});
    // Transparent, so it draws nothing itself; it is there as the tap area of the toggle.
    // BuildGrid fetches the toggle as child 0 of the item, so this node has to stay the first
    // child.
    ui::Image* hit = dui::AddImage(item, "ToggleSelect", "", {kPictureCell - 10, kPictureCell - 10});
    hit->SetColor(ui::Color::Clear());
    ui::Image* ring = dui::AddImage(hit->GetNode(), "ImgSelected", "", {kPictureCell - 10, kPictureCell - 10});
    ring->SetColor(sui::kGold);
    // The ring lies over the tap area and must let taps through to the toggle beneath it.
    ring->SetRaycastTarget(false);
    hit->GetNode()->AddBehaviour<ui::Toggle>()->SetGraphic(ring->GetNode());
    // At 156 against the ring's 180, a centred picture leaves a rim of 12 on each side where the
    // ring shows. BuildGrid finds this node by its name.
    dui::AddImage(item, "ImgPicture", kUserPicturePlaceholder, {kPictureCell - 34, kPictureCell - 34})->SetRaycastTarget(false);
    item->SetActive(false);
    p.itemDefaultPic = item;
    p.btnUploadPicture = dui::AddButton(w.mainPanel, "BtnUploadPicture", ingame::InGamePictures::PillSecondary,
                                        "Upload Photo", {400, 120}, {-215, -590});
    p.btnSave = dui::AddButton(w.mainPanel, "BtnSave", ingame::InGamePictures::PillPrimary, "Save", {400, 120},
                               {215, -590});
    AddOtpStep(root, p);
    // Built under parent, not under this root, so it is a sibling with its own visibility. It must
    // be in p before the constructor below copies p, while the editor it reports to exists only
    // afterwards; hence the separate SetEditor call.
    p.countryDialog = CountryDialogController::Build(parent);
    auto* dialog = root->AddBehaviour<ProfileModificationDialogController>(p);
    p.countryDialog->SetEditor(dialog);
    return dialog;
}

ProfileModificationDialogController::ProfileModificationDialogController(const Parts& parts)
    : DialogBase(parts.mainPanel), parts_(parts), countdown_(parts.txtOtpMessage, parts.btnResendOtp) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

// The base call goes first because BuildGrid makes no items until the node is active. If the
// pictures can't be read, the list from an earlier opening stays and the grid is rebuilt from it.
void ProfileModificationDialogController::InitDialog() {
    DialogBase::InitDialog();
    if (auto pictures = ReadDefaultPictures()) pictures_ = std::move(*pictures);
    else LogLine("profile editor: " + pictures.error());
    BuildGrid();
}

void ProfileModificationDialogController::OnEnable() {
    ApplyLockState();
    unsubscribe_.clear();
    if (auto* rpc = RpcController::Instance()) {
        // The listeners hold a checked reference instead of this, so an event that arrives after
        // the dialog is gone does nothing.
        const ui::Ref<ProfileModificationDialogController> self(this);
        const ListenerId edited = rpc->EventDelegateEditProfile.AddListener([self](const EditProfileResModel&) {
            if (!self) return;
            self->CloseOtpStep();
            self->SetUserData();
            self->HideDialog();
        });
        const ListenerId refused = rpc->EventDelegateEditProfileRefused.AddListener([self](const std::string& message) {
            if (self) self->OnEditRefused(message);
        });
        const ListenerId picture = rpc->EventDelegateProfilePicUpdated.AddListener([self](const std::string&) {
            if (self) self->HideDialog();
        });
        unsubscribe_.push_back([rpc, edited, refused, picture] {
            // Compares the pointer before using it: if the controller has gone or been replaced by
            // now, rpc must not be dereferenced.
            if (RpcController::Instance() != rpc) return;
            rpc->EventDelegateEditProfile.RemoveListener(edited);
            rpc->EventDelegateEditProfileRefused.RemoveListener(refused);
            rpc->EventDelegateProfilePicUpdated.RemoveListener(picture);
        });
    }
    // Has to run before SetUserData, which looks up the stored country id in dataList_. On a read
    // error the earlier list is kept.
    if (auto countries = ReadCountries()) dataList_ = std::move(*countries);
    else LogLine("profile editor: " + countries.error());
    SetUserData();
    if (ui::InputField* name = parts_.inputFieldUsername) {
        const ListenerId id = name->onValueChanged.AddListener([name](const std::string& text) {
            // Written back only when a blocked word went (the bare trimming would eat a typed space).
            const std::string filtered = FilterUserName(text);
            // Writing without notification keeps this listener from calling itself. Text that
            // differs from the filtered text only by outer spaces is left alone, so the space
            // typed between two names survives.
            if (filtered != Trimmed(text)) name->SetTextWithoutNotify(filtered);
        });
        const ui::Ref<ui::InputField> field(name);
        // The field may be destroyed before the dialog is disabled, so it is checked before the
        // listener is removed.
        unsubscribe_.push_back([field, id] {
            if (ui::InputField* f = field.Get()) f->onValueChanged.RemoveListener(id);
        });
    }
    DialogBase::OnEnable();
}

void ProfileModificationDialogController::OnDisable() {
    // The list is moved out before it is run, leaving the member empty, so no remover can run a
    // second time.
    for (auto& remove : std::exchange(unsubscribe_, {})) remove();
    CloseOtpStep();
    // Without a pending edit, a late request for a code can't open the code step, and neither
    // resending nor confirming sends anything.
    pending_.reset();
    DialogBase::OnDisable();
}

// Overwrites whatever was typed with the stored values. It runs on showing and after a successful
// edit, and it sets the texts silently so that the user name filter is not triggered.
void ProfileModificationDialogController::SetUserData() {
    const UserProfileModel u = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    parts_.inputFieldUsername->SetTextWithoutNotify(u.UName);
    parts_.inputFieldMobile->SetTextWithoutNotify(u.MobNo);
    parts_.inputFieldReferredBy->SetTextWithoutNotify(u.ReferredBy);
    ShowCountry(u.CountryId);
    ApplyLockState();
}

// Takes an id but shows the Name, which MakeEditRequest later matches back to a country. An
// unknown id shows kSelectCountry, and while no country bears that name, saving sends nothing.
void ProfileModificationDialogController::ShowCountry(const std::string& countryId) {
    const CountryModel* c = FindCountry(dataList_, countryId);
    parts_.inputFieldCountry->SetTextWithoutNotify(c ? c->Name : kSelectCountry);
}

// Called again through SetUserData after a successful edit, so a lock set by that edit takes
// effect before the dialog hides.
void ProfileModificationDialogController::ApplyLockState() {
    const bool locked = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).IsProfileLock;
    parts_.inputFieldMobile->SetInteractable(!locked);
    parts_.inputFieldReferredBy->SetInteractable(!locked);
    parts_.btnOff->SetInteractable(locked);  // the shade: not dimmed, only deaf
    SetClickable(parts_.btnClose, locked);
}

// Rebuilds from nothing: old items are destroyed and the unsaved choice in image_ is forgotten.
// When the node is not active, the grid is left empty.
void ProfileModificationDialogController::BuildGrid() {
    for (auto& item : itemList_)
        if (ui::Node* n = item.Get()) n->Destroy();
    itemList_.clear();
    gridToggles_.clear();
    image_.clear();
    if (!GetNode()->ActiveInHierarchy()) return;  // made only while the grid is visible
    const std::string stored = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).PPic;
    auto* group = parts_.contentDefaultPic->GetBehaviour<ui::ToggleGroup>();
    if (!group) {
        group = parts_.contentDefaultPic->AddBehaviour<ui::ToggleGroup>();
        // No toggle needs to be on, as when the stored picture is not one of the default ones.
        group->SetAllowSwitchOff(true);
    }
    // Rounds up: 8 pictures give (8 + 3) / 4 = 2 rows and 9 give 3. An empty list counts as one
    // row.
    const int rows = std::max<int>(1, (static_cast<int>(pictures_.size()) + kPictureColumns - 1) / kPictureColumns);
    for (size_t i = 0; i < pictures_.size(); ++i) {
        ui::Node* item = parts_.contentDefaultPic->AddChild(parts_.itemDefaultPic->Clone());
        const int col = static_cast<int>(i) % kPictureColumns, row = static_cast<int>(i) / kPictureColumns;
        // Centres the grid on its node, with row 0 on top. With 8 pictures, index 5 is column 1,
        // row 1: x = (1 - 1.5) * 190 = -95 and y = (0.5 - 1) * 190 = -95.
        item->SetAnchoredPosition({(static_cast<float>(col) - (kPictureColumns - 1) / 2.0f) * kPictureCell,
                                   ((rows - 1) / 2.0f - static_cast<float>(row)) * kPictureCell});
        item->SetActive(true);
        const DefaultPicModel& pic = pictures_[i];
        if (ui::Node* img = item->Find("ImgPicture")) img->GetBehaviour<ui::Image>()->SetSprite("Default/User/" + pic.Id);
        ui::Toggle* toggle = item->Child(0)->GetBehaviour<ui::Toggle>();
        toggle->SetGroup(group);
        // Stored names carry the extension and ids do not: "7.png" marks the picture with id "7".
        // Marking it silently plays no click and leaves image_ empty, so an untouched grid makes
        // the request repeat the stored PPic.
        toggle->SetIsOnWithoutNotify(pic.Id + ".png" == stored);
        const size_t index = i;
        toggle->onValueChanged.AddListener([this, index](bool on) {
            AudioManager::PlayClickSound();
            // Choosing another picture also switches the previous toggle off; that call must not
            // change the choice. The index is checked because pictures_ can be replaced after the
            // listener was made.
            if (!on || index >= pictures_.size()) return;
            for (auto& p : pictures_) p.IsSelected = false;
            pictures_[index].IsSelected = true;
            image_ = pictures_[index].Id;
        });
        itemList_.emplace_back(item);
        gridToggles_.push_back(toggle);
    }
}

void ProfileModificationDialogController::BindButtons() {
    // Not dismissable while the profile is not locked: the buttons are there but not clickable.
    Bind(parts_.btnOff, [this] { HideNow(); });
    Bind(parts_.btnClose, [this] { HideDialog(); });
    Bind(parts_.btnSave, [this] { Save(); });
    Bind(parts_.btnEditCountry, [this] {
        if (parts_.countryDialog) parts_.countryDialog->InitDialog();
    });
    Bind(parts_.btnUploadPicture, [this] { UploadImage(); });
    Bind(parts_.btnConfirmOtp, [this] { ConfirmOtp(); });
    // Sent again without a code, the edit makes the server send a new one.
    Bind(parts_.btnResendOtp, [this] {
        // pending_ holds no code, since ConfirmOtp puts the code into a copy.
        if (pending_) Send(*pending_);
    });
    // Keeps pending_; the next valid Save overwrites it.
    Bind(parts_.btnOtpBack, [this] { CloseOtpStep(); });
}

void ProfileModificationDialogController::Save() {
    // Measured after trimming: 10 digits with a space behind them pass, 9 digits get the toast and
    // nothing is sent.
    if (TrimmedText(parts_.inputFieldMobile).size() != 10) return account_ui::Toast(kEnterMobile);
    EditProfile();
}

std::optional<EditProfileReqModel> ProfileModificationDialogController::MakeEditRequest() const {
    const UserProfileModel u = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    const std::string countryName = parts_.inputFieldCountry->GetText();
    const CountryModel* country = nullptr;
    // Counted, not stopped at the first hit, so that two countries of the same name are refused as
    // ambiguous just like none. Past the check for exactly one match, country is certain to be
    // non-null.
    int matches = 0;
    for (const CountryModel& c : dataList_)
        if (c.Name == countryName) {
            country = &c;
            ++matches;
        }
    if (matches != 1) return std::nullopt;
    EditProfileReqModel r;
    r.UserId = u.UserId;
    r.MobNo = TrimmedText(parts_.inputFieldMobile);
    const std::string referrer = TrimmedText(parts_.inputFieldReferredBy);
    r.ReferredBy = referrer.empty() ? u.ReferredBy : referrer;
    const std::string name = TrimmedText(parts_.inputFieldUsername);
    r.UName = name.empty() ? u.UName : name;
    r.CountryId = country->Id;
    r.PPic = image_.empty() ? u.PPic : image_;
    return r;
}

void ProfileModificationDialogController::EditProfile() {
    auto request = MakeEditRequest();
    if (!request) {
        LogLine("profile editor: the country field names no single country; nothing sent");
        return;
    }
    // Stored before sending, because OnEditRefused ignores a request for a code when no edit is
    // pending.
    pending_ = *request;
    Send(*request);
}

void ProfileModificationDialogController::Send(const EditProfileReqModel& request) {
    if (auto* rpc = RpcController::Instance()) rpc->EditProfile(request);
}

void ProfileModificationDialogController::OnEditRefused(const std::string& message) {
    // Any other refusal (a wrong code among them) has had its toast and leaves things as they are.
    if (message != kEditProfileOtpSent || !pending_ || !parts_.otpStep) return;
    // Also reached after a resend, when the server asks for a code again: the old input is cleared
    // and the countdown starts anew.
    account_ui::Clear(parts_.inputFieldOtp);
    parts_.otpStep->SetActive(true);
    countdown_.Restart(*this);
}

void ProfileModificationDialogController::ConfirmOtp() {
    const std::string otp = TrimmedText(parts_.inputFieldOtp);
    // Counts characters, not bytes. A wrong length is stopped here with a toast and costs no
    // request.
    if (account_ui::Characters(otp) != 4) return account_ui::Toast(OtpVerificationDialogController::kInvalidOtp);
    if (!pending_) return;
    // The code goes into a copy so that pending_ stays without one and can be resent to obtain a
    // new code.
    EditProfileReqModel request = *pending_;
    request.Otp = otp;
    Send(request);
}

// May be called while the step is already closed, as OnDisable does on every hide.
void ProfileModificationDialogController::CloseOtpStep() {
    countdown_.Stop(*this);
    if (parts_.otpStep) parts_.otpStep->SetActive(false);
}

void ProfileModificationDialogController::UploadImage() {
    // The picker can answer after the dialog is gone, so its callbacks check this reference. The
    // picture arrives either as a file path, which is read first, or already decoded; both end in
    // LoadImage.
    const ui::Ref<ProfileModificationDialogController> self(this);
    ImagePicker::pickImage(
        UploadType::PAN_CARD, {},
        [self](const std::string& path) {
            auto picture = ReadPictureFile(path);
            if (!picture) return LogLine("profile editor: " + picture.error());
            if (self) self->LoadImage(*picture);
        },
        [](const std::string&) {},
        [self](const Picture& picture) {
            if (self) self->LoadImage(picture);
        },
        "Pick Image", "imagePiker", 1024);
}

// An empty picture or a failed encoding ends here without an upload. The dialog is not closed here
// but by the picture-updated event. Base64 makes the upload a third larger: 90,000 bytes of JPEG
// become 120,000 characters.
void ProfileModificationDialogController::LoadImage(const Picture& picture) {
    if (picture.Empty()) return;
    auto jpeg = EncodeJpeg(ApplicationManager::ScaleTexture(picture));
    if (!jpeg) return LogLine("profile editor: " + jpeg.error());
    auto* rpc = RpcController::Instance();
    if (!rpc) return;
    UploadMediaModel upload;
    upload.ProfilePic = Base64Encode(*jpeg);
    upload.UserId = PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).UserId;
    rpc->UploadMediaApi(upload);
}

}  // namespace ludo
