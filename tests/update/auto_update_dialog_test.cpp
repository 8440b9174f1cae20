// The self-update dialog against a real web server on 127.0.0.1: a valid package is written and
// handed over, every bad one is deleted and never handed over, the progress text, and the
// buttons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UpdateFixture.h"
#include "app/AnimationController.h"
#include "app/LoaderDialogController.h"
#include "core/crypto/PackageSignature.h"
#include "platform/screens/ScreenManager.h"
#include "platform/ui/Tree.h"

namespace ludo {
namespace {

using State = DialogAutoUpdateController::UpdateState;
using testing::DevelopmentPrivateKey;
using testing::SamplePayload;
using testing::TempFolder;
using UpdateDialog = testing::UpdateFixture;

constexpr std::string_view kDialog = "DialogAutoUpdate";

// The older file and the visible loader are put in place first, so the later checks show that both
// were replaced or hidden rather than never present.
TEST_F(UpdateDialog, AValidlySignedPackageIsWrittenOverTheOldOneHandedOverAndTheAppQuits) {
    const std::string package = SignPackage(SamplePayload(200000), DevelopmentPrivateKey()).value();
    Serve(200, package);
    const auto file = DialogAutoUpdateController::PackagePath();
    EXPECT_EQ(file, data_.Path() / "data" / "LudoVelmoraPro.apk");
    TempFolder::Write(file, "an older package");
    dialogs_->ShowLoader("Loading");

    dialog_->InitDialog(Offer());
    EXPECT_FALSE(IsShown("LoaderDialog")) << "opening the dialog hides the loader";
    ASSERT_TRUE(RunUntil([&] { return DownloadEnded(); }));

    EXPECT_EQ(dialog_->State(), State::HandedOver);
    EXPECT_TRUE(IsShown(kDialog));
    EXPECT_EQ(dialog_->TxtVersion()->Content(), "Current Version: 1.0");
    EXPECT_EQ(dialog_->TxtDescription()->Content(), "Updating your app for better performance!");
    EXPECT_EQ(dialog_->TxtProgress()->Content(), "Complete: 100 %");
    EXPECT_FLOAT_EQ(dialog_->Progress()->FillAmount(), 1);
    EXPECT_EQ(TempFolder::Read(file), package);
    // One matching element also proves that a single request reached the server.
    EXPECT_THAT(UserAgents(), ::testing::ElementsAre(std::string(DialogAutoUpdateController::kUserAgent)));

    // Asserted rather than expected, because the next line indexes the first request.
    ASSERT_EQ(installer_->Requests().size(), 1u);
    const auto& request = installer_->Requests()[0];
    EXPECT_EQ(request.packagePath, file.string());
    EXPECT_EQ(request.intent.path, InstallPath::FileProvider) << "the default profile is API-33";
    EXPECT_EQ(request.intent.data, "content://com.velmora.ludo.fileprovider/update/LudoVelmoraPro.apk");
    EXPECT_TRUE(Logged("would install " + file.string()));
    EXPECT_TRUE(rt_.screens.QuitRequested());
}

// The profile is changed before InitDialog so that the hand-over sees level 23, the highest level
// that still gets the direct path.
TEST_F(UpdateDialog, AnOldPhoneGetsTheDirectInstallerPath) {
    DeviceProfile profile = Device::Profile();
    profile.OperatingSystem = "Android OS 6.0 / API-23";
    Device::SetProfile(profile);
    Serve(200, SignPackage(SamplePayload(1000), DevelopmentPrivateKey()).value());
    dialog_->InitDialog(Offer());
    ASSERT_TRUE(RunUntil([&] { return DownloadEnded(); }));
    ASSERT_EQ(installer_->Requests().size(), 1u);
    EXPECT_EQ(installer_->Requests()[0].intent.path, InstallPath::Direct);
    EXPECT_EQ(installer_->Requests()[0].intent.data, "file://" + DialogAutoUpdateController::PackagePath().string());
}

// One row of the refusal table. The body callback receives both the valid package and the bare
// payload, so a row can damage the first or send the second unsigned. Rows that give no path use
// the default one.
struct Refused {
    const char* name;
    int status;
    std::function<std::string(const std::string& good, const std::string& payload)> body;
    const char* path = "/download/ludo.apk";
};

TEST_F(UpdateDialog, EveryBadDownloadIsDeletedAndNeverHandedOver) {
    const std::string payload = SamplePayload(50000);
    const std::string good = SignPackage(payload, DevelopmentPrivateKey()).value();
    // Correctly signed, but with a key generated on the spot, so the publisher is the only thing
    // wrong with it.
    const std::string foreign = SignPackage(payload, GeneratePackageSigningKey().value().privateKeyPem).value();
    const Refused cases[] = {
        {"a tampered byte", 200,
         [](auto& g, auto&) {
             std::string t = g;
             // XOR with a non-zero mask is certain to change the byte, whatever the sample payload
             // holds there, and the length stays the same.
             t[777] ^= 0x20;
             return t;
         }},
        {"a truncated file", 200, [](auto& g, auto&) { return g.substr(0, g.size() / 2); }},
        {"an empty body", 200, [](auto&, auto&) { return std::string(); }},
        {"another publisher's key", 200, [&](auto&, auto&) { return foreign; }},
        {"no signature", 200, [](auto&, auto& p) { return p; }},
        {"an HTTP error carrying a valid package", 500, [](auto& g, auto&) { return g; }},
        {"a missing file", 200, [](auto& g, auto&) { return g; }, "/nothing/here.apk"},
    };
    const auto file = DialogAutoUpdateController::PackagePath();
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        // A leftover is planted in every round, so the file's absence afterwards means it was
        // deleted, even in rows where the server delivers no usable body.
        TempFolder::Write(file, "left by an earlier attempt");
        Serve(c.status, c.body(good, payload));
        // Without this, the refusal logged by an earlier row would satisfy the log check of the
        // current one.
        log_.clear();
        dialog_->InitDialog(Offer(c.path));
        ASSERT_TRUE(RunUntil([&] { return DownloadEnded(); }));
        EXPECT_EQ(dialog_->State(), State::Refused);
        EXPECT_FALSE(std::filesystem::exists(file));
        // The installer's record is not reset between rows, so this covers the rounds before it as
        // well.
        EXPECT_TRUE(installer_->Requests().empty());
        EXPECT_FALSE(rt_.screens.QuitRequested());
        EXPECT_TRUE(IsShown(kDialog)) << "failures are logged only; the dialog stays";
        EXPECT_TRUE(Logged("update: package refused"));
    }
}

TEST_F(UpdateDialog, AFolderThatCannotBeWrittenOrAnInstallerThatCannotStartLeavesTheAppRunning) {
    Serve(200, SignPackage(SamplePayload(1000), DevelopmentPrivateKey()).value());
    // The package is valid in both rows, which is why the outcome is Failed and not Refused. The
    // first row puts a regular file where the data folder has to be created; the second lets the
    // download succeed and stops the installer from starting. The log is not cleared between them,
    // but each row looks for its own text.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"cannot create", [&] { TempFolder::Write(data_ / "data", "a file where the folder goes"); }},
        {"the installer did not start", [&] { installer_->SetStartFailure("no activity for the intent"); }},
    };
    for (const auto& [logged, breakIt] : cases) {
        SCOPED_TRACE(logged);
        breakIt();
        dialog_->InitDialog(Offer());
        ASSERT_TRUE(RunUntil([&] { return DownloadEnded(); }));
        EXPECT_EQ(dialog_->State(), State::Failed);
        EXPECT_TRUE(Logged(logged));
        EXPECT_TRUE(installer_->Requests().empty());
        EXPECT_FALSE(rt_.screens.QuitRequested());
        EXPECT_TRUE(IsShown(kDialog));
        // Clears the blocking file, otherwise the second round would fail on the folder again and
        // never get as far as the installer.
        std::filesystem::remove_all(data_ / "data");
    }
}

// Calls Install directly, without the dialog, on an intact package signed by a different key. The
// refusal therefore comes from the installer's own check.
TEST_F(UpdateDialog, TheInstallerChecksThePackageAgainWhateverItIsHanded) {
    const auto file = data_ / "foreign.apk";
    TempFolder::Write(file, SignPackage(SamplePayload(1000), GeneratePackageSigningKey()->privateKeyPem).value());
    auto installed = installer_->Install(file);
    ASSERT_FALSE(installed.ok());
    EXPECT_THAT(installed.error(), ::testing::HasSubstr("another key"));
    EXPECT_TRUE(installer_->Requests().empty());
    EXPECT_TRUE(Logged("installer: refused"));
}

// Only exact ties go to the even neighbour: 12.5 gives 12 and 13.5 gives 14, while 12.4999 and
// 12.5001 round to the nearest whole number as usual.
TEST(UpdateProgress, HalfPercentsAreRoundedToTheEvenNeighbour) {
    const std::pair<double, const char*> cases[] = {
        {0, "Complete: 0 %"},     {0.5, "Complete: 0 %"},     {1.5, "Complete: 2 %"},
        {12.5, "Complete: 12 %"}, {13.5, "Complete: 14 %"},   {12.4999, "Complete: 12 %"},
        {12.5001, "Complete: 13 %"}, {99.5, "Complete: 100 %"}, {100, "Complete: 100 %"},
    };
    for (auto [percent, text] : cases) EXPECT_EQ(DialogAutoUpdateController::FormatProgress(percent), text) << percent;
    // The dialog computes received × 100 ÷ total, which is exact for these byte counts.
    EXPECT_EQ(DialogAutoUpdateController::FormatProgress(1 * 100.0 / 8), "Complete: 12 %");
    // 2700 ÷ 200 is exactly 13.5, a tie whose even neighbour is 14; the 100 ÷ 8 above is 12.5 and
    // goes down to 12.
    EXPECT_EQ(DialogAutoUpdateController::FormatProgress(27 * 100.0 / 200), "Complete: 14 %");
}

TEST_F(UpdateDialog, UpdateNowDuringTheDownloadStartsASecondOneAndCannotBePressedAgain) {
    dialog_->InitDialog(Offer("/held/ludo.apk"));
    // Waits for the request to be held at the server as well as for the dialog, so the tap below
    // is certain to fall inside a running download.
    ASSERT_TRUE(RunUntil([&] { return HeldCount() == 1 && IsShown(kDialog); }));
    rt_.engine.Advance(AnimationController::Speed);
    EXPECT_EQ(dialog_->TxtProgress()->Content(), "Complete: 0 %");

    ASSERT_TRUE(ui::Tap("DialogAutoUpdate/MainPanel/BtnUpdateNow"));
    EXPECT_TRUE(ClickPlayed());
    EXPECT_FALSE(dialog_->BtnUpdateNow()->Interactable());
    // Tap returns false here because the first press left the button not interactable.
    EXPECT_FALSE(ui::Tap("DialogAutoUpdate/MainPanel/BtnUpdateNow"));
    ASSERT_TRUE(RunUntil([&] { return HeldCount() == 2; })) << "the second request reaches the server";
    EXPECT_EQ(dialog_->DownloadCount(), 2);

    ReleaseHeld({200, SignPackage(SamplePayload(4000), DevelopmentPrivateKey()).value()});
    ASSERT_TRUE(RunUntil([&] { return DownloadEnded(); }));
    EXPECT_EQ(dialog_->State(), State::HandedOver);
    // Two downloads were started, yet only one package may reach the installer.
    EXPECT_EQ(installer_->Requests().size(), 1u) << "the restarted download replaced the first one";
}

TEST_F(UpdateDialog, CloseHidesTheDialogAndAbandonsTheUpdateWhileTheShadeDoesNothing) {
    dialog_->InitDialog(Offer("/held/ludo.apk"));
    ASSERT_TRUE(RunUntil([&] { return HeldCount() == 1 && IsShown(kDialog); }));
    rt_.engine.Advance(AnimationController::Speed);

    // The tap itself succeeds, so the checks below show that the button was hit and had no effect,
    // not that it was missed. The engine then advances to give any wrongly started hiding time to
    // show.
    ASSERT_TRUE(ui::Tap("DialogAutoUpdate/BtnOff"));
    rt_.engine.Advance(1);
    EXPECT_TRUE(IsShown(kDialog));
    EXPECT_TRUE(audio_->Journal().empty()) << "the area around the panel plays no click";
    EXPECT_EQ(dialog_->State(), State::Downloading);

    ASSERT_TRUE(ui::Tap("DialogAutoUpdate/MainPanel/BtnClose"));
    EXPECT_TRUE(ClickPlayed());
    // The state becomes Idle as soon as the button is tapped, while the dialog disappears only
    // after its animation; hence the advance slightly beyond Speed before visibility is checked.
    EXPECT_EQ(dialog_->State(), State::Idle);
    rt_.engine.Advance(AnimationController::Speed + 0.1);
    EXPECT_FALSE(IsShown(kDialog));
    EXPECT_EQ(dialog_->DownloadCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(DialogAutoUpdateController::PackagePath()));
    EXPECT_TRUE(installer_->Requests().empty());
}

}  // namespace
}  // namespace ludo
