// The picture rules and codecs that need no network: default pictures, flags, file names,
// the upload scaling and the JPEG/Base64 form of an upload.
#include <gtest/gtest.h>

#include "app/ApplicationManager.h"
#include "core/crypto/Base64.h"
#include "tests/pictures/PictureFixture.h"

namespace ludo::testing {
namespace {

using AM = ApplicationManager;

// Pins the rules that turn picture names and addresses into resource paths or cache files, and the
// scaling and encoding of a picture for upload. Most cases are plain calls that compare a returned
// string or size. CachePath and PicturesFolder are static and are not restored here, so a test
// that depends on one sets it first.
TEST(PictureRules, theDefaultPicturePathFollowsOneRule) {
    struct Case {
        std::string name, url, expected;
    } cases[] = {
        {"", "", "default/User/"},
        {"", "http://pics/a.jpg", "http://pics/a.jpg"},
        {"3", "", "default/User/3"},
        {"3.png", "", "default/User/3"},
        {"3.png.old", "http://x", "default/User/3"},
    };
    // The name wins over the address whenever it is not empty, and is cut at its first dot:
    // "3.png.old" becomes "3", not "3.png".
    for (const auto& c : cases) EXPECT_EQ(AM::GetDefaultUserImagePath(c.name, c.url), c.expected) << c.name << "|" << c.url;
}

TEST(PictureRules, aUserPictureNameOfSixCharactersOrFewerIsADefaultPicture) {
    // "12.png" has exactly six characters and so sits on the limit. The longer values below come
    // back unchanged.
    EXPECT_EQ(AM::GetUserPicturePath("12.png"), "default/User/12");
    EXPECT_EQ(AM::GetUserPicturePath("7"), "default/User/7");
    EXPECT_EQ(AM::GetUserPicturePath("http://h/uploads/profile/a.jpg"), "http://h/uploads/profile/a.jpg");
    EXPECT_EQ(AM::GetUserPicturePath("default/User/comp_1"), "default/User/comp_1");
}

TEST(PictureRules, countryFlags) {
    EXPECT_EQ(AM::GetCountryFlag(""), "Flags/default_country");
    EXPECT_EQ(AM::GetCountryFlag("in.png"), "Flags/in");
    EXPECT_EQ(AM::GetCountryFlag("us"), "Flags/us");
    EXPECT_EQ(AM::GetCountryFlag("https://flags/in.png"), "https://flags/in.png");
}

TEST(PictureRules, fileNamesAndCacheFilesOfAddresses) {
    EXPECT_EQ(AM::GetFileName("http://h/a/b/pic.png"), "pic.png");
    EXPECT_EQ(AM::GetFileName("pic.png"), "pic.png");
    AM::CachePath = "/cache/";
    EXPECT_EQ(AM::CacheFileOf("http://h/a/pic.png"), "/cache/pic.png");
    EXPECT_EQ(AM::CacheFileOf("http://h/a/pic"), "/cache/pic.jpg");
    // A name that would leave the folder is replaced by the address's hash.
    for (const std::string address : {"http://h/a/..", "http://h/a/", "http://h/a/."}) {
        const std::string file = AM::CacheFileOf(address);
        EXPECT_EQ(file.rfind("/cache/", 0), 0u) << address;
        EXPECT_EQ(file.find(".."), std::string::npos) << address;
        // The folder, 32 characters of hash and four for an ending such as .jpg: 7 + 32 + 4 = 43.
        EXPECT_EQ(file.size(), std::string("/cache/").size() + 32 + 4) << address;
    }
}

TEST(PictureRules, builtInPicturesAreFoundOnlyInsideThePicturesFolder) {
    TempFolder pictures;
    TempFolder::Write(pictures / "Flags/in.svg", "<svg width='10' height='10'/>");
    AM::PicturesFolder = pictures.Path().string();
    EXPECT_EQ(AM::GetDefaultImage("Flags/in"), "Flags/in");
    // The lookup ignores case, but the result keeps the caller's spelling and not that of the
    // file.
    EXPECT_EQ(AM::GetDefaultImage("flags/IN"), "flags/IN");
    EXPECT_EQ(AM::GetDefaultImage("Flags/xx"), "");
    // This path climbs out of the folder and back in, and the next one is absolute. Both name a
    // file that exists, yet both are refused.
    EXPECT_EQ(AM::GetDefaultImage("../" + pictures.Path().filename().string() + "/Flags/in.svg"), "");
    EXPECT_EQ(AM::GetDefaultImage((pictures / "Flags/in.svg").string()), "");
}

TEST(PictureRules, aThousandByTwoThousandPictureScalesTo240By480) {
    // The height becomes 480 and the width keeps the proportion: 1000 * 480 / 2000 = 240. For the
    // 333 by 1000 picture below the result is 159.84, cut to 159.
    const Picture big = Gradient(1000, 2000);
    const Picture small = AM::ScaleTexture(big);
    ASSERT_EQ(small.width, 240);
    ASSERT_EQ(small.height, 480);
    // Bilinear: the corners keep the corner colours, the middle is the middle of the gradient.
    EXPECT_EQ(small.Pixel(0, 0) >> 8, 0x000080u);
    // Red is the top byte and green the next. At column 120 of 0 to 239 red is about 120 * 255 /
    // 239 = 128, and row 240 of 0 to 479 gives green nearly the same; the tolerance of 2 absorbs
    // rounding.
    const uint32_t mid = small.Pixel(120, 240);
    EXPECT_NEAR(static_cast<int>(mid >> 24), 128, 2);
    EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 128, 2);
    // The width is rounded down.
    EXPECT_EQ(AM::ScaleTexture(Gradient(333, 1000)).width, 159);
    // An empty picture has no height to take a proportion from, so it must come back empty.
    EXPECT_TRUE(AM::ScaleTexture(Picture{}).Empty());
}

TEST(PictureRules, anUploadIsJpegInBase64AndDecodesBack) {
    const Picture scaled = AM::ScaleTexture(Gradient(300, 600));
    auto jpeg = EncodeJpeg(scaled);
    ASSERT_TRUE(jpeg.ok());
    EXPECT_EQ(jpeg->substr(0, 3), std::string("\xFF\xD8\xFF"));
    // Only the size is compared after the round trip, because JPEG does not keep pixel values
    // exactly.
    auto back = DecodePicture(Base64Decode(Base64Encode(*jpeg)).value());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->width, 240);
    EXPECT_EQ(back->height, 480);
}

TEST(PictureRules, bytesThatAreNoPictureDoNotDecode) {
    const std::string png = EncodePng(Gradient(8, 8)).value();
    // The last entry starts with a complete PNG signature, so recognising the format is not enough
    // for success. Its length of 8 is given explicitly.
    for (const std::string bad : {std::string(), std::string("hello"), png.substr(0, png.size() / 2),
                                  std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x')})
        EXPECT_FALSE(DecodePicture(bad).ok()) << bad.size();
}

}  // namespace
}  // namespace ludo::testing
