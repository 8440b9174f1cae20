// The played phone: profile, stable identifier, command line, folders, stand-ins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo {
namespace {

using testing::TempFolder;

// Exercises the static Device that plays the phone: its identifier, folders, profile, reachability
// and recorded native requests. Each test starts from a reset Device whose data folder lies in a
// temporary folder, and TearDown resets it again so that nothing leaks into other tests. Apply
// feeds a command line to Device, after which the tests read the outcome through its getters.
struct DeviceFixture : ::testing::Test {
    TempFolder folder;
    void SetUp() override {
        Device::Reset();
        Device::SetPersistentDataPath(folder / "data");
    }
    void TearDown() override { Device::Reset(); }
    // Puts the program name in front, as a real argument list has it, which is why the list is
    // taken by value. Only pointers are copied, so the strings behind them must live until the
    // call returns.
    static Result<void> Apply(std::vector<const char*> args) {
        args.insert(args.begin(), "ludo");
        return Device::ApplyCommandLine(static_cast<int>(args.size()), args.data());
    }
};

TEST_F(DeviceFixture, TheIdentifierIsMadeOnceAndStaysTheSameForItsDataFolder) {
    std::string first = Device::UniqueIdentifier();
    EXPECT_EQ(first.size(), 32u);
    // Reset drops what is held in memory, so the equal identifier below must have been read back
    // from the data folder.
    Device::Reset();  // a later run of the app
    Device::SetPersistentDataPath(folder / "data");
    EXPECT_EQ(Device::UniqueIdentifier(), first);

    Device::SetPersistentDataPath(folder / "other");
    EXPECT_NE(Device::UniqueIdentifier(), first);

    DeviceProfile profile;
    profile.DeviceUniqueIdentifier = "from-the-profile";
    // An identifier in the profile wins over the one already made for the current data folder.
    Device::SetProfile(profile);
    EXPECT_EQ(Device::UniqueIdentifier(), "from-the-profile");
}

TEST_F(DeviceFixture, ADamagedIdentifierFileIsKeptAsideAndANewIdentifierMade) {
    std::filesystem::create_directories(folder / "data");
    TempFolder::Write(folder / "data" / "device_id", "??");
    std::string id = Device::UniqueIdentifier();
    EXPECT_EQ(id.size(), 32u);
    // The unusable content is moved to a file of its own instead of being overwritten, while the
    // caller still gets a full identifier of 32 characters.
    EXPECT_EQ(TempFolder::Read(folder / "data" / "device_id.corrupt"), "??");
}

TEST_F(DeviceFixture, TheCommandLineSetsFoldersNetworkAndProfile) {
    TempFolder::Write(folder / "tablet.json", R"({"Platform":"IPhonePlayer","IsHandheld":false,"ScreenWidth":1536})");
    auto data = (folder / "d2").string();
    auto profile = "--device-profile=" + (folder / "tablet.json").string();
    // Covers both spellings, a value in the next argument and one joined by an equals sign.
    // --server is no option of the device and must be passed over, since other code reads the same
    // command line.
    ASSERT_TRUE(Apply({"--data-dir", data.c_str(), "--no-network", profile.c_str(), "--server", "x"}).ok());
    EXPECT_EQ(Device::PersistentDataPath(), folder / "d2");
    // No cache folder was given: it follows from the data folder, and is created as well.
    EXPECT_EQ(Device::TemporaryCachePath(), folder / "d2" / "cache");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "d2" / "cache"));
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::NotReachable);
    EXPECT_EQ(Device::Profile().Platform, "IPhonePlayer");
    EXPECT_FALSE(Device::Profile().IsHandheld);
    EXPECT_EQ(Device::Profile().ScreenWidth, 1536);
    EXPECT_EQ(Device::Profile().ScreenHeight, 2340);  // missing keys keep the default
}

TEST_F(DeviceFixture, ABadCommandLineIsAnErrorAndChangesNothing) {
    TempFolder::Write(folder / "bad.json", R"({"ScreenWidth":"wide"})");
    auto bad = (folder / "bad.json").string();
    // In the third case a valid --no-network precedes a profile whose width is text. Reachability
    // must stay as it was, so a later error also undoes or holds back earlier options. The other
    // cases are a missing value, an empty value and a profile file that does not exist.
    const std::vector<std::vector<const char*>> cases = {
        {"--data-dir"},
        {"--data-dir="},
        {"--no-network", "--device-profile", bad.c_str()},
        {"--device-profile", "/nonexistent/profile.json"},
    };
    for (const auto& args : cases) {
        EXPECT_FALSE(Apply(args).ok());
        EXPECT_EQ(Device::PersistentDataPath(), folder / "data");
        EXPECT_NE(Device::InternetReachability(), NetworkReachability::NotReachable);
        EXPECT_EQ(Device::Profile().Platform, "Android");
    }
}

TEST_F(DeviceFixture, AReachabilityProbeWinsOverTheSetValue) {
    // The set value and the probe disagree on purpose, so the answer shows which of them was used.
    Device::SetReachable(false);
    Device::SetReachabilityProbe([] { return NetworkReachability::ReachableViaCarrierDataNetwork; });
    EXPECT_EQ(Device::InternetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

TEST_F(DeviceFixture, NativeStandInsRecordEachRequest) {
    Device::OpenURL("https://example.invalid/page");
    // The strings fill the item's fields in order; the last one is the text read back below.
    Device::Share({"/tmp/capture.png", "Let's Play Ludo", "code ABC"});
    Device::Vibrate();
    Device::Vibrate();
    EXPECT_EQ(Device::OpenedUrls(), std::vector<std::string>{"https://example.invalid/page"});
    ASSERT_EQ(Device::SharedItems().size(), 1u);
    EXPECT_EQ(Device::SharedItems()[0].text, "code ABC");
    EXPECT_EQ(Device::VibrationCount(), 2);
}

}  // namespace
}  // namespace ludo
