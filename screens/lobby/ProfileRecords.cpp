/*
 * Loads JSON record lists from named text resources, returning a failed read or parse as an error
 * value, and answers two small questions about countries.
 */
#include "screens/lobby/ProfileRecords.h"

#include "app/ApplicationManager.h"
#include "core/text/Case.h"

namespace ludo {

namespace {

template <class T>
Result<std::vector<T>> ReadList(const std::string& resource) {
    auto text = ApplicationManager::GetTextResource(resource);
    if (!text) return Error{text.error()};
    auto list = json::FromJsonText<std::vector<T>>(*text);
    if (!list) return MakeError("resource \"" + resource + "\": " + list.error());
    return list;
}

}  // namespace

Result<std::vector<CountryModel>> ReadCountries() { return ReadList<CountryModel>("country"); }
Result<std::vector<DefaultPicModel>> ReadDefaultPictures() { return ReadList<DefaultPicModel>("default_pic"); }

// The result points into the list, so it is valid only while the list lives and is not changed.
const CountryModel* FindCountry(const std::vector<CountryModel>& list, const std::string& id) {
    for (const CountryModel& c : list)
        if (c.Id == id) return &c;
    return nullptr;
}

bool NameStartsWith(const std::string& name, const std::string& prefix) {
    // "ind" fits "India"; a prefix longer than the name fails before anything is compared.
    return prefix.size() <= name.size() && EqualsIgnoreCase(std::string_view(name).substr(0, prefix.size()), prefix);
}

}  // namespace ludo
