#pragma once
// The one way a mobile number is shown to other players (leaderboard rows): its first 8
// characters and "**", so the last two digits of a 10-digit number are hidden. A shorter number
// keeps at most all but its last two characters, so at least two are always hidden; "" stays "".
// Masking a masked number gives it back unchanged, so the server can mask what it sends and
// the client what it shows. Pure function.
#include <string>
#include <string_view>

namespace ludo {

std::string MaskMobileNumber(std::string_view mobNo);

}  // namespace ludo
