// RpcService over real SQLite (WAL, temp folder): a read RPC, a coin-moving pair, and the
// automatic sign-in that checks a device credential.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/wire/RpcRecords.h"
#include "server/ServerConfig.h"
#include "server/rpc/OtpSender.h"
#include "server/rpc/RpcService.h"
#include "server/storage/SqliteStorage.h"

namespace {

using namespace ludo;
using namespace ludo::server;

// Carries one registered, funded user through a whole benchmark. The constructor goes through the
// service's own RPCs: request a code, register, request a login code, sign in. Each step needs the
// one before it, because the codes are read back from the data folder and the Guid comes out of
// the registration reply.
struct Bench {
    Bench() {
        dir = std::filesystem::temp_directory_path() / ("ludo-rpc-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        ServerArguments args;
        args.DataDir = dir.string();
        args.DevMode = true;
        config = LoadServerConfig(args).value();
        storage = std::move(SqliteStorage::Open(dir.string(), MakeSeedData(config)).value());
        // The callback discards what it is given; the codes come from ReadDevOtp instead.
        sender = MakeOtpSender(config, [](std::string_view) {});
        service = std::make_unique<RpcService>(*storage, config, *sender);
        Call(ctx, RPC::GET_OTP, json::ToJson(OtpReqModel{"9876543210", "Asha", "123456", "WELCOME", std::nullopt}));
        RegisterReqModel r{"9876543210", "", "", "Asha", "123456", *ReadDevOtp(dir, "9876543210"), "dev-A", "", "WELCOME"};
        Call(ctx, RPC::REGISTER_USER, json::ToJson(r));
        // Must run before the next Call, which overwrites last.
        guid = json::FromJson<UserProfileModel>(last.reply.Data)->Guid;
        Call(ctx, RPC::GET_OTP, json::ToJson(OtpReqModel{"9876543210", "", "", "", std::string("Login")}));
        otp = *ReadDevOtp(dir, "9876543210");
        ConnectionContext first;
        // Signs in on a separate context, so ctx stays as registration left it. The same code and
        // "dev-A" are presented again by BM_RpcAutomaticSignIn.
        Call(first, RPC::LOGIN_USER, json::ToJson(LoginReqModel{"9876543210", "", otp, "dev-A", ""}));
        (void)storage->CreditCoins(ctx.userId, CoinKind::Win, 100'000'000, "bench");
    }
    // The service is built on *storage, so it goes first; the storage must then be gone before its
    // folder is deleted.
    ~Bench() {
        service.reset();
        storage.reset();
        std::filesystem::remove_all(dir);
    }
    void Call(ConnectionContext& c, std::string_view method, json::Json data) {
        BaseDataModel request;
        request.Method = std::string(method);
        request.Data = std::move(data);
        last = service->Handle(c, request);
    }

    std::filesystem::path dir;
    ServerConfig config;
    std::unique_ptr<SqliteStorage> storage;
    std::unique_ptr<OtpSender> sender;
    std::unique_ptr<RpcService> service;
    ConnectionContext ctx;
    RpcOutcome last;
    std::string guid;
    std::string otp;
};

void BM_RpcGetProfile(benchmark::State& state) {
    Bench b;
    json::Json data = json::ToJson(RpcMap{{"UserId", b.ctx.userId}});
    // Call takes its data by value, so copying this JSON is part of the measured time.
    for (auto _ : state) {
        b.Call(b.ctx, RPC::GET_PROFILE, data);
        benchmark::DoNotOptimize(b.last.reply.Status);
    }
}
BENCHMARK(BM_RpcGetProfile);

// Two transactions per iteration: the debit with its history row, and the refund.
void BM_RpcWithdrawAndCancel(benchmark::State& state) {
    Bench b;
    json::Json withdraw =
        json::ToJson(WithdrawAmountReqModel{b.ctx.userId, b.guid, "UPI", "", "asha@bank", "", "", "", "150", ""});
    for (auto _ : state) {
        b.Call(b.ctx, RPC::WITHDRAW_AMOUNT, withdraw);
        // The id is looked up in storage, not taken from the reply, so this query is timed too.
        // The front entry is the one cancelled.
        auto id = b.storage->ListWithdrawals(b.ctx.userId)->front().Id;
        b.Call(b.ctx, RPC::WITHDRAW_CANCEL, json::ToJson(RpcMap{{"UserId", b.ctx.userId}, {"Id", std::to_string(id)}}));
        if (!b.last.reply.Status) state.SkipWithError("cancel refused");
    }
}
BENCHMARK(BM_RpcWithdrawAndCancel);

void BM_RpcAutomaticSignIn(benchmark::State& state) {
    Bench b;
    json::Json login = json::ToJson(LoginReqModel{"9876543210", "", b.otp, "dev-A", ""});
    for (auto _ : state) {
        // A fresh context for each iteration, so no sign-in state carries over from the previous
        // one.
        ConnectionContext c;
        b.Call(c, RPC::LOGIN_USER, login);
        if (!b.last.reply.Status) state.SkipWithError("sign-in refused");
    }
}
BENCHMARK(BM_RpcAutomaticSignIn);

}  // namespace
