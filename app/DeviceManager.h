#pragma once
// DeviceManager: finds the device's public network address once, when it starts and only if the
// network is reachable, by asking the IP-echo service at GET_IP_ADDRES_URL for a plain-text
// answer. On success IpAddress holds it; on any failure (transport, status, an answer that is
// not an address) it stays empty. There is no retry.
// A behaviour on a persistent node (it moves itself there when it awakes). Main thread only;
// the request's completion arrives through the frame loop's inbox.
#include <functional>
#include <memory>
#include <string>

#include "core/Result.h"
#include "platform/ui/Behaviour.h"

namespace ludo {

class HttpClient;

class DeviceManager : public ui::Behaviour {
public:
    static DeviceManager* Instance;

    // The IP-echo service (a setting). Empty: nothing is asked and IpAddress stays empty.
    static inline std::string GET_IP_ADDRES_URL;

    // How the address is fetched: GET `url`, then `done` with the body or an error, on the main
    // thread. Empty: the platform HTTP client. Tests and other transports replace it.
    using Completion = std::function<void(Result<std::string> body)>;
    using Fetcher = std::function<void(const std::string& url, Completion done)>;
    static inline Fetcher FetchHook;

    // The public address; empty until known.
    std::string IpAddress;

    DeviceManager();
    ~DeviceManager() override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Fetch(const std::string& url, Completion done);

    std::unique_ptr<HttpClient> http_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The address in an IP-echo answer: trimmed, and only when it reads as an IPv4 or IPv6 address.
Result<std::string> ParseIpEchoReply(std::string_view body);

}  // namespace ludo
