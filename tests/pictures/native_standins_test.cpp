// The desktop stand-ins of the image picker, the in-app browser and the screen capture.
#include <gtest/gtest.h>

#include "app/ImagePicker.h"
#include "core/crypto/Base64.h"
#include "platform/device/NativeStandIns.h"
#include "tests/pictures/PictureFixture.h"

namespace ludo::testing {
namespace {

struct StandInTest : PictureFixture {
    void SetUp() override {
        PictureFixture::SetUp();
        ImagePickerStandIn::Reset();
        WebView::Reset();
        ScreenCapture::Reset();
    }
    struct Answers {
        std::vector<std::string> journal;
    };
    Answers Pick() {
        Answers a;
        ImagePicker::pickImage(
            UploadType::PAN_CARD, [&a](UploadType t) { a.journal.push_back("type " + std::to_string(int(t))); },
            [&a](const std::string& path) { a.journal.push_back("path " + path); },
            [&a](const std::string& why) { a.journal.push_back("failed " + why); },
            [&a](const Picture& p) { a.journal.push_back("picture " + std::to_string(p.width)); }, "Pick Image",
            "imagePiker", 1024);
        // These steps let the loop deliver its answers without moving the clock. The callbacks
        // hold a reference to the local journal, so they have to run before it is returned.
        rt->engine.Advance(0);
        rt->engine.Advance(0);
        return a;
    }
};

TEST_F(StandInTest, thePickerReturnsTheConfiguredFileOrIsCancelled) {
    const auto file = folder / "me.png";
    TempFolder::Write(file, EncodePng(Gradient(4, 4)).value());
    ImagePickerStandIn::SetPickFile(file);
    // The type is reported first, then the path. The picture callback is set too, and would have
    // added "picture 4", but a picked file is reported by its path alone.
    EXPECT_EQ(Pick().journal, (std::vector<std::string>{"type 0", "path " + file.string()}));
    ASSERT_EQ(ImagePickerStandIn::Requests().size(), 1u);
    EXPECT_EQ(ImagePickerStandIn::Requests()[0].title, "Pick Image");
    EXPECT_EQ(ImagePickerStandIn::Requests()[0].maxSize, 1024);

    // An empty path plays a cancelled dialog: the type is still reported before the failure.
    ImagePickerStandIn::SetPickFile({});
    EXPECT_EQ(Pick().journal, (std::vector<std::string>{"type 0", std::string("failed ") + ImagePickerStandIn::kCancelled}));
    ImagePickerStandIn::SetPickFile(folder / "gone.png");
    EXPECT_EQ(Pick().journal.back().rfind("failed no such file", 0), 0u);
}

TEST_F(StandInTest, aWebPictureMustBeAPngDataUrl) {
    std::vector<std::string> journal;
    ImagePicker::pickImage(
        UploadType::PROFILE, {}, {}, [&](const std::string& why) { journal.push_back(why); },
        [&](const Picture& p) { journal.push_back(std::to_string(p.width) + "x" + std::to_string(p.height)); }, "", "", 0);
    // One pickImage call serves all three answers, since its callbacks stay registered. The last
    // has the right prefix and valid Base64, so it fails only when the bytes are decoded.
    ImagePicker::OnWebComplete("data:image/png;base64," + Base64Encode(EncodePng(Gradient(3, 2)).value()));
    ImagePicker::OnWebComplete("data:image/jpeg;base64,AAAA");
    ImagePicker::OnWebComplete("data:image/png;base64," + Base64Encode("not a picture"));
    EXPECT_EQ(journal, (std::vector<std::string>{"3x2", ImagePicker::kNotAPngDataUrl, ImagePicker::kCannotDecode}));
}

TEST_F(StandInTest, theBrowserOpensInTheSystemBrowserAndItsCloseRunsTheContinuation) {
    int closed = 0;
    WebView::Open("http://127.0.0.1:9/user/ledger/?userid=7", "Ledger", [&] { ++closed; });
    EXPECT_TRUE(WebView::IsOpen());
    EXPECT_EQ(WebView::Current().title, "Ledger");
    EXPECT_EQ(Device::OpenedUrls().back(), "http://127.0.0.1:9/user/ledger/?userid=7");
    EXPECT_TRUE(WebView::Close());
    EXPECT_EQ(closed, 1);
    // A second close finds no page and returns false, and the count checked further down is still
    // 1.
    EXPECT_FALSE(WebView::Close());
    // Stop (the dialog hidden another way) ends the page without the continuation.
    WebView::Open("http://a/", "A", [&] { ++closed; });
    WebView::Stop();
    EXPECT_FALSE(WebView::IsOpen());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(WebView::Opened().size(), 2u);
}

TEST_F(StandInTest, aCaptureNeedsAScreenAndUsesTheWindowsCapturer) {
    EXPECT_FALSE(ScreenCapture::CaptureToPng(folder / "x.png").ok());
    std::filesystem::path written;
    ScreenCapture::SetCapturer([&](const std::filesystem::path& f) -> Result<void> {
        written = f;
        return {};
    });
    ASSERT_TRUE(ScreenCapture::CaptureToPng(folder / "x.png").ok());
    EXPECT_EQ(written, folder / "x.png");
    // Two captures were asked for, but the one refused for want of a capturer is not counted.
    EXPECT_EQ(ScreenCapture::CaptureCount(), 1);
}

}  // namespace
}  // namespace ludo::testing
