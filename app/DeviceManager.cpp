/*
 * Asks an IP-echo service for the device's public address once at start and keeps the answer only
 * if it parses as an address. Start makes the request through Fetch, which uses the replaceable
 * hook or an HTTP client created on first use. The completion checks a shared life token before it
 * touches the manager, and OnDestroy drops that token.
 */
#include "app/DeviceManager.h"

#include <arpa/inet.h>

#include "core/text/Utf8.h"
#include "platform/device/Device.h"
#include "platform/http/HttpClient.h"
#include "platform/screens/ScreenManager.h"
#include "platform/time/Log.h"

namespace ludo {

DeviceManager* DeviceManager::Instance = nullptr;

DeviceManager::DeviceManager() = default;
DeviceManager::~DeviceManager() = default;

// The 45-character limit is the longest textual IPv6 form, and 16 bytes hold a binary address of
// either family. The binary result is discarded: the trimmed text is returned as the service wrote
// it.
Result<std::string> ParseIpEchoReply(std::string_view body) {
    std::string text(Trim(body));
    unsigned char buffer[16];
    if (text.size() <= 45 &&
        (inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1))
        return text;
    return MakeError("the IP-echo answer is not an address");
}

void DeviceManager::Awake() {
    Instance = this;
    if (auto* screens = ScreenManager::CurrentOrNull()) screens->DontDestroyOnLoad(GetNode());
}

void DeviceManager::Start() {
    if (GET_IP_ADDRES_URL.empty()) return;
    if (Device::InternetReachability() == NetworkReachability::NotReachable) return;
    // Only alive_ owns the token, so it expires in OnDestroy or with the object, and a late
    // completion returns before using this.
    std::weak_ptr<bool> alive = alive_;
    Fetch(GET_IP_ADDRES_URL, [this, alive](Result<std::string> body) {
        if (alive.expired()) return;
        if (!body) {
            LogLine("device manager: public address unknown: " + body.error());
            return;
        }
        auto address = ParseIpEchoReply(*body);
        if (!address) {
            LogLine("device manager: public address unknown: " + address.error());
            return;
        }
        IpAddress = *address;
    });
}

void DeviceManager::Fetch(const std::string& url, Completion done) {
    if (FetchHook) {
        FetchHook(url, std::move(done));
        return;
    }
    if (!http_) http_ = std::make_unique<HttpClient>();
    HttpOptions options;
    options.timeoutSeconds = 15;
    options.maxBodyBytes = 4096;  // an address is a few dozen bytes
    http_->Get(
        url,
        [done = std::move(done)](const HttpResult& r) {
            if (r.Ok()) done(r.body);
            else done(MakeError(r.error));
        },
        {}, options);
}

void DeviceManager::OnDestroy() {
    // The token goes first, so a completion delivered while the client is being torn down would
    // already find it expired.
    alive_.reset();
    http_.reset();
    if (Instance == this) Instance = nullptr;
}

}  // namespace ludo
