/*
 * Lets the user pick a country from a searchable list and sends the choice together with the rest
 * of the stored profile. After opening, the countries are read into localCountryList_, the full
 * list, while countryItemList_ is the copy on show, whole or filtered, and row indexes refer to
 * that copy. Rows are recycled, so a record reaches the row showing it through its selectedChanged
 * callback, and these links are dropped before the shown list is replaced. Listeners added on
 * enable are taken off on disable.
 */
#include "screens/lobby/CountryDialogController.h"

#include <map>

#include "app/ApplicationManager.h"
#include "app/AudioManager.h"
#include "app/PreferenceManager.h"
#include "net/RpcController.h"
#include "platform/time/Log.h"
#include "platform/time/Routine.h"
#include "screens/game/InGameWidgets.h"
#include "screens/lobby/ProfileModificationDialogController.h"
#include "screens/signin/ScreenWidgets.h"

namespace ludo {

namespace dui = dialog_ui;
namespace sui = screen_ui;
using ui::Vec2;

namespace {

constexpr float kCountryRowHeight = 120;

// Without a stored profile this gives the country id of a default-made one.
std::string StoredCountryId() { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}).CountryId; }

}  // namespace

// The root is switched off before anything is built into it, so the dialog starts hidden.
// "ItemCountry" is the template for the list's rows: BindRow looks up its children by the names
// given here and expects a Button on the row itself, so both places must change together.
CountryDialogController* CountryDialogController::Build(ui::Node* parent) {
    ui::Node* root = parent->AddChild(dui::FullScreen("CountryDialog"));
    root->SetActive(false);
    ingame::DialogWindow w = ingame::AddDialogWindow(root, "Country", {960, 1640});
    Parts p{};
    p.mainPanel = w.mainPanel;
    p.btnOff = w.btnOff;
    p.btnClose = ingame::AddCloseButton(w.mainPanel);
    p.inputFieldSearch =
        sui::AddInputField(w.mainPanel, "InputFieldSearch", "Search", ui::ContentType::Standard, 40, {700, 110}, {-70, 600});
    p.btnCancelSearch = dui::AddButton(w.mainPanel, "BtnCancelSearch", dui::kButtonClose, "", {100, 100}, {360, 600});
    ui::Image* view = dui::AddImage(w.mainPanel, "ContentCountry", ingame::InGamePictures::PanelDark, {860, 1020}, {0, 0});
    view->GetNode()->AddBehaviour<ui::Mask>();
    p.scroll = view->GetNode()->AddBehaviour<ui::ScrollRect>();
    p.scroll->SetContent(view->GetNode()->CreateChild("Content"));
    ui::Image* row = dui::AddImage(view->GetNode(), "ItemCountry", "", {860, kCountryRowHeight});
    row->SetColor(ui::Color{1, 1, 1, 0.04f});
    row->GetNode()->AddBehaviour<ui::Button>();
    dui::AddImage(row->GetNode(), "ImgCountryFlag", "Flags/default_country", {96, 64}, {-340, 0})->SetRaycastTarget(false);
    ui::Text* name = dui::AddText(row->GetNode(), "TxtCountryName", "", 40, {560, 90}, {-0, 0});
    name->SetAlignment(ui::TextAnchor::MiddleLeft);
    name->SetRaycastTarget(false);
    dui::AddImage(row->GetNode(), "ToggleCheck", ApplicationManager::GetRadioIcon(false), {64, 64}, {360, 0})
        ->SetRaycastTarget(false);
    p.contentCountry = view->GetNode()->AddBehaviour<ui::RecyclingList>();
    p.contentCountry->SetTemplate(row->GetNode());
    p.contentCountry->SetRowHeight(kCountryRowHeight);
    p.btnConfirm = dui::AddButton(w.mainPanel, "BtnConfirm", ingame::InGamePictures::PillPrimary, "Confirm", {420, 120},
                                  {0, -650});
    return root->AddBehaviour<CountryDialogController>(p);
}

CountryDialogController::CountryDialogController(const Parts& parts) : DialogBase(parts.mainPanel), parts_(parts) {
    OpenStyle = AnimationStyle::LeftSlide;
    CloseStyle = AnimationStyle::LeftSlide;
}

void CountryDialogController::InitDialog() {
    DialogBase::InitDialog();
    const ui::Ref<CountryDialogController> self(this);
    StartCoroutine([self]() -> Routine {
        // The dialog may be destroyed during this wait, so it is held through a Ref and tested
        // before any member is touched. A failed read is logged and leaves the lists as they were.
        co_await WaitRealtime(kFillDelay);
        if (!self) co_return;
        auto countries = ReadCountries();
        if (!countries) {
            LogLine("country dialog: " + countries.error());
            co_return;
        }
        const std::string stored = StoredCountryId();
        // The full list carries marks of its own, because cancelling a search shows it again with
        // those marks.
        for (CountryModel& c : *countries) c._selected = c.Id == stored;
        self->localCountryList_ = std::move(*countries);
        self->parts_.scroll->ScrollToTop();
        self->PopulateList(self->localCountryList_);
    });
}

// Each listener added here is paired with a call in unsubscribe_ that takes it off again, which
// OnDisable runs. An answer to a profile edit closes the dialog.
void CountryDialogController::OnEnable() {
    unsubscribe_.clear();
    if (auto* rpc = RpcController::Instance()) {
        const ui::Ref<CountryDialogController> self(this);
        const ListenerId edited = rpc->EventDelegateEditProfile.AddListener([self](const EditProfileResModel&) {
            if (self) self->HideNow();
        });
        unsubscribe_.push_back([rpc, edited] {
            // The pointer is used only if it is still the current instance, as the controller may
            // have gone since.
            if (RpcController::Instance() == rpc) rpc->EventDelegateEditProfile.RemoveListener(edited);
        });
    }
    parts_.contentCountry->SetBind([this](int index, ui::Node* row) { BindRow(index, row); });
    parts_.inputFieldSearch->SetTextWithoutNotify("");
    parts_.btnCancelSearch->GetNode()->SetActive(false);
    const ListenerId search = parts_.inputFieldSearch->onEndEdit.AddListener([this](const std::string& t) { Search(t); });
    const ui::Ref<ui::InputField> field(parts_.inputFieldSearch);
    unsubscribe_.push_back([field, search] {
        if (ui::InputField* f = field.Get()) f->onEndEdit.RemoveListener(search);
    });
    DialogBase::OnEnable();
}

void CountryDialogController::OnDisable() {
    // The calls are moved out first, so unsubscribe_ is already empty while they run.
    for (auto& remove : std::exchange(unsubscribe_, {})) remove();
    DetachRows();
    if (parts_.scroll) parts_.scroll->ScrollToTop();
    DialogBase::OnDisable();
}

// Cuts the links between shown records and rows. The stored indexes must go too, since they would
// point into the wrong list after a replacement. rowClicks_ stays, because BindRow needs the old
// listener ids to remove them from reused buttons.
void CountryDialogController::DetachRows() {
    for (CountryModel& c : countryItemList_) c.selectedChanged = nullptr;
    rowRecords_.clear();
}

void CountryDialogController::PopulateList(const std::vector<CountryModel>& list) {
    DetachRows();
    const std::string stored = StoredCountryId();
    // Rows bind to this copy, so their callbacks never end up in the caller's list.
    countryItemList_ = list;
    for (CountryModel& c : countryItemList_) c._selected = c.Id == stored;
    parts_.contentCountry->SetItemCount(static_cast<int>(countryItemList_.size()));
    parts_.contentCountry->Reload();
}

void CountryDialogController::BindRow(int index, ui::Node* row) {
    if (index < 0 || index >= static_cast<int>(countryItemList_.size())) return;
    row->SetActive(true);
    // The row leaves the record it showed before.
    if (auto it = rowRecords_.find(row); it != rowRecords_.end() && it->second != index &&
                                         it->second < static_cast<int>(countryItemList_.size()))
        countryItemList_[static_cast<size_t>(it->second)].selectedChanged = nullptr;
    // Example: a row moving from record 3 to record 12 has just cleared record 3's callback;
    // otherwise a later change to record 3 would repaint the row that now shows record 12.
    rowRecords_[row] = index;
    CountryModel& record = countryItemList_[static_cast<size_t>(index)];
    row->Find("TxtCountryName")->GetBehaviour<ui::Text>()->SetText(record.Name);
    row->Find("ImgCountryFlag")->GetBehaviour<ui::Image>()->SetSprite(ApplicationManager::GetCountryFlag(record.FlagName));
    ui::Image* check = row->Find("ToggleCheck")->GetBehaviour<ui::Image>();
    // The callback lives in the record and may outlast the row, hence the Ref to the picture.
    const ui::Ref<ui::Image> checkRef(check);
    record.selectedChanged = [checkRef](bool on) {
        if (ui::Image* c = checkRef.Get()) c->SetSprite(ApplicationManager::GetRadioIcon(on));
    };
    // The callback has to be in place by now: nothing else in this method sets the check picture,
    // which may still show the previous record's mark.
    record.SetSelected(record._selected);
    auto* button = row->GetBehaviour<ui::Button>();
    // A reused row keeps its button, so the earlier listener is removed first; otherwise one press
    // would also select the index bound before.
    if (auto it = rowClicks_.find(row); it != rowClicks_.end()) button->onClick.RemoveListener(it->second);
    rowClicks_[row] = button->onClick.AddListener([this, index] {
        AudioManager::PlayClickSound();
        CountrySelected(index);
    });
}

void CountryDialogController::CountrySelected(int index) {
    if (index < 0 || index >= static_cast<int>(countryItemList_.size())) return;
    // Going through every record also turns off the one marked before, and each change can reach
    // its row through selectedChanged.
    for (size_t i = 0; i < countryItemList_.size(); ++i) countryItemList_[i].SetSelected(static_cast<int>(i) == index);
    const std::string id = countryItemList_[static_cast<size_t>(index)].Id;
    selectedCountryId_ = id;
    updatedCountry_ = id;
    // The index counts within the shown list, so the full list is matched by id: with a search
    // showing two rows, index 1 may be record 40 there. No row is bound to these records, so the
    // mark is written directly.
    for (CountryModel& c : localCountryList_) c._selected = c.Id == id;
}

// Filters from the full list each time, not from the last result, so a shorter text brings
// countries back. The cancel button shows only while there is text.
void CountryDialogController::Search(const std::string& text) {
    parts_.btnCancelSearch->GetNode()->SetActive(!text.empty());
    std::vector<CountryModel> found;
    for (const CountryModel& c : localCountryList_)
        if (NameStartsWith(c.Name, text)) found.push_back(c);
    PopulateList(found);
}

void CountryDialogController::BindButtons() {
    Bind(parts_.btnOff, [this] { HideNow(); });
    Bind(parts_.btnClose, [this] { HideNow(); });
    Bind(parts_.btnConfirm, [this] { EditProfile(); });
    Bind(parts_.btnCancelSearch, [this] {
        parts_.btnCancelSearch->GetNode()->SetActive(false);
        parts_.inputFieldSearch->SetTextWithoutNotify("");
        // Must come before the list is replaced, while the old records and their indexes still
        // belong together.
        DetachRows();
        countryItemList_ = localCountryList_;  // the whole list, its marks as they are
        parts_.contentCountry->SetItemCount(static_cast<int>(countryItemList_.size()));
    });
}

// The request repeats the stored user id, picture and name beside the chosen country. The dialog
// hides at once without waiting for the answer, and also when there is no RpcController and
// nothing is sent.
void CountryDialogController::EditProfile() {
    const UserProfileModel u = PreferenceManager::GetUserProfile().value_or(UserProfileModel{});
    EditProfileReqModel r;
    r.UserId = u.UserId;
    r.PPic = u.PPic;
    r.UName = u.UName;
    r.CountryId = updatedCountry_;
    if (auto* rpc = RpcController::Instance()) rpc->EditProfile(r);
    HideNow();
}

}  // namespace ludo
