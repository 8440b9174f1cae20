// Downloads against the real ludo-server: ImageDownloader (one download per key, the cache
// without network, a corrupt file, a failed download with its error text) and the app
// manager's picture cache (GetImageFromURL in both forms).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ImageDownloader.h"
#include "platform/ui/Graphic.h"
#include "tests/pictures/PictureFixture.h"

namespace ludo::testing {
namespace {

namespace fs = std::filesystem;

// Fetches pictures from a loopback server and checks what reaches the image, the cache folder and
// the callbacks. A request built by Start writes its callbacks into the journal of a Run, and the
// test turns the loop until the end callback sets ended. ImageFromUrlTest reuses the same helpers
// for GetImageFromURL, which names its cache files after the last part of the address instead of a
// hash. StartServer has to come before Serve and ServePng, which read the server pointer.
struct DownloaderTest : PictureFixture {
    // The callbacks keep a raw pointer to this object, so a test must hold its Run until the
    // request has ended. Living on the heap, it keeps its address when Start returns the
    // unique_ptr.
    struct Run {
        ImageDownloader* downloader = nullptr;
        std::vector<std::string> journal;  // the callbacks in order
        bool ended = false;
    };

    ui::Image* NewImage(const std::string& name) {
        ui::Node* node = rt->screens.PersistentRoot()->AddChild(ui::Node::Create(name));
        return node->AddBehaviour<ui::Image>("placeholder");
    }

    std::unique_ptr<Run> Start(const std::string& url, ui::Image* image, bool cached = true, float fade = 0) {
        auto run = std::make_unique<Run>();
        Run* r = run.get();
        r->downloader = &ImageDownloader::get()
                             .load(url)
                             .into(image)
                             .setFadeTime(fade)
                             .setCached(cached)
                             .setErrorPlaceholder("error-picture")
                             .withStartAction([r] { r->journal.push_back("start"); })
                             .withDownloadedAction([r] { r->journal.push_back("downloaded"); })
                             .withLoadedAction([r] { r->journal.push_back("loaded"); })
                             .withErrorAction([r](const std::string& m) { r->journal.push_back("error: " + m); })
                             .withEndAction([r] {
                                 r->journal.push_back("end");
                                 r->ended = true;
                             });
        // Started only once the callbacks are in place, because a refused request reports its
        // error and ends inside this call.
        r->downloader->start();
        return run;
    }
};

TEST_F(DownloaderTest, twoRequestsForOneAddressMakeOneDownloadAndFillBothImages) {
    StartServer();
    const std::string url = ServePng(StoredName('a'));
    ui::Image* first = NewImage("A");
    ui::Image* second = NewImage("B");
    // The counter is static and runs on across tests, so only its growth from here says anything.
    const int before = ImageDownloader::DownloadCount();
    auto a = Start(url, first);
    auto b = Start(url, second);
    ASSERT_TRUE(RunUntil([&] { return a->ended && b->ended; }));
    EXPECT_EQ(ImageDownloader::DownloadCount(), before + 1);
    const std::string file = ImageDownloader::filePath() + ImageDownloader::UniqueHash(url);
    EXPECT_EQ(ImageDownloader::UniqueHash(url).size(), 32u);
    EXPECT_EQ(first->Sprite(), file);
    EXPECT_EQ(second->Sprite(), file);
    EXPECT_EQ(a->journal, (std::vector<std::string>{"start", "downloaded", "loaded", "end"}));
    // The second request causes no transfer of its own, yet it sees the same callbacks in the same
    // order, "downloaded" included.
    EXPECT_EQ(b->journal, a->journal);
    EXPECT_TRUE(fs::is_regular_file(file));
}

TEST_F(DownloaderTest, aPictureLoadedOnceComesFromTheCacheWithoutNetwork) {
    StartServer();
    const std::string url = ServePng(StoredName('b'), 400, 300);
    int lastPercent = -1;
    auto first = std::make_unique<Run>();
    // This chain leaves setCached out, so finding the file again further down also shows that
    // keeping pictures is the default.
    first->downloader = &ImageDownloader::get().load(url).into(NewImage("A")).setFadeTime(0)
                             .withDownloadProgressChangedAction([&](int p) { lastPercent = p; })
                             .withEndAction([r = first.get()] { r->ended = true; });
    first->downloader->start();
    ASSERT_TRUE(RunUntil([&] { return first->ended; }));
    EXPECT_EQ(lastPercent, 100);
    // With the server gone a new transfer could not succeed, so the second picture has to come
    // from the file.
    server->Stop();
    const int before = ImageDownloader::DownloadCount();
    ui::Image* image = NewImage("B");
    auto again = Start(url, image);
    ASSERT_TRUE(RunUntil([&] { return again->ended; }));
    EXPECT_EQ(ImageDownloader::DownloadCount(), before);
    EXPECT_TRUE(again->downloader->success());
    EXPECT_EQ(image->Sprite(), ImageDownloader::filePath() + ImageDownloader::UniqueHash(url));

    // Clearing: one address's file, then the whole folder.
    const std::string file = ImageDownloader::filePath() + ImageDownloader::UniqueHash(url);
    ImageDownloader::ClearCache(url);
    EXPECT_FALSE(fs::exists(file));
    ImageDownloader::ClearAllCachedFiles();
    EXPECT_FALSE(fs::exists(ImageDownloader::filePath()));
}

TEST_F(DownloaderTest, aCorruptPictureFailsAndNeverReachesTheCache) {
    StartServer();
    const std::string png = EncodePng(Gradient(64, 64)).value();
    // The server delivers half a PNG as an ordinary file: the transfer succeeds and the failure
    // comes from the picture itself.
    const std::string url = Serve(StoredName('c'), png.substr(0, png.size() / 2));
    ui::Image* image = NewImage("A");
    auto run = Start(url, image);
    ASSERT_TRUE(RunUntil([&] { return run->ended; }));
    EXPECT_FALSE(run->downloader->success());
    // After an error "downloaded" is left out, but "loaded" and "end" still run. Code that needs
    // to know the outcome must therefore ask success() and not rely on the loaded callback.
    EXPECT_EQ(run->journal, (std::vector<std::string>{"start", std::string("error: ") + ImageDownloader::kLoadFailed,
                                                      "loaded", "end"}));
    EXPECT_EQ(image->Sprite(), "error-picture");
    EXPECT_FALSE(fs::exists(ImageDownloader::filePath() + ImageDownloader::UniqueHash(url)));
    // An empty folder also rules out a partial file left under some other name.
    EXPECT_TRUE(fs::is_empty(ImageDownloader::filePath()));
}

TEST_F(DownloaderTest, aFailedDownloadReportsTheTransportError) {
    StartServer();
    const std::string url = server->BaseUrl() + "uploads/profile/" + StoredName('d');  // never stored: 404
    auto run = Start(url, NewImage("A"));
    ASSERT_TRUE(RunUntil([&] { return run->ended; }));
    // Guards the access to the second entry; an assertion stops the test here instead of reading
    // past the end.
    ASSERT_GE(run->journal.size(), 2u);
    EXPECT_EQ(run->journal[1], std::string("error: ") + ImageDownloader::kDownloadError + "HTTP 404");
    EXPECT_TRUE(fs::is_empty(ImageDownloader::filePath()));
}

TEST_F(DownloaderTest, requestsWithoutAnAddressOrTargetAreRefused) {
    struct Case {
        std::string url;
        bool target;
        std::string error;
    } cases[] = {
        {"", true, ImageDownloader::kNoUrl},
        {"not a url", true, ImageDownloader::kBadUrl},
        {"/uploads/a.png", true, ImageDownloader::kBadUrl},
        {"http://127.0.0.1:1/a.png", false, ImageDownloader::kNoTarget},
    };
    for (const auto& c : cases) {
        auto run = Start(c.url, c.target ? NewImage("A") : nullptr);
        // The loop is not run, so the refusal must arrive during start(). The error is the first
        // entry, which means the start callback does not come before it. In the last case the
        // address is well formed and only the image is null.
        EXPECT_EQ(run->journal.front(), "error: " + c.error) << c.url;
        EXPECT_TRUE(run->ended);
    }
}

TEST_F(DownloaderTest, anUncachedPictureIsDeletedAfterUseAndTheFadeEndsAtTheImagesOpacity) {
    StartServer();
    const std::string url = ServePng(StoredName('e'));
    ui::Image* image = NewImage("A");
    // Set before the request starts, so that a fade which simply ended at full opacity would be
    // noticed: the image must finish at its own 0.5.
    image->SetAlpha(0.5f);
    auto run = Start(url, image, /*cached=*/false, /*fade=*/0.3f);
    ASSERT_TRUE(RunUntil([&] { return run->ended; }));
    EXPECT_FLOAT_EQ(image->Alpha(), 0.5f);
    EXPECT_FALSE(fs::exists(ImageDownloader::filePath() + ImageDownloader::UniqueHash(url)));
    // The downloader's node goes 0.5 s after the end.
    ui::Node* node = run->downloader->GetNode();
    // The plain node pointer dangles once the node is destroyed, whereas the reference then yields
    // null. Advancing 0.6 s passes the 0.5 s delay.
    const ui::NodeRef ref(node);
    rt->engine.Advance(0.6);
    EXPECT_FALSE(ref.Get());
}

// ---- the app manager's picture cache ----

struct ImageFromUrlTest : DownloaderTest {};

TEST_F(ImageFromUrlTest, aDownloadedPictureIsKeptAsJpegAndReadBackWithoutNetwork) {
    StartServer();
    const std::string url = ServePng(StoredName('f'));
    ui::Image* image = NewImage("A");
    ApplicationManager::GetImageFromURL(url, image);
    const std::string file = ApplicationManager::CachePath + StoredName('f');
    ASSERT_TRUE(RunUntil([&] { return image->Sprite() == file; }));
    // These three bytes open a JPEG file. The cache file keeps the .png ending of the address
    // although its content was encoded again, so the ending does not tell the format.
    EXPECT_EQ(TempFolder::Read(file).substr(0, 3), std::string("\xFF\xD8\xFF"));
    server->Stop();
    ui::Image* later = NewImage("B");
    ApplicationManager::GetImageFromURL(url, later);
    // Checked without turning the loop: a picture already in the cache is set during the call
    // itself.
    EXPECT_EQ(later->Sprite(), file);
}

TEST_F(ImageFromUrlTest, failuresKeepThePictureAndTheBannerFormShowsNotFound) {
    StartServer();
    const std::string png = EncodePng(Gradient(64, 64)).value();
    // Forty bytes hold the PNG signature and the header chunk, 33 bytes together, and only the
    // start of the next chunk. The size can be read but there are no pixels to decode.
    const std::string corrupt = Serve(StoredName('1'), png.substr(0, 40));
    const std::string missing = server->BaseUrl() + "uploads/profile/" + StoredName('2');
    struct Case {
        std::string url;
        bool banner;
        std::string sprite;  // afterwards
    } cases[] = {
        {corrupt, false, "placeholder"},
        {missing, false, "placeholder"},
        {corrupt, true, "banner_notfound"},
        {missing, true, "placeholder"},
        {"", true, "banner_notfound"},
    };
    // The plain form leaves the placeholder in every failure. The banner form shows its not-found
    // picture for undecodable bytes and for an empty address, but after an HTTP 404 it runs the
    // callback and keeps the placeholder.
    for (const auto& c : cases) {
        ui::Image* image = NewImage("A");
        bool called = false;
        if (c.banner) {
            ApplicationManager::GetImageFromURL(c.url, image, [&] { called = true; });
            ASSERT_TRUE(RunUntil([&] { return called; })) << c.url;
        } else {
            ApplicationManager::GetImageFromURL(c.url, image);
            // The plain form offers no callback to wait for, so the loop runs for half a second on
            // a condition that is never met, and the false result is ignored.
            rt->engine.RunUntil([] { return false; }, 0.5);
        }
        EXPECT_EQ(image->Sprite(), c.sprite) << c.url << (c.banner ? " (banner)" : "");
    }
    EXPECT_FALSE(fs::exists(ApplicationManager::CachePath + StoredName('1')));
}

}  // namespace
}  // namespace ludo::testing
