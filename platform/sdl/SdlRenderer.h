#pragma once
// SdlRenderer: the draw pass's backend over one SDL renderer. Design units become window pixels
// by one factor per frame (target width / canvas width). Pictures come from a PictureCache
// (rasterised at their drawn size), texts from a TextCache; both are tinted with the drawing
// colour, whose alpha already holds the canvas groups' opacity. Rotation is about the node's
// pivot (clockwise on screen), mirrored quads flip the texture, clip rectangles nest
// (intersected), horizontal and vertical fills crop the picture and a radial fill is drawn as a
// triangle fan over the picture (the turn-timer ring). Internal to platform/sdl; main thread only.
#include <filesystem>
#include <vector>

#include "platform/sdl/PictureCache.h"
#include "platform/sdl/SdlCommon.h"
#include "platform/sdl/TextCache.h"
#include "platform/ui/Renderer.h"

namespace ludo::sdl {

class SdlRenderer final : public ui::Renderer {
public:
    struct FrameCounts {
        int images = 0;
        int texts = 0;
        int skipped = 0;  // clipped out, fully transparent or missing
    };

    // `assetsFolder` holds pictures/ and (optionally) fonts/.
    SdlRenderer(SDL_Renderer* renderer, const std::filesystem::path& assetsFolder);

    void SetClearColor(SDL_Color color) { clear_ = color; }
    // Pixels of the render target; set before each frame (the window may have been resized).
    void SetTargetSize(int width, int height);

    void BeginFrame(ui::Vec2 canvasSize, float scaleFactor) override;
    void DrawImage(const ui::ImageDraw& image) override;
    void DrawText(const ui::TextDraw& text) override;
    void PushClip(const ui::Rect& rect) override;
    void PopClip() override;
    void EndFrame() override;

    float PixelsPerUnit() const { return ppu_; }
    PictureCache& Pictures() { return pictures_; }
    TextCache& Texts() { return texts_; }
    const FrameCounts& LastFrame() const { return counts_; }

private:
    struct Vertex {
        float x, y, u, v;
    };
    SDL_FRect ToPixels(const ui::Rect& r) const;
    bool Clipped(const SDL_FRect& bounds) const;
    // Draws a textured (or plain, texture null) polygon given as a fan around vertex 0, each
    // point turned by `angle` degrees clockwise about `pivot` (pixels).
    void DrawFan(SDL_Texture* texture, const std::vector<Vertex>& fan, SDL_Color color, float angle, SDL_FPoint pivot);
    void DrawRadial(SDL_Texture* texture, const SDL_FRect& dst, const ui::ImageDraw& d, SDL_Color color, SDL_FPoint pivot);

    SDL_Renderer* renderer_;
    PictureCache pictures_;
    TextCache texts_;
    SDL_Color clear_{0, 0, 0, 255};
    int targetWidth_ = 1;
    int targetHeight_ = 1;
    float ppu_ = 1;
    std::vector<SDL_Rect> clips_;
    FrameCounts counts_;
};

}  // namespace ludo::sdl
