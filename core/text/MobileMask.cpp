/*
 * Masks by byte count, keeping a prefix and replacing the rest with stars.
 */
#include "core/text/MobileMask.h"

#include <algorithm>

namespace ludo {

std::string HideMobileNumber(std::string_view mobNo) {
    constexpr size_t kShown = 2;
    if (mobNo.size() <= kShown) return std::string(mobNo.size(), '*');
    return std::string(mobNo.substr(0, kShown)) + std::string(mobNo.size() - kShown, '*');
}

std::string MaskMobileNumber(std::string_view mobNo) {
    if (mobNo.empty()) return {};
    // "12345" gives "123**", which gives itself again. The inner size test stops size() - 2 from
    // wrapping for one character.
    const size_t shown = mobNo.ends_with("**") ? std::min<size_t>(8, mobNo.size() - 2)
                                               : std::min<size_t>(8, mobNo.size() > 2 ? mobNo.size() - 2 : 0);
    return std::string(mobNo.substr(0, shown)) + "**";
}

}  // namespace ludo
