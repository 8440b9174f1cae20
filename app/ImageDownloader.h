#pragma once
// ImageDownloader: one picture download into one image, with its own cache folder
// (<persistent data>/ImageDownloader/, files named by the MD5 of the address), progress, a fade,
// placeholders and callbacks. Built with a chain and started:
//
//   ImageDownloader::get().load(url).into(image).setFadeTime(0).setCached(true).start();
//
// get() makes the downloader on a new node "ImageDownloader" under the persistent root; it
// destroys itself 0.5 s after it finished. Two downloaders of the same address at once make one
// download: the later one waits for the first and then loads the same file. A download that
// fails, or whose bytes are no picture, never reaches the cache. Not for built-in pictures (see
// ApplicationManager::GetImageFromURL). Main thread only; the callbacks run on it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class ImageDownloader final : public ui::Behaviour {
public:
    enum class RendererType { none = 0, uiImage = 1, renderer = 2 };

    // Error texts.
    static constexpr const char* kNoUrl = "Url has not been set. Use 'load' funtion to set image url.";
    static constexpr const char* kBadUrl = "Url is not correct.";
    static constexpr const char* kNoTarget = "Target has not been set. Use 'into' function to set target component.";
    static constexpr const char* kDownloadError = "Error while downloading the image : ";
    static constexpr const char* kLoadFailed = "Loading image file has been failed.";

    // A new downloader on its own node under the persistent root (the screen manager's).
    static ImageDownloader& get();

    ImageDownloader& load(std::string url);
    ImageDownloader& into(ui::Image* image);
    ImageDownloader& setFadeTime(float seconds);
    ImageDownloader& setCached(bool cached);
    ImageDownloader& setEnableLog(bool enableLog);
    ImageDownloader& setLoadingPlaceholder(std::string sprite);
    ImageDownloader& setErrorPlaceholder(std::string sprite);
    ImageDownloader& withStartAction(std::function<void()> action);
    ImageDownloader& withDownloadedAction(std::function<void()> action);
    ImageDownloader& withDownloadProgressChangedAction(std::function<void(int percent)> action);
    ImageDownloader& withLoadedAction(std::function<void()> action);
    ImageDownloader& withErrorAction(std::function<void(const std::string& message)> action);
    ImageDownloader& withEndAction(std::function<void()> action);
    void start();

    // The cache folder: <persistent data>/ImageDownloader/.
    static std::string filePath();
    // The cache key of an address: MD5 of its bytes, 32 upper-case hex digits.
    static std::string UniqueHash(const std::string& url);
    // Deletes the cached file of that address / the whole cache folder.
    static void ClearCache(const std::string& url);
    static void ClearAllCachedFiles();
    // Downloads started by this process (attached waiters do not count); for tests.
    static int DownloadCount();

    // --- state ---
    const std::string& url() const { return url_; }
    const std::string& uniqueHash() const { return uniqueHash_; }
    int progress() const { return progress_; }
    bool success() const { return success_; }
    bool finished() const { return finished_; }

    ImageDownloader() = default;
    ~ImageDownloader() override;

protected:
    void OnDestroy() override;

private:
    void Download();
    void Downloaded(const std::string& error);
    void LoadFile();
    void Error(const std::string& message);
    void Finish();
    std::string CacheFile() const { return filePath() + uniqueHash_; }
    void Log(const std::string& text) const;

    std::string url_;
    ui::Ref<ui::Image> target_;
    RendererType rendererType_ = RendererType::none;
    float fadeTime_ = 1;
    bool cached_ = true;
    bool enableLog_ = false;
    std::string loadingPlaceholder_;
    std::string errorPlaceholder_;
    std::function<void()> onStartAction_;
    std::function<void()> onDownloadedAction_;
    std::function<void(int)> onDownloadProgressChange_;
    std::function<void()> onLoadedAction_;
    std::function<void(const std::string&)> onErrorAction_;
    std::function<void()> onEndAction_;
    std::string uniqueHash_;
    int progress_ = 0;
    bool success_ = false;
    bool finished_ = false;
    bool started_ = false;
    HttpClient::RequestId request_ = 0;
    bool registered_ = false;
};

}  // namespace ludo
