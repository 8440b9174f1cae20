/*
 * Turns the back end's reply, the installed version and the device profile into enum choices, and
 * itself shows or requests nothing. Each version comparison rests on one strict number reader,
 * whose empty result makes the test that needs it fail and lets the sequence carry on. The calls
 * follow the screen's order: the start-up decision first, then either the maintenance question or
 * the update decision.
 */
#include "screens/startup/StartupDecision.h"

#include <charconv>
#include <string>

namespace ludo {

namespace {

constexpr std::string_view kPlayStoreInstaller = "com.android.vending";

std::string_view TrimVersionText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<double> ReadVersion(std::string_view text) {
    text = TrimVersionText(text);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed, since from_chars stops quietly at the first character it
    // cannot use. "1.2.3" reads as 1.2 with ".3" left over, so it gives nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

StartupAction DecideStartup(const MaintenanceUpdateModel& reply, std::string_view installedVersion) {
    const auto installed = ReadVersion(installedVersion);
    const auto block = ReadVersion(reply.ActiveAppVersion.BlockVersion);
    // The block is tested before maintenance, so a stopped version gets no dialog. With a block
    // version of 1.5, an installed 1.6 stops and 1.5 goes on.
    if (installed && block && *installed > *block) return StartupAction::Stop;
    return reply.MaintenanceModel ? StartupAction::ShowMaintenance : StartupAction::CheckForUpdate;
}

bool MaintenanceAsksAgain(const MaintenanceUpdateModel& reply, std::string_view installedVersion,
                          const DeviceProfile& device) {
    if (!reply.MaintenanceModel || !reply.MaintenanceModel->IsForefull) return false;
    std::optional<double> newest;
    if (device.Platform == "Android") newest = ReadVersion(reply.ActiveAppVersion.UpdatedAndroidAppVersion);
    else if (device.Platform == "IPhonePlayer") newest = ReadVersion(reply.ActiveAppVersion.UpdatedIOSAppVersion);
    const auto installed = ReadVersion(installedVersion);
    // Equal versions ask again too. On a platform other than the two above, newest stays empty and
    // the answer is false.
    return installed && newest && *installed <= *newest;
}

UpdateAction DecideUpdate(const UpdateModel& update, std::string_view installedVersion, const DeviceProfile& device) {
    const auto installed = ReadVersion(installedVersion);
    const auto newest = ReadVersion(update.UpdatedAndroidAppVersion);
    if (!installed || !newest || *newest <= *installed) return UpdateAction::ConnectAndSignIn;
    if (device.Platform != "Android") return UpdateAction::ConnectAndSignIn;
    return device.InstallerName == kPlayStoreInstaller ? UpdateAction::StoreUpdate : UpdateAction::SelfUpdate;
}

std::string StoreAddress(const DeviceProfile& device) {
    return "https://play.google.com/store/apps/details?id=" + device.AppIdentifier;
}

}  // namespace ludo
