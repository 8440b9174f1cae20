/*
 * Carries sign-in and sign-out calls to the Google plugin and brings the answers back to the
 * caller's callback. Each call stores its callback in the one shared instance and creates a named
 * receiver node; the plugin's JSON then travels through that receiver and Dispatch to the method
 * for its kind of answer. There is a single callback slot, so a new call replaces a callback that
 * is still waiting.
 */
#include "screens/signin/GoogleLogin.h"

#include "platform/device/SignInStandIns.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"
#include "platform/ui/Tree.h"

namespace ludo {

namespace {

// Text that is not a JSON object gives no user without a word; an object whose fields do not fit
// is logged as well.
std::optional<User> ReadUser(const std::string& text) {
    auto parsed = json::Parse(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    User user;
    if (auto read = json::Read(*parsed, user); !read) {
        LogLine("google sign-in: the answer does not read as a user: " + read.error());
        return std::nullopt;
    }
    return user;
}

// The plugin answers by the receiver's name, as a native plugin reaches a named object.
void SendToReceiver(const std::string& receiver, const std::string& method, const std::string& json) {
    if (ui::Tree* tree = ui::Tree::CurrentOrNull()) {
        for (ui::Node* node : tree->FindAll(receiver)) {
            // A used receiver can still be in the tree while it is being destroyed. Skipping it
            // lets the answer reach the live receiver of the same name.
            if (node->IsDestroying()) continue;
            if (auto* r = node->GetBehaviour<GoogleLoginReceiver>()) {
                r->Receive(method, json);
                return;
            }
        }
    }
    LogLine("google sign-in: no receiver named " + receiver + " for " + method);
}

}  // namespace

GoogleLogin& GoogleLogin::Instance() {
    static GoogleLogin instance;
    return instance;
}

void GoogleLogin::login(Callback callback) { Instance().Call("Login", std::move(callback)); }
void GoogleLogin::logout(Callback callback) { Instance().Call("Logout", std::move(callback)); }

void GoogleLogin::Call(std::string_view method, Callback callback) {
    // Stored before the plugin is called, so that an answer arriving during the call already finds
    // it.
    callback_ = std::move(callback);
    ui::Node* parent = nullptr;
    // The persistent root is preferred, so the receiver does not hang on the current screen; the
    // tree's own root is the fallback.
    if (auto* screens = ScreenManager::CurrentOrNull()) parent = screens->PersistentRoot();
    if (!parent)
        if (ui::Tree* tree = ui::Tree::CurrentOrNull()) parent = tree->Root();
    LogLine("google sign-in: " + PluginClassName + "." + std::string(method));
    if (!parent) {
        // No object tree (a tool without screens): the answer comes straight here.
        GoogleSignInStandIn::Call(method, std::string(kReceiverName),
                                  [](const std::string&, const std::string& callback, const std::string& json) {
                                      GoogleLoginReceiver::Dispatch(callback, json);
                                  });
        return;
    }
    parent->CreateChild(std::string(kReceiverName))->AddBehaviour<GoogleLoginReceiver>();
    GoogleSignInStandIn::Call(method, std::string(kReceiverName), SendToReceiver);
}

void GoogleLogin::LoginCallback(const std::string& json) {
    if (!callback_) return;
    auto user = ReadUser(json);
    // The callback is not run and stays stored until the next login or logout replaces it.
    if (!user || user->id.empty()) return;  // cancelled or failed: nothing to say
    // The slot is emptied before the callback runs. The callback may therefore start another login
    // or logout whose own callback survives, and a repeated answer finds nothing to run.
    std::exchange(callback_, {})(*user);
}

void GoogleLogin::Answer(const std::string& json) {
    if (!callback_) return;
    // Unlike a login, an unreadable answer still runs the callback, with an empty User, so a
    // logout waiting for it can finish.
    std::exchange(callback_, {})(ReadUser(json).value_or(User{}));
}

void GoogleLogin::LogoutCallback(const std::string& json) { Answer(json); }
void GoogleLogin::IOSCallback(const std::string& json) { Answer(json); }

void GoogleLoginReceiver::Receive(const std::string& method, const std::string& json) {
    // Destruction is requested before the callback runs: if the callback makes a new call, this
    // node is already marked and is passed over when the next answer looks for its receiver.
    if (ui::Node* n = GetNode()) n->Destroy();
    Dispatch(method, json);
}

void GoogleLoginReceiver::Dispatch(const std::string& method, const std::string& json) {
    GoogleLogin& instance = GoogleLogin::Instance();
    if (method == "LoginCallback") instance.LoginCallback(json);
    else if (method == "LogoutCallback") instance.LogoutCallback(json);
    else if (method == "IOSCallback") instance.IOSCallback(json);
    else LogLine("google sign-in: the receiver has no method " + method);
}

}  // namespace ludo
