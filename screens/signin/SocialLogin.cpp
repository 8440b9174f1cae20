/*
 * Turns a Facebook login into a profile record for the caller in two asynchronous steps: the login
 * itself, then a profile query that starts only once the login succeeded. The callbacks wait in
 * members between the steps, and each reply first checks that this object still exists. Enabling
 * and disabling the behaviour adds and removes the reconnect listener.
 */
#include "screens/signin/SocialLogin.h"

#include "app/ApplicationDialogManager.h"
#include "net/SignalRConnection.h"
#include "platform/device/SignInStandIns.h"
#include "platform/time/Engine.h"

namespace ludo {

namespace {

void SocialHideLoader() {
    if (auto* dialogs = ApplicationDialogManager::Instance) dialogs->HideLoader();
}

// A missing key or a value that is not a string gives an empty text, so a partial reply still
// yields a profile.
std::string SocialText(const json::Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void SocialLogin::Awake() {
    Instance = this;
    if (FacebookLoginStandIn::IsInitialized()) {
        FacebookLoginStandIn::ActivateApp();
        return;
    }
    FacebookLoginStandIn::Init(
        [] {
            if (FacebookLoginStandIn::IsInitialized()) FacebookLoginStandIn::ActivateApp();
        },
        [](bool shown) {
            if (Engine* engine = Engine::CurrentOrNull()) engine->SetTimeScale(shown ? 1 : 0);
        });
}

void SocialLogin::OnEnable() {
    reconnected_ = SignalRConnection::ReconnectedToServer.AddListener([] { SocialHideLoader(); });
}

void SocialLogin::OnDisable() {
    SignalRConnection::ReconnectedToServer.RemoveListener(reconnected_);
    reconnected_ = 0;
}

void SocialLogin::OnDestroy() {
    // A newer instance may have taken the shared pointer in Awake, and the end of an older one
    // must not clear it.
    if (Instance == this) Instance = nullptr;
}

void SocialLogin::FacebookLogin(Callback success, Callback failed) {
    // One pair is held at a time: a second call before the reply replaces the first pair, and a
    // reply to either login then reaches the newer success callback.
    success_ = std::move(success);
    failed_ = std::move(failed);
    const ui::Ref<SocialLogin> self(this);
    FacebookLoginStandIn::LogInWithReadPermissions({"email"}, [self](const FacebookLoginStandIn::LoginResult& result) {
        if (!self) return;
        if (!result.isLoggedIn) {
            SocialHideLoader();
            return;
        }
        FacebookLoginStandIn::Api(kMeQuery, [self](const FacebookLoginStandIn::GraphResult& graph) {
            if (!self || !graph.error.empty()) return;
            FbUserProfileModel profile;
            profile.UserId = SocialText(graph.result, "id");
            profile.FirstName = SocialText(graph.result, "first_name");
            profile.LastName = SocialText(graph.result, "last_name");
            profile.Email = SocialText(graph.result, "email");
            if (!profile.UserId.empty())
                profile.ProfileUrl = GraphApiBaseUrl + profile.UserId + "/picture?type=large&return_ssl_resources=1";
            if (self->success_) self->success_(profile);
        });
    });
}

}  // namespace ludo
