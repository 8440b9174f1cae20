#pragma once
// Window's state, shared by Window.cpp (opening, drawing, the loop) and WindowInput.cpp (events).
// Internal to platform/sdl.
#include <chrono>
#include <functional>
#include <memory>

#include "platform/screens/Runtime.h"
#include "platform/sdl/SdlCommon.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/Window.h"

namespace ludo::sdl {

struct Window::Impl {
    Runtime& runtime;
    WindowOptions options;
    SDL_Window* window = nullptr;      // null when headless
    SurfacePtr offscreen;              // headless target
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<SdlRenderer> draw;
    bool videoStarted = false;
    bool ttfStarted = false;

    ui::Vec2 pixels{1, 1};  // drawing area
    ui::Vec2 screen{1, 1};  // what the tree sees
    uint64_t drawnRevision = 0;
    bool dirty = true;
    std::chrono::steady_clock::time_point lastShown{};  // when the last picture was presented
    bool closeRequested = false;
    bool quitRequested = false;
    bool textInputOn = false;
    bool mouseDown = false;
    SDL_FingerID finger = -1;
    bool fingerDown = false;
    RenderStats stats;
    std::function<void(ui::Vec2)> onScreenSizeHook;

    explicit Impl(Runtime& rt, const WindowOptions& o) : runtime(rt), options(o) {}
    ~Impl();

    // Re-reads the drawing area's size and gives the tree its screen.
    void UpdateSizes();
    // Window coordinates (as events carry them) -> canvas units.
    ui::Vec2 ToCanvas(float windowX, float windowY) const;
    void Render(bool present);
    void HandleEvent(const SDL_Event& e);
    void SyncTextInput();
    // A synthetic event: queued in a window, handled at once headless.
    void Deliver(SDL_Event& e);
};

}  // namespace ludo::sdl
