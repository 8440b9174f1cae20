#pragma once
// StartupDecision: the start-up screen's choices on the back end's start-up reply, as plain
// functions. Versions are decimal numbers compared numerically ("1.10" reads as 1.1, below
// 1.9); a version text that does not read as a number decides nothing on its own (it blocks
// nothing and offers no update), so a damaged reply cannot stop the app.
#include <optional>
#include <string_view>

#include "core/wire/StartupRecords.h"
#include "platform/device/DeviceProfile.h"

namespace ludo {

// The number of a version text, or nothing when it is not a decimal number.
std::optional<double> ReadVersion(std::string_view text);

enum class StartupAction {
    Stop,             // the installed version is above BlockVersion: nothing more happens
    ShowMaintenance,  // the maintenance dialog, then MaintenanceAsksAgain
    CheckForUpdate,   // no maintenance: the update check with ActiveAppVersion
};
StartupAction DecideStartup(const MaintenanceUpdateModel& reply, std::string_view installedVersion);

// After "OK" on the maintenance dialog: true when the check runs again (maintenance is on and
// the installed version is not above the platform's newest), false when sign-in goes on.
bool MaintenanceAsksAgain(const MaintenanceUpdateModel& reply, std::string_view installedVersion,
                          const DeviceProfile& device);

enum class UpdateAction {
    ConnectAndSignIn,  // nothing newer (or not Android): connect to the hub and sign in
    SelfUpdate,        // Android installed outside the Play Store: the self-update dialog
    StoreUpdate,       // Android from the Play Store: the "Update" alert that opens the store
};
UpdateAction DecideUpdate(const UpdateModel& update, std::string_view installedVersion, const DeviceProfile& device);

// The Play Store's app-details page of the app.
std::string StoreAddress(const DeviceProfile& device);

}  // namespace ludo
