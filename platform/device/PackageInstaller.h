#pragma once
// PackageInstaller: the hand-over of a downloaded installation package to the system installer,
// and the check that a package comes from the running app's publisher.
//
// On Android the app compares the package's signing certificate with its own, then starts the
// installer with an ACTION_VIEW intent: above SDK 23 through the app's file provider (a content
// address the installer may read), at 23 and below with the file's own address and the system
// installer's activity named. BuildInstallIntent keeps that decision; the intent it describes is
// what an Android implementation of this interface starts.
//
// The desktop stand-in (DesktopPackageInstaller) plays both parts: "the running app's
// certificate" is an Ed25519 publisher key (a setting; the development key by default), a
// package is accepted only with a valid signature block from that key (core/crypto/
// PackageSignature.h), and Install checks it again, builds the intent for the device profile's
// SDK level, logs "would install <path>" and records the request instead of launching anything.
//
// Process-wide Current() installer; main thread only.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "platform/device/DeviceProfile.h"

namespace ludo {

enum class InstallPath { Direct, FileProvider };

// The ACTION_VIEW intent that hands a package to the Android installer.
struct InstallIntent {
    static constexpr std::string_view kActionView = "android.intent.action.VIEW";
    static constexpr std::string_view kPackageArchiveType = "application/vnd.android.package-archive";
    static constexpr std::string_view kFlagNewTask = "FLAG_ACTIVITY_NEW_TASK";
    static constexpr std::string_view kFlagGrantRead = "FLAG_GRANT_READ_URI_PERMISSION";
    static constexpr std::string_view kInstallerPackage = "com.android.packageinstaller";
    static constexpr std::string_view kInstallerActivity = "com.android.packageinstaller.PackageInstallerActivity";
    // The file provider's path name for the package folder (the manifest's provider paths).
    static constexpr std::string_view kProviderPathName = "update";

    InstallPath path = InstallPath::FileProvider;
    std::string action = std::string(kActionView);
    std::string data;  // "file:///…" (direct) or "content://<package>.fileprovider/update/<file>"
    std::string type = std::string(kPackageArchiveType);
    std::vector<std::string> flags;
    std::string authority;       // file provider: the app's package name + ".fileprovider"
    std::string classPackage;    // direct: the installer's package and activity
    std::string className;
};

// The file-provider path above SDK 23, the direct path at 23 and below.
InstallPath ChooseInstallPath(int sdkLevel);
InstallIntent BuildInstallIntent(const std::filesystem::path& package, int sdkLevel, std::string_view appPackageName);
// The SDK level in the profile's operating system text ("Android OS 13 / API-33" -> 33); 0 when
// it names none.
int AndroidSdkLevel(const DeviceProfile& profile);

class PackageInstaller {
public:
    virtual ~PackageInstaller() = default;

    // Ok only when the package is signed by the running app's publisher; the error says why not.
    virtual Result<void> VerifyPackage(const std::filesystem::path& package) const = 0;
    // Starts the system installer for the package; ok when it was started.
    virtual Result<void> Install(const std::filesystem::path& package) = 0;

    // The installer the app uses (the desktop stand-in with the development key until set).
    static PackageInstaller& Current();
    static void SetCurrent(std::unique_ptr<PackageInstaller> installer);
};

class DesktopPackageInstaller final : public PackageInstaller {
public:
    struct Request {
        std::string packagePath;
        InstallIntent intent;
    };

    // `publicKey`: the publisher key of the running app, PEM or 64 hex digits (see
    // ResolvePackagePublicKey); a key that does not parse refuses every package.
    explicit DesktopPackageInstaller(std::string publicKey = {});

    Result<void> VerifyPackage(const std::filesystem::path& package) const override;
    // Verifies again, then logs and records the request; nothing is launched.
    Result<void> Install(const std::filesystem::path& package) override;

    // Every request that would have started the installer, in order.
    const std::vector<Request>& Requests() const { return requests_; }
    // A non-empty error makes Install fail with it (an installer that cannot be started).
    void SetStartFailure(std::string error) { startFailure_ = std::move(error); }

private:
    std::string publicKey_;
    std::string startFailure_;
    std::vector<Request> requests_;
};

}  // namespace ludo
