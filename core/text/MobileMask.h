#pragma once
// How mobile numbers are shown to other players (leaderboard rows), in one place for the server
// and the client.
//
// HideMobileNumber: what the server sends in a row: the first two digits and a star for each of
// the others ("9876543210" -> "98********"; two or fewer characters are all stars).
// MaskMobileNumber: what a row shows: the first 8 characters and "**", so the last two digits of
// a 10-digit number are hidden. A shorter text keeps at most all but its last two characters;
// a text already ending in "**" keeps its shown part, so masking twice changes nothing and a
// hidden number of up to 10 digits ("98********") shows as sent. "" stays "". Pure functions.
#include <string>
#include <string_view>

namespace ludo {

std::string HideMobileNumber(std::string_view mobNo);
std::string MaskMobileNumber(std::string_view mobNo);

}  // namespace ludo
