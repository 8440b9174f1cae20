#pragma once
// LiveServer: the client of NetFixture against the whole back end instead of the recording
// TestBackEnd: the `ludo-server` executable on a loopback port (Binary) when a test needs only
// the protocol, or the same ServerApp in this process (InProcess) when it must look into the
// server (its storage, who is signed in). SignUp registers a new user through the client's own
// RPCs, so the connection is signed in and the user confirmed, as after the sign-up screen.
#include <fstream>
#include <optional>
#include <string>

#include "server/ServerApp.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/TestCertificate.h"
#include "tests/net/NetFixture.h"

namespace ludo::testing {

// BinaryTls: the executable with a certificate made for the test, the client on https/wss only.
enum class LiveMode { Binary, BinaryTls, InProcess };

class LiveServer : public NetFixture {
protected:
    explicit LiveServer(LiveMode mode) : mode_(mode) { withTestBackEnd_ = false; }

    void SetUp() override {
        NetFixture::SetUp();
        uint16_t port = 0;
        std::string scheme = "http://";
        if (mode_ == LiveMode::Binary || mode_ == LiveMode::BinaryTls) {
            LoopbackServerOptions options;
            options.dataDir = temp_ / "live-server";
            options.configJson = R"({"PinHashIterations":1000})";  // a test is no attack
            if (mode_ == LiveMode::BinaryTls) {
                auto cert = MakeTestCertificate(temp_ / "tls");
                ASSERT_TRUE(cert.ok()) << cert.error();
                options.extraArgs = {"--tls-cert", cert->cert.string(), "--tls-key", cert->key.string()};
                scheme = "https://";
                settings_.IsAllowHttp = false;
                settings_.TlsCaFile = cert->cert.string();
            }
            auto started = LoopbackServer::Start(std::move(options));
            ASSERT_TRUE(started.ok()) << started.error();
            binary_ = std::move(started).value();
            port = binary_->Port();
        } else {
            server::ServerArguments arguments;
            arguments.DataDir = (temp_ / "live-server").string();
            auto free = server::ServerApp::FindFreePort("127.0.0.1");
            ASSERT_TRUE(free.ok()) << free.error();
            arguments.Port = *free;
            arguments.ListenAddress = "127.0.0.1";
            auto config = server::LoadServerConfigText("{}", arguments);
            ASSERT_TRUE(config.ok()) << config.error();
            config->PinHashIterations = 1000;
            server::ServerAppOptions options;
            options.ioThreads = 2;
            options.workerThreads = 2;
            options.log = [](std::string_view) {};
            auto otp = std::make_unique<RecordingOtpSender>();
            otp_ = otp.get();
            options.otpSender = std::move(otp);
            app_ = std::make_unique<server::ServerApp>(*config, std::move(options));
            auto started = app_->Start();
            ASSERT_TRUE(started.ok()) << started.error();
            port = *started;
        }
        // With IsAllowHttp false the address carries its own scheme.
        settings_.ServerAddress = (settings_.IsAllowHttp ? "" : scheme) + "127.0.0.1:" + std::to_string(port);
        settings_.ControlPanelAddress = scheme + "127.0.0.1:" + std::to_string(port);
        StartClient();
        ASSERT_TRUE(ConnectClient());
    }

    void TearDown() override {
        rt_.reset();  // the client closes first
        if (app_) app_->Stop();
        app_.reset();
        binary_.reset();
        NetFixture::TearDown();
    }

    std::string LastToast() const { return toasts_.empty() ? "" : toasts_.back(); }

    // The last one-time code the server sent to `mobile`.
    std::string OtpOf(const std::string& mobile) {
        if (otp_) return otp_->Code(mobile);
        std::ifstream file(binary_->DataDir() / "dev-otp" / mobile);
        std::string code;
        std::getline(file, code);
        return code;
    }

    bool GetOtp(const std::string& mobile, OtpReqModel request) {
        std::optional<OtpResModel> otp;
        rpc_->GetOtp(std::move(request), [&](const OtpResModel& o) { otp = o; });
        return RunUntil([&] { return otp.has_value(); });
    }

    // Signs up a new user through the client's operations; the profile once the server has
    // confirmed the user of this connection.
    std::optional<UserProfileModel> SignUp(const std::string& mobile) {
        if (!GetOtp(mobile, {mobile, "Asha", "123456", "WELCOME", std::string("Reg")})) return std::nullopt;
        RegisterReqModel registration;
        registration.MobNo = mobile;
        registration.Email = "asha@example.com";
        registration.UName = "Asha";
        registration.PIN = "123456";
        registration.Otp = OtpOf(mobile);
        registration.DeviceId = ApplicationManager::GetDeviceId();
        registration.ReferralCode = "WELCOME";
        std::optional<UserProfileModel> profile;
        rpc_->RegisterUser(registration, [&](const UserProfileModel& p) { profile = p; });
        RunUntil([&] { return profile.has_value(); });
        return profile;
    }

    LiveMode mode_;
    std::unique_ptr<LoopbackServer> binary_;
    std::unique_ptr<server::ServerApp> app_;
    RecordingOtpSender* otp_ = nullptr;
};

}  // namespace ludo::testing
