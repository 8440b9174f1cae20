// The public address: asked once at start over loopback HTTP, kept only when it is an address.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/DeviceManager.h"
#include "platform/device/Device.h"
#include "platform/screens/Runtime.h"

namespace ludo {
namespace {

// Answers HTTP requests on 127.0.0.1 with a fixed body until destroyed.
class LoopbackHttp {
public:
    // The socket is bound and listening before the thread starts, so a client that connects early
    // waits in the queue instead of being refused.
    explicit LoopbackHttp(std::string body) : body_(std::move(body)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zero initialisation leaves the port at 0, which asks the system for a free one. Tests
        // running side by side therefore do not compete for a fixed port.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // getsockname has filled in the port the system chose, in network byte order; Url needs it
        // in host order.
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttp() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The join comes after the shutdown, which makes the blocked accept fail and lets Serve
        // return. Joining first would wait forever.
        thread_.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/ip"; }
    int Requests() const { return requests_; }

private:
    void Serve() {
        for (;;) {
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            std::string request;
            char buffer[1024];
            // A request can arrive in several pieces, so reading goes on until the blank line that
            // ends the headers. No request body is read, which is enough for a GET.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::read(client, buffer, sizeof buffer);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            // The count rises before the reply is written, so once a client holds its answer,
            // Requests already includes it.
            ++requests_;
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
            (void)!::write(client, reply.data(), reply.size());
            ::close(client);
        }
    }
    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    // The server thread writes this while the test thread reads it, hence the atomic.
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// The service address, the hook and the device state are static and outlive a test, so they are
// reset here to keep one test from changing the next.
struct DeviceManagerFixture : ::testing::Test {
    Runtime rt;
    void SetUp() override { Device::Reset(); }
    void TearDown() override {
        DeviceManager::GET_IP_ADDRES_URL.clear();
        DeviceManager::FetchHook = {};
        Device::Reset();
    }
    DeviceManager* StartManager() {
        // Each call makes a new node with its own manager, so a test may start several in turn.
        auto* manager = rt.tree.Root()->CreateChild("DeviceManager")->AddBehaviour<DeviceManager>();
        rt.engine.Advance(0);  // Start runs in the first frame
        return manager;
    }
};

TEST_F(DeviceManagerFixture, TheAddressIsFetchedOnceOverHttpWhenTheManagerStarts) {
    LoopbackHttp server("203.0.113.7\n");
    DeviceManager::GET_IP_ADDRES_URL = server.Url();
    auto* manager = StartManager();
    EXPECT_EQ(DeviceManager::Instance, manager);
    // The reply comes from another thread over a real socket, so the loop has to run until it
    // lands; a fixed number of frames could be too few.
    ASSERT_TRUE(rt.engine.RunUntil([&] { return !manager->IpAddress.empty(); }, 10));
    // The body ended in a newline, so this also shows that the answer is trimmed before it is
    // kept.
    EXPECT_EQ(manager->IpAddress, "203.0.113.7");
    // More time passes so that a repeated request would show up in the count.
    rt.engine.Advance(5);
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(DeviceManagerFixture, OnlyAnAnswerThatIsAnAddressIsKept) {
    struct Case {
        Result<std::string> reply;
        std::string address;
    } cases[] = {
        {std::string("2001:db8::1"), "2001:db8::1"},
        {std::string(" 198.51.100.20\r\n"), "198.51.100.20"},
        {std::string("<html>busy</html>"), ""},
        {std::string("300.1.1.1"), ""},
        {std::string(""), ""},
        {MakeError("HTTP 503"), ""},
    };
    // The address must be set or the manager would not ask at all. The hook answers in place of
    // the network, so nothing connects to it.
    DeviceManager::GET_IP_ADDRES_URL = "http://127.0.0.1:9/ip";
    for (const auto& c : cases) {
        // The hook answers before it returns, so IpAddress is settled as soon as StartManager has
        // run the first frame.
        DeviceManager::FetchHook = [&](const std::string&, DeviceManager::Completion done) { done(c.reply); };
        auto* manager = StartManager();
        EXPECT_EQ(manager->IpAddress, c.address);
        // The manager goes before the next round, so each reply is judged on a fresh one.
        manager->GetNode()->Destroy();
        rt.engine.Advance(0);
    }
}

TEST_F(DeviceManagerFixture, NothingIsAskedWithoutNetworkOrWithoutAService) {
    int asked = 0;
    DeviceManager::FetchHook = [&](const std::string&, DeviceManager::Completion) { ++asked; };
    StartManager();  // no service address set
    // The second start has an address but no network, so the two reasons for not asking are tried
    // one at a time and the shared count must stay 0 through both.
    DeviceManager::GET_IP_ADDRES_URL = "http://127.0.0.1:9/ip";
    Device::SetReachable(false);
    StartManager();
    EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace ludo
