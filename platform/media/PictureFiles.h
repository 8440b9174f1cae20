#pragma once
// Where a picture's resource path points: "GamePlay/pawn_red" is <pictures>/GamePlay/pawn_red.svg,
// else .png, .jpg or .jpeg; segments match without regard to case ("Default/User/1" finds
// default/User/1.svg). An absolute path names a file as it is (a downloaded picture in a cache
// folder, with or without an extension); a relative path with an extension names a file of the
// pictures folder or the working folder.
// Touches only the file system; any thread.
#include <filesystem>
#include <string_view>

namespace ludo {

// The file of `sprite` under `picturesFolder`, or an empty path when there is none.
std::filesystem::path ResolvePicture(const std::filesystem::path& picturesFolder, std::string_view sprite);

}  // namespace ludo
