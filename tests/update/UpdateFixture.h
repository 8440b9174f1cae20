#pragma once
// Shared pieces of the self-update tests: the development signing key, sample
// package bytes, and UpdateFixture: the app shell on a virtual clock (screen "_Splash", audio on
// a recording output, the dialog manager, the update dialog) with the data folder in a temporary
// folder, the desktop installer with the development key, and the back end's WebServer on a free
// 127.0.0.1 port serving the package:
//   GET /download/ludo.apk   answers `served` (status and body) at once
//   GET /held/ludo.apk       answers only when the test calls ReleaseHeld()
// Every request's User-Agent is recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "app/ApplicationDialogManager.h"
#include "app/AudioManager.h"
#include "app/Constant.h"
#include "app/DialogAutoUpdateController.h"
#include "app/PreferenceManager.h"
#include "platform/device/Device.h"
#include "platform/device/PackageInstaller.h"
#include "platform/media/AudioOutput.h"
#include "platform/screens/Runtime.h"
#include "platform/time/Log.h"
#include "server/hub/WebServer.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo::testing {

// scripts/dev-keys/package-signing-dev.pem
inline const std::string& DevelopmentPrivateKey() {
    static const std::string key =
        TempFolder::Read(std::string(LUDO_SOURCE_DIR) + "/scripts/dev-keys/package-signing-dev.pem");
    return key;
}

// Bytes that look like a zip-based package: "PK\3\4" then a fixed pattern.
inline std::string SamplePayload(size_t size) {
    std::string bytes = "PK\3\4";
    for (size_t i = bytes.size(); i < size; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) % 251));
    bytes.resize(size);
    return bytes;
}

struct Served {
    int status = 200;
    std::string body;
};

class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Device::Reset();
        Device::SetPersistentDataPath(data_.Path());
        PreferenceManager::Close();
        PreferenceManager::Store().DeleteAll();
        PreferenceManager::SetAudioStatus(EnableStatus::ENABLE);
        previousSink_ = SetLogSink([this](std::string_view line) { log_.emplace_back(line); });

        auto installer = std::make_unique<DesktopPackageInstaller>();
        installer_ = installer.get();
        PackageInstaller::SetCurrent(std::move(installer));

        StartServer();

        rt_.screens.Register(std::string(Constant::SCENE_SPLASH), [](ui::Node&) {});
        ASSERT_TRUE(rt_.screens.LoadScreen(Constant::SCENE_SPLASH).ok());
        rt_.engine.Advance(0);
        AudioManager::Create(audio_);
        dialogs_ = ApplicationDialogManager::Create();
        dialog_ = DialogAutoUpdateController::Build(rt_.screens.ScreenRoot());
        rt_.engine.Advance(0);
        audio_->ClearJournal();
    }

    void TearDown() override {
        // The dialog (and its HTTP client) goes with the runtime; held replies are answered first.
        ReleaseHeld({200, "late"});
        server_->Stop();
        PackageInstaller::SetCurrent(nullptr);
        SetLogSink(previousSink_);
        PreferenceManager::Store().DeleteAll();
        Device::Reset();
    }

    void StartServer() {
        server::ServerOptions options;
        options.threads = 2;
        server_ = std::make_unique<server::WebServer>(options);
        server_->Route("GET", "/download/ludo.apk", [this](const server::HttpRequest& r) {
            std::lock_guard lock(mutex_);
            Record(r);
            server::HttpResponse response;
            response.status = served_.status;
            response.contentType = "application/vnd.android.package-archive";
            response.body = served_.body;
            return response;
        });
        server_->RouteAsync("GET", "/held/ludo.apk", [this](server::HttpRequest r, server::WebServer::Reply reply) {
            std::lock_guard lock(mutex_);
            Record(r);
            held_.push_back(std::move(reply));
        });
        auto port = server_->Start();
        ASSERT_TRUE(port.ok()) << port.error();
        port_ = *port;
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    UpdateModel Offer(const std::string& path = "/download/ludo.apk") const {
        UpdateModel m;
        m.AndroidAppLink = Url(path);
        m.UpdatedAndroidAppVersion = "1.1";
        m.BlockVersion = "99";
        return m;
    }

    void Serve(int status, std::string body) {
        std::lock_guard lock(mutex_);
        served_ = {status, std::move(body)};
    }
    // Answers every held request with `answer`.
    void ReleaseHeld(const Served& answer) {
        std::vector<server::WebServer::Reply> held;
        {
            std::lock_guard lock(mutex_);
            held.swap(held_);
        }
        for (auto& reply : held) {
            server::HttpResponse response;
            response.status = answer.status;
            response.body = answer.body;
            reply(std::move(response));
        }
    }
    size_t HeldCount() {
        std::lock_guard lock(mutex_);
        return held_.size();
    }
    std::vector<std::string> UserAgents() {
        std::lock_guard lock(mutex_);
        return userAgents_;
    }

    // Runs the real-time loop (IO completions arrive) until `pred` holds; false after 20 s.
    bool RunUntil(const std::function<bool()>& pred) { return rt_.engine.RunUntil(pred, 20); }
    bool DownloadEnded() const {
        return dialog_->State() != DialogAutoUpdateController::UpdateState::Downloading;
    }
    bool IsShown(std::string_view path) const { return rt_.tree.FindShown(path) != nullptr; }
    bool ClickPlayed() const {
        auto& j = audio_->Journal();
        return !j.empty() && j.back() == "play sounds/ButtonClick.wav";
    }
    bool Logged(std::string_view part) const {
        for (const auto& line : log_)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TempFolder data_;
    Runtime rt_;
    std::shared_ptr<RecordingAudioOutput> audio_ = std::make_shared<RecordingAudioOutput>();
    ApplicationDialogManager* dialogs_ = nullptr;
    DialogAutoUpdateController* dialog_ = nullptr;
    DesktopPackageInstaller* installer_ = nullptr;
    std::vector<std::string> log_;
    LogSink previousSink_;

    std::unique_ptr<server::WebServer> server_;
    uint16_t port_ = 0;

private:
    void Record(const server::HttpRequest& r) {
        const std::string* agent = r.Header("user-agent");
        userAgents_.push_back(agent ? *agent : "");
    }

    std::mutex mutex_;
    Served served_;
    std::vector<server::WebServer::Reply> held_;
    std::vector<std::string> userAgents_;
};

}  // namespace ludo::testing
