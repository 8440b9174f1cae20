/*
 * Finds the picture file that a sprite name refers to, or returns an empty path. Absolute paths
 * are checked as they are; other names are first tried with their exact spelling, then matched
 * folder by folder without regard to case. The slower walk runs only when the direct candidates
 * fail.
 */
#include "platform/media/PictureFiles.h"

#include <cctype>
#include <string>
#include <system_error>
#include <vector>

namespace ludo {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsPictureFile(const fs::path& p) {
    std::error_code ec;
    // With the error_code overload, a path that does not exist or cannot be read gives false
    // instead of an exception.
    return fs::is_regular_file(p, ec);
}

}  // namespace

fs::path ResolvePicture(const fs::path& pictures, std::string_view sprite) {
    const fs::path given{std::string(sprite)};
    std::vector<fs::path> candidates;
    // An absolute path is a file as it is (downloaded pictures; the downloader's cache files have
    // no extension).
    if (given.is_absolute()) return IsPictureFile(given) ? given : fs::path{};
    if (given.has_extension()) {
        // The pictures folder takes precedence; the name as given is then tried relative to the
        // working directory.
        candidates = {pictures / given, given};
    } else {
        // The list order sets the priority, so User.svg wins over User.png.
        for (const char* ext : {".svg", ".png", ".jpg", ".jpeg"}) candidates.push_back(pictures / (given.string() + ext));
    }
    for (const fs::path& c : candidates)
        if (IsPictureFile(c)) return c;
    // Walk the folders matching each segment without regard to case ("Default/User" is default/User).
    fs::path folder = pictures;
    std::vector<std::string> segments;
    std::string rest(sprite);
    for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
        segments.push_back(rest.substr(0, slash));
    segments.push_back(rest);
    for (size_t i = 0; i < segments.size(); ++i) {
        const bool last = i + 1 == segments.size();
        const std::string want = Lower(segments[i]);
        std::error_code ec;
        fs::path match;
        // If the folder cannot be opened, ec is set and the loop body does not run, so match stays
        // empty and the search ends.
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string name = Lower(entry.path().filename().string());
            const std::string stem = Lower(entry.path().stem().string());
            if (!last && entry.is_directory() && name == want) match = entry.path();
            // The stem counts only when the request has no extension: "user" finds User.png, but
            // "user.jpg" does not. If several files match, the first in directory order is taken.
            if (last && entry.is_regular_file() && (name == want || (!given.has_extension() && stem == want)))
                match = entry.path();
            if (!match.empty()) break;
        }
        if (match.empty()) return {};
        folder = match;
    }
    return IsPictureFile(folder) ? folder : fs::path{};
}

}  // namespace ludo
