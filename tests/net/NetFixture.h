#pragma once
// The client's long-lived objects (app manager, server manager, RPC controller) on a real
// engine loop, against a TestBackEnd on loopback (LiveServerFixture.h: the real server instead).
// The virtual clock follows the wall clock while RunUntil waits for network replies, so the
// 1 s / 5 s timers fire as they would in the app; every wait has a watchdog.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationDialogManager.h"
#include "app/ApplicationManager.h"
#include "app/DialogControllers.h"
#include "app/LoaderDialogController.h"
#include "app/PreferenceManager.h"
#include "core/crypto/Encrypt.h"
#include "core/crypto/Keys.h"
#include "net/RpcController.h"
#include "net/ServerManager.h"
#include "platform/device/Device.h"
#include "platform/screens/Runtime.h"
#include "platform/time/Log.h"
#include "tests/fixtures/TempFolder.h"
#include "tests/net/TestBackEnd.h"

namespace ludo::testing {

class NetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Encrypt::SetKey(std::string(kDevelopmentAesKey)).ok());
        Device::Reset();
        Device::SetPersistentDataPath(temp_ / "client");
        PreferenceManager::Open(temp_ / "client");
        previousLog_ = SetLogSink([](std::string_view) {});
        rt_ = std::make_unique<Runtime>();
        for (const char* screen : {"_Splash", "_Login", "_Lobby", "_Game"})
            rt_->screens.Register(screen, [](ui::Node&) {});
        rt_->tree.Root()->CreateChild("ApplicationManager")->AddBehaviour<ApplicationManager>();
        dialogs_ = ApplicationDialogManager::Create();
        // Toasts are drawn as usual and recorded, with what the loaders showed at that moment.
        ApplicationManager::ToastPresenter = [this](const std::string& message, bool autoHide) {
            toasts_.push_back(message);
            dataLoaderAtToast_.push_back(dialogs_->DataLoaderDialog()->IsShown());
            dialogs_->ShowToast(message, autoHide);
        };
        if (!withTestBackEnd_) return;  // the test's own server sets the addresses
        backEnd_ = std::make_unique<TestBackEnd>(temp_ / "server");
        settings_.ServerAddress = "127.0.0.1:" + std::to_string(backEnd_->Port());
        settings_.ControlPanelAddress = "http://127.0.0.1:" + std::to_string(backEnd_->Port());
    }

    // Makes the server manager and the RPC controller (a test may change the settings first).
    void StartClient() {
        server_ = rt_->tree.Root()->CreateChild("ServerManager")->AddBehaviour<ServerManager>(settings_);
        rpc_ = rt_->tree.Root()->CreateChild("RpcController")->AddBehaviour<RpcController>(settings_);
        rt_->engine.Advance(0);  // Start: the RPC controller attaches its reply handler
    }

    void TearDown() override {
        rt_.reset();  // OnDisable / OnDestroy of every behaviour, connections closed
        backEnd_.reset();
        ApplicationManager::ToastPresenter = {};
        SetLogSink(previousLog_);
        PreferenceManager::Close();
        Device::Reset();
    }

    // Runs the frame loop until `done` holds; false when the watchdog ran out first.
    bool RunUntil(const std::function<bool()>& done, double watchdogSeconds = 15) {
        return rt_->engine.RunUntil(done, watchdogSeconds);
    }
    // Runs the loop for a while, to show that something does not happen.
    void RunFor(double seconds) { rt_->engine.RunUntil([] { return false; }, seconds); }

    bool ConnectClient() {
        bool connected = false;
        server_->Connect([&] { connected = true; }, {});
        return RunUntil([&] { return connected; });
    }

    bool SawToast(const std::string& text) const {
        for (auto& t : toasts_)
            if (t == text) return true;
        return false;
    }
    int CountToasts(const std::string& text) const {
        int n = 0;
        for (auto& t : toasts_) n += t == text;
        return n;
    }

    // A reply envelope of an RPC.
    static BaseDataModel RpcReply(std::string method, bool status, json::Json data, std::string message = "") {
        BaseDataModel reply;
        reply.Type = RequestType::RPC;
        reply.Method = std::move(method);
        reply.Status = status;
        reply.Message = std::move(message);
        reply.Data = std::move(data);
        return reply;
    }

    bool LoaderShows(const std::string& message) const {
        auto* loader = dialogs_->LoaderDialog();
        return loader->IsShown() && loader->TxtLoading()->Content() == message;
    }

    bool withTestBackEnd_ = true;  // false: a fixture starts the real server instead
    TempFolder temp_;
    ApplicationDialogManager* dialogs_ = nullptr;
    std::vector<bool> dataLoaderAtToast_;
    std::unique_ptr<TestBackEnd> backEnd_;
    std::unique_ptr<Runtime> rt_;
    ClientSettings settings_;
    ServerManager* server_ = nullptr;
    RpcController* rpc_ = nullptr;
    std::vector<std::string> toasts_;
    LogSink previousLog_;
};

}  // namespace ludo::testing
