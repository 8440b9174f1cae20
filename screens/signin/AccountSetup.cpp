/*
 * Joins Google sign-in to the connection layer, the stored credentials and the screens. A sign-up
 * runs as a chain of callbacks: Google's user becomes a registration request, the profile in the
 * reply becomes the credential record, and then the lobby loads. InstallAccount has to run before
 * the connection layer needs its sign-out hook and before the first lobby loads.
 */
#include "screens/signin/AccountSetup.h"

#include "screens/signin/AccountPanels.h"
#include "screens/signin/ChangePasswordDialogController.h"
#include "screens/signin/GoogleLogin.h"
#include "app/ApplicationManager.h"
#include "app/Constant.h"
#include "app/PreferenceManager.h"
#include "net/NetApp.h"
#include "net/RpcController.h"
#include "platform/time/Log.h"

namespace ludo {

void InstallAccount(ScreenManager& screens) {
    NetApp::GoogleSignOut = [] { GoogleLogin::logout([](const User&) {}); };
    InstallAccountDialogs(screens);
}

void GoogleSignUp() {
    // GoogleLogin runs this callback for a login only with a non-empty id, so the id is not
    // checked again.
    GoogleLogin::login([](const User& user) {
        auto* rpc = RpcController::Instance();
        if (!rpc) return;
        RegisterReqModel request;
        request.UName = user.displayName;
        request.LoginId = user.id;
        request.Email = user.email;
        request.PIN = user.id;
        request.RegisterType = REGISTER_TYPE::GOOGLE;
        request.DeviceId = ApplicationManager::GetDeviceId();
        request.DeviceToken = PreferenceManager::GetFcmToken();
        rpc->RegisterUser(request, [](const UserProfileModel& profile) {
            LoginReqModel credentials;
            credentials.LoginId = profile.LoginId;
            credentials.Pin = profile.Pin;
            // A failed save is logged and does not keep the user out of the lobby.
            if (auto saved = PreferenceManager::SaveLoginCred(credentials); !saved)
                LogLine("google sign-up: the credentials were not stored: " + saved.error());
            account_ui::LoadScreen(Constant::SCENE_LOBBY);
        });
    });
}

void Logout() {
    ApplicationManager::Logout([](std::function<void()> done) {
        // `done` is held until Google has answered, since it carries the rest of the logout.
        GoogleLogin::logout([done = std::move(done)](const User&) { done(); });
    });
}

}  // namespace ludo
