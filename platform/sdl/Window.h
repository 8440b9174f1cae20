#pragma once
// Window: the desktop client's screen, in place of the phone's: an SDL window (or, headless, an
// offscreen software-rendered picture of the same size) that draws the runtime's node tree, turns
// mouse, touch and keyboard into the tree's input, and runs the real-clock frame loop.
//
// The phone it plays: with `phoneWidth` set, the tree sees a screen that many pixels wide whose
// height follows the window's shape (a 450 x 800 window plays a 1080 x 1920 phone); the canvas
// scaler works on those pixels and the picture is scaled to the window. Resizing the window
// changes the phone's height and redraws; onScreenSize reports the new phone size.
//
// Drawing: in a window, after each frame in which the tree changed (Tree::Revision) or the
// window needs it (exposed, resized), at most maxDrawsPerSecond times a second (a change waits
// for the next frame that may draw); a still screen costs no drawing at all. Headless, nothing is drawn until asked (DrawNow,
// Screenshot, ReadFrame): nobody looks, and scripts stay fast.
// Input: the left mouse button and the first finger are the pointer (taps and drags, in canvas
// units); typed text goes to the focused input field (text input is on only while a field has
// focus); Backspace, Enter (ends the edit), Tab; Escape and the Android back key are the back
// key; Ctrl+V pastes; closing the window asks the screens to quit; minimising pauses the app.
// Main thread only. The header is free of SDL on purpose: nothing outside platform/sdl sees it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Result.h"
#include "platform/ui/Geometry.h"

namespace ludo {
struct Runtime;
}

namespace ludo::sdl {

// How a window draws. Software: SDL's own renderer, shown through the window system's shared
// memory; no GL driver is loaded at all. For a phone-sized 2D board that is the cheaper way on
// both counts where it was measured (450x800 under Xvfb: a match in 41 MB resident and 8% of a
// core, against 125 MB and 21% through Mesa's GL). Gpu: SDL's accelerated (GL) renderer, the
// software one when there is none; worth it on large windows with a real GPU driver.
enum class WindowRenderer { Software, Gpu };

struct WindowOptions {
    bool headless = false;
    int width = 450;   // window (or offscreen picture) pixels
    int height = 800;
    int phoneWidth = 0;  // > 0: the tree sees a phone screen this wide (see above); 0: window pixels
    std::string title = "Ludo Velmora";
    std::filesystem::path assetsFolder;  // holds pictures/ (and fonts/ when the app ships its own)
    bool resizable = true;
    ui::Color clearColor{0, 0, 0, 1};
    // A board game's motion reads as smooth at 30 pictures a second (the usual phone game rate),
    // and each picture costs the GL and window system as much again as the frame: 0 = no limit.
    double maxDrawsPerSecond = 30;
    WindowRenderer renderer = WindowRenderer::Software;  // a window's; headless is always software
};

// One frame as pixels, row by row from the top; each pixel is R, G, B, A bytes.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    ui::Color At(int x, int y) const;
};

struct RenderStats {
    std::string renderer;      // SDL's renderer name ("software", "opengl", ...)
    int framesDrawn = 0;
    double lastDrawMs = 0;     // tree walk + drawing + present of the last frame
    double lastPresentMs = 0;  // of which showing it in the window
    double totalDrawMs = 0;
    int images = 0;            // drawn in the last frame
    int texts = 0;
    int skipped = 0;
    int fromLayer = 0;         // of the last frame's draws, those shown by the steady layer's copy
    int layerRedraws = 0;      // times the steady layer was drawn anew, since the window opened
    int layerPartRedraws = 0;  // of them, only where the steady set changed
    int svgRasterised = 0;     // since the window opened
    int picturesDecoded = 0;
    int pictureHits = 0;
    int picturesMissing = 0;
    int pictureTextures = 0;   // held now
    size_t pictureBytes = 0;
    int textsRendered = 0;
    int textTextures = 0;
    size_t textBytes = 0;
};

class Window {
public:
    // Opens the window (or the offscreen picture) for the runtime's tree and sets the tree's
    // screen size. An error names what SDL refused.
    static Result<std::unique_ptr<Window>> Open(Runtime& runtime, const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool IsHeadless() const;
    // Pixels of the window's drawing area, and the phone screen the tree sees.
    ui::Vec2 PixelSize() const;
    ui::Vec2 ScreenSize() const;
    // Raised when a resize changes the phone screen (phone pixels).
    std::function<void(ui::Vec2 screen)> onScreenSize;

    // Draws the tree now (and shows it in a window); returns the milliseconds it took.
    double DrawNow();
    // Draws the tree now and writes the frame to a PNG file (folders are created).
    Result<void> Screenshot(const std::filesystem::path& pngFile);
    // Draws the tree now and returns the frame's pixels.
    Result<FramePixels> ReadFrame();
    // Asks for a redraw after the next frame even when the tree did not change.
    void RequestRedraw();

    // Moves pending window events into the tree; false once the window was asked to close.
    bool PumpEvents();

    // Real-clock frame loop: events, one engine frame (drawing when needed), then `afterFrame`,
    // paced at 60 frames a second. Ends when the screens ask to quit (exit code 0), the window
    // is closed (0) or afterFrame returns an exit code.
    using FrameHook = std::function<std::optional<int>()>;
    int Run(FrameHook afterFrame = {});

    RenderStats Stats() const;

    // --- synthetic input (tests, tools): queued as SDL would deliver it in a window, handled at
    // once headless. Coordinates are window coordinates, origin top-left. ---
    enum class MouseAction { Press, Move, Release };
    void PostMouse(MouseAction action, int windowX, int windowY);
    void PostText(const std::string& utf8);
    enum class KeyName { Back, Backspace, Enter };
    void PostKey(KeyName key);
    void PostClose();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Resident memory of this process in bytes (0 where it cannot be read).
size_t ResidentMemoryBytes();

}  // namespace ludo::sdl
