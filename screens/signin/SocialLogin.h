#pragma once
// SocialLogin: the Facebook login facility. One instance is registered as the shared Instance when
// it is created; creating it initialises the Facebook library (or, when the library is already
// initialised, reports an app activation to it). While the library's own screens cover the app
// the game clock is paused (time scale 0) and it runs again (1) when the app shows.
//
// FacebookLogin(success, failed) logs in with the read permission "email"; when logged in it asks
// the Graph API for "/me?fields=id,first_name,last_name,email" and passes the profile to
// `success` (ProfileUrl: GraphApiBaseUrl + id + "/picture?type=large&return_ssl_resources=1" when
// the id is known). A login that does not end logged in hides the loader; a Graph error ends the
// attempt. `failed` is kept but never called, as in the app this facility comes from. No screen
// offers a Facebook button; the facility stays ready for one.
//
// While active it hides the loader when the hub reconnects. On the desktop the library is
// FacebookLoginStandIn (platform/device). Main thread only.
#include <functional>
#include <string>

#include "screens/signin/SignInRecords.h"
#include "platform/ui/Behaviour.h"
#include "platform/ui/Event.h"

namespace ludo {

class SocialLogin final : public ui::Behaviour {
public:
    using Callback = std::function<void(const FbUserProfileModel&)>;
    static inline SocialLogin* Instance = nullptr;
    // The Graph API's base address (a build setting).
    static inline std::string GraphApiBaseUrl = "https://graph.facebook.com/";
    static constexpr const char* kMeQuery = "/me?fields=id,first_name,last_name,email";

    void FacebookLogin(Callback success, Callback failed);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Callback success_;
    Callback failed_;
    ListenerId reconnected_ = 0;
};

}  // namespace ludo
