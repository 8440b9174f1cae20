// The app manager's pictures and resources: the default-picture and flag rules, built-in
// lookups, the picture cache of downloaded pictures (CachePath), the upload size, the text
// resources and the shared app icon.
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

#include "app/ApplicationManager.h"
#include "core/crypto/Hash.h"
#include "platform/device/Device.h"
#include "platform/http/HttpClient.h"
#include "platform/media/PictureFiles.h"
#include "platform/store/AtomicFile.h"
#include "platform/time/Log.h"
#include "platform/ui/Graphic.h"

namespace ludo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBannerNotFound = "banner_notfound";

// One request per cache file: later callers wait for the one in flight.
struct Waiter {
    // Held as a Ref because the image can be destroyed while its download is still running.
    ui::Ref<ui::Image> image;
    // Decides whether undecodable data shows the not-found banner and whether onDownload is
    // called.
    bool bannerForm = false;
    std::function<void()> onDownload;
};

// Download state shared by all picture loads. An entry in inFlight means a request for that cache
// file is running; the reply removes it.
struct PictureRequests {
    std::unique_ptr<HttpClient> http;
    std::map<std::string, std::vector<Waiter>> inFlight;  // cache file -> waiters

    HttpClient& Http() {
        // The client is created by the first download, so a run that needs only built-in or cached
        // pictures never makes one.
        if (!http) http = std::make_unique<HttpClient>();
        return *http;
    }
};

PictureRequests& Requests() {
    static PictureRequests requests;
    return requests;
}

bool IsWebAddress(const std::string& path) { return path.starts_with("http://") || path.starts_with("https://"); }

// An empty string counts as blank too, since the search then finds nothing.
bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Ends one waiter's attempt. A null sprite keeps the current picture, except that a banner whose
// data was no picture gets the not-found one. The callback runs even when the image is gone, so a
// caller counting downloads is not left waiting.
void Finish(Waiter& w, const std::string* sprite, bool notAPicture) {
    if (ui::Image* image = w.image.Get()) {
        if (sprite) image->SetSprite(*sprite);
        else if (notAPicture && w.bannerForm) image->SetSprite(kBannerNotFound);
    }
    if (w.bannerForm && w.onDownload) w.onDownload();
}

// Two images asking for the same cache file produce one request and two waiters: the first call
// creates the entry and sends, the second only joins the list.
void Fetch(const std::string& address, const std::string& cacheFile, Waiter waiter) {
    auto& requests = Requests();
    auto [it, first] = requests.inFlight.try_emplace(cacheFile);
    it->second.push_back(std::move(waiter));
    if (!first) return;
    requests.Http().Get(address, [address, cacheFile](const HttpResult& result) {
        auto& all = Requests().inFlight;
        // The list leaves the map before any waiter is finished. A callback that asks for the same
        // picture thus opens a new entry and request instead of growing the list being walked.
        auto node = all.extract(cacheFile);
        if (node.empty()) return;
        std::vector<Waiter> waiters = std::move(node.mapped());
        if (!result.Ok()) {
            LogLine("picture: " + address + ": " + result.error);
            // A failed transfer says nothing about the data, so even a banner keeps its picture
            // here.
            for (Waiter& w : waiters) Finish(w, nullptr, false);
            return;
        }
        // Only a picture that decodes reaches the cache.
        auto picture = DecodePicture(result.body);
        // Whatever format arrived is stored as JPEG, so a cached "x.png" holds JPEG data and has
        // lost any transparency.
        Result<std::string> jpeg = picture ? EncodeJpeg(*picture) : Result<std::string>(MakeError(picture.error()));
        if (!jpeg) {
            LogLine("picture: " + address + ": " + jpeg.error());
            for (Waiter& w : waiters) Finish(w, nullptr, true);
            return;
        }
        // Images are set by file path, so without the written file there is nothing to show,
        // although the data decoded well.
        if (auto written = WriteFileAtomic(cacheFile, *jpeg); !written) {
            LogLine("picture: cannot keep " + address + ": " + written.error());
            for (Waiter& w : waiters) Finish(w, nullptr, false);
            return;
        }
        for (Waiter& w : waiters) Finish(w, &cacheFile, false);
    });
}

// Tries the sources from cheapest to dearest: built-in picture, cache file, then download. The
// first one that answers ends the call, and only the download finishes later.
void LoadImage(const std::string& path, ui::Image* image, bool bannerForm, std::function<void()> onDownload) {
    Waiter waiter{ui::Ref<ui::Image>(image), bannerForm, std::move(onDownload)};
    if (!ApplicationManager::GetDefaultImage(path).empty()) {
        if (image) image->SetSprite(path);
        return;
    }
    // The plain form leaves quietly, while a banner shows its not-found picture and still gets its
    // callback.
    if (IsBlank(path)) {
        if (bannerForm) Finish(waiter, nullptr, true);
        return;
    }
    const std::string cacheFile = ApplicationManager::CacheFileOf(path);
    std::error_code ec;
    if (fs::is_regular_file(cacheFile, ec)) {
        // Decoded here only to prove the file is intact; the image itself is given the path.
        if (ReadPictureFile(cacheFile)) return Finish(waiter, &cacheFile, false);
        // A damaged cache file would hide the picture for good: drop it and fetch again.
        LogLine("picture: damaged cache file " + cacheFile + " removed");
        fs::remove(cacheFile, ec);
    }
    if (!IsWebAddress(path)) {
        // "default/User/" is the path of an empty picture name: the placeholder stays, quietly.
        if (!path.ends_with('/')) LogLine("picture: \"" + path + "\" is neither a built-in picture nor a web address");
        // No sprite to set, but a banner's callback still has to run.
        return Finish(waiter, nullptr, false);
    }
    Fetch(path, cacheFile, std::move(waiter));
}

}  // namespace

std::string ApplicationManager::GetDefaultUserImagePath(const std::string& defaultImageName, const std::string& PicURL) {
    if (defaultImageName.empty() && PicURL.empty()) return "default/User/";
    if (defaultImageName.empty()) return PicURL;
    // "12.png" becomes "default/User/12"; a name without a dot is kept whole, because substr
    // accepts npos as its length.
    return "default/User/" + defaultImageName.substr(0, defaultImageName.find('.'));
}

std::string ApplicationManager::GetUserPicturePath(const std::string& picName) {
    // "12.png" has 6 characters and becomes "default/User/12", while "123.png" has 7 and comes
    // back unchanged.
    if (picName.size() > 6) return picName;
    return GetDefaultUserImagePath(picName, "");
}

std::string ApplicationManager::GetCountryFlag(const std::string& name) {
    if (name.empty()) return "Flags/default_country";
    if (name.starts_with("http")) return name;
    // "in.png" becomes "Flags/in".
    return "Flags/" + name.substr(0, name.find('.'));
}

std::string ApplicationManager::GetDefaultImage(const std::string& path) {
    // Built-in pictures are named by resource paths: nothing absolute, no way out of the folder.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos ||
        path.find("://") != std::string::npos)
        return {};
    // Returns the resource path as given, not the resolved file, because SetSprite is called with
    // that same path.
    return ResolvePicture(PicturesFolder, path).empty() ? std::string() : path;
}

void ApplicationManager::GetImageFromURL(const std::string& path, ui::Image* image) {
    LoadImage(path, image, false, {});
}

void ApplicationManager::GetImageFromURL(const std::string& path, ui::Image* image, std::function<void()> OnDownload) {
    LoadImage(path, image, true, std::move(OnDownload));
}

std::string ApplicationManager::GetFileName(const std::string& address) {
    const size_t slash = address.rfind('/');
    // "a/b/7.jpg" gives "7.jpg", and "a/b/" gives an empty name, which CacheFileOf replaces by a
    // hash.
    return slash == std::string::npos ? address : address.substr(slash + 1);
}

std::string ApplicationManager::CacheFileOf(const std::string& address) {
    std::string name = GetFileName(address);
    // The file name comes from outside: it must stay a plain name inside the cache folder.
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) name = Md5Hex(address);
    // "a/7.png" keeps its name, "a/7" becomes "7.jpg", and a hash, having no dot, gets ".jpg" as
    // well.
    if (!fs::path(name).has_extension()) name += ".jpg";
    return CachePath + name;
}

Result<std::string> ApplicationManager::GetTextResource(const std::string& name) {
    const fs::path file = fs::path(DataFolder) / (name + ".json");
    auto text = ReadWholeFile(file);
    if (!text) return Error{text.error()};
    // There are two levels to unwrap: the read can fail, or succeed without holding any text. Both
    // end as errors for the caller.
    if (!*text) return MakeError("no text resource " + file.string());
    return std::move(**text);
}

// "a/" with "/b" drops one slash and "a" with "b" gains one, both giving "a/b". When either side
// is empty no slash is added, so an empty base leaves "b" as it is.
std::string ApplicationManager::JoinUrl(const std::string& base, const std::string& path) {
    if (base.ends_with('/') && path.starts_with('/')) return base + path.substr(1);
    if (!base.empty() && !base.ends_with('/') && !path.empty() && !path.starts_with('/')) return base + "/" + path;
    return base + path;
}

Result<void> ApplicationManager::ShareAppIcon(const std::string& subject, const std::string& text) {
    const fs::path icon = ResolvePicture(PicturesFolder, "app_icon.png");
    auto bytes = ReadWholeFile(icon);
    if (!bytes || !*bytes) return MakeError("cannot read the app icon under " + PicturesFolder);
    const fs::path capture = Device::TemporaryCachePath() / "capture.png";
    // The share sheet is handed a file path, so the copy must be written first; a failed write
    // returns its error and nothing is shared.
    LUDO_TRY(WriteFileAtomic(capture, **bytes));
    Device::Share({capture.string(), subject, text});
    return {};
}

Picture ApplicationManager::ScaleTexture(const Picture& texture) {
    // Empty pictures leave here, before the division by the height.
    if (texture.Empty()) return {};
    // 1920 x 1080 gives 1920 * 480 / 1080 = 853. The product is formed in long long so that a huge
    // width cannot overflow int.
    const int width = static_cast<int>(static_cast<long long>(texture.width) * kUploadPictureHeight / texture.height);
    // A very narrow source such as 1 x 1000 rounds down to width 0, which is raised to 1 so the
    // result still has pixels.
    return ScalePicture(texture, std::max(width, 1), kUploadPictureHeight);
}

}  // namespace ludo
