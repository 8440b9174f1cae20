#pragma once
// The desktop's stand-ins for the two native sign-in facilities a phone has and a desktop lacks:
// the Google sign-in plugin (`GooglePlugIn`) and the Facebook login library. Each answers from a
// configured account instead of a system screen, logs one line per request and records it, so
// tests and scripts can check what was asked.
//
// GoogleSignInStandIn plays the plugin: Call("Login" | "Logout", receiver, send) answers on a
// later frame through `send(receiver, callbackName, jsonText)`, as the plugin calls a method of a
// named receiver object. Login answers "LoginCallback" with the configured account's JSON (its
// "id", "email", "displayName", ...) and "status": true, or, with no account configured (a person
// who cancels the chooser), {"status": false, "event_name": "login", "error": "cancelled"}.
// Logout answers "LogoutCallback" with {"status": true, "event_name": "logout"}.
//
// FacebookLoginStandIn plays the library: Init, LogIn (logged in when an account is configured)
// and a GET of the Graph API ("/me?fields=..." answers the configured id, first_name, last_name,
// email; anything else answers an error). Its screens "cover" the app during LogIn: the hide
// handler hears false, then true, before the result arrives.
//
// Settings: --google-account FILE and --facebook-account FILE (JSON objects) on the command line,
// or Set...Account from code. Process-wide state, main thread only; answers go through the main
// inbox (platform/time/Inbox.h), so they arrive at the start of a later frame.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "core/json/Json.h"

namespace ludo {

class GoogleSignInStandIn {
public:
    // Delivers an answer: the receiver's name, the callback method and the JSON text.
    using Send = std::function<void(const std::string& receiver, const std::string& method, const std::string& json)>;

    // The account the chooser returns; a JSON object with at least "id". Nothing = cancelled.
    static void SetAccount(std::optional<json::Json> account);
    static const std::optional<json::Json>& Account();
    // The plugin's methods "Login" and "Logout"; any other name is logged and answers nothing.
    static void Call(std::string_view method, const std::string& receiver, Send send);
    // Every method called, in order.
    static const std::vector<std::string>& Calls();
    static void Reset();

    GoogleSignInStandIn() = delete;
};

class FacebookLoginStandIn {
public:
    struct LoginResult {
        bool isLoggedIn = false;
        std::string error;
    };
    // The Graph API's answer: the result object, or an error text.
    struct GraphResult {
        json::Json result;
        std::string error;
    };

    // The account the login returns: "id", "first_name", "last_name", "email". Nothing = the
    // person cancels the login.
    static void SetAccount(std::optional<json::Json> account);
    static const std::optional<json::Json>& Account();

    static bool IsInitialized();
    // Initialises the library: `onInitComplete` on a later frame; `onHideUnity(shown)` whenever
    // the library's own screens cover (false) or uncover (true) the app.
    static void Init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideUnity);
    // Reports an app activation (counted).
    static void ActivateApp();
    static int ActivationCount();
    // Logs in with the read permissions; the result on a later frame.
    static void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                         std::function<void(const LoginResult&)> result);
    // A GET of the Graph API path; the result on a later frame.
    static void Api(const std::string& path, std::function<void(const GraphResult&)> result);
    static void Reset();

    FacebookLoginStandIn() = delete;
};

// Reads --google-account FILE and --facebook-account FILE (also as --flag=FILE) and leaves the
// other flags; an error names a missing value or a file that does not hold a JSON object.
Result<void> ApplySignInStandInArguments(int argc, const char* const* argv);

}  // namespace ludo
