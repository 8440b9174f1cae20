#pragma once
// The desktop's stand-ins for three more native facilities a phone has: the image picker (the
// `Picker` plugin), the in-app web view and the screen capture. Each logs one line per request
// and records it, so tests and scripts can see what was asked. Process-wide state, main thread
// only; Reset() is for tests.
//
// ImagePickerStandIn answers `show` from a configured file instead of a gallery screen: the file
// given by `--pick-image FILE` or the script command `pick-image PATH` (kept for every later
// pick until changed). With no file, or one that does not exist, the person "cancels": the
// answer is OnFailure. Answers arrive through the main inbox, on a later frame, as the plugin
// calls a method of a named receiver.
//
// WebView plays the in-app browser: Open records the address and title, opens the address in the
// system browser (Device::OpenURL) and stays "open" until Close, which runs the opener's
// closed-continuation (as the person's close button would). Stop ends it without the
// continuation (the dialog was hidden by other means).
//
// PushMessaging plays Firebase Cloud Messaging: listeners hear the device's push token (on a
// later frame after they subscribe, as the service reports it after start-up, and again when it
// changes) and push messages (only from code: the desktop receives none). The token is
// "desktop-" + the device's unique identifier unless set (--push-token TOKEN).
//
// ScreenCapture writes a PNG of the current frame through the capturer the app's window sets;
// without one (no window, as in tests) it fails with a clear error.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Result.h"

namespace ludo {

class ImagePickerStandIn {
public:
    // (receiver, method, argument): "OnComplete" with the file path, or "OnFailure" with the reason.
    using Send = std::function<void(const std::string& receiver, const std::string& method, const std::string& arg)>;
    struct Request {
        std::string receiver, title, outputFileName;
        int maxSize = 0;
    };

    static constexpr const char* kCancelled = "cancelled";

    // The file the next picks return; empty = the person cancels.
    static void SetPickFile(std::filesystem::path file);
    static const std::filesystem::path& PickFile();
    // The plugin's "show": answers on a later frame.
    static void Show(Request request, Send send);
    static const std::vector<Request>& Requests();
    static void Reset();

    ImagePickerStandIn() = delete;
};

class WebView {
public:
    struct Page {
        std::string url;
        std::string title;
    };

    // Opens the page; `onClosed` runs when the browser is closed (Close). An open page is
    // replaced (its continuation does not run).
    static void Open(std::string url, std::string title, std::function<void()> onClosed);
    static bool IsOpen();
    // The open page (empty when none).
    static const Page& Current();
    // Every page opened, in order.
    static const std::vector<Page>& Opened();
    // The person closes the browser: it goes and the opener's continuation runs. False when none was open.
    static bool Close();
    // Ends the page without running the continuation.
    static void Stop();
    static void Reset();

    WebView() = delete;
};

class PushMessaging {
public:
    using TokenListener = std::function<void(const std::string& token)>;
    using MessageListener = std::function<void(const std::string& message)>;

    // Both listeners stay until Unsubscribe; the token follows on a later frame.
    static int Subscribe(TokenListener onToken, MessageListener onMessage);
    static void Unsubscribe(int id);
    static std::string Token();
    // A new token, told to every listener on a later frame.
    static void SetToken(std::string token);
    // A push message to every listener on a later frame.
    static void Deliver(std::string message);
    static void Reset();

    PushMessaging() = delete;
};

class ScreenCapture {
public:
    using Capturer = std::function<Result<void>(const std::filesystem::path& pngFile)>;
    static void SetCapturer(Capturer capturer);
    // Writes the current frame to `pngFile`.
    static Result<void> CaptureToPng(const std::filesystem::path& pngFile);
    static int CaptureCount();
    static void Reset();

    ScreenCapture() = delete;
};

// Reads --pick-image FILE and --push-token TOKEN (also as --flag=VALUE) and leaves the other
// flags; an error for a missing value.
Result<void> ApplyNativeStandInArguments(int argc, const char* const* argv);

}  // namespace ludo
