/*
 * Plays the phone's image picker, in-app browser, push messaging and screen capture on the
 * desktop, keeping what they were asked in one shared state object. Picker answers, push tokens
 * and push messages go out as closures posted to the main inbox, so the asking call returns before
 * they run. Closing a web page and capturing the screen call their callbacks directly, inside the
 * call. Opening a page goes on to Device::OpenURL, and the push token falls back on
 * Device::UniqueIdentifier. Each Reset clears the fields of its own facility.
 */
#include "platform/device/NativeStandIns.h"

#include <map>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/device/Device.h"
#include "platform/time/Inbox.h"
#include "platform/time/Log.h"

namespace ludo {

namespace {

struct StandInState {
    std::filesystem::path pickFile;
    std::vector<ImagePickerStandIn::Request> pickRequests;
    bool webOpen = false;
    WebView::Page webPage;
    std::function<void()> webClosed;
    std::vector<WebView::Page> webPages;
    std::string pushToken;
    // Reset leaves this counter alone, so an id handed out before a Reset never matches a listener
    // subscribed after it.
    int nextPushListener = 1;
    std::map<int, std::pair<PushMessaging::TokenListener, PushMessaging::MessageListener>> pushListeners;
    ScreenCapture::Capturer capturer;
    int captures = 0;
};

// Built on first use. Getters such as PickFile and Requests return references into this object, so
// what a caller holds changes with later calls.
StandInState& StandIns() {
    static StandInState state;
    return state;
}

}  // namespace

// ---- image picker -------------------------------------------------------------------------------

void ImagePickerStandIn::SetPickFile(std::filesystem::path file) {
    LogLine("image-picker: picks " + (file.empty() ? std::string("nothing (cancelled)") : file.string()));
    StandIns().pickFile = std::move(file);
}
const std::filesystem::path& ImagePickerStandIn::PickFile() { return StandIns().pickFile; }

void ImagePickerStandIn::Show(Request request, Send send) {
    LogLine("image-picker: show \"" + request.title + "\" for " + request.receiver);
    StandIns().pickRequests.push_back(request);
    // The file is fixed when the picker is shown: a SetPickFile before the inbox runs affects
    // later picks, not this one.
    std::filesystem::path file = StandIns().pickFile;
    Inbox::Main().Post([receiver = request.receiver, file = std::move(file), send = std::move(send)] {
        std::error_code ec;
        // Checked first, because an empty path is no regular file either and would be reported as
        // missing instead of cancelled.
        if (file.empty()) return send(receiver, "OnFailure", kCancelled);
        // The overload with an error code returns false instead of throwing, so a folder or an
        // unreadable path also ends in OnFailure.
        if (!std::filesystem::is_regular_file(file, ec)) return send(receiver, "OnFailure", "no such file: " + file.string());
        send(receiver, "OnComplete", std::filesystem::absolute(file, ec).string());
    });
}

const std::vector<ImagePickerStandIn::Request>& ImagePickerStandIn::Requests() { return StandIns().pickRequests; }

void ImagePickerStandIn::Reset() {
    StandIns().pickFile.clear();
    StandIns().pickRequests.clear();
}

// ---- web view ------------------------------------------------------------------------------------

void WebView::Open(std::string url, std::string title, std::function<void()> onClosed) {
    auto& s = StandIns();
    LogLine("web-view: open \"" + title + "\" " + url);
    s.webOpen = true;
    s.webPage = {std::move(url), std::move(title)};
    s.webClosed = std::move(onClosed);
    // A copy goes into the history, since Close and Stop empty webPage.
    s.webPages.push_back(s.webPage);
    Device::OpenURL(s.webPage.url);
}

bool WebView::IsOpen() { return StandIns().webOpen; }
const WebView::Page& WebView::Current() { return StandIns().webPage; }
const std::vector<WebView::Page>& WebView::Opened() { return StandIns().webPages; }

bool WebView::Close() {
    auto& s = StandIns();
    if (!s.webOpen) return false;
    LogLine("web-view: closed " + s.webPage.url);
    // The open state is cleared before the continuation runs, so a page that it opens is still
    // open when Close returns.
    s.webOpen = false;
    s.webPage = {};
    // The continuation may open another page: take it out first.
    if (auto closed = std::exchange(s.webClosed, {})) closed();
    return true;
}

void WebView::Stop() {
    auto& s = StandIns();
    if (!s.webOpen) return;
    LogLine("web-view: stopped " + s.webPage.url);
    s.webOpen = false;
    s.webPage = {};
    s.webClosed = {};
}

void WebView::Reset() {
    // Stop drops the continuation, so a reset with a page open calls nothing back.
    Stop();
    StandIns().webPages.clear();
}

// ---- push messages -------------------------------------------------------------------------------

int PushMessaging::Subscribe(TokenListener onToken, MessageListener onMessage) {
    const int id = StandIns().nextPushListener++;
    StandIns().pushListeners[id] = {std::move(onToken), std::move(onMessage)};
    // The closure carries the id, not the listener, and looks it up when it runs: someone who
    // unsubscribed before then hears nothing.
    Inbox::Main().Post([id] {
        auto& listeners = StandIns().pushListeners;
        auto it = listeners.find(id);
        if (it != listeners.end() && it->second.first) it->second.first(Token());
    });
    return id;
}

void PushMessaging::Unsubscribe(int id) { StandIns().pushListeners.erase(id); }

std::string PushMessaging::Token() {
    // An empty stored token means the default, so SetToken with an empty string goes back to it.
    if (StandIns().pushToken.empty()) return "desktop-" + Device::UniqueIdentifier();
    return StandIns().pushToken;
}

void PushMessaging::SetToken(std::string token) {
    StandIns().pushToken = std::move(token);
    LogLine("push: token " + Token());
    // The token is read when the closure runs. After SetToken("a") and SetToken("b") in a row,
    // listeners hear "b" twice and "a" not at all.
    Inbox::Main().Post([] {
        auto listeners = StandIns().pushListeners;  // a listener may unsubscribe
        for (auto& [id, l] : listeners)
            if (l.first) l.first(Token());
    });
}

void PushMessaging::Deliver(std::string message) {
    LogLine("push: message " + message);
    Inbox::Main().Post([message = std::move(message)] {
        // The loop walks a copy, so a listener may subscribe or unsubscribe meanwhile. The message
        // goes to those registered when the closure began, in ascending id order.
        auto listeners = StandIns().pushListeners;
        for (auto& [id, l] : listeners)
            if (l.second) l.second(message);
    });
}

void PushMessaging::Reset() {
    StandIns().pushToken.clear();
    StandIns().pushListeners.clear();
}

// ---- screen capture ------------------------------------------------------------------------------

void ScreenCapture::SetCapturer(Capturer capturer) { StandIns().capturer = std::move(capturer); }

Result<void> ScreenCapture::CaptureToPng(const std::filesystem::path& pngFile) {
    auto& s = StandIns();
    if (!s.capturer) return MakeError("screen capture: no screen to capture (no window)");
    LUDO_TRY(s.capturer(pngFile));
    // Counted and logged only once the capturer's result has been checked.
    ++s.captures;
    LogLine("screen-capture: " + pngFile.string());
    return {};
}

int ScreenCapture::CaptureCount() { return StandIns().captures; }

void ScreenCapture::Reset() {
    StandIns().capturer = {};
    StandIns().captures = 0;
}

// ---- settings ------------------------------------------------------------------------------------

Result<void> ApplyNativeStandInArguments(int argc, const char* const* argv) {
    constexpr std::string_view kFlag = "--pick-image";
    // Starts at 1 to skip the program name. Settings apply as they are met: a repeated flag's last
    // value wins, and an error leaves earlier ones in place.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == kFlag) {
            if (i + 1 >= argc) return MakeError("--pick-image needs a file");
            ImagePickerStandIn::SetPickFile(argv[++i]);
        } else if (arg.starts_with("--pick-image=")) {
            // Skips the flag's 12 characters and the equals sign, so "--pick-image=a.png" gives
            // "a.png".
            ImagePickerStandIn::SetPickFile(std::string(arg.substr(kFlag.size() + 1)));
        } else if (arg == "--push-token") {
            if (i + 1 >= argc) return MakeError("--push-token needs a token");
            // Set without SetToken, so nothing is logged or posted; a listener gets it from the
            // post its own Subscribe makes.
            StandIns().pushToken = argv[++i];
        } else if (arg.starts_with("--push-token=")) {
            StandIns().pushToken = std::string(arg.substr(std::string_view("--push-token=").size()));
        }
    }
    return {};
}

}  // namespace ludo
