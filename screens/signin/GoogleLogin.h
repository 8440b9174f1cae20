#pragma once
// GoogleLogin: the app's side of the Google sign-in plugin, one shared instance made on first use.
//
// login(callback) / logout(callback) store the callback, make a fresh receiver object named
// "GoogleLogin" (a node under the persistent root whose GoogleLoginReceiver forwards to this
// instance) and call the plugin's "Login" / "Logout" with that name. The plugin answers by calling
// LoginCallback, LogoutCallback or IOSCallback on the receiver of that name with a JSON text;
// every answer destroys its receiver. A login answer reaches the callback only when it reads as a
// `User` with a non-empty "id", so a cancelled or failed sign-in ends silently; logout answers
// reach it as read.
//
// On the desktop the plugin is GoogleSignInStandIn (platform/device). Main thread only.
#include <functional>
#include <string>
#include <string_view>

#include "screens/signin/SignInRecords.h"
#include "platform/ui/Behaviour.h"

namespace ludo {

class GoogleLogin {
public:
    using Callback = std::function<void(const User&)>;
    static constexpr std::string_view kReceiverName = "GoogleLogin";
    // The plugin's native class (a build setting; the stand-in answers whatever the name).
    static inline std::string PluginClassName = "com.velmora.ludo.GooglePlugIn";

    static void login(Callback callback);
    static void logout(Callback callback);

    // The plugin's answers, forwarded by the receiver.
    void LoginCallback(const std::string& json);
    void LogoutCallback(const std::string& json);
    void IOSCallback(const std::string& json);

    static GoogleLogin& Instance();

private:
    GoogleLogin() = default;
    void Call(std::string_view method, Callback callback);
    void Answer(const std::string& json);

    Callback callback_;
};

// The receiver object the plugin calls by name.
class GoogleLoginReceiver final : public ui::Behaviour {
public:
    // Runs the named callback method with the JSON text, then destroys this receiver's node.
    void Receive(const std::string& method, const std::string& json);
    // Runs the named callback method of the shared GoogleLogin.
    static void Dispatch(const std::string& method, const std::string& json);
};

}  // namespace ludo
