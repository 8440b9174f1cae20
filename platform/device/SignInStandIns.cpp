/*
 * Answers Google and Facebook sign-in requests on a desktop from accounts held in two process-wide
 * state objects. Command-line parsing or a setter fills in the accounts; a request then posts its
 * answer to the main inbox, so the caller has returned before its callback runs. The two sides
 * differ in when they look at the account: the Google side reads it while the request is made, the
 * Facebook side when the answer is delivered. Neither state has a lock, so requests, setters and
 * inbox tasks have to share one thread.
 */
#include "platform/device/SignInStandIns.h"

#include <fstream>
#include <sstream>

#include "platform/time/Inbox.h"
#include "platform/time/Log.h"

namespace ludo {
namespace {

struct GoogleState {
    std::optional<json::Json> account;
    std::vector<std::string> calls;
};
// A function-local static is built on first use, so the state exists even when another file's
// static initialiser calls in here.
GoogleState& G() {
    static GoogleState state;
    return state;
}

struct FacebookState {
    std::optional<json::Json> account;
    bool initialized = false;
    bool loggedIn = false;
    int activations = 0;
    std::function<void(bool)> onHideUnity;
};
FacebookState& F() {
    static FacebookState state;
    return state;
}

// Answers arrive as the native side's do: on the main thread, at the start of a later frame.
void Later(std::function<void()> task) { Inbox::Main().Post(std::move(task)); }

// A missing key and a value of another type both give an empty string, so an account with a
// numeric email does not break the log line.
std::string TextOf(const json::Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The failure texts start with the flag, so someone who passes both flags sees which one is meant.
// The object check matters later: Call writes keys into a copy of the account, which needs an
// object.
Result<json::Json> ReadAccountFile(const std::string& flag, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return MakeError(flag + ": cannot read " + file);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = json::Parse(text.str());
    if (!parsed) return MakeError(flag + " " + file + ": " + parsed.error());
    if (!parsed->is_object()) return MakeError(flag + " " + file + ": the file must hold one JSON object");
    return *parsed;
}

}  // namespace

// ---- Google -----------------------------------------------------------------------------------

void GoogleSignInStandIn::SetAccount(std::optional<json::Json> account) { G().account = std::move(account); }
const std::optional<json::Json>& GoogleSignInStandIn::Account() { return G().account; }
const std::vector<std::string>& GoogleSignInStandIn::Calls() { return G().calls; }
// Clears the account and the call log but does not recall answers already posted; those carry
// their own text and still arrive.
void GoogleSignInStandIn::Reset() { G() = GoogleState{}; }

void GoogleSignInStandIn::Call(std::string_view method, const std::string& receiver, Send send) {
    // Recorded before the name is checked, so unknown names show up in Calls() too.
    G().calls.emplace_back(method);
    if (method == "Login") {
        json::Json answer;
        if (G().account) {
            // Works on a copy and sets the two keys afterwards, so a "status" in the account file
            // is overwritten here while the configured account stays as given.
            answer = *G().account;
            answer["status"] = true;
            answer["event_name"] = "login";
            LogLine("google sign-in (stand-in): signed in as " + TextOf(answer, "email"));
        } else {
            answer = {{"status", false}, {"event_name", "login"}, {"error", "cancelled"}};
            LogLine("google sign-in (stand-in): no account configured; the sign-in is cancelled");
        }
        // The answer becomes text now, so a SetAccount before the next frame does not change it.
        Later([receiver, send = std::move(send), text = json::Dump(answer)] { send(receiver, "LoginCallback", text); });
    } else if (method == "Logout") {
        LogLine("google sign-in (stand-in): signed out");
        const json::Json answer = {{"status", true}, {"event_name", "logout"}};
        Later([receiver, send = std::move(send), text = json::Dump(answer)] { send(receiver, "LogoutCallback", text); });
    } else {
        LogLine("google sign-in (stand-in): no method " + std::string(method));
    }
}

// ---- Facebook ---------------------------------------------------------------------------------

void FacebookLoginStandIn::SetAccount(std::optional<json::Json> account) { F().account = std::move(account); }
const std::optional<json::Json>& FacebookLoginStandIn::Account() { return F().account; }
bool FacebookLoginStandIn::IsInitialized() { return F().initialized; }
void FacebookLoginStandIn::ActivateApp() { ++F().activations; }
int FacebookLoginStandIn::ActivationCount() { return F().activations; }
void FacebookLoginStandIn::Reset() { F() = FacebookState{}; }

void FacebookLoginStandIn::Init(std::function<void()> onInitComplete, std::function<void(bool shown)> onHideUnity) {
    F().onHideUnity = std::move(onHideUnity);
    // IsInitialized() turns true in this task, just before onInitComplete runs, so that callback
    // already sees it.
    Later([done = std::move(onInitComplete)] {
        F().initialized = true;
        if (done) done();
    });
}

void FacebookLoginStandIn::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                    std::function<void(const LoginResult&)> result) {
    std::string asked;
    for (const auto& p : permissions) asked += (asked.empty() ? "" : ",") + p;
    LogLine("facebook login (stand-in): log in with " + asked);
    // The library's screen covers the app while the person answers.
    if (F().onHideUnity) F().onHideUnity(false);
    // The account is looked up at delivery, so one set after the request but before this task
    // still counts. loggedIn is stored before the result goes out, so the callback can call Api
    // straight away.
    Later([result = std::move(result)] {
        if (F().onHideUnity) F().onHideUnity(true);
        LoginResult r;
        r.isLoggedIn = F().account.has_value();
        F().loggedIn = r.isLoggedIn;
        if (!r.isLoggedIn) r.error = "cancelled";
        if (result) result(r);
    });
}

void FacebookLoginStandIn::Api(const std::string& path, std::function<void(const GraphResult&)> result) {
    Later([path, result = std::move(result)] {
        GraphResult r;
        // Both checks are needed: SetAccount can clear the account after a login without touching
        // loggedIn. The query is not interpreted, so "/me?fields=id" returns the whole account.
        if (!F().loggedIn || !F().account) r.error = "not logged in";
        else if (!path.starts_with("/me")) r.error = "unknown path " + path;
        else r.result = *F().account;
        if (result) result(r);
    });
}

// ---- settings ---------------------------------------------------------------------------------

Result<void> ApplySignInStandInArguments(int argc, const char* const* argv) {
    // Held back until the whole command line has been read, so an error in a later flag leaves
    // both accounts as they were.
    std::optional<json::Json> google, facebook;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        for (const std::string flag : {"--google-account", "--facebook-account"}) {
            std::string file;
            if (arg == flag) {
                if (i + 1 >= argc) return MakeError(flag + " needs a file");
                // Steps over the file name, so the outer loop does not take it for a flag.
                file = argv[++i];
            } else if (arg.starts_with(flag + "=")) {
                // For "--google-account=a.json" the offset is 16 + 1 = 17, which skips the equals
                // sign and leaves "a.json".
                file = std::string(arg.substr(flag.size() + 1));
            } else {
                continue;
            }
            auto account = ReadAccountFile(flag, file);
            if (!account) return Error{account.error()};
            (flag == "--google-account" ? google : facebook) = std::move(*account);
            break;
        }
    }
    // An absent flag leaves an account set from code in place.
    if (google) GoogleSignInStandIn::SetAccount(std::move(google));
    if (facebook) FacebookLoginStandIn::SetAccount(std::move(facebook));
    return {};
}

}  // namespace ludo
