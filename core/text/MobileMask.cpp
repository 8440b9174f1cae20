#include "core/text/MobileMask.h"

#include <algorithm>

namespace ludo {

std::string MaskMobileNumber(std::string_view mobNo) {
    if (mobNo.empty()) return {};
    // A number already masked keeps its shown part; otherwise the last two characters go.
    const size_t shown = mobNo.ends_with("**") ? std::min<size_t>(8, mobNo.size() - 2)
                                               : std::min<size_t>(8, mobNo.size() > 2 ? mobNo.size() - 2 : 0);
    return std::string(mobNo.substr(0, shown)) + "**";
}

}  // namespace ludo
