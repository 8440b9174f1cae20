/*
 * Opens a window, or an offscreen picture when headless, draws the runtime's node tree into it and
 * runs the paced frame loop. Open builds an Impl step by step, and its destructor undoes whatever
 * was reached. In a window, drawing is driven by the hook given to the engine, which calls Render
 * when the tree's revision moved or the dirty flag is set; headless, a picture comes from DrawNow,
 * ReadFrame or Screenshot. UpdateSizes keeps two sizes, the real pixels and the phone screen the
 * tree sees, and ToCanvas uses the latter to carry window coordinates into the tree.
 */
#include "platform/sdl/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "platform/sdl/WindowImpl.h"
#include "platform/time/Inbox.h"
#include "platform/time/Log.h"

namespace ludo::sdl {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSoftwareRasteriserThreads = "4";

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The icon is optional: a missing or undecodable picture leaves the window as it is. The
// error_code overload keeps a failed file check from throwing.
void SetIcon(SDL_Window* window, const fs::path& assets) {
    const fs::path icon = assets / "pictures" / "app_icon.png";
    std::error_code ec;
    if (!fs::is_regular_file(icon, ec)) return;
    SurfacePtr surface(IMG_Load(icon.string().c_str()));
    if (surface) SDL_SetWindowIcon(window, surface.get());
}

}  // namespace

// Outside the picture the answer is the clear colour, so callers may probe past the edges. In a
// 450 wide frame, pixel (2, 1) starts at byte (1 * 450 + 2) * 4 = 1808.
ui::Color FramePixels::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return ui::Color::Clear();
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

// --- Impl ----------------------------------------------------------------------------------

Window::Impl::~Impl() {
    // The hook holds a raw pointer to this Impl, so it goes before anything it would draw with.
    runtime.engine.SetDrawHook({});
    draw.reset();  // its textures belong to the renderer
    // The renderer goes before its target, be that the window or the offscreen surface. Each step
    // below is conditional because Open may have failed half-way.
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    offscreen.reset();
    if (ttfStarted) TTF_Quit();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::Impl::UpdateSizes() {
    int w = options.width, h = options.height;
    if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        w = options.width;
        h = options.height;
    }
    // At least 1 x 1, because the phone height below divides by the width.
    pixels = {static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h))};
    ui::Vec2 phone = pixels;
    // The phone keeps the window's shape: phoneWidth 1080 on 450 x 800 pixels gives a height of
    // 1080 * 800 / 450 = 1920.
    if (options.phoneWidth > 0)
        phone = {static_cast<float>(options.phoneWidth),
                 std::round(static_cast<float>(options.phoneWidth) * pixels.y / pixels.x)};
    const bool changed = phone != screen;
    screen = phone;
    runtime.tree.SetScreenSize(screen);
    draw->SetTargetSize(static_cast<int>(pixels.x), static_cast<int>(pixels.y));
    dirty = true;
    // Called last, so the listener finds the tree and the renderer already on the new size. During
    // Open the hook is not yet set, and the first size goes unreported.
    if (changed && onScreenSizeHook) onScreenSizeHook(screen);
}

// Events count in window units, which can differ from the drawing area's pixels on a high-density
// display, hence the window's own size as divisor. With a 450 wide window and a 1080 wide phone, x
// = 225 becomes 540 before the tree turns it into canvas units. Headless, the picture's pixels
// serve as the window size.
ui::Vec2 Window::Impl::ToCanvas(float windowX, float windowY) const {
    int ww = static_cast<int>(pixels.x), wh = static_cast<int>(pixels.y);
    if (window) SDL_GetWindowSize(window, &ww, &wh);
    const float px = windowX * screen.x / static_cast<float>(std::max(1, ww));
    const float py = windowY * screen.y / static_cast<float>(std::max(1, wh));
    return runtime.tree.WindowToCanvas({px, py});
}

void Window::Impl::Render(bool present) {
    const auto start = std::chrono::steady_clock::now();
    runtime.tree.Draw(*draw);
    const auto drawn = std::chrono::steady_clock::now();
    if (present) SDL_RenderPresent(renderer);
    stats.lastPresentMs = MillisecondsSince(drawn);
    // Taken after the draw, so a revision raised by drawing itself does not ask for another
    // picture.
    drawnRevision = ui::Tree::Revision();
    dirty = false;
    const SdlRenderer::FrameCounts& c = draw->LastFrame();
    stats.images = c.images;
    stats.texts = c.texts;
    stats.skipped = c.skipped;
    stats.fromLayer = c.fromLayer;
    stats.layerRedraws = draw->LayerRedraws();
    stats.layerPartRedraws = draw->LayerPartRedraws();
    stats.lastDrawMs = MillisecondsSince(start);
    stats.totalDrawMs += stats.lastDrawMs;
    ++stats.framesDrawn;
}

// --- Window --------------------------------------------------------------------------------

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type; the header only declares it, and unique_ptr needs
// the full type to delete it.
Window::~Window() = default;

Result<std::unique_ptr<Window>> Window::Open(Runtime& runtime, const WindowOptions& options) {
    if (options.width <= 0 || options.height <= 0) return MakeError("window size must be positive");
    auto impl = std::make_unique<Impl>(runtime, options);
    if (TTF_Init() != 0) return MakeError(SdlError("SDL_ttf"));
    impl->ttfStarted = true;
    // SDL reads this hint when a texture is created, so it has to be set before any picture or
    // text is loaded.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (!options.headless) {
        // Fingers are handled as fingers; the mouse never pretends to be one.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        if (options.renderer == WindowRenderer::Gpu) {
            // Mesa's software rasteriser (llvmpipe: a desktop without a GPU driver, Xvfb) splits
            // every frame over one thread per core; a phone-sized 2D picture gains nothing from
            // more than a few, and waking 15 of them 30 times a second cost a fifth of the
            // client's processor time. Other drivers ignore it; the caller's own setting wins.
            setenv("LP_NUM_THREADS", kSoftwareRasteriserThreads, 0);
        } else {
            // SDL's own renderer shows its picture through the window system's shared memory, not
            // through a GL texture: without this SDL would load a GL driver just to show it.
            // (The environment's SDL_FRAMEBUFFER_ACCELERATION still wins.)
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return MakeError(SdlError("SDL video"));
        // Set as soon as the start succeeded, so that any later error return lets ~Impl undo it.
        impl->videoStarted = true;
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
        if (!impl->window) return MakeError(SdlError("window"));
        if (options.renderer == WindowRenderer::Gpu)
            impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED);
        // Serves both the Software choice and a Gpu request for which no accelerated renderer
        // could be made.
        if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
        if (!impl->renderer) return MakeError(SdlError("renderer"));
        SetIcon(impl->window, options.assetsFolder);
        SDL_StopTextInput();  // on only while an input field has focus
    } else {
        impl->offscreen.reset(
            SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!impl->offscreen) return MakeError(SdlError("offscreen picture"));
        impl->renderer = SDL_CreateSoftwareRenderer(impl->offscreen.get());
        if (!impl->renderer) return MakeError(SdlError("software renderer"));
    }
    impl->draw = std::make_unique<SdlRenderer>(impl->renderer, options.assetsFolder, !options.headless);
    const ui::Color& c = options.clearColor;
    impl->draw->SetClearColor({ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
    // Needs the renderer and draw in place: it asks the one for its size and passes it to the
    // other.
    impl->UpdateSizes();
    // Still valid after the unique_ptr is moved into the Window, since the Impl itself stays where
    // it is.
    Impl* raw = impl.get();
    if (!options.headless) {
        // The 2 ms of slack absorb jitter: at 30 draws a second the gap is 33.3 - 2 = 31.3 ms, so
        // two 60 Hz frames (33.3 ms) pass even when the second comes slightly early. Without it
        // such a picture would slip to the third frame.
        const auto minGap = std::chrono::duration<double>(
            options.maxDrawsPerSecond > 0 ? 1.0 / options.maxDrawsPerSecond - 0.002 : 0.0);
        runtime.engine.SetDrawHook([raw, minGap] {
            if (!raw->dirty && ui::Tree::Revision() == raw->drawnRevision) return;
            const auto now = std::chrono::steady_clock::now();
            // Neither dirty nor drawnRevision is touched here, so the pending change is still seen
            // next frame.
            if (now - raw->lastShown < minGap) return;  // drawn at the next frame that may
            raw->lastShown = now;
            raw->Render(true);
        });
    }
    std::unique_ptr<Window> window(new Window(std::move(impl)));
    // Looks up onScreenSize at each call, so the caller can assign or replace it after Open
    // returns.
    raw->onScreenSizeHook = [w = window.get()](ui::Vec2 screen) {
        if (w->onScreenSize) w->onScreenSize(screen);
    };
    return window;
}

bool Window::IsHeadless() const { return impl_->window == nullptr; }
ui::Vec2 Window::PixelSize() const { return impl_->pixels; }
ui::Vec2 Window::ScreenSize() const { return impl_->screen; }
void Window::RequestRedraw() { impl_->dirty = true; }

double Window::DrawNow() {
    impl_->Render(true);
    return impl_->stats.lastDrawMs;
}

Result<FramePixels> Window::ReadFrame() {
    impl_->Render(false);  // read before presenting: a window's back buffer is undefined after
    FramePixels frame;
    frame.width = static_cast<int>(impl_->pixels.x);
    frame.height = static_cast<int>(impl_->pixels.y);
    frame.rgba.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4u);
    // ABGR8888 names a packed 32-bit value; on a little-endian machine its bytes lie in memory as
    // R, G, B, A, the order FramePixels promises.
    const int read = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, frame.rgba.data(),
                                          frame.width * 4);
    SDL_RenderPresent(impl_->renderer);
    if (read != 0) return MakeError(SdlError("reading the frame"));
    return frame;
}

Result<void> Window::Screenshot(const fs::path& pngFile) {
    auto frame = ReadFrame();
    if (!frame) return Error{frame.error()};
    // Not checked: if the folder could not be made, saving the PNG fails and reports it.
    std::error_code ec;
    if (pngFile.has_parent_path()) fs::create_directories(pngFile.parent_path(), ec);
    // The surface borrows the frame's pixels without copying, so frame must outlive it.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(frame->rgba.data(), frame->width, frame->height, 32,
                                                          frame->width * 4, SDL_PIXELFORMAT_ABGR8888));
    if (!surface) return MakeError(SdlError("screenshot"));
    if (IMG_SavePNG(surface.get(), pngFile.string().c_str()) != 0)
        return MakeError("screenshot: cannot write " + pngFile.string() + ": " + IMG_GetError());
    return {};
}

int Window::Run(FrameHook afterFrame) {
    Impl& s = *impl_;
    Engine& engine = s.runtime.engine;
    s.quitRequested = false;
    // The listener refers to this Window's Impl, so the exits below break out of the loop instead
    // of returning, and reach the removal at the end.
    const ListenerId quit = s.runtime.screens.onQuitRequested.AddListener([&s] { s.quitRequested = true; });
    constexpr double kFrameSeconds = 1.0 / 60.0;
    int exitCode = 0;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        // Closing the window is passed to the screens as a quit; the loop itself ends on
        // quitRequested.
        if (!PumpEvents() && !s.quitRequested) s.runtime.screens.Quit();
        if (s.quitRequested) break;
        engine.RunFrame();
        if (afterFrame) {
            if (std::optional<int> code = afterFrame()) {
                exitCode = *code;
                break;
            }
        }
        // Checked again because the frame or afterFrame may have asked to quit; this skips a
        // pointless wait. An exit code returned in the same round wins over the quit's 0.
        if (s.quitRequested) break;
        // A frame that took 4.7 ms leaves about 12 ms to wait. One longer than 16.7 ms is followed
        // at once by the next, and the lost time is not made up.
        const double wait = kFrameSeconds - MillisecondsSince(start) / 1000.0;
        if (wait <= 0) continue;
        // The null event leaves whatever arrives in the queue for PumpEvents, and input cuts the
        // wait short. The minimum of 1 covers waits under a millisecond, which the cast would turn
        // into 0. Headless, SDL video was never started, so the wait is on the inbox.
        if (s.window)
            SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(wait * 1000.0)));
        else
            Inbox::Main().WaitFor(std::chrono::duration<double>(wait));
    }
    s.runtime.screens.onQuitRequested.RemoveListener(quit);
    return exitCode;
}

// Frame figures are those stored by the last Render, while the cache figures are read at the
// moment of the call.
RenderStats Window::Stats() const {
    RenderStats out = impl_->stats;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0 && info.name) out.renderer = info.name;
    const PictureCache::Stats& p = impl_->draw->Pictures().GetStats();
    out.svgRasterised = p.rasterised;
    out.picturesDecoded = p.decoded;
    out.pictureHits = p.hits;
    out.picturesMissing = p.missing;
    out.pictureTextures = p.textures;
    out.pictureBytes = p.bytes;
    const TextCache& t = impl_->draw->Texts();
    out.textsRendered = t.Rendered();
    out.textTextures = t.Textures();
    out.textBytes = t.Bytes();
    return out;
}

size_t ResidentMemoryBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    // The second number in statm is the resident size, counted in pages: 10000 pages of 4096 bytes
    // are 40960000 bytes. Where the file is absent or unreadable the result is 0.
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace ludo::sdl
