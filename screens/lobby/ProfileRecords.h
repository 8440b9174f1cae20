#pragma once
// The profile editor's records read from the app's text resources: countries ("country") and
// default pictures ("default_pic"), JSON lists of these.
#include <functional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "core/json/Json.h"

namespace ludo {

// One country. The selected mark and its change notification are the list's state, not the
// file's: the row showing the record listens while it shows it. A copy keeps the mark but not the
// listener (it belongs to one record).
struct CountryModel {
    std::string Id;
    std::string Name;
    std::string ShortName;
    std::string FlagName;

    bool _selected = false;
    std::function<void(bool selected)> selectedChanged;

    CountryModel() = default;
    CountryModel(const CountryModel& other)
        : Id(other.Id), Name(other.Name), ShortName(other.ShortName), FlagName(other.FlagName),
          _selected(other._selected) {}
    CountryModel& operator=(const CountryModel& other) {
        Id = other.Id;
        Name = other.Name;
        ShortName = other.ShortName;
        FlagName = other.FlagName;
        _selected = other._selected;
        return *this;
    }
    // Sets the mark; the listener hears every call (the row shows the mark it is told).
    void SetSelected(bool on) {
        _selected = on;
        if (selectedChanged) selectedChanged(on);
    }
};
LUDO_RECORD(CountryModel, Id, Name, ShortName, FlagName)

struct DefaultPicModel {
    std::string Id;
    std::string Name;
    bool IsSelected = false;
};
LUDO_RECORD(DefaultPicModel, Id, Name, IsSelected)

// The records of the resources; an error when one cannot be read or does not parse.
Result<std::vector<CountryModel>> ReadCountries();
Result<std::vector<DefaultPicModel>> ReadDefaultPictures();
// The country whose Id is `id`, or null.
const CountryModel* FindCountry(const std::vector<CountryModel>& list, const std::string& id);
// Whether a country's name starts with the text, ignoring the case of ASCII letters.
bool NameStartsWith(const std::string& name, const std::string& prefix);

}  // namespace ludo
