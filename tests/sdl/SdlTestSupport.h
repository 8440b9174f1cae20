#pragma once
// Shared by the SDL backend's tests: headless drivers, a temporary folder, a window on a
// virtual-clock runtime, and small builders for boxes in top-left pixel coordinates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "platform/screens/Runtime.h"
#include "platform/sdl/Window.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Tree.h"

namespace ludo::testing {

// No display and no sound card: SDL's offscreen/dummy drivers and its software renderer.
inline void UseHeadlessDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
}

inline std::filesystem::path AssetsFolder() { return std::filesystem::path(LUDO_SOURCE_DIR) / "assets"; }

struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        std::random_device rd;
        path = std::filesystem::temp_directory_path() / ("ludo-sdl-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A window (headless unless asked) whose canvas is its pixels: one design unit per pixel.
struct WindowFixture : ::testing::Test {
    Runtime rt;
    std::unique_ptr<sdl::Window> window;
    int width = 200;
    int height = 200;

    void Open(bool headless = true) {
        UseHeadlessDrivers();
        ui::CanvasScaler scaler;
        scaler.mode = ui::CanvasScaler::Mode::ConstantPixelSize;
        scaler.scaleFactor = 1;
        rt.tree.SetScaler(scaler);
        sdl::WindowOptions o;
        o.headless = headless;
        o.width = width;
        o.height = height;
        o.assetsFolder = AssetsFolder();
        auto w = sdl::Window::Open(rt, o);
        ASSERT_TRUE(w.ok()) << w.error();
        window = std::move(*w);
    }
    void TearDown() override { window.reset(); }

    // A node covering the pixels (left, top, w, h) of its parent (y down, as on screen).
    ui::Node* Box(ui::Node* parent, const std::string& name, float left, float top, float w, float h) {
        ui::Node* n = parent->CreateChild(name);
        n->SetAnchors({0, 1}, {0, 1});
        n->SetPivot({0, 1});
        n->SetSize(w, h);
        n->SetAnchoredPosition(left, -top);
        return n;
    }
    ui::Image* Fill(ui::Node* parent, const std::string& name, float left, float top, float w, float h, ui::Color c,
                    std::string sprite = "") {
        auto* img = Box(parent, name, left, top, w, h)->AddBehaviour<ui::Image>(std::move(sprite));
        img->SetColor(c);
        return img;
    }
};

inline bool Near(const ui::Color& a, const ui::Color& b, float tolerance = 0.06f) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline std::string Describe(const ui::Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace ludo::testing
