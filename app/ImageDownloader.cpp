/*
 * Takes one picture from an address to an image on screen. The chain setters store their values,
 * and start() then checks them and takes one of three ways: join a download of the same address,
 * load the cached file, or fetch it. Success leads through LoadFile and failure through Error, and
 * both close in Finish, which schedules the node's destruction. Downloaders find each other
 * through one shared table keyed by the hash of the address. Settings belong before start(),
 * because it acts on them at once.
 */
#include "app/ImageDownloader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/crypto/Hash.h"
#include "platform/device/Device.h"
#include "platform/media/Picture.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"
#include "platform/time/Routine.h"

namespace ludo {

namespace fs = std::filesystem;

namespace {

constexpr double kDestroyDelay = 0.5;

// State shared by the downloaders of the process. An entry is added by Download and taken out by
// Downloaded or, if its owner is destroyed first, by OnDestroy.
struct Downloads {
    std::unique_ptr<HttpClient> http;
    // Cache key -> the downloader fetching it and those waiting for it.
    struct Entry {
        // A reference that can turn null: start() joins an entry only while its owner still
        // exists.
        ui::Ref<ImageDownloader> owner;
        std::vector<ui::Ref<ImageDownloader>> waiters;
    };
    std::map<std::string, Entry> underProcess;
    // Counts calls of Download, including those of waiters whose owner went away; cache hits and
    // joined downloads leave it unchanged.
    int started = 0;

    HttpClient& Http() {
        if (!http) http = std::make_unique<HttpClient>();
        return *http;
    }
};

Downloads& Shared() {
    static Downloads downloads;
    return downloads;
}

// An absolute address: a scheme of letters, digits, "+", "-" or ".", then "://" and more.
bool IsAbsoluteUrl(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0 || colon + 3 >= url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    // Blanks inside the address refuse it; those at its ends were already trimmed by start().
    return url.find_first_of(" \t\r\n") == std::string::npos;
}

// Text of blanks alone becomes empty, which start() reports as kNoUrl.
std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

}  // namespace

ImageDownloader::~ImageDownloader() = default;

// Each call adds a new node, so two chains never share settings. The node owns the downloader; the
// caller only borrows the reference.
ImageDownloader& ImageDownloader::get() {
    auto* screens = ScreenManager::CurrentOrNull();
    assert(screens && "ImageDownloader::get needs a screen manager (the app's runtime)");
    ui::Node* node = screens->PersistentRoot()->AddChild(ui::Node::Create("ImageDownloader"));
    return *node->AddBehaviour<ImageDownloader>();
}

ImageDownloader& ImageDownloader::load(std::string url) { url_ = std::move(url); return *this; }
// A null image sets the type back to none, and start() then reports kNoTarget.
ImageDownloader& ImageDownloader::into(ui::Image* image) {
    target_ = ui::Ref<ui::Image>(image);
    rendererType_ = image ? RendererType::uiImage : RendererType::none;
    return *this;
}
ImageDownloader& ImageDownloader::setFadeTime(float seconds) { fadeTime_ = seconds; return *this; }
ImageDownloader& ImageDownloader::setCached(bool cached) { cached_ = cached; return *this; }
ImageDownloader& ImageDownloader::setEnableLog(bool enableLog) { enableLog_ = enableLog; return *this; }
ImageDownloader& ImageDownloader::setLoadingPlaceholder(std::string sprite) { loadingPlaceholder_ = std::move(sprite); return *this; }
ImageDownloader& ImageDownloader::setErrorPlaceholder(std::string sprite) { errorPlaceholder_ = std::move(sprite); return *this; }
ImageDownloader& ImageDownloader::withStartAction(std::function<void()> a) { onStartAction_ = std::move(a); return *this; }
ImageDownloader& ImageDownloader::withDownloadedAction(std::function<void()> a) { onDownloadedAction_ = std::move(a); return *this; }
ImageDownloader& ImageDownloader::withDownloadProgressChangedAction(std::function<void(int)> a) {
    onDownloadProgressChange_ = std::move(a);
    return *this;
}
ImageDownloader& ImageDownloader::withLoadedAction(std::function<void()> a) { onLoadedAction_ = std::move(a); return *this; }
ImageDownloader& ImageDownloader::withErrorAction(std::function<void(const std::string&)> a) {
    onErrorAction_ = std::move(a);
    return *this;
}
ImageDownloader& ImageDownloader::withEndAction(std::function<void()> a) { onEndAction_ = std::move(a); return *this; }

std::string ImageDownloader::filePath() { return (Device::PersistentDataPath() / "ImageDownloader").string() + "/"; }

std::string ImageDownloader::UniqueHash(const std::string& url) { return Md5Hex(url); }

// Trims as start() does, so that both reach the same key. A missing file is no error.
void ImageDownloader::ClearCache(const std::string& url) {
    std::error_code ec;
    fs::remove(filePath() + UniqueHash(Trim(url)), ec);
}

void ImageDownloader::ClearAllCachedFiles() {
    std::error_code ec;
    fs::remove_all(filePath(), ec);
}

int ImageDownloader::DownloadCount() { return Shared().started; }

void ImageDownloader::Log(const std::string& text) const {
    if (enableLog_) LogLine("image-downloader: " + text);
}

// ---- the run ----------------------------------------------------------------------------------

void ImageDownloader::start() {
    // A downloader runs once; later calls do nothing.
    if (started_) return;
    started_ = true;
    url_ = Trim(url_);
    // These checks fail before uniqueHash_ is set, so Finish has no cache file to delete for them.
    if (url_.empty()) return Error(kNoUrl);
    if (!IsAbsoluteUrl(url_)) return Error(kBadUrl);
    if (rendererType_ == RendererType::none || !target_) return Error(kNoTarget);

    if (!loadingPlaceholder_.empty()) target_->SetSprite(loadingPlaceholder_);
    if (onStartAction_) onStartAction_();
    std::error_code ec;
    fs::create_directories(filePath(), ec);
    uniqueHash_ = UniqueHash(url_);

    auto& shared = Shared();
    // A waiter sends no request of its own and returns here; the owner's Downloaded, or its
    // OnDestroy, carries it on. An entry whose owner is gone is passed over, and Download
    // overwrites it.
    if (auto it = shared.underProcess.find(uniqueHash_); it != shared.underProcess.end() && it->second.owner) {
        Log("waiting for the download of " + url_ + " already under way");
        it->second.waiters.emplace_back(this);
        return;
    }
    if (fs::is_regular_file(CacheFile(), ec)) {
        Log("from the cache: " + url_);
        if (onDownloadedAction_) onDownloadedAction_();
        return LoadFile();
    }
    Download();
}

void ImageDownloader::Download() {
    auto& shared = Shared();
    // Registered before the request goes out, so a later start() for the same address finds it.
    // registered_ marks this object as the one that must remove the entry.
    shared.underProcess[uniqueHash_] = {ui::Ref<ImageDownloader>(this), {}};
    registered_ = true;
    ++shared.started;
    Log("downloading " + url_);
    // Into a side file first: only bytes that decode as a picture become the cache file.
    const std::string incoming = CacheFile() + ".download";
    // The callbacks hold a reference instead of relying on `this`, because an answer may come
    // after the node was destroyed.
    const ui::Ref<ImageDownloader> self(this);
    request_ = shared.Http().Download(
        url_, incoming,
        [self, incoming](const HttpResult& result) {
            // With the owner gone only the side file is left to clear; its waiters were handled in
            // OnDestroy.
            if (!self) {
                std::error_code ec;
                fs::remove(incoming, ec);
                return;
            }
            // Zero means nothing is pending, so OnDestroy will not cancel a finished request.
            self->request_ = 0;
            std::string error = result.error;
            std::error_code ec;
            if (error.empty()) {
                // Decoding comes before the rename, so a file that is no picture does not get the
                // cache name. A failed rename counts as a failed download too, through ec below.
                if (auto picture = ReadPictureFile(incoming); !picture) error = kLoadFailed;
                else fs::rename(incoming, self->CacheFile(), ec);
                if (ec) error = ec.message();
            }
            if (!error.empty()) fs::remove(incoming, ec);
            self->Downloaded(error);
        },
        [self](int64_t received, int64_t total) {
            // Without a known total there is no percentage, and nothing is reported until LoadFile
            // sends 100.
            if (!self || total <= 0) return;
            // Rounded down, so 100 is not reached early: 1999 of 2000 bytes is 99.95 and gives 99.
            // An unchanged percentage makes no callback.
            const int percent = static_cast<int>(std::floor(static_cast<double>(received) / static_cast<double>(total) * 100));
            if (percent == self->progress_) return;
            self->progress_ = std::clamp(percent, 0, 100);
            if (self->onDownloadProgressChange_) self->onDownloadProgressChange_(self->progress_);
        });
}

void ImageDownloader::Downloaded(const std::string& error) {
    // Unregister first: the waiters may start work of their own.
    std::vector<ui::Ref<ImageDownloader>> waiters;
    // extract takes the whole entry out of the table, so the list stays valid even if a callback
    // below registers the same address again.
    if (auto node = Shared().underProcess.extract(uniqueHash_); !node.empty()) waiters = std::move(node.mapped().waiters);
    registered_ = false;
    // Applies one outcome to the owner and to each waiter, each with its own callbacks,
    // placeholders and fade.
    const auto settle = [&error](ImageDownloader& d) {
        if (!error.empty()) {
            // The transport's own message; a picture that does not decode says so.
            d.Error(error == kLoadFailed ? std::string(kLoadFailed) : kDownloadError + error);
            return;
        }
        if (d.onDownloadedAction_) d.onDownloadedAction_();
        d.LoadFile();
    };
    settle(*this);
    // A waiter may have been destroyed or finished in the meantime; such ones are skipped.
    for (auto& w : waiters)
        if (ImageDownloader* d = w.Get(); d && !d->finished_) settle(*d);
}

void ImageDownloader::LoadFile() {
    // Cached files and waiters get no progress from a transport, so the jump to 100 is made here
    // for them as well.
    progress_ = 100;
    if (onDownloadProgressChange_) onDownloadProgressChange_(100);
    std::error_code ec;
    if (!fs::is_regular_file(CacheFile(), ec)) return Error(kLoadFailed);
    // The decoded picture serves only as a test; the image is given the file's path below.
    if (auto picture = ReadPictureFile(CacheFile()); !picture) {
        fs::remove(CacheFile(), ec);  // a damaged file is not kept for the next request
        return Error(kLoadFailed);
    }
    // The image may have been destroyed while the download ran.
    ui::Image* image = target_.Get();
    if (!image) return Error(kNoTarget);
    image->SetSprite(CacheFile());
    if (fadeTime_ > 0) {
        // Read before it is set to 0, since the fade returns to this opacity and not to 1.
        const float opacity = image->Alpha();
        image->SetAlpha(0);
        const ui::Ref<ui::Image> target = target_;
        const double fade = fadeTime_;
        StartCoroutine([target, opacity, fade, this]() -> Routine {
            double elapsed = 0;
            // Alpha grows in proportion to the time passed: with a fade of 1 s and an opacity of
            // 0.8, it is 0.2 after 0.25 s. The min stops a long last frame from going past the
            // opacity. If the image vanishes, the loop still runs out and the run finishes.
            while (elapsed < fade) {
                co_await NextFrame();
                elapsed += Time().deltaTime;
                if (ui::Image* i = target.Get()) i->SetAlpha(static_cast<float>(std::min(elapsed / fade, 1.0) * opacity));
            }
            if (onLoadedAction_) onLoadedAction_();
            // Set after the loaded callback, so success() is still false inside it and true in the
            // end callback.
            success_ = true;
            Finish();
        });
        return;
    }
    if (onLoadedAction_) onLoadedAction_();
    success_ = true;
    Finish();
}

// With an error placeholder the loaded callback runs too, since a picture is then shown; success()
// stays false and tells the two cases apart.
void ImageDownloader::Error(const std::string& message) {
    success_ = false;
    Log("error: " + message);
    if (onErrorAction_) onErrorAction_(message);
    if (!errorPlaceholder_.empty() && target_) {
        target_->SetSprite(errorPlaceholder_);
        if (onLoadedAction_) onLoadedAction_();
    }
    Finish();
}

void ImageDownloader::Finish() {
    // Keeps the end callback and the scheduled destruction to one time per downloader.
    if (finished_) return;
    finished_ = true;
    // An empty hash would make CacheFile() name the cache folder itself, so runs that failed
    // before hashing are left out.
    if (!cached_ && !uniqueHash_.empty()) {
        std::error_code ec;
        fs::remove(CacheFile(), ec);
        if (ec) Log("cannot delete " + CacheFile() + ": " + ec.message());
    }
    if (onEndAction_) onEndAction_();
    // The delay leaves the caller a short time to read the state after the end callback.
    Invoke("Destroy", kDestroyDelay, [this] { GetNode()->Destroy(); });
}

// After a normal answer request_ is 0 and registered_ is false, so nothing is left to do. A waiter
// is not registered, so its end leaves the owner's entry alone.
void ImageDownloader::OnDestroy() {
    if (request_ != 0) Shared().Http().Cancel(request_);
    if (registered_) {
        // Waiters of a downloader that went away fetch for themselves.
        auto node = Shared().underProcess.extract(uniqueHash_);
        if (!node.empty())
            for (auto& w : node.mapped().waiters)
                if (ImageDownloader* d = w.Get(); d && !d->finished_) d->Download();
    }
}

}  // namespace ludo
