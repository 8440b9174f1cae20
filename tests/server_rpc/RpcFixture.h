/*
 * Tests build a request record and hand it straight to RpcService::Handle, with no socket in
 * between. SetUp calls Start, which loads the config, opens the storage, picks the OTP sender and
 * then builds the service on them. Register and LoginWithOtp each ask for a code first, read it
 * back from the data folder and send it in the next call on the same connection. What the service
 * remembers about a signed-in user travels in the ConnectionContext, so a test keeps one context
 * per simulated connection.
 */
#pragma once
// A real RpcService over real SQLite in a fresh temporary data folder, in development mode (so
// codes are read back from DATA_DIR/dev-otp the way a developer would), with a clock the test
// moves by hand and cheap PIN hashing.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "core/wire/RpcRecords.h"
#include "server/ServerConfig.h"
#include "server/rpc/KycUploadTokens.h"
#include "server/rpc/OtpSender.h"
#include "server/rpc/RpcService.h"
#include "server/storage/SqliteStorage.h"

namespace ludo::server::test {

// The random number keeps parallel test processes apart and the counter keeps calls within one
// process apart: the first call ends in "-0", the next in "-1".
inline std::filesystem::path MakeTempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() /
               ("ludo-rpc-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

// A user signed in on its own connection.
struct Player {
    ConnectionContext ctx;
    std::string mobile;
    // Taken from the registration reply; stays empty when that reply does not parse as a profile.
    std::string guid;
    // Register never sets this id itself; the service writes it into the context while handling
    // the request.
    std::string userId() const { return ctx.userId; }
};

class RpcFixture : public ::testing::Test {
public:
    void SetUp() override { Start(/*devMode=*/true); }
    void TearDown() override {
        // The service was built on the storage, so it goes first, and the storage goes before its
        // folder is deleted. The error_code overload keeps a failed cleanup from throwing.
        service_.reset();
        storage_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // (Re)builds the service on a fresh folder; `sender` replaces the configured OTP sender.
    void Start(bool devMode, std::unique_ptr<OtpSender> sender = nullptr) {
        // A second Start replaces the folder, accounts and service, but the clock, KYC tokens and
        // captured lines carry over.
        service_.reset();
        storage_.reset();
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
        dir_ = MakeTempDir();
        ServerArguments args;
        args.DataDir = dir_.string();
        args.DevMode = devMode;
        auto config = LoadServerConfig(args);
        // A failed ASSERT leaves only Start, with service_ still null; when that happens within
        // SetUp, gtest skips the test body.
        ASSERT_TRUE(config.ok()) << config.error();
        config_ = std::move(*config);
        // Lowered before the seed data and the service are made, since both are given this config.
        config_.PinHashIterations = 1000;
        auto storage = SqliteStorage::Open(dir_.string(), MakeSeedData(config_));
        ASSERT_TRUE(storage.ok()) << storage.error();
        storage_ = std::move(*storage);
        sender_ = sender ? std::move(sender) : MakeOtpSender(config_, [this](std::string_view line) {
            std::lock_guard lock(printedMutex_);
            printed_.emplace_back(line);
        });
        RpcServiceOptions options;
        // Read anew on each call, so a test that adds 61 to now_ between two requests moves past a
        // 60-second window.
        options.now = [this] { return now_.load(); };
        options.kycTokens = &kycTokens_;
        options.log = [this](std::string_view line) {
            std::lock_guard lock(printedMutex_);
            logged_.emplace_back(line);
        };
        service_ = std::make_unique<RpcService>(*storage_, config_, *sender_, options);
    }

    // SendRecord and SendMap both end here. Passing the same ctx again means the same connection;
    // a new one means a new connection.
    RpcOutcome Send(ConnectionContext& ctx, std::string_view method, json::Json data) {
        BaseDataModel request;
        request.Type = RequestType::RPC;
        request.Method = std::string(method);
        request.Data = std::move(data);
        return service_->Handle(ctx, request);
    }
    template <class T>
    RpcOutcome SendRecord(ConnectionContext& ctx, std::string_view method, const T& record) {
        return Send(ctx, method, json::ToJson(record));
    }
    RpcOutcome SendMap(ConnectionContext& ctx, std::string_view method, RpcMap map) {
        return Send(ctx, method, json::ToJson(map));
    }

    // Needs an earlier getotp for this number. A failed read is recorded without stopping the
    // test, and the empty code goes on to the next call.
    std::string DevOtp(const std::string& mobile) {
        auto code = ReadDevOtp(dir_, mobile);
        EXPECT_TRUE(code.ok()) << code.error();
        return code.ok() ? *code : "";
    }

    static std::string Message(const RpcOutcome& out) { return out.reply.Message.value_or(""); }

    // Registers a new mobile user through getotp + registeruser (referral "WELCOME" by default).
    Player Register(const std::string& mobile, const std::string& name = "Asha", const std::string& device = "dev-A",
                    const std::string& referral = "WELCOME") {
        Player p;
        p.mobile = mobile;
        p.ctx.connectionId = "conn-" + mobile;
        auto otp = SendRecord(p.ctx, RPC::GET_OTP, OtpReqModel{mobile, name, "123456", referral, std::nullopt});
        EXPECT_TRUE(otp.reply.Status) << Message(otp);
        RegisterReqModel req;
        req.MobNo = mobile;
        req.UName = name;
        req.PIN = "123456";
        req.Otp = DevOtp(mobile);
        req.DeviceId = device;
        req.ReferralCode = referral;
        auto reg = SendRecord(p.ctx, RPC::REGISTER_USER, req);
        EXPECT_TRUE(reg.reply.Status) << Message(reg);
        auto profile = json::FromJson<UserProfileModel>(reg.reply.Data);
        if (profile.ok()) p.guid = profile->Guid;
        return p;
    }

    // Signs `mobile` in with a fresh login OTP on a new connection; answers the reply too.
    RpcOutcome LoginWithOtp(ConnectionContext& ctx, const std::string& mobile, const std::string& device,
                            std::string* otpUsed = nullptr) {
        auto otp = SendRecord(ctx, RPC::GET_OTP, OtpReqModel{mobile, "", "", "", std::string("Login")});
        EXPECT_TRUE(otp.reply.Status) << Message(otp);
        std::string code = DevOtp(mobile);
        if (otpUsed) *otpUsed = code;
        return SendRecord(ctx, RPC::LOGIN_USER, LoginReqModel{mobile, "", code, device, "push-token"});
    }

    // Reads the storage directly, so it shows what was saved rather than what a reply claimed. A
    // missing user records a failure and gives a default record.
    UserRecord User(const std::string& userId) {
        auto user = storage_->FindUserById(userId);
        EXPECT_TRUE(user.ok() && user->has_value());
        return user.ok() && user->has_value() ? **user : UserRecord{};
    }

    std::filesystem::path dir_;
    // Tests change Limits and Otp here after Start and expect the next request to obey, so the
    // service has to keep reading this object, not a copy.
    ServerConfig config_;
    std::unique_ptr<SqliteStorage> storage_;
    std::unique_ptr<OtpSender> sender_;
    KycUploadTokens kycTokens_;
    std::unique_ptr<RpcService> service_;
    std::atomic<std::int64_t> now_{1'717'200'000};  // 2024-06-01 00:00:00 UTC
    // Guards both printed_ and logged_, which are filled from callbacks.
    std::mutex printedMutex_;
    std::vector<std::string> printed_;
    std::vector<std::string> logged_;
};

}  // namespace ludo::server::test
