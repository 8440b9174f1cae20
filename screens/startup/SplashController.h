#pragma once
// SplashController: the "_Splash" screen's start-up sequence. It applies the default settings,
// shows the version, asks the back end whether the app may run (the start-up request: blocked
// version, maintenance, newer version), connects to the hub and signs the user in from the
// stored credentials, or sends them to "_Login".
//
// Wherever the sequence would wait for a back end it cannot reach (no network when the screen
// starts, the start-up request failing, the hub connection failing, no connection layer at all)
// it goes on to "_Login" instead of keeping the person on this screen: the sign-in screen offers
// offline play. The stored credentials are kept for that visit, so the next start with a
// network signs a registered user in as usual. The blocked-version stop and the maintenance
// dialog still hold the app here on purpose, and so does the self-update dialog (DialogAutoUpdate):
// once it opens, the sequence goes no further (the installer takes over, or the person closes it
// and stays here until the next start). Main thread only.
#include <functional>
#include <vector>

#include "core/wire/StartupRecords.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"
#include "platform/ui/Graphic.h"

namespace ludo {

class DialogAutoUpdateController;

class SplashController final : public ui::Behaviour {
public:
    struct Parts {
        ui::Text* txtAppVersion;
        std::vector<ui::Node*> splahsDots;
        // The self-update dialog of installs from outside the Play Store (may be null).
        DialogAutoUpdateController* dialogAutoUpdate = nullptr;
    };
    explicit SplashController(const Parts& parts);

    // Takes the place of DialogAutoUpdate when set (tools and tests). With neither, the sequence
    // goes on to the sign-in as if no update were published.
    static inline std::function<void(const UpdateModel& update)> OpenSelfUpdate;

    void CheckForMaintenanceAndUpdate();
    void CheckForUpdate(const UpdateModel& update);
    void ValidateLogin();

    static constexpr const char* kFailedToConnect = "Failed to Connect to server";
    static constexpr const char* kUpdateMessage = "A newer version of your app is available. Please Update!";
    // Seconds a decorative dot takes to shrink and fade.
    static constexpr double kDotSeconds = 1.5;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    void OnStartupReply(const std::optional<MaintenanceUpdateModel>& startup);
    void ConnectAndValidate();
    // Leaves for "_Login" because the back end cannot be reached (once).
    void GoOnWithoutBackEnd();
    void Load(std::string_view screen);
    void AnimateDots();

    Parts parts_;
    ui::Ref<DialogAutoUpdateController> dialogAutoUpdate_;
    ListenerId reconnected_ = 0;
    ListenerId internet_ = 0;
    bool leaving_ = false;
};

}  // namespace ludo
