/*
 * Checks a package's signature, describes the Android intent that would install it, and records
 * that intent instead of starting it. Install ties the steps together: it verifies the file, reads
 * the SDK level out of the device profile's text, builds the intent for that level and keeps the
 * request. The installer in use sits in one process-wide slot, filled on demand.
 */
#include "platform/device/PackageInstaller.h"

#include <cctype>

#include "core/crypto/PackageSignature.h"
#include "platform/device/Device.h"
#include "platform/time/Log.h"

namespace ludo {
namespace package_installer_internal {

std::unique_ptr<PackageInstaller>& Slot() {
    static std::unique_ptr<PackageInstaller> installer;
    return installer;
}

}  // namespace package_installer_internal

// Level 23 goes direct and 24 through the provider. An unknown level, reported as 0, also goes
// direct.
InstallPath ChooseInstallPath(int sdkLevel) { return sdkLevel > 23 ? InstallPath::FileProvider : InstallPath::Direct; }

InstallIntent BuildInstallIntent(const std::filesystem::path& package, int sdkLevel, std::string_view appPackageName) {
    InstallIntent intent;
    intent.path = ChooseInstallPath(sdkLevel);
    const std::string absolute = std::filesystem::absolute(package).lexically_normal().string();
    if (intent.path == InstallPath::Direct) {
        intent.data = "file://" + absolute;
        intent.flags = {std::string(InstallIntent::kFlagNewTask)};
        intent.classPackage = std::string(InstallIntent::kInstallerPackage);
        intent.className = std::string(InstallIntent::kInstallerActivity);
    } else {
        intent.authority = std::string(appPackageName) + ".fileprovider";
        intent.data = "content://" + intent.authority + "/" + std::string(InstallIntent::kProviderPathName) + "/" +
                      package.filename().string();
        intent.flags = {std::string(InstallIntent::kFlagNewTask), std::string(InstallIntent::kFlagGrantRead)};
    }
    return intent;
}

int AndroidSdkLevel(const DeviceProfile& profile) {
    const std::string& os = profile.OperatingSystem;
    const auto at = os.find("API-");
    if (at == std::string::npos) return 0;
    int level = 0;
    std::size_t i = at + 4;
    // The bound on level stops a long run of digits before it can overflow the int. "API-33" goes
    // 0, 3, 33 and ends with the text.
    for (; i < os.size() && std::isdigit(static_cast<unsigned char>(os[i])) && level < 10000; ++i)
        level = level * 10 + (os[i] - '0');
    return i == at + 4 ? 0 : level;
}

PackageInstaller& PackageInstaller::Current() {
    auto& slot = package_installer_internal::Slot();
    // Also reached after SetCurrent with a null pointer, which thus brings the default installer
    // back.
    if (!slot) slot = std::make_unique<DesktopPackageInstaller>();
    return *slot;
}

void PackageInstaller::SetCurrent(std::unique_ptr<PackageInstaller> installer) {
    // The previous installer is destroyed here, so references obtained earlier from Current must
    // not be used afterwards.
    package_installer_internal::Slot() = std::move(installer);
}

DesktopPackageInstaller::DesktopPackageInstaller(std::string publicKey)
    : publicKey_(publicKey.empty() ? std::string(kDevelopmentPackagePublicKey) : std::move(publicKey)) {}

Result<void> DesktopPackageInstaller::VerifyPackage(const std::filesystem::path& package) const {
    return VerifySignedPackageFile(package, publicKey_);
}

Result<void> DesktopPackageInstaller::Install(const std::filesystem::path& package) {
    // The system installer refuses an update from another publisher whatever the app checked.
    if (auto verified = VerifyPackage(package); !verified) {
        LogLine("installer: refused " + package.string() + ": " + verified.error());
        return verified;
    }
    // Comes after the signature check, so a badly signed package reports that error first. A
    // failed start records no request.
    if (!startFailure_.empty()) return MakeError(startFailure_);
    const DeviceProfile& profile = Device::Profile();
    Request request{package.string(), BuildInstallIntent(package, AndroidSdkLevel(profile), profile.AppIdentifier)};
    LogLine("installer: would install " + request.packagePath + " (" +
            (request.intent.path == InstallPath::FileProvider ? "file provider " : "direct ") + request.intent.data +
            ")");
    // Moved last, since the log line above still reads the request.
    requests_.push_back(std::move(request));
    return {};
}

}  // namespace ludo
