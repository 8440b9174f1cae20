/*
 * Reads uploaded pictures from requests, stores them under random names and finds them again for
 * serving or removal. ReadPictureField accepts a file part or Base64 text and returns raw bytes,
 * which StorePicture writes to one of two known folders. The type is decided by the leading bytes,
 * and lookups accept only names of a strict pattern, so a name from a request cannot lead outside
 * its folder. Banner pictures follow a looser name rule and are only looked up here.
 */
#include "server/http/Uploads.h"

#include <fstream>
#include <system_error>

#include "core/crypto/Base64.h"
#include "core/crypto/Random.h"

namespace ludo::server {

namespace {

// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// Must be checked before FolderOf, which would otherwise put any given name into a path.
bool IsOurFolder(std::string_view folder) { return folder == kProfileFolder || folder == kKycFolder; }

// Profile pictures are public (uploads/, served by name); KYC documents live outside it, in a
// folder only the server's user may read, and are never served.
std::filesystem::path FolderOf(const std::filesystem::path& dataDir, std::string_view folder) {
    if (folder == kKycFolder) return dataDir / "private" / "kyc";
    return dataDir / "uploads" / std::string(folder);
}

// Base64 text grows 4/3: a text longer than this cannot hold an allowed picture.
size_t MaxBase64Chars(size_t maxBytes) { return (maxBytes + 2) / 3 * 4 + 64; }

}  // namespace

// Looks only at the leading bytes and does not decode the picture. A PNG needs its 8-byte
// signature and more than 8 bytes after it, so at least 17 in total.
std::optional<PictureType> SniffPicture(std::string_view bytes) {
    static constexpr std::string_view kPng = "\x89PNG\r\n\x1a\n";
    if (StartsWith(bytes, kPng) && bytes.size() > kPng.size() + 8) return PictureType::Png;
    // SOI and the first marker; a bare FF D8 is not enough to be a picture.
    if (bytes.size() > 4 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8 &&
        static_cast<unsigned char>(bytes[2]) == 0xFF)
        return PictureType::Jpeg;
    return std::nullopt;
}

std::string_view PictureExtension(PictureType type) { return type == PictureType::Png ? ".png" : ".jpg"; }

std::string_view PictureContentType(PictureType type) { return type == PictureType::Png ? "image/png" : "image/jpeg"; }

// A file part takes precedence over a text field of the same name. Both ways end in the same byte
// check, so the declared type and file name can only cause a refusal, never an acceptance.
Result<std::string> ReadPictureField(const HttpRequest& request, std::string_view field, size_t maxBytes) {
    std::string bytes;
    if (const FormPart* file = request.File(field)) {
        const std::string_view type = file->contentType;
        // An empty type or the general octet-stream passes, since the bytes are checked at the end
        // anyway.
        if (!type.empty() && !EqualsIgnoreCase(type, "image/png") && !EqualsIgnoreCase(type, "image/jpeg") &&
            !EqualsIgnoreCase(type, "image/jpg") && !EqualsIgnoreCase(type, "application/octet-stream"))
            return MakeError("the picture must be a PNG or JPEG file");
        // A name without a dot says nothing about the type and is let through.
        const std::string_view name = file->fileName;
        if (name.find('.') != std::string_view::npos && !EndsWithIgnoreCase(name, ".png") &&
            !EndsWithIgnoreCase(name, ".jpg") && !EndsWithIgnoreCase(name, ".jpeg"))
            return MakeError("the picture must be a PNG or JPEG file");
        if (file->data.size() > maxBytes) return MakeError("the picture is too large");
        bytes = file->data;
    } else {
        const std::string* text = request.Form(field);
        if (!text || text->empty()) return MakeError("the picture is missing");
        std::string_view value = *text;
        // A data URL such as data:image/png;base64,AAAA is cut after its first comma, leaving
        // AAAA; one not marked as Base64 is refused.
        if (StartsWith(value, "data:")) {
            const size_t comma = value.find(',');
            if (comma == std::string_view::npos || value.substr(0, comma).find(";base64") == std::string_view::npos)
                return MakeError("the picture is not Base64");
            value.remove_prefix(comma + 1);
        }
        // Refuses oversized text before memory is spent on decoding. For a limit of 2097152 bytes
        // the bound is 699051 * 4 + 64 = 2796268 characters.
        if (value.size() > MaxBase64Chars(maxBytes)) return MakeError("the picture is too large");
        // In a form a '+' that was not percent-encoded arrives as a space; Base64 has no spaces.
        std::string base64(value);
        for (char& c : base64)
            if (c == ' ') c = '+';
        auto decoded = Base64Decode(base64);
        if (!decoded) return MakeError("the picture is not Base64");
        // The bound on the text has some slack, so the exact limit is applied to the decoded
        // bytes.
        if (decoded->size() > maxBytes) return MakeError("the picture is too large");
        bytes = std::move(*decoded);
    }
    if (!SniffPicture(bytes)) return MakeError("the picture must be a PNG or JPEG file");
    return bytes;
}

// Returns the bare file name, not a path; FindStoredPicture needs the same folder to find it
// again.
Result<std::string> StorePicture(const std::filesystem::path& dataDir, std::string_view folder, std::string_view bytes) {
    if (!IsOurFolder(folder)) return MakeError("no such upload folder");
    auto type = SniffPicture(bytes);
    if (!type) return MakeError("not a PNG or JPEG picture");
    auto hex = RandomHex(16);
    if (!hex) return Error{"no random name: " + hex.error()};
    // The extension follows from the bytes, not from the name the client sent. 32 hex digits and 4
    // characters of extension give the 36 that IsStoredPictureName expects.
    const std::string name = *hex + std::string(PictureExtension(*type));

    std::error_code ec;
    const auto dir = FolderOf(dataDir, folder);
    std::filesystem::create_directories(dir, ec);
    if (ec) return MakeError("cannot create " + dir.string() + ": " + ec.message());
    if (folder == kKycFolder) {
        // Applies to both private and private/kyc, and replaces the default permissions that
        // create_directories gives a new folder.
        for (const auto& d : {dir.parent_path(), dir})
            std::filesystem::permissions(d, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    }
    // Written aside and renamed, so a GET never serves half a file.
    const auto temporary = dir / (name + ".part");
    {
        // The temporary name has 41 characters, so IsStoredPictureName refuses it and it cannot be
        // looked up. The inner block closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so that a full disk shows in the stream state tested
        // next.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return MakeError("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, dir / name, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return MakeError("cannot store the picture: " + ec.message());
    }
    return name;
}

// Only lower-case hex and two extensions pass, which leaves no room for a slash or a parent folder
// in the name.
bool IsStoredPictureName(std::string_view name) {
    if (name.size() != 36) return false;
    for (size_t i = 0; i < 32; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    const std::string_view extension = name.substr(32);
    return extension == ".png" || extension == ".jpg";
}

std::optional<std::filesystem::path> FindStoredPicture(const std::filesystem::path& dataDir, std::string_view folder,
                                                       std::string_view name) {
    if (!IsOurFolder(folder) || !IsStoredPictureName(name)) return std::nullopt;
    auto file = FolderOf(dataDir, folder) / std::string(name);
    std::error_code ec;
    // The error_code form does not throw; a missing or unreadable file counts as not found.
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

// Goes through FindStoredPicture, so only a well-formed name in a known folder can be deleted. A
// picture that is already gone is no error.
void RemoveStoredPicture(const std::filesystem::path& dataDir, std::string_view folder, std::string_view name) {
    auto file = FindStoredPicture(dataDir, folder, name);
    if (!file) return;
    std::error_code ec;
    std::filesystem::remove(*file, ec);
}

// The part before the last dot must be 1 to 64 lower-case letters, digits, '-' or '_'. So
// summer-1.png passes, while .png and a.b.png do not.
bool IsBannerPictureName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 64) return false;
    for (char c : name.substr(0, dot))
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    const std::string_view extension = name.substr(dot);
    return extension == ".png" || extension == ".jpg";
}

std::optional<std::filesystem::path> FindBannerPicture(const std::filesystem::path& dataDir,
                                                       const std::filesystem::path& contentDir, std::string_view name) {
    if (!IsBannerPictureName(name)) return std::nullopt;
    std::error_code ec;
    // The data folder is tried first, so a banner placed there replaces one of the same name in
    // the content folder.
    for (const auto& file : {dataDir / "uploads" / std::string(kBannerFolder) / std::string(name),
                             contentDir / std::string(kBannerFolder) / std::string(name)})
        if (std::filesystem::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

}  // namespace ludo::server
