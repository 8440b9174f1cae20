#pragma once
// Pictures that users upload (profile pictures, KYC documents): reading them out of a form,
// checking that they are PNG or JPEG by their first bytes, storing them under names the server
// makes up, and finding them again. A stored name is 32 random hex digits and the type's
// extension, and only names of that form are ever looked up, so no request can name a path of
// its own. Profile pictures go to DATA_DIR/uploads/profile/ (served publicly by name); KYC
// documents to DATA_DIR/private/kyc/ (owner-only folder, never served: operators reach them
// through `ludo-server admin kyc`). Functions are pure or touch only those folders; thread-safe.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "server/hub/Http.h"

namespace ludo::server {

enum class PictureType { Png, Jpeg };

// The kinds of stored pictures (their folders: see above).
inline constexpr std::string_view kProfileFolder = "profile";
inline constexpr std::string_view kKycFolder = "kyc";
// Banner pictures the operator names in the configuration ("welcome.png").
inline constexpr std::string_view kBannerFolder = "banners";

// PNG or JPEG by signature; nothing for anything else.
std::optional<PictureType> SniffPicture(std::string_view bytes);
std::string_view PictureExtension(PictureType type);    // ".png", ".jpg"
std::string_view PictureContentType(PictureType type);  // "image/png", "image/jpeg"

// The bytes of a picture sent as a form field: Base64 text, optionally as a data URL
// ("data:image/png;base64,..."), or a multipart file part of that name (whose declared type and
// file extension, when present, must be a picture's). Errors say what was wrong for the reply.
Result<std::string> ReadPictureField(const HttpRequest& request, std::string_view field, size_t maxBytes);

// Stores a checked picture under a fresh name; the name on success.
Result<std::string> StorePicture(const std::filesystem::path& dataDir, std::string_view folder, std::string_view bytes);

// Deletes a stored picture (a name of ours in a folder of ours); nothing otherwise.
void RemoveStoredPicture(const std::filesystem::path& dataDir, std::string_view folder, std::string_view name);

// True for names StorePicture makes ("0123…ef.png").
bool IsStoredPictureName(std::string_view name);

// True for banner names: 1 to 64 lower-case letters, digits, "-" or "_", then ".png" or ".jpg".
bool IsBannerPictureName(std::string_view name);
// The banner's file: DATA_DIR/uploads/banners/NAME when there is one, else CONTENT_DIR/banners/NAME.
std::optional<std::filesystem::path> FindBannerPicture(const std::filesystem::path& dataDir,
                                                       const std::filesystem::path& contentDir, std::string_view name);

// The file of a stored picture, when `folder` is one of ours and `name` one of our names and
// the file exists.
std::optional<std::filesystem::path> FindStoredPicture(const std::filesystem::path& dataDir, std::string_view folder,
                                                       std::string_view name);

}  // namespace ludo::server
