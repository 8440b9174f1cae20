/*
 * Folds case byte by byte, into a copy or during a comparison.
 */
#include "core/text/Case.h"

#include <cctype>

namespace ludo {

std::string ToLower(std::string_view text) {
    std::string out(text);
    // The cast is needed because std::tolower is undefined for negative values other than EOF.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // Equal sizes keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace ludo
