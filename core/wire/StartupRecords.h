#pragma once
// The start-up check's reply data ("/api/authorize"): maintenance, the published app versions
// and the screen scale ratio.
#include <optional>
#include <string>

#include "core/json/Json.h"

namespace ludo {

// A maintenance window. `IsForefull` (sic, the back end's name) means maintenance is on.
struct MaintenanceModel {
    bool IsForefull = false;
    std::string Msg;
    double AndroidVersion = 0;
    double IosVersion = 0;
    std::string StartDate;  // date-time as the server formats it; carried, not used
    std::string EndDate;
};
LUDO_RECORD(MaintenanceModel, IsForefull, Msg, AndroidVersion, IosVersion, StartDate, EndDate)

// The published versions. Version fields are decimal texts ("1.10" reads as 1.1), compared as
// numbers with the installed version.
struct UpdateModel {
    std::string IOSAppLink;
    std::string AndroidAppLink;
    std::string UpdatedAndroidAppVersion;
    std::string UpdatedIOSAppVersion;
    std::string BlockVersion;  // highest version allowed to run
    bool IsForcefulUpdate = false;
};
LUDO_RECORD(UpdateModel, IOSAppLink, AndroidAppLink, UpdatedAndroidAppVersion, UpdatedIOSAppVersion, BlockVersion,
            IsForcefulUpdate)

// `Data` of the start-up reply.
struct MaintenanceUpdateModel {
    // Null when there is no maintenance (qualified: the field carries its type's name).
    std::optional<::ludo::MaintenanceModel> MaintenanceModel;
    UpdateModel ActiveAppVersion;
    double ScaleRatio = 0;
};
LUDO_RECORD(MaintenanceUpdateModel, MaintenanceModel, ActiveAppVersion, ScaleRatio)

}  // namespace ludo
