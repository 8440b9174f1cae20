#pragma once
// DeviceProfile: the facts of the phone that the desktop build plays. The default is an Android
// handset from the Play Store in a portrait 1080 x 2340 window; a JSON profile file (keys as the
// field names, missing keys keep these defaults) or a test replaces it.
#include <string>

#include "core/json/Json.h"

namespace ludo {

enum class ScreenOrientation : int { Portrait = 0, PortraitUpsideDown = 1, LandscapeLeft = 2, LandscapeRight = 3 };
LUDO_ENUM(ScreenOrientation, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight)

enum class NetworkReachability : int {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};
LUDO_ENUM(NetworkReachability, NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork)

struct DeviceProfile {
    std::string Platform = "Android";                  // "Android", "IPhonePlayer", "WindowsPlayer", ...
    bool IsHandheld = true;
    std::string InstallerName = "com.android.vending";  // the package that installed the app
    std::string DeviceModel = "Velmora VP-1";
    std::string DeviceName = "Velmora Phone";
    std::string OperatingSystem = "Android OS 13 / API-33";
    int ScreenWidth = 1080;   // pixels, as the window is now (landscape: the long side)
    int ScreenHeight = 2340;
    ScreenOrientation Orientation = ScreenOrientation::Portrait;
    std::string DeviceUniqueIdentifier;  // empty: generated once per data folder and kept there
    std::string AppVersion = "1.0";
    std::string AppIdentifier = "com.velmora.ludo";
    bool IsRooted = false;  // the rooted-device check's answer
};
LUDO_RECORD(DeviceProfile, Platform, IsHandheld, InstallerName, DeviceModel, DeviceName, OperatingSystem, ScreenWidth,
            ScreenHeight, Orientation, DeviceUniqueIdentifier, AppVersion, AppIdentifier, IsRooted)

}  // namespace ludo
