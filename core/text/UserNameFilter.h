#pragma once
// The user-name filter of the registration and profile screens: run on every change of the
// user-name field, its result is written back into the field.
#include <array>
#include <string>
#include <string_view>

namespace ludo {

// Removed in this order, case-sensitively ("Fake" stays).
inline constexpr std::array<std::string_view, 5> kBlockedUserNameWords = {"chor", "fake", "vesk", "fraud", "cheater"};

// The trimmed text with every occurrence of each blocked word removed, word by word in the
// order above, one left-to-right pass per word (as a plain replace-all does): "fakechor" becomes
// "", and "chfakeor" becomes "chor", because "chor" is formed only after its turn. The result is
// not trimmed again.
std::string FilterUserName(std::string_view text);

}  // namespace ludo
