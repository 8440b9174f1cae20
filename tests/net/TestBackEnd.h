#pragma once
// TestBackEnd: a recording back end on 127.0.0.1 (a free port) for the connection layer's tests
// of what the real server cannot be made to do: the real hub endpoint (WebServer) and the real
// RPC service over SQLite in a temporary folder, RPC answers and HTTP answers a test scripts
// (refusals, 500s, bad JSON), and any message pushed to the client on demand (broken frames,
// cipher text that does not decrypt, events of any code or room). Everything the client sends
// is recorded decrypted. Room calls are recorded and not answered: room behaviour is tested
// against the real server (LiveServerFixture.h).
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/crypto/Cipher.h"
#include "core/wire/Envelope.h"
#include "server/ServerConfig.h"
#include "server/hub/HubHost.h"
#include "server/hub/WebServer.h"
#include "server/rpc/ConnectionContext.h"
#include "server/rpc/OtpSender.h"
#include "server/rpc/RpcService.h"
#include "server/storage/Storage.h"
#include "tests/fixtures/RecordingOtpSender.h"

namespace ludo::testing {


// One hub call the client made, its argument decrypted ("" when it did not decrypt).
struct ReceivedCall {
    std::string connectionId;
    std::string method;
    std::string plain;
};

// What an HTTP route answers.
struct HttpAnswer {
    int status = 200;
    std::string body;
};

class TestBackEnd final : public server::HubHost {
public:
    explicit TestBackEnd(const std::filesystem::path& dataDir);
    ~TestBackEnd() override;

    uint16_t Port() const { return port_; }

    // --- scripting (any thread) ---
    // Replaces the RPC service's answer: return a reply to send, or nothing to let the service answer.
    void SetRpcOverride(std::function<std::optional<BaseDataModel>(const BaseDataModel& request)> f);
    // Answers of "/api/authorize", "/api/update-device-info", "/api/Kyc", "/api/UploadProfilePic".
    void SetHttpAnswer(const std::string& path, HttpAnswer answer);
    // Form fields the routes received, per path, in arrival order.
    std::vector<server::FormFields> HttpForms(const std::string& path) const;

    // --- pushing to the client ---
    bool Push(const std::string& method, const std::string& argument);  // raw argument
    bool PushEnvelope(const BaseDataModel& envelope);
    bool PushBroadcast(const BroadcastDataModel& broadcast);
    template <class T>
    bool PushRecord(const std::string& method, const T& record) {
        return Push(method, cipher_.Encrypt(json::ToJsonText(record)));
    }
    // Closes the socket only: the client reconnects over the same connection.
    bool DropSocket();
    // Ends the connection: the client's reconnect is refused and it must connect afresh.
    bool AbortConnection();

    // --- what arrived ---
    std::vector<ReceivedCall> Calls() const;
    std::vector<ReceivedCall> CallsOf(const std::string& method) const;
    // RPC names in the order they arrived.
    std::vector<std::string> RpcNames() const;
    std::string LastConnectionId() const;
    int ConnectedCount() const { return connected_; }
    RecordingOtpSender& Otp() { return otp_; }
    server::Storage& Storage() { return *storage_; }
    const Cipher& GetCipher() const { return cipher_; }

    // --- HubHost ---
    void OnConnected(const std::string& connectionId) override;
    void OnDisconnected(const std::string& connectionId, bool stopCalled) override;
    server::InvokeResult OnInvoke(const std::string& connectionId, const std::string& method,
                                  std::vector<std::string> args) override;

private:
    void HandleRpc(const std::string& connectionId, const BaseDataModel& request);
    void Post(std::function<void()> work);
    void Worker();

    Cipher cipher_;
    server::ServerConfig config_;
    std::unique_ptr<server::Storage> storage_;
    RecordingOtpSender otp_;
    std::unique_ptr<server::RpcService> rpc_;
    std::unique_ptr<server::WebServer> server_;
    uint16_t port_ = 0;

    mutable std::mutex mutex_;
    std::vector<ReceivedCall> calls_;
    std::string lastConnection_;
    std::map<std::string, server::ConnectionContext> contexts_;  // worker only
    std::function<std::optional<BaseDataModel>(const BaseDataModel&)> rpcOverride_;
    std::map<std::string, HttpAnswer> httpAnswers_;
    std::map<std::string, std::vector<server::FormFields>> httpForms_;
    std::atomic<int> connected_{0};

    std::mutex queueMutex_;
    std::condition_variable queueCv_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace ludo::testing
