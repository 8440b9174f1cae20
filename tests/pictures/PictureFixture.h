#pragma once
// A real ludo-server on loopback whose profile-upload folder the tests fill with files, an app
// runtime with a data and cache folder of its own, and a real-time loop with a watchdog.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/ApplicationManager.h"
#include "platform/device/Device.h"
#include "platform/media/Picture.h"
#include "platform/screens/Runtime.h"
#include "tests/fixtures/LoopbackServer.h"
#include "tests/fixtures/TempFolder.h"

namespace ludo::testing {

// A picture whose pixels follow their position, so a scaled copy can be checked.
inline Picture Gradient(int width, int height) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* o = &p.rgba[(static_cast<size_t>(y) * width + x) * 4];
            o[0] = static_cast<uint8_t>(x * 255 / std::max(width - 1, 1));
            o[1] = static_cast<uint8_t>(y * 255 / std::max(height - 1, 1));
            o[2] = 128;
            o[3] = 255;
        }
    return p;
}

struct PictureFixture : ::testing::Test {
    TempFolder folder;
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<Runtime> rt;

    void SetUp() override {
        Device::Reset();
        Device::SetPersistentDataPath(folder / "data");
        Device::SetTemporaryCachePath(folder / "cache");
        ApplicationManager::CachePath = (folder / "cache").string() + "/Resources/Cache/";
        std::filesystem::create_directories(ApplicationManager::CachePath);
        rt = std::make_unique<Runtime>();
    }
    void TearDown() override {
        rt.reset();
        Device::Reset();
    }

    void StartServer() {
        auto started = LoopbackServer::Start();
        ASSERT_TRUE(started.ok()) << started.error();
        server = std::move(*started);
    }
    // Puts bytes where the server serves profile pictures from; returns the picture's address.
    std::string Serve(const std::string& name, const std::string& bytes) {
        TempFolder::Write(server->DataDir() / "uploads" / "profile" / name, bytes);
        return server->BaseUrl() + "uploads/profile/" + name;
    }
    std::string ServePng(const std::string& name, int width = 40, int height = 20) {
        return Serve(name, EncodePng(Gradient(width, height)).value());
    }
    bool RunUntil(const std::function<bool()>& done, double watchdogSeconds = 15) {
        return rt->engine.RunUntil(done, watchdogSeconds);
    }
};

// 32 hex digits, as the server names stored pictures.
inline std::string StoredName(char digit, const std::string& extension = ".png") {
    return std::string(32, digit) + extension;
}

}  // namespace ludo::testing
