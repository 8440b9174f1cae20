/*
 * Serves the hub and four HTTP routes to a client under test, records what arrives and answers
 * RPCs from a test's function or from the RPC service. Hub callbacks record the call under mutex_
 * and queue the RPC; a single worker thread then takes it from queue_, works out the reply and
 * sends it as a push of its own. That thread alone touches contexts_, so the map has no lock. The
 * scripting and record methods share the state behind mutex_, and the getters hand out copies.
 */
#include "tests/net/TestBackEnd.h"

#include <gtest/gtest.h>

#include "core/crypto/Keys.h"
#include "core/wire/Constants.h"
#include "server/hub/HubMethods.h"
#include "server/storage/SqliteStorage.h"

namespace ludo::testing {
namespace {

server::ServerOptions FastOptions() {
    server::ServerOptions o;
    o.threads = 2;
    o.keepAliveSeconds = 0.5;
    o.disconnectTimeoutSeconds = 3;
    o.disconnectThresholdSeconds = 0.5;
    return o;
}

// An answer set for a path outside this list is stored but has no route to serve it.
const char* kHttpPaths[] = {"/api/authorize", "/api/update-device-info", "/api/Kyc", "/api/UploadProfilePic"};

}  // namespace

TestBackEnd::TestBackEnd(const std::filesystem::path& dataDir)
    : cipher_(Cipher::Create(kDevelopmentAesKey).value()) {
    std::filesystem::create_directories(dataDir);
    server::ServerArguments arguments;
    arguments.DataDir = dataDir.string();
    auto config = server::LoadServerConfigText("{}", arguments);
    // ADD_FAILURE notes the failure and goes on, where a fatal ASSERT could not be used in a
    // constructor; the default configuration lets the rest be built.
    if (!config) ADD_FAILURE() << config.error();
    config_ = config ? *config : server::DefaultServerConfig();
    config_.PinHashIterations = 1000;  // fast sign-ups in tests
    auto storage = server::SqliteStorage::Open(dataDir.string(), server::MakeSeedData(config_));
    if (!storage) ADD_FAILURE() << storage.error();
    else storage_ = std::move(storage).value();
    // Without storage rpc_ stays null, and HandleRpc then sends just the replies of the override.
    if (storage_) rpc_ = std::make_unique<server::RpcService>(*storage_, config_, otp_);

    server_ = std::make_unique<server::WebServer>(FastOptions());
    server_->SetHubHost(this);
    for (const char* path : kHttpPaths) {
        // The answer is looked up at request time, so SetHttpAnswer works after the server has
        // started. A path without one gets status 200 and a success envelope.
        server_->Route("POST", path, [this, p = std::string(path)](const server::HttpRequest& request) {
            std::lock_guard lock(mutex_);
            httpForms_[p].push_back(request.form);
            auto it = httpAnswers_.find(p);
            HttpAnswer answer = it == httpAnswers_.end() ? HttpAnswer{200, R"({"Method":"","Status":true,"ActionCode":0,"Message":"","Data":null})"} : it->second;
            return server::HttpResponse::Json(answer.body, answer.status);
        });
    }
    auto port = server_->Start();
    if (!port) ADD_FAILURE() << port.error();
    else port_ = *port;
    // Started last; a call that came in since Start waits in queue_, which the worker checks
    // before it sleeps.
    worker_ = std::thread([this] { Worker(); });
}

TestBackEnd::~TestBackEnd() {
    server_->Stop();
    {
        // Set under the lock, or the worker could test the flag, miss the notify and sleep for
        // good, and join would hang. The join must come before the members go, as queued work uses
        // server_, rpc_ and contexts_.
        std::lock_guard lock(queueMutex_);
        stopping_ = true;
    }
    queueCv_.notify_all();
    worker_.join();
}

// ---- scripting ------------------------------------------------------------------------------

void TestBackEnd::SetRpcOverride(std::function<std::optional<BaseDataModel>(const BaseDataModel&)> f) {
    std::lock_guard lock(mutex_);
    rpcOverride_ = std::move(f);
}

void TestBackEnd::SetHttpAnswer(const std::string& path, HttpAnswer answer) {
    std::lock_guard lock(mutex_);
    httpAnswers_[path] = std::move(answer);
}

std::vector<server::FormFields> TestBackEnd::HttpForms(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = httpForms_.find(path);
    return it == httpForms_.end() ? std::vector<server::FormFields>{} : it->second;
}

bool TestBackEnd::Push(const std::string& method, const std::string& argument) {
    return server_->Send(LastConnectionId(), method, argument);
}

bool TestBackEnd::PushEnvelope(const BaseDataModel& envelope) {
    return Push(std::string(HubClientMethod::EventResponse), EncodeEnvelope(envelope, cipher_));
}

bool TestBackEnd::PushBroadcast(const BroadcastDataModel& broadcast) {
    return Push(std::string(HubClientMethod::OnPublicBroadcast), EncodeBroadcast(broadcast, cipher_));
}

bool TestBackEnd::DropSocket() { return server_->DropTransport(LastConnectionId()); }
bool TestBackEnd::AbortConnection() { return server_->Abort(LastConnectionId()); }

// ---- records --------------------------------------------------------------------------------

std::vector<ReceivedCall> TestBackEnd::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<ReceivedCall> TestBackEnd::CallsOf(const std::string& method) const {
    std::vector<ReceivedCall> out;
    for (auto& c : Calls())
        if (c.method == method) out.push_back(c);
    return out;
}

std::vector<std::string> TestBackEnd::RpcNames() const {
    std::vector<std::string> out;
    for (auto& c : CallsOf(std::string(NetworkConstent::OnRequestEvent))) {
        // Text that did not decrypt or parse is skipped, and so are events: an RPC "notice"
        // followed by an event "8" gives just "notice".
        auto envelope = EnvelopeFromJsonText(c.plain);
        if (envelope && envelope->Type == RequestType::RPC) out.push_back(envelope->Method);
    }
    return out;
}

std::string TestBackEnd::LastConnectionId() const {
    std::lock_guard lock(mutex_);
    return lastConnection_;
}

// ---- the hub --------------------------------------------------------------------------------

void TestBackEnd::OnConnected(const std::string& connectionId) {
    {
        std::lock_guard lock(mutex_);
        lastConnection_ = connectionId;
    }
    // Counted after the id is stored, so a test that sees the new count also gets the new id from
    // LastConnectionId.
    connected_++;
}

void TestBackEnd::OnDisconnected(const std::string& connectionId, bool) {
    // Queued behind the connection's earlier requests, which therefore still find their context.
    Post([this, connectionId] { contexts_.erase(connectionId); });
}

server::InvokeResult TestBackEnd::OnInvoke(const std::string& connectionId, const std::string& method,
                                           std::vector<std::string> args) {
    std::string plain;
    if (!args.empty()) {
        if (auto decrypted = cipher_.Decrypt(args[0])) plain = *decrypted;
    }
    {
        std::lock_guard lock(mutex_);
        // Recorded before the RPC is queued, so a test that has seen the reply finds its call
        // here. An argument that does not decrypt leaves plain empty.
        calls_.push_back({connectionId, method, plain});
        lastConnection_ = connectionId;
    }
    if (server::EqualsIgnoreCase(method, NetworkConstent::OnRequestEvent)) {
        auto envelope = EnvelopeFromJsonText(plain);
        if (envelope && envelope->Type == RequestType::RPC)
            Post([this, connectionId, request = *envelope] { HandleRpc(connectionId, request); });
    }
    return server::InvokeResult::Void();
}

void TestBackEnd::HandleRpc(const std::string& connectionId, const BaseDataModel& request) {
    std::function<std::optional<BaseDataModel>(const BaseDataModel&)> override;
    {
        std::lock_guard lock(mutex_);
        // Copied so that it runs without mutex_ held and may itself call Calls() or
        // SetRpcOverride; the mutex is not recursive.
        override = rpcOverride_;
    }
    if (override) {
        if (auto reply = override(request)) {
            server_->Send(connectionId, HubClientMethod::EventResponse, EncodeEnvelope(*reply, cipher_));
            return;
        }
    }
    if (!rpc_) return;
    auto& ctx = contexts_[connectionId];
    ctx.connectionId = connectionId;
    auto outcome = rpc_->Handle(ctx, request);
    server_->Send(connectionId, HubClientMethod::EventResponse, EncodeEnvelope(outcome.reply, cipher_));
    for (auto& push : outcome.pushes)
        server_->Send(connectionId, HubClientMethod::EventResponse, EncodeEnvelope(push, cipher_));
}

// ---- worker ---------------------------------------------------------------------------------

void TestBackEnd::Post(std::function<void()> work) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(work));
    }
    queueCv_.notify_one();
}

void TestBackEnd::Worker() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock lock(queueMutex_);
            queueCv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping wins over waiting work: what is still in queue_ is dropped.
            if (stopping_) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        work();
    }
}

}  // namespace ludo::testing
