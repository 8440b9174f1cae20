#pragma once
// CountryDialogController ("CountryDialog"): the country list of the profile editor over a
// recycling list (ContentCountry, rows ItemCountry: ImgCountryFlag, TxtCountryName, ToggleCheck).
// The stored profile's country is marked; a tap on a row marks that one instead and remembers it
// (`updatedCountry`, kept between openings). The search field filters by name prefix, ignoring
// case, when its editing ends (BtnCancelSearch shows the whole list again, marks unchanged).
// BtnConfirm sends "editprofileguid" with the stored UserId, PPic and UName and the remembered
// country, and hides the dialog at once; BtnOff and BtnClose hide it at once. An edit-profile
// event hides it too. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "app/DialogBase.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "screens/lobby/ProfileRecords.h"

namespace ludo {

class ProfileModificationDialogController;

class CountryDialogController final : public DialogBase {
public:
    // Seconds of real time between opening and filling the list.
    static constexpr double kFillDelay = 0.1;

    struct Parts {
        ui::Node* mainPanel;
        ui::Button* btnOff;
        ui::Button* btnClose;
        ui::Button* btnConfirm;
        ui::Button* btnCancelSearch;
        ui::InputField* inputFieldSearch;
        ui::RecyclingList* contentCountry;
        ui::ScrollRect* scroll;
    };

    static CountryDialogController* Build(ui::Node* parent);
    explicit CountryDialogController(const Parts& parts);
    void SetEditor(ProfileModificationDialogController* editor) { editor_ = editor; }

    void InitDialog();
    // Shows these records (marks follow the stored profile's country).
    void PopulateList(const std::vector<CountryModel>& list);
    // A tap on the row showing `index`.
    void CountrySelected(int index);
    void EditProfile();

    // --- state, for tests ---
    const std::vector<CountryModel>& LocalCountryList() const { return localCountryList_; }
    const std::vector<CountryModel>& CountryItemList() const { return countryItemList_; }
    const std::string& UpdatedCountry() const { return updatedCountry_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void BindButtons() override;

private:
    void BindRow(int index, ui::Node* row);
    void Search(const std::string& text);
    void DetachRows();

    Parts parts_;
    ProfileModificationDialogController* editor_ = nullptr;
    std::vector<CountryModel> localCountryList_;
    std::vector<CountryModel> countryItemList_;
    std::string selectedCountryId_;
    std::string updatedCountry_;
    std::vector<std::function<void()>> unsubscribe_;
    std::map<const ui::Node*, int> rowRecords_;      // the record each recycled row shows
    std::map<const ui::Node*, ListenerId> rowClicks_;  // its click listener now
};

}  // namespace ludo
